/*
 * Fills the transactions table with kCobrancas rows through one prepared insert inside a single
 * transaction, committed only after the last row. Rows step evenly back in time from now. Statuses
 * come from a fixed-seed generator, so every run inserts the same sequence. Keys are either GUIDs
 * or "pk" plus the index.
 */
#include "TPreenchimentoBench.h"

#include "domain/TkoRelogio.h"
#include "domain/TkoTransacao.h"
#include "domain/TkoUtil.h"
#include "storage/TkoSQLite.h"

#include <random>

namespace tecoro::medida {

void PreencherCobrancas(const TPreenchimento& p)
{
    TkoSQLite banco;
    TkoConexao& c = banco.Conexao();
    c.Abrir();
    TkoGuardaTransacao guarda(c);
    // The caixa column and its :caixa parameter are added under the same condition, so the column
    // list and the values list always stay paired.
    TkoQuery insere(c, std::string("insert into transacoes (pk, codmeio, datahora, valor, comentario, txid, e2e, "
                                   "copiaecola, qrcode, infopagador, dataexpiracao, status") +
                           (p.ComCaixa ? ", caixa" : "") +
                           ") values (:pk, :codmeio, :datahora, :valor, :comentario, :txid, :e2e, :copiaecola, "
                           ":qrcode, :infopagador, :dataexpiracao, :status" +
                           (p.ComCaixa ? ", :caixa" : "") + ")");
    std::mt19937 aleatorio(42);
    const TDataHora agora = Agora();
    const std::string copia(180, 'x');
    const std::string caixa = p.ComCaixa ? TkoSQLite::CaixaAtual() : std::string();
    for (int i = 0; i < kCobrancas; ++i) {
        // The cast comes before the multiplication because i * 17,280,000 overflows int. The step
        // is 200 * 86400 / 20000 = 864 s, so i = 19999 lands 17,279,136 s back, just under 200
        // days.
        const std::int64_t segundos = static_cast<std::int64_t>(i) * kDias * 86400 / kCobrancas;
        const TDataHora quando = agora.IncSegundos(-segundos);
        int status = 0;
        if (p.Espalhado) {
            status = 1 + static_cast<int>(aleatorio() % 4);
        }
        else {
            // The ten newest rows get 1. Each other row gets 2, unless its first draw is a
            // multiple of 10; then a second draw makes it 3 or 4. Rows draw once or twice, so the
            // sequence depends on both.
            status = i < 10 ? 1 : 2 + static_cast<int>(aleatorio() % 10 == 0 ? 1 + aleatorio() % 2 : 0);
        }
        insere.Parametro("pk", p.ChavesGuid ? NovoGuid() : "pk" + std::to_string(i))
            .Parametro("codmeio", "6f1c2d3e-4a5b-4c6d-8e9f-0a1b2c3d4e5f")
            .Parametro("datahora", quando)
            .Parametro("valor", TkoMoeda::DeCentavos(100 + i % 50000))
            .Parametro("comentario", "Pedido " + std::to_string(i))
            .Parametro("txid", "TX" + std::to_string(1000000 + i))
            .Parametro("e2e", status == 2 ? "E00000000202612131000" + std::to_string(i) : std::string())
            .Parametro("copiaecola", copia)
            .Parametro("qrcode", copia)
            .Parametro("infopagador", status == 2 ? "obrigado" : "")
            .Parametro("dataexpiracao", quando.IncMinutos(30))
            .Parametro("status", status);
        if (p.ComCaixa) {
            insere.Parametro("caixa", caixa);
        }
        insere.Executar();
    }
    guarda.Confirmar();
}

} // namespace tecoro::medida
