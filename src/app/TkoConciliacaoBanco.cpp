/*
 * Reconciles each selected payment method's charges with the bank's listing of received PIX for a
 * period. The listing comes from the caller's source, the charges come from the store, and
 * Conciliar pairs them. Matched items with a pk get the bank's payment kept through
 * RegistrarPixDoBanco, and recovered ones are first written as received, counted and logged.
 * Failures are collected per method rather than thrown, and one store object serves the whole
 * call.
 */
#include "app/TkoConciliacaoBanco.h"

#include "app/TkoPixRecebidos.h"
#include "domain/TkoMeioPgto.h"
#include "domain/TkoTransacao.h"
#include "domain/TkoUtil.h"
#include "storage/TkoSQLite.h"

#include <chrono>

namespace tecoro {

std::string LinhaDeRegistroConciliado(const TkoItemConciliacao& item)
{
    // An empty status name reads as "sem status" in the log line.
    const std::string_view antes = NomeDoStatus(item.StatusTecoro);
    return "  Conciliação com o banco: " + item.Pix.TxID + " | " + item.Pix.Valor.Formatar() + " | " + item.Comentario +
           " | estava " + std::string(antes.empty() ? "sem status" : antes) + ", registrado como recebido (" +
           item.Pix.E2E + ")";
}

TkoResultadoConciliacao ConciliarComBanco(TDataHora dataIni, TDataHora dataFin, const std::string& codMeio,
                                          const TkoFonteListagemPix& fonte,
                                          const std::function<void(const std::string&)>& log)
{
    const TDataHora inicio = dataIni.Data();
    // This is the end of the last day: dataFin at 10:30 on a day gives that day's 23:59:59.999, so
    // the listing covers whole days.
    const TDataHora fim = dataFin.Data() + std::chrono::hours(24) - std::chrono::milliseconds(1);
    TkoResultadoConciliacao resultado;
    TkoMeios meios;
    TkoSQLite banco;
    banco.CarregarMeioPgto(meios, false);
    for (const auto& meio : meios) {
        if (!Aparar(codMeio).empty() && meio->Cod != codMeio) {
            continue;
        }
        std::vector<TkoPixBanco> pix;
        std::string motivo;
        // A failed listing leaves this method's charges unreconciled; only its description and the
        // reason reach Falhas.
        if (fonte(*meio, inicio, fim, pix, motivo) != TkoListagem::lsFeita) {
            resultado.Falhas.push_back(meio->Descricao + ": " + motivo);
            continue;
        }
        // A charge made just before the period may be paid in it; one paid after its end is the next period's.
        TkoTransacoes transacoes;
        banco.CarregarTransacoes(transacoes, "where codmeio = :codmeio and datahora >= :ini and datahora <= :fim",
                                 {{"codmeio", meio->Cod},
                                  {"ini", (inicio - std::chrono::hours(24)).FormatarISO()},
                                  {"fim", fim.FormatarISO()}});
        std::vector<const TkoTransacao*> cobrancas;
        for (const auto& t : transacoes) {
            cobrancas.push_back(t.get());
        }
        for (TkoItemConciliacao& item : Conciliar(pix, cobrancas)) {
            // Only charges of the period itself can be missing at the bank's listing of the period.
            if (item.Situacao == TkoSituacaoConciliacao::scSoNoTecoro && item.DataHora < inicio) {
                continue;
            }
            // Items that Conciliar left without a method take the one being listed.
            if (item.CodMeio.empty()) {
                item.CodMeio = meio->Cod;
            }
            // Only items tied to a stored charge are written, and charges absent at the bank are
            // left out.
            if (!item.PK.empty() && item.Situacao != TkoSituacaoConciliacao::scSoNoTecoro) {
                if (item.Situacao == TkoSituacaoConciliacao::scRecuperado) {
                    TkoTransacao t;
                    t.PK = item.PK;
                    t.Status = kStatusRecebido;
                    t.E2E = item.Pix.E2E;
                    t.infoPagador = item.Pix.InfoPagador;
                    // The charge is counted and logged only when the store reports the write; the
                    // bank's payment is kept below either way.
                    if (banco.GravarRecebidoNoBanco(t)) {
                        ++resultado.Registradas;
                        log(LinhaDeRegistroConciliado(item));
                    }
                }
                RegistrarPixDoBanco(banco, item.PK, item.Pix, "conciliacao");
            }
            resultado.Itens.push_back(std::move(item));
        }
    }
    return resultado;
}

} // namespace tecoro
