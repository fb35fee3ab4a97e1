// The commands of the main window: choosing a payment method, creating, cancelling, printing, copying and
// sending a charge, the reconciliation list, the configuration screens and leaving.
#include "app/TkoConsultaCobranca.h"
#include "app/TkoCriacaoCobranca.h"
#include "app/TkoLimiteValor.h"
#include "app/TkoPixDinCriarCobranca.h"
#include "app/TkoRestClient.h"
#include "app/TkoTecoroCobrancaDemo.h"
#include "app/ui/TFrmPIX.h"
#include "app/ui/TkoEspera.h"
#include "app/ui/TkoPausaMonitor.h"
#include "app/ui/TkoPerguntas.h"
#include "domain/TkoAmbiente.h"
#include "domain/TkoAvisos.h"
#include "domain/TkoRelogio.h"
#include "domain/TkoTransacao.h"
#include "domain/TkoUtil.h"
#include "forms/TAlerta2.h"
#include "forms/TkoModeloTabela.h"
#include "platform/TkoInstanciaUnica.h"
#include "storage/TkoConfig.h"
#include "storage/TkoSQLite.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

namespace tecoro {

// Names the party that answers the charges and refunds. AguardarPar shows it while the window
// waits, and the notices built in btCriarClick say the same thing.
QString TFrmPIX::Par() const
{
    return FDemo ? QStringLiteral("o serviço de demonstração") : QStringLiteral("o banco");
}

// Works only in browse. It offers every loaded method as a (code, description) pair with the
// current code preselected. It returns false when refused or when the operator backs out, and true
// once the method is set and stored as the last one used.
bool TFrmPIX::SelecionarMeio()
{
    if (FSituacao != TkoSituacao::kotBrowse) {
        Avisar("Para selecionar outro meio de pagamento não pode estar no meio de uma transação", "&OK",
               "cor=VERMELHO");
        return false;
    }
    std::vector<std::pair<std::string, std::string>> opcoes;
    for (const auto& meio : FMeios) {
        opcoes.emplace_back(meio->Cod, meio->Descricao);
    }
    const auto escolhido = PerguntarMeioDePagamento(this, opcoes, FCod);
    if (!escolhido) {
        return false;
    }
    DefinirMeio(*escolhido);
    try {
        GravarConfig(config::wUltimoMeio, *escolhido);
    }
    catch (const std::exception&) {
        // Only a convenience lost: the next start asks again.
    }
    // Focus goes to "Novo", so the next key press starts a charge with the method just chosen.
    btNovo->setFocus();
    return true;
}

// Opens a new entry from browse only. With no method set, it asks for one first and stops if none
// is picked.
void TFrmPIX::btNovoClick()
{
    if (FSituacao != TkoSituacao::kotBrowse) {
        Avisar("Ação não permitida", "&OK", "cor=VERMELHO");
        return;
    }
    if (Aparar(FCod).empty() && !SelecionarMeio()) {
        return;
    }
    FSituacao = TkoSituacao::kotNovo;
    // A new entry never resumes an earlier unconfirmed charge; that charge is left to the monitor.
    FNaoConfirmada.clear();
    DefinirEstadoControles();
    // Zeroes the amount and clears the message, so nothing from the previous charge carries into
    // this entry.
    FCliTransacao->Edit();
    FCliTransacao->FieldByName("valor").SetAsMoeda(TkoMoeda());
    FCliTransacao->FieldByName("mensagem").Clear();
    FCliTransacao->Post();
    LimparQRCode();
    LbCamera->hide();
    DefinirBanner(QStringLiteral("Novo Recebimento"), palette().color(QPalette::Highlight), Qt::white);
    if (TkoMeioPgto* meio = FMeios.GetCod(FCod)) {
        LbDescrMeio->setText(QString::fromStdString(meio->Descricao));
    }
    dbValor->setFocus();
    dbValor->selectAll();
}

// Creates the charge for the typed entry. The order is: read the fields, validate, pause the
// monitor, create through the demo or the bank channel, then show the outcome.
void TFrmPIX::btCriarClick()
{
    if (FSituacao != TkoSituacao::kotNovo) {
        return;
    }
    // The charge is for the amount on screen or for none: text that is not an amount is refused here instead
    // of leaving the field with the last text that was one.
    const bool valorLido = dbValor->Gravar();
    dbMensagem->Gravar();
    // Posts any pending edit so the field reads below see the values just written.
    if (FCliTransacao->State() != TEstadoTabela::etNavegando) {
        FCliTransacao->Post();
    }
    if (Aparar(FCod).empty()) {
        Avisar("Selecione um meio de Pagamento", "&OK", "cor=VERMELHO");
        return;
    }
    const TkoMoeda valor = FCliTransacao->FieldByName("valor").AsMoeda();
    // Refuses an unreadable amount and any amount of zero or less.
    if (!valorLido || valor <= TkoMoeda()) {
        Avisar("Valor inválido", "&OK", "cor=VERMELHO");
        dbValor->setFocus();
        return;
    }
    // A non-empty text is the reason the amount is over the allowed maximum.
    if (const std::string recusa = RecusaDoValorMaximo(valor, FDemo); !recusa.empty()) {
        Avisar(recusa, "&OK", "cor=VERMELHO");
        dbValor->setFocus();
        return;
    }
    if (!ConfirmarValorCobranca(valor)) {
        dbValor->setFocus();
        return;
    }
    // The pause object lives until this method returns. AguardarMonitor must report the monitor
    // waiting before any request is made.
    TkoPausaMonitor pausa(FThreadConsulta.get());
    pausa.Entrar();
    if (!AguardarMonitor()) {
        Avisar("Não foi possível entrar em espera", "&OK", "cor=VERMELHO");
        return;
    }
    TkoMeioPgto* meio = FMeios.GetCod(FCod);
    const std::string comentario = FCliTransacao->FieldByName("mensagem").AsString();
    const bool temEmpresa = FCliEmpresa->RecordCount() > 0;
    // Payee name and city come from the company row, or are empty when there is none.
    auto canal = FDemo ? CanalDemonstracao(meio)
                       : CanalPSP(meio, temEmpresa ? FCliEmpresa->FieldByName("nome").AsString() : "",
                                  temEmpresa ? FCliEmpresa->FieldByName("cidade").AsString() : "");
    TkoTransacao t;
    // Starts as uncertain, so a call that never sets it counts as no clear answer.
    TkoDesfecho desfecho = TkoDesfecho::dsIncerta;
    try {
        // The same entry tried again goes on with the transaction stored for it, so the retry looks its charge
        // up instead of making a second one. Changed values are another charge: the first is left to the monitor.
        std::optional<TkoTransacao> anterior = TransacaoNaoConfirmada(FNaoConfirmada);
        FNaoConfirmada.clear();
        // Any change of method, amount or comment makes this a different charge, so the stored one
        // is dropped. Example: the retry types 10,50 where 10,00 was first tried.
        if (anterior && (anterior->CodMeio != FCod || anterior->Valor != valor || anterior->Comentario != comentario)) {
            anterior.reset();
        }
        if (anterior && anterior->Status == kStatusPendente) {
            t = *anterior; // the monitor confirmed it meanwhile
            desfecho = TkoDesfecho::dsCriada;
        }
        else if (anterior && anterior->Status == kStatusNaoConfirmado) {
            // Goes back to the bank about the stored transaction instead of creating a second
            // charge.
            t = *anterior;
            AguardarPar(this, Par(), [&] { desfecho = RetomarTransacao(*canal, t, true); });
        }
        else {
            // A fresh charge gets a new GUID. Its environment comes from the method, or is
            // production when the code matches no loaded method.
            t.PK = NovoGuid();
            t.CodMeio = FCod;
            t.Ambiente = meio != nullptr ? meio->Ambiente : kAmbienteProducao;
            t.DataHora = Agora();
            t.Valor = valor;
            t.Comentario = comentario;
            AguardarPar(this, Par(), [&] { desfecho = CriarTransacao(*canal, t); });
        }
    }
    catch (const std::exception& e) {
        // A thrown error may still be met with a contingency charge. There is no attempt to mark
        // when the failure came before a pk was given.
        if (OferecerContingencia(*canal, t.PK.empty() ? nullptr : &t, e.what())) {
            return;
        }
        Avisar(e.what(), "&OK", "cor=VERMELHO");
        try {
            // The refresh is best effort: a second store error must not hide the first one.
            AtualizarTransacoes();
        }
        catch (const std::exception&) {
            // The store's error was just shown; the view stays as it was.
        }
        return;
    }
    if (desfecho == TkoDesfecho::dsRecusada) {
        Avisar(canal->Motivo, "&OK", "cor=VERMELHO");
        AtualizarTransacoes();
        return;
    }
    // An uncertain outcome offers contingency first. Only when that is declined or unavailable is
    // the pk kept in FNaoConfirmada, so the next click with the same values resumes it.
    if (desfecho == TkoDesfecho::dsIncerta && OferecerContingencia(*canal, &t, canal->Motivo)) {
        return;
    }
    if (desfecho == TkoDesfecho::dsIncerta) {
        FNaoConfirmada = t.PK;
        AtualizarTransacoes();
        Avisar(std::string("A cobrança não foi confirmada ") +
                   (FDemo ? "pelo serviço de demonstração (" : "pelo banco (") + canal->Motivo +
                   "). Ela ficou registrada como \"Não confirmado\" e será conferida em seguida. Clique em \"Criar "
                   "QRCode\" de novo para conferir agora: nenhuma segunda cobrança será criada.",
               "&OK", "cor=VERMELHO");
        return;
    }
    // Created: back to browse, reload, select the new row and show its QR code.
    VoltarConsulta();
    AtualizarTransacoes();
    MoverParaPK(t.PK);
    MostrarLinhaAtual();
    btImprimir->setFocus();
}

// Reads the row fresh from the database by its pk, so it sees any status the monitor wrote since.
// It returns the first matching row.
std::optional<TkoTransacao> TFrmPIX::TransacaoNaoConfirmada(const std::string& pk) const
{
    if (pk.empty()) {
        return std::nullopt;
    }
    TkoTransacoes lista;
    const auto filtro = FiltroPorPK(pk);
    TkoSQLite().CarregarTransacoes(lista, filtro.Texto, filtro.Parametros);
    if (lista.GetCount() == 0) {
        return std::nullopt;
    }
    return *lista.GetIndice(0);
}

// In a new entry this only abandons the entry. In browse it enters the cancel state and freezes
// grid repaints during the questions. A contingency row goes to CancelarContingencia, a pending
// row to CancelarTransacao, and other statuses are left alone.
void TFrmPIX::btCancelarClick()
{
    if (FSituacao == TkoSituacao::kotNovo) {
        VoltarConsulta();
        return;
    }
    if (FSituacao != TkoSituacao::kotBrowse) {
        Avisar("Ação não permitida", "&OK", "cor=VERMELHO");
        return;
    }
    FSituacao = TkoSituacao::kotCancelar;
    dbGridTransacoes->setUpdatesEnabled(false);
    const std::string pk = TextoAtual("pk");
    if (StatusAtual() == kStatusContingencia &&
        Avisar("Deseja cancelar a cobrança de contingência?", "&Sim;&Não", "btDefault=2") == 1) {
        CancelarContingencia(pk);
    }
    else if (StatusAtual() == kStatusPendente &&
             Avisar("Deseja cancelar a cobrança?", "&Sim;&Não", "btDefault=2") == 1) {
        CancelarTransacao(pk);
    }
    // Browse state and repaints come back whatever was answered.
    FSituacao = TkoSituacao::kotBrowse;
    dbGridTransacoes->setUpdatesEnabled(true);
}

// The braces end the pause before VoltarConsulta runs, and VoltarConsulta runs on every path.
void TFrmPIX::CancelarTransacao(const std::string& pk)
{
    {
        TkoPausaMonitor pausa(FThreadConsulta.get());
        pausa.Entrar();
        if (!AguardarMonitor()) {
            Avisar("Não foi possível entrar em espera", "&OK", "cor=VERMELHO");
        }
        else {
            try {
                // The transaction is loaded in its own scope, so that store object is gone before
                // the network wait.
                TkoTransacoes lista;
                {
                    TkoSQLite banco;
                    const auto filtro = FiltroPorPK(pk);
                    banco.CarregarTransacoes(lista, filtro.Texto, filtro.Parametros);
                }
                TkoTransacao* t = lista.GetPK(pk);
                bool cancelada = false;
                if (FDemo) {
                    // The page must refuse the payment of a charge the cashier no longer follows.
                    TkoTecoroCobrancaDemo demo;
                    demo.TxID = t->TxID;
                    AguardarPar(this, Par(), [&] { cancelada = demo.Cancelar(); });
                    if (!cancelada) {
                        Avisar(demo.Erro, "&OK", "cor=VERMELHO");
                    }
                }
                else if (TkoMeioPgto* meio = FMeios.GetCod(t->CodMeio)) {
                    // The window's warm client of the method: its token and connection serve the cancel too.
                    auto& servico = ServicoDoMeio(*meio);
                    servico.Recebedor_Nome =
                        FCliEmpresa->RecordCount() > 0 ? FCliEmpresa->FieldByName("nome").AsString() : "";
                    servico.Recebedor_Cidade =
                        FCliEmpresa->RecordCount() > 0 ? FCliEmpresa->FieldByName("cidade").AsString() : "";
                    servico.TxID = t->TxID;
                    AguardarPar(this, Par(), [&] { cancelada = servico.CancelarCobranca(); });
                }
                // Only a cancel the other side accepted is stored as cancelled. The view is then
                // reloaded and the same row selected again.
                if (cancelada) {
                    t->Status = kStatusCancelado;
                    TkoSQLite banco;
                    banco.GravarConclusao(*t);
                    AtualizarTransacoes();
                    MoverParaPK(pk);
                }
            }
            catch (const std::exception& e) {
                Avisar(e.what(), "&OK", "cor=VERMELHO");
            }
        }
    }
    VoltarConsulta();
}

// Prints only a charge still awaiting payment and not past its expiry, or a received one.
void TFrmPIX::btImprimirClick()
{
    const int status = StatusAtual();
    // A pending row past its expiry is no longer payable, though the monitor has not recorded it yet.
    if ((!AguardaPagamento(status) && status != kStatusRecebido) || Vencida()) {
        Avisar("Impressão não permitida.", "&OK", "cor=VERMELHO");
        return;
    }
    // A received row with refunds may be answered by a refund receipt instead of the payment's.
    if (status == kStatusRecebido && ImprimirDevolucaoAtual()) {
        return;
    }
    if (!FTelas.Imprimir) {
        Avisar("Função ainda não disponível.");
        return;
    }
    FTelas.Imprimir(TextoAtual("pk"), status, FLogo);
}

// Copies the code only in browse, for a payable charge that has not expired.
void TFrmPIX::btCopiaEColaClick()
{
    if (FSituacao != TkoSituacao::kotBrowse || !AguardaPagamento(StatusAtual()) || Vencida()) {
        return;
    }
    QGuiApplication::clipboard()->setText(QString::fromStdString(TextoAtual("copiaecola")));
    Avisar("[Pix Copia e Cola]\r\nConteúdo Copiado para sua área de transferência.");
}

// Same conditions as copying, then opens the configured WhatsApp address.
void TFrmPIX::btWhatsAppClick()
{
    if (FSituacao != TkoSituacao::kotBrowse || !AguardaPagamento(StatusAtual()) || Vencida()) {
        return;
    }
    const auto fone = PerguntarFoneWhatsApp(this);
    if (!fone) {
        return;
    }
    // The phone keeps only its digits behind +55, and the code is form-encoded. Example: "(11)
    // 9999-0000" becomes "1199990000".
    const std::string endereco = LerConfig(config::wWhatsAppEnvio) + "/send/?phone=+55" +
                                 SomenteCaracteres(*fone, "1234567890") +
                                 "&text=" + CodificarFormulario(TextoAtual("copiaecola"));
    plataforma::AbrirEndereco(endereco);
}

// Loads the methods for the filter, stopping on a store error.
void TFrmPIX::ListaClick()
{
    std::vector<std::pair<std::string, std::string>> meios;
    try {
        TkoMeios atuais;
        TkoSQLite banco;
        banco.CarregarMeioPgto(atuais, false);
        for (const auto& m : atuais) {
            meios.emplace_back(m->Cod, m->Descricao);
        }
    }
    catch (const std::exception& e) {
        Avisar(e.what(), "&OK", "cor=VERMELHO");
        return;
    }
    TkoPerguntaFiltroLista pergunta(this, meios, Agora());
    TkoFiltroLista filtro;
    // The filter opens again after each list until the operator cancels it.
    while (pergunta.Executar(filtro)) {
        if (!FTelas.Lista) {
            Avisar("Função ainda não disponível.");
            return;
        }
        FTelas.Lista(filtro.Tipo, filtro.DataIni, filtro.DataFin, filtro.CodMeio, filtro.CodStatus, FLogo);
    }
}

// Refused in demonstration mode and outside browse. While the settings screen is open the state is
// kotConfigurar and the monitor is paused.
void TFrmPIX::ConfigurarClick()
{
    if (FDemo) {
        Avisar("Opção não permitida para modo demonstração.", "&OK", "cor=VERMELHO");
        return;
    }
    if (FSituacao != TkoSituacao::kotBrowse) {
        Avisar("Para acessar a configuração, conclua ou cancele a condição de nova cobrança.", "&OK", "cor=VERMELHO");
        return;
    }
    FSituacao = TkoSituacao::kotConfigurar;
    bool gravou = false;
    {
        TkoPausaMonitor pausa(FThreadConsulta.get());
        if (!pausa.Entrar()) {
            Avisar("Tente novamente mais tarde.", "&OK", "cor=VERMELHO");
        }
        else if (!AguardarMonitor()) {
            Avisar("Tente novamente mais tarde.", "&OK", "cor=VERMELHO");
        }
        else if (FTelas.ConfigurarMeios) {
            gravou = FTelas.ConfigurarMeios();
        }
        else {
            Avisar("Função ainda não disponível.");
        }
    }
    // Browse state returns on every path. The method settings are reloaded only when the screen
    // reports it saved them.
    FSituacao = TkoSituacao::kotBrowse;
    if (gravou) {
        RecarregarCadastro();
    }
}

void TFrmPIX::SairClick()
{
    // Always asks. Once confirmed, the flag spares the close that follows from asking again.
    if (ConfirmarSaida(true)) {
        FSaidaConfirmada = true;
        close();
    }
}

} // namespace tecoro
