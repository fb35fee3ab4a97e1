#include "app/ui/TkoTocadorSons.h"

#include "domain/TkoUtil.h"
#include "storage/TkoConfig.h"

#include <QSoundEffect>
#include <QUrl>

#include <memory>

// The sounds live in this static library; register them before the first sound.
static void IniciarSons()
{
    Q_INIT_RESOURCE(sons);
}

namespace tecoro {

TkoTocadorSons::TkoTocadorSons(std::function<void(const QString&)> saida, QObject* pai)
    : QObject(pai), FSaida(std::move(saida))
{
    IniciarSons();
}

TkoTocadorSons::~TkoTocadorSons()
{
    if (FInstalado) {
        InstalarTocador({});
    }
}

void TkoTocadorSons::Instalar()
{
    InstalarTocador([this](TkoSom som) { Tocar(som); });
    FInstalado = true;
}

QString TkoTocadorSons::Recurso(TkoSom som)
{
    switch (som) {
    case TkoSom::Pagamento:
        return QStringLiteral(":/tecoro/sons/pagamento.wav");
    case TkoSom::Expiracao:
        return QStringLiteral(":/tecoro/sons/expiracao.wav");
    case TkoSom::Alerta:
        break;
    }
    return QStringLiteral(":/tecoro/sons/alerta.wav");
}

void TkoTocadorSons::Tocar(TkoSom som)
{
    if (IgualSemCaixa(Aparar(LerConfig(config::wSom)), "NAO")) {
        return;
    }
    if (FSaida) {
        FSaida(Recurso(som));
        return;
    }
    QSoundEffect* efeito = Efeito(som);
    if (efeito->status() != QSoundEffect::Loading) {
        efeito->play();
        return;
    }
    auto conexao = std::make_shared<QMetaObject::Connection>();
    *conexao = connect(efeito, &QSoundEffect::statusChanged, this, [efeito, conexao] {
        if (efeito->status() == QSoundEffect::Loading) {
            return;
        }
        QObject::disconnect(*conexao);
        if (efeito->status() == QSoundEffect::Ready) {
            efeito->play();
        }
    });
}

QSoundEffect* TkoTocadorSons::Efeito(TkoSom som)
{
    QSoundEffect*& efeito = FEfeitos[static_cast<std::size_t>(som)];
    if (efeito == nullptr) {
        efeito = new QSoundEffect(this);
        efeito->setSource(QUrl(QStringLiteral("qrc") + Recurso(som)));
    }
    return efeito;
}

} // namespace tecoro
