#include "app/ui/TkoTraducoes.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace tecoro {

bool InstalarTraducoesQt()
{
    static QTranslator* traducao = nullptr;
    if (traducao != nullptr) {
        return true;
    }
    auto* t = new QTranslator(QCoreApplication::instance());
    // "qt_pt_BR" gathers the modules' files (qtbase, qtmultimedia, ...) as the distribution installs them.
    if (!t->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qt"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    traducao = t;
    return true;
}

} // namespace tecoro
