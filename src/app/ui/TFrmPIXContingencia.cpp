// Contingency at the counter: when the bank cannot be reached at all for a new charge, the operator may charge with
// a static QR of the merchant's key instead, which the monitor follows through the bank's listing once it answers.
#include "app/TkoContingencia.h"
#include "app/TkoCriacaoCobranca.h"
#include "app/ui/TFrmPIX.h"
#include "app/ui/TkoExibicaoContingencia.h"
#include "domain/TkoAvisos.h"
#include "domain/TkoExcecao.h"
#include "domain/TkoRelogio.h"
#include "domain/TkoUtil.h"

#include <QLabel>
#include <QPushButton>

namespace tecoro {

bool TFrmPIX::OferecerContingencia(const TkoCanalCobranca& canal, TkoTransacao* tentativa, const std::string& motivo)
{
    if (!ContingenciaPermitida() || !SemContatoComOBanco(canal.Falha)) {
        return false;
    }
    const std::string quem = FDemo ? "O serviço de demonstração" : "O banco";
    if (Avisar(quem + " não pôde ser alcançado (" + motivo +
                   "), então nenhuma cobrança foi criada.\r\nCobrar com QR de contingência?",
               "&Sim;&Não", "btDefault=2") != 1) {
        return false;
    }
    try {
        // Nothing reached the bank: the attempt can never become a charge there.
        if (tentativa != nullptr && tentativa->Status == kStatusNaoConfirmado) {
            MarcarFalha(*tentativa);
        }
        TkoMeioPgto* meio = FMeios.GetCod(FCod);
        if (meio == nullptr) {
            throw ETecoro("Selecione um meio de Pagamento");
        }
        const bool temEmpresa = FCliEmpresa->RecordCount() > 0;
        TkoTransacao t;
        t.PK = NovoGuid();
        t.CodMeio = FCod;
        t.Ambiente = meio->Ambiente; // a test method's contingency charge is no real payment either
        t.DataHora = Agora();
        t.Valor = FCliTransacao->FieldByName("valor").AsMoeda();
        t.Comentario = FCliTransacao->FieldByName("mensagem").AsString();
        CriarContingencia(*meio, temEmpresa ? FCliEmpresa->FieldByName("nome").AsString() : "",
                          temEmpresa ? FCliEmpresa->FieldByName("cidade").AsString() : "", t);
        VoltarConsulta();
        AtualizarTransacoes();
        MoverParaPK(t.PK);
        MostrarLinhaAtual();
        btImprimir->setFocus();
    }
    catch (const std::exception& e) {
        Avisar(e.what(), "&OK", "cor=VERMELHO");
        try {
            AtualizarTransacoes();
        }
        catch (const std::exception&) {
            // The store's error was just shown; the view stays as it was.
        }
    }
    return true;
}

void TFrmPIX::MostrarContingencia()
{
    LbCamera->hide();
    // Past its expiry the operator no longer offers it, though the bank may still report a late payment.
    if (Vencida()) {
        LimparQRCode();
    }
    else {
        MostrarQRCode(TextoAtual("qrcode"));
    }
    DefinirBanner(QString::fromUtf8(kTextoContingenciaAguardando), CorDaContingencia(), Qt::black);
}

} // namespace tecoro
