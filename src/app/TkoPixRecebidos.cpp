/*
 * Turns the PSP's answer about one received payment into what Tecoro keeps, and stores it.
 * PixDoBanco converts a payment and each of its returns, bringing every time to the counter's
 * clock with HoraLocalPIX and every refund status to a stored name with StatusDaDevolucao.
 * RegistrarPixDoBanco then writes the payment's amount and merges those returns into the refunds
 * already stored for the charge.
 */
#include "app/TkoPixRecebidos.h"

#include "domain/TkoDevolucao.h"
#include "domain/TkoRelogio.h"
#include "storage/TkoSQLite.h"

#include <ctime>

namespace tecoro {

TDataHora HoraLocalPIX(TDataHora valor, int offset)
{
    if (valor.Zero() || offset == -1) {
        return valor;
    }
    // The offset is in minutes, so it becomes milliseconds: a PSP time of 10:00 with offset 180 is
    // 13:00 UTC, which localtime_r then shows on this machine's clock.
    const std::int64_t utc = valor.Milissegundos() + offset * 60000LL;
    const std::time_t t = static_cast<std::time_t>(utc / 1000);
    std::tm tm{};
    localtime_r(&t, &tm);
    // The milliseconds come from the UTC value, since moving by whole minutes leaves them
    // unchanged.
    return TDataHora::Criar(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                            static_cast<int>(utc % 1000));
}

std::string StatusDaDevolucao(TPIXStatusDevolucao status)
{
    switch (status) {
    case TPIXStatusDevolucao::stdDEVOLVIDO:
        return std::string(kDevolucaoDevolvida);
    case TPIXStatusDevolucao::stdNAO_REALIZADO:
        return std::string(kDevolucaoNaoRealizada);
    default:
        // An answer without a status says nothing final.
        return std::string(kDevolucaoEmProcessamento);
    }
}

TkoPixBanco PixDoBanco(const TPIX& pix)
{
    TkoPixBanco p;
    p.E2E = pix.endToEndId();
    p.TxID = pix.txid();
    p.InfoPagador = pix.infoPagador();
    p.Valor = pix.valor;
    p.Horario = HoraLocalPIX(pix.horario, pix.horarioOffset);
    for (int i = 0; i < pix.devolucoes.Count(); ++i) {
        const TPIXDevolucao& r = pix.devolucoes[i];
        TkoDevolucaoBanco d;
        d.Id = r.id();
        d.RtrId = r.rtrId;
        d.Natureza = r.TextoNatureza();
        d.Status = StatusDaDevolucao(r.status);
        // A refund with no description falls back to its motive, so the stored text is empty only
        // when both are.
        d.Descricao = r.descricao().empty() ? r.motivo() : r.descricao();
        d.Valor = r.valor;
        d.Solicitacao = HoraLocalPIX(r.horario.solicitacao, r.horario.solicitacaoOffset);
        d.Liquidacao = HoraLocalPIX(r.horario.liquidacao, r.horario.liquidacaoOffset);
        p.Devolucoes.push_back(std::move(d));
    }
    return p;
}

int RegistrarPixDoBanco(TkoSQLite& banco, const std::string& pk, const TkoPixBanco& pix, const std::string& origem)
{
    // A payment without an end-to-end id has no key in "recebimentos", so nothing is written and
    // no change is counted.
    if (pix.E2E.empty()) {
        return 0;
    }
    banco.GravarRecebimento({pix.E2E, pk, pix.TxID, pix.Valor, pix.Horario, origem});
    int mudou = 0;
    // Stored refunds are loaded once, before the loop, so refunds added during this call are not
    // among them.
    const auto filtro = FiltroDevolucoesDaTransacao(pk);
    const std::vector<TkoDevolucao> guardadas = banco.CarregarDevolucoes(filtro.Texto, filtro.Parametros);
    for (const auto& d : pix.Devolucoes) {
        if (d.Id.empty()) {
            continue;
        }
        const TkoDevolucao* guardada = nullptr;
        // Linear search by id; when ids repeat, the last match wins.
        for (const auto& g : guardadas) {
            if (g.Id == d.Id) {
                guardada = &g;
            }
        }
        if (guardada == nullptr) {
            TkoDevolucao nova;
            nova.Id = d.Id;
            nova.PKTransacao = pk;
            nova.E2E = pix.E2E;
            nova.Valor = d.Valor;
            nova.Motivo = d.Descricao;
            nova.Status = d.Status;
            nova.RtrId = d.RtrId;
            // A zero request time would leave the creation empty, so the current time stands in.
            nova.Criacao = d.Solicitacao.Zero() ? Agora() : d.Solicitacao;
            nova.Solicitacao = d.Solicitacao;
            nova.Liquidacao = d.Liquidacao;
            nova.Confirmada = true;
            // Only a refund the bank refused keeps its description as the refusal reason.
            nova.MotivoRecusa = d.Status == kDevolucaoNaoRealizada ? d.Descricao : std::string();
            nova.Natureza = d.Natureza;
            banco.GravarDevolucao(nova);
            ++mudou;
            continue;
        }
        if (!d.Natureza.empty() && d.Natureza != guardada->Natureza) {
            banco.GravarNaturezaDevolucao(d.Id, d.Natureza);
            ++mudou;
        }
        // The bank's word on a refund of ours that it settled since: the refunds' follow-up would learn it later.
        if (d.Status != guardada->Status && d.Status != kDevolucaoEmProcessamento) {
            TkoDevolucao atual = *guardada;
            atual.Status = d.Status;
            // Each field keeps its stored value unless the bank sent a non-empty one.
            atual.RtrId = d.RtrId.empty() ? atual.RtrId : d.RtrId;
            atual.Solicitacao = d.Solicitacao.Zero() ? atual.Solicitacao : d.Solicitacao;
            atual.Liquidacao = d.Liquidacao.Zero() ? atual.Liquidacao : d.Liquidacao;
            atual.Confirmada = true;
            banco.AtualizarDevolucao(atual);
            ++mudou;
        }
    }
    return mudou;
}

} // namespace tecoro
