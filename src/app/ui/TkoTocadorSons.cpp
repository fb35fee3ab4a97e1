#include "app/ui/TkoTocadorSons.h"

#include "domain/TkoUtil.h"
#include "storage/TkoConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QtGlobal>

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
    if (TkoSaidaSons* saida = SaidaSistema()) {
        saida->Tocar(Recurso(som));
    }
}

TkoSaidaSons* TkoTocadorSons::SaidaSistema()
{
    if (!FModuloProcurado) {
        FModuloProcurado = true;
        // Looked for beside the executable only: the program never loads code from a folder it was built in.
        QLibrary modulo(QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(kModuloSons)));
        const auto criar = reinterpret_cast<TkoCriarSaidaSons>(modulo.resolve(kCriarSaidaSons));
        if (criar == nullptr) {
            qWarning("Tecoro: sons desligados, módulo de som ausente ou inválido: %s",
                     qPrintable(modulo.errorString()));
            return nullptr;
        }
        // The module stays loaded for the process: QLibrary unloads only when asked.
        FSaidaSistema.reset(criar());
    }
    return FSaidaSistema.get();
}

} // namespace tecoro
