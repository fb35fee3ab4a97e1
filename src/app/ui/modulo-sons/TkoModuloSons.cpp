/*
 * Plays sounds from the Qt resource system through Qt Multimedia, behind the TkoSaidaSons
 * interface, and exports a C function that creates the player. Each resource gets one
 * QSoundEffect, made on its first use and kept for later calls. A play asked for while the effect
 * is still loading waits for its status to change.
 */
#include "app/ui/TkoSaidaSons.h"

#include <QHash>
#include <QObject>
#include <QSoundEffect>
#include <QUrl>

#include <memory>

namespace tecoro {

namespace {

class TkoSaidaMultimedia final : public TkoSaidaSons
{
public:
    void Tocar(const QString& recurso) override
    {
        QSoundEffect* efeito = Efeito(recurso);
        if (efeito->status() != QSoundEffect::Loading) {
            efeito->play();
            return;
        }
        // The connection is shared with the lambda so that it can disconnect itself once loading
        // ends; a load that ends in any status other than Ready drops the request without playing.
        auto conexao = std::make_shared<QMetaObject::Connection>();
        *conexao = QObject::connect(efeito, &QSoundEffect::statusChanged, &FDono, [efeito, conexao] {
            if (efeito->status() == QSoundEffect::Loading) {
                return;
            }
            QObject::disconnect(*conexao);
            if (efeito->status() == QSoundEffect::Ready) {
                efeito->play();
            }
        });
    }

private:
    QSoundEffect* Efeito(const QString& recurso)
    {
        QSoundEffect*& efeito = FEfeitos[recurso];
        if (efeito == nullptr) {
            efeito = new QSoundEffect(&FDono);
            // The resource text follows "qrc", so ":/x.wav" becomes "qrc:/x.wav".
            efeito->setSource(QUrl(QStringLiteral("qrc") + recurso));
        }
        return efeito;
    }

    QObject FDono; // parent of the effects
    QHash<QString, QSoundEffect*> FEfeitos;
};

} // namespace

} // namespace tecoro

// C linkage keeps the symbol's name plain so it can be looked up at run time; the returned object
// is owned by whoever calls this.
extern "C" Q_DECL_EXPORT tecoro::TkoSaidaSons* TecoroCriarSaidaSons()
{
    return new tecoro::TkoSaidaMultimedia;
}
