// Contingency at the counter: when the bank cannot be reached at all for a new charge, the operator may charge with
// a static QR of the merchant's key instead, which the monitor follows through the bank's listing once it answers.
#include "app/TkoContingencia.h"
#include "app/TkoCriacaoCobranca.h"
#include "app/TkoPixDinCriarCobranca.h"
#include "app/TkoPixRecebidos.h"
#include "app/ui/TFrmPIX.h"
#include "app/ui/TkoEspera.h"
#include "app/ui/TkoExibicaoContingencia.h"
#include "app/ui/TkoPausaMonitor.h"
#include "domain/TkoAvisos.h"
#include "domain/TkoExcecao.h"
#include "domain/TkoRelogio.h"
#include "domain/TkoUtil.h"
#include "storage/TkoSQLite.h"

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

void TFrmPIX::CancelarContingencia(const std::string& pk)
{
    // A static code cannot be removed at the bank: whether the customer already paid it is asked of the bank
    // before the charge is called cancelled.
    {
        TkoPausaMonitor pausa(FThreadConsulta.get());
        pausa.Entrar();
        if (!AguardarMonitor()) {
            Avisar("Não foi possível entrar em espera", "&OK", "cor=VERMELHO");
            VoltarConsulta();
            return;
        }
        try {
            TkoTransacoes lista;
            const auto filtro = FiltroPorPK(pk);
            TkoSQLite().CarregarTransacoes(lista, filtro.Texto, filtro.Parametros);
            TkoTransacao* t = lista.GetPK(pk);
            if (t == nullptr || t->Status != kStatusContingencia) {
                throw ETecoro("Esta cobrança já foi encerrada.");
            }
            TkoServicoCobranca* servico = nullptr;
            if (!FDemo) {
                TkoMeioPgto* meio = FMeios.GetCod(t->CodMeio);
                if (meio == nullptr) {
                    throw ETecoro("Meio de pagamento da cobrança não encontrado.");
                }
                servico = &ServicoDoMeio(*meio);
            }
            std::optional<TkoPixBanco> pago;
            std::string motivo;
            TkoListagem r = TkoListagem::lsFalhou;
            AguardarPar(this, Par(), [&] { r = ProcurarContingencia(*t, servico, pago, motivo); });
            TkoSQLite banco;
            if (r == TkoListagem::lsFeita && pago) {
                t->Status = kStatusRecebido;
                t->E2E = pago->E2E;
                t->infoPagador = pago->InfoPagador;
                if (banco.GravarConclusao(*t)) {
                    RegistrarPixDoBanco(banco, pk, *pago, "contingencia");
                }
                Avisar("Este PIX de contingência já foi pago (R$ " + pago->Valor.Formatar() +
                           "): ele foi registrado como recebido e não foi cancelado.",
                       "&OK", "cor=VERMELHO");
            }
            else if (r == TkoListagem::lsFeita) {
                t->Status = kStatusCancelado;
                banco.GravarConclusao(*t);
            }
            else {
                // Unknown: the code leaves the screen (it expires now) and the monitor records it as received or
                // expired once the bank answers.
                banco.ExpirarContingencia(pk, Agora());
                const std::string quem = FDemo ? "O serviço de demonstração" : "O banco";
                Avisar(quem + " não pôde ser consultado (" + motivo +
                           "), então não se sabe se o cliente já pagou. O QR de contingência foi retirado e a "
                           "cobrança continua \"Contingência — aguardando o banco\": ela será registrada como "
                           "recebida ou expirada assim que houver resposta.",
                       "&OK", "cor=VERMELHO");
            }
            AtualizarTransacoes();
            MoverParaPK(pk);
        }
        catch (const std::exception& e) {
            Avisar(e.what(), "&OK", "cor=VERMELHO");
        }
    }
    VoltarConsulta();
}

} // namespace tecoro
