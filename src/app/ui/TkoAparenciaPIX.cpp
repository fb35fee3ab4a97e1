#include "app/ui/TkoAparenciaPIX.h"

#include <QFontInfo>
#include <QFrame>
#include <QLabel>
#include <QPalette>

#include <map>
#include <utility>

namespace tecoro::aparencia {

namespace {

// The family the window's text asks for, or, where it is not installed, the one the system shows in its place:
// found once, so each size after the first asks for an installed family instead of having the missing name
// substituted again.
const QString& FamiliaDaJanela()
{
    static const QString familia = [] {
        QFont pedida(QStringLiteral("Verdana"));
        pedida.setStyleHint(QFont::SansSerif);
        pedida.setPixelSize(12);
        return QFontInfo(pedida).family();
    }();
    return familia;
}

} // namespace

// One font object per size and weight, shared by every widget that shows it. Window thread only; kept for the
// process's life, as the application's own font cache keeps what they hold.
const QFont& Verdana(int pixels, bool negrito)
{
    static auto& fontes = *new std::map<std::pair<int, bool>, QFont>();
    auto it = fontes.find({pixels, negrito});
    if (it == fontes.end()) {
        QFont f(FamiliaDaJanela());
        f.setStyleHint(QFont::SansSerif);
        f.setPixelSize(pixels);
        f.setBold(negrito);
        it = fontes.emplace(std::make_pair(pixels, negrito), f).first;
    }
    return it->second;
}

QLabel* Rotulo(QWidget* pai, const QString& texto, const QRect& geo, int pixels, const QColor& cor, bool negrito)
{
    auto* l = new QLabel(texto, pai);
    l->setGeometry(geo);
    l->setFont(Verdana(pixels, negrito));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, cor);
    l->setPalette(p);
    return l;
}

QFrame* Painel(QWidget* pai, const QRect& geo, const QColor& fundo)
{
    auto* f = new QFrame(pai);
    f->setGeometry(geo);
    f->setAutoFillBackground(true);
    QPalette p = f->palette();
    p.setColor(QPalette::Window, fundo);
    f->setPalette(p);
    return f;
}

} // namespace tecoro::aparencia
