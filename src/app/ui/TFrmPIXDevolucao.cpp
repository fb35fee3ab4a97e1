// Refunds at the counter: what the grid and the banner show of a received charge's refunds, and the "Devolver"
// command that asks for the amount and the reason and has the refund made.
#include "app/TkoDevolucaoPix.h"
#include "app/TkoPixRecebidos.h"
#include "app/ui/TFrmDevolucao.h"
#include "app/ui/TFrmPIX.h"
#include "app/ui/TkoEspera.h"
#include "app/ui/TkoExibicaoDevolucao.h"
#include "app/ui/TkoPausaMonitor.h"
#include "domain/TkoAvisos.h"
#include "domain/TkoMeioPgto.h"
#include "domain/TkoTransacao.h"
#include "domain/TkoUtil.h"
#include "settings/TkoSenhaMestre.h"
#include "storage/TkoSQLite.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace tecoro {

// Rebuilds FDevolucoes for the rows now in FCliTransacoes: it collects the received charges and
// their oldest date, loads their refunds with one query, adds the amounts the bank reported as
// paid, and keeps one summary per charge that has any refund situation.
void TFrmPIX::CarregarDevolucoesDaGrade(TkoSQLite& banco)
{
    // Clearing first means a view with no received charge leaves no stale summaries behind after
    // the early return below.
    FDevolucoes.clear();
    const int cStatus = FCliTransacoes->FieldByName("status").Indice();
    const int cPK = FCliTransacoes->FieldByName("pk").Indice();
    const int cDataHora = FCliTransacoes->FieldByName("datahora").Indice();
    const int cValor = FCliTransacoes->FieldByName("valor").Indice();
    std::map<std::string, TkoMoeda> recebidos;
    std::optional<TDataHora> maisAntigo;
    for (int linha = 0; linha < FCliTransacoes->RecordCount(); ++linha) {
        const auto status = FCliTransacoes->ValorEm(linha, cStatus);
        // Cells are variants: a row whose status is not an integer is skipped, and a value that is
        // not a TkoMoeda counts as zero. A repeated pk keeps its last row's value.
        const std::int64_t* s = std::get_if<std::int64_t>(&status);
        if (s == nullptr || *s != kStatusRecebido) {
            continue;
        }
        const auto valor = FCliTransacoes->ValorEm(linha, cValor);
        const TkoMoeda* v = std::get_if<TkoMoeda>(&valor);
        recebidos[FCliTransacoes->TextoEm(linha, cPK)] = v != nullptr ? *v : TkoMoeda();
        const auto dataHora = FCliTransacoes->ValorEm(linha, cDataHora);
        // When no received row holds a TDataHora, maisAntigo stays empty and the query below has
        // no date bound.
        if (const TDataHora* d = std::get_if<TDataHora>(&dataHora); d != nullptr && (!maisAntigo || *d < *maisAntigo)) {
            maisAntigo = *d;
        }
    }
    if (recebidos.empty()) {
        return;
    }
    // One query for the whole view: the refunds of the received charges from the oldest one shown on.
    TkoParametrosSQL parametros{{"status", std::int64_t{kStatusRecebido}}};
    // The query can return refunds of received charges that are not in this view but are no older
    // than its oldest one; the recebidos check below drops them.
    std::string condicao = "where pktransacao in (select pk from transacoes where status = :status";
    if (maisAntigo) {
        condicao += " and datahora >= :desde";
        parametros.emplace_back("desde", maisAntigo->FormatarISO());
    }
    condicao += ")";
    std::map<std::string, std::vector<TkoDevolucao>> porTransacao;
    for (auto& d : banco.CarregarDevolucoes(condicao, parametros)) {
        if (recebidos.count(d.PKTransacao) != 0) {
            porTransacao[d.PKTransacao].push_back(std::move(d));
        }
    }
    std::vector<std::string> pks;
    for (const auto& r : recebidos) {
        pks.push_back(r.first);
    }
    // A pk missing from pagos is summarised with a zero paid amount.
    const std::map<std::string, TkoMoeda> pagos = ValoresPagos(banco, pks);
    for (const auto& [pk, valor] : recebidos) {
        const auto pago = pagos.find(pk);
        const TkoResumoDevolucoes resumo =
            ResumirRecebimento(valor, pago == pagos.end() ? TkoMoeda() : pago->second, porTransacao[pk]);
        if (resumo.Situacao != TkoSituacaoDevolucao::sdNenhuma) {
            FDevolucoes.emplace(pk, resumo);
        }
    }
}

// Returns false and leaves the banner untouched when the current row has no summary in
// FDevolucoes.
bool TFrmPIX::MostrarDevolucaoAtual()
{
    const auto achado = FDevolucoes.find(TextoAtual("pk"));
    if (achado == FDevolucoes.end()) {
        return false;
    }
    DefinirBanner(TextoBannerDevolucao(achado->second), CorDaSituacao(achado->second), Qt::black);
    return true;
}

// The checks run in this order: browsing mode, status on screen, the same status reloaded from the
// store, earlier refunds still processing, the remaining amount, the channel's own check, the
// master password and finally the dialog. Any failure ends it with a notice or silently.
void TFrmPIX::btDevolverClick()
{
    if (FSituacao != TkoSituacao::kotBrowse) {
        Avisar("Para devolver um PIX, conclua ou cancele a nova cobrança.", "&OK", "cor=VERMELHO");
        return;
    }
    if (StatusAtual() != kStatusRecebido) {
        Avisar("Só um PIX recebido pode ser devolvido.", "&OK", "cor=VERMELHO");
        return;
    }
    const std::string pk = TextoAtual("pk");
    // The row on screen may be older than the store: another refund may have been asked for meanwhile.
    TkoTransacoes lista;
    std::vector<TkoDevolucao> anteriores;
    {
        TkoSQLite banco;
        const auto filtro = FiltroPorPK(pk);
        banco.CarregarTransacoes(lista, filtro.Texto, filtro.Parametros);
        const auto filtroDev = FiltroDevolucoesDaTransacao(pk);
        anteriores = banco.CarregarDevolucoes(filtroDev.Texto, filtroDev.Parametros);
    }
    const TkoTransacao* t = lista.GetPK(pk);
    if (t == nullptr || t->Status != kStatusRecebido) {
        AtualizarTransacoes();
        Avisar("Só um PIX recebido pode ser devolvido.", "&OK", "cor=VERMELHO");
        return;
    }
    // meio stays null when no method has the charge's code, and it is handed to the factory as it
    // is.
    TkoMeioPgto* meio = nullptr;
    for (const auto& m : FMeios) {
        if (m->Cod == t->CodMeio) {
            meio = m.get();
            break;
        }
    }
    std::unique_ptr<TkoCanalDevolucao> canal = FabricaCanalDevolucao(FDemo)(meio);
    if (std::any_of(anteriores.begin(), anteriores.end(),
                    [](const TkoDevolucao& d) { return d.Status == kDevolucaoEmProcessamento; })) {
        // An earlier refund the PSP has not settled is asked about (and one it never got, asked for again on its
        // own id) before anything is offered: what remains is the PSP's word, not a guess.
        TkoPausaMonitor pausa(FThreadConsulta.get());
        pausa.Entrar();
        // If the monitor cannot be held, the PSP is not asked and anteriores stays as loaded from
        // the store.
        if (AguardarMonitor()) {
            try {
                if (ConferirDevolucoesAnteriores(*canal, *t) > 0) {
                    AtualizarTransacoes();
                }
            }
            catch (const std::exception& e) {
                Avisar(e.what(), "&OK", "cor=VERMELHO");
                return;
            }
            // The list is reloaded after the check, since the statuses it had may have changed.
            anteriores = DevolucoesDaTransacao(pk);
        }
    }
    // What may be refunded is what was paid, when the bank said it was another amount than the charge's.
    const TkoMoeda pago = [&] {
        TkoSQLite banco;
        const auto pagos = ValoresPagos(banco, {pk});
        // A charge with no paid amount on record gets a zero TkoMoeda here.
        return pagos.count(pk) != 0 ? pagos.at(pk) : TkoMoeda();
    }();
    const TkoResumoDevolucoes resumo = ResumirRecebimento(t->Valor, pago, anteriores);
    // A zero or negative remainder ends here, and the notice says whether part of it is still in
    // processing.
    if (resumo.Restante <= TkoMoeda()) {
        Avisar(resumo.EmProcessamento > TkoMoeda()
                   ? "Não há mais valor a devolver deste PIX: R$ " + resumo.EmProcessamento.Formatar() +
                         (FDemo ? " estão em devolução, aguardando o serviço de demonstração."
                                : " estão em devolução, aguardando o banco.")
                   : std::string("Este PIX já foi devolvido por inteiro."),
               "&OK", "cor=VERMELHO");
        return;
    }
    try {
        canal->Conferir(*t); // what makes the refund impossible is told before the password and the dialog
    }
    catch (const std::exception& e) {
        Avisar(e.what(), "&OK", "cor=VERMELHO");
        return;
    }
    if (!ExigirSenhaMestre(this)) {
        return;
    }
    // The dialog receives the paid amount, or the charge's value when that is zero, together with
    // the remainder.
    TFrmDevolucao dialogo(resumo.Pago != TkoMoeda() ? resumo.Pago : t->Valor, resumo.Restante, t->Comentario, this);
    if (!dialogo.Executar()) {
        return;
    }
    SolicitarDevolucao(*canal, *t, dialogo.Valor(), dialogo.Motivo());
}

// Makes the refund with the monitor paused, then reloads the grid on the same charge and reports
// the outcome; a printed receipt is offered only when the refund was created and not refused.
void TFrmPIX::SolicitarDevolucao(TkoCanalDevolucao& canal, const TkoTransacao& t, TkoMoeda valor,
                                 const std::string& motivo)
{
    TkoDevolucao d;
    // desfecho starts as dsIncerta, so anything other than a completed creation is reported
    // through canal.Motivo.
    TkoDesfecho desfecho = TkoDesfecho::dsIncerta;
    {
        // The monitor follows refunds in processing: it must not look this one up while it is being asked for.
        TkoPausaMonitor pausa(FThreadConsulta.get());
        pausa.Entrar();
        if (!AguardarMonitor()) {
            Avisar("Não foi possível entrar em espera", "&OK", "cor=VERMELHO");
            return;
        }
        try {
            // The lambda writes desfecho and d by reference.
            AguardarPar(this, Par(), [&] { desfecho = DevolverTransacao(canal, t, valor, motivo, d); });
        }
        catch (const std::exception& e) {
            Avisar(e.what(), "&OK", "cor=VERMELHO");
            AtualizarTransacoes();
            return;
        }
    }
    // This reload comes after the pause's scope closes, so the monitor may already run again.
    AtualizarTransacoes();
    MoverParaPK(t.PK);
    if (desfecho != TkoDesfecho::dsCriada) {
        Avisar(canal.Motivo, "&OK", "cor=VERMELHO");
        return;
    }
    if (d.Status == kDevolucaoNaoRealizada) {
        // A MotivoRecusa of only spaces is trimmed to empty, so the notice reads just "Devolução
        // não realizada.".
        Avisar("Devolução não realizada" + (Aparar(d.MotivoRecusa).empty() ? "." : ": " + d.MotivoRecusa), "&OK",
               "cor=VERMELHO");
        return;
    }
    if (d.Status == kDevolucaoDevolvida) {
        // The signal fires only for a completed refund; one still processing gets the text below
        // without it.
        emit DevolucaoRealizada(d.Valor);
    }
    const std::string feito = d.Status == kDevolucaoDevolvida
                                  ? "PIX devolvido: R$ " + d.Valor.Formatar() + "."
                                  : "Devolução de R$ " + d.Valor.Formatar() + " em processamento n" + canal.Par() +
                                        ". O Tecoro acompanha até o fim.";
    if (Avisar(feito + "\r\nImprimir o comprovante da devolução?", "&Sim;&Não") != 1) {
        return;
    }
    if (!FTelas.ImprimirDevolucao) {
        Avisar("Função ainda não disponível.");
        return;
    }
    FTelas.ImprimirDevolucao(d.Id, FLogo);
}

} // namespace tecoro

namespace tecoro {

// Returns false, meaning nothing was handled here, when the row has no refund summary, when every
// refund was refused, or when the operator picks Pagamento. Devolução and Cancelar both return
// true, and only Devolução prints.
bool TFrmPIX::ImprimirDevolucaoAtual()
{
    const std::string pk = TextoAtual("pk");
    if (FDevolucoes.count(pk) == 0) {
        return false;
    }
    const auto filtro = FiltroDevolucoesDaTransacao(pk);
    std::vector<TkoDevolucao> devolucoes = TkoSQLite().CarregarDevolucoes(filtro.Texto, filtro.Parametros);
    // The newest refund is the one the customer at the counter waits for.
    const auto ultima = std::find_if(devolucoes.rbegin(), devolucoes.rend(),
                                     [](const TkoDevolucao& d) { return d.Status != kDevolucaoNaoRealizada; });
    if (ultima == devolucoes.rend()) {
        return false;
    }
    const int escolha =
        Avisar("Imprimir o comprovante do pagamento ou o da devolução?", "&Pagamento;&Devolução;&Cancelar");
    if (escolha == 1) {
        return false;
    }
    // Choice 3, Cancelar, skips this block and prints nothing.
    if (escolha == 2) {
        if (!FTelas.ImprimirDevolucao) {
            Avisar("Função ainda não disponível.");
        }
        else {
            FTelas.ImprimirDevolucao(ultima->Id, FLogo);
        }
    }
    return true;
}

} // namespace tecoro
