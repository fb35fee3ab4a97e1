// The payments received on the key: "GET {base}/pix" (the listing, with paging) on the PSP port; on the control port
// "/controle/pix" (a payment without a charge: a transfer to the key, or a static QR with its reference as txid) and
// "/controle/pix/{e2eid}/devolucao" (money the bank sends back on its own, under MED or any nature given).
#include "TSimulador.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>

namespace tecoro::simulador {

namespace {

// Rounds down to the whole second below, using floor, so times before the epoch also go down. An
// empty optional passes through untouched, which keeps a parse failure visible to the caller.
std::optional<TRelogio::time_point> SegundosInteiros(std::optional<TRelogio::time_point> t)
{
    if (t) {
        t = std::chrono::floor<std::chrono::seconds>(*t);
    }
    return t;
}

} // namespace

TSimulador::TResposta TSimulador::ListarPix(const httplib::Request& req)
{
    // The period is taken in whole seconds: a fraction in inicio or fim does not narrow it.
    const auto inicio = SegundosInteiros(LerHorario(req.get_param_value("inicio")));
    // Flooring inicio widens the period: an inicio of 10:00:00.700 becomes 10:00:00, so a payment
    // at 10:00:00.200 is still listed.
    const auto fim = SegundosInteiros(LerHorario(req.get_param_value("fim")));
    const std::string textoPagina = req.get_param_value("paginacao.paginaAtual");
    const std::string textoItens = req.get_param_value("paginacao.itensPorPagina");
    // Pages count from 0 and default to 100 items. Text that atoi cannot read gives 0, which for
    // itensPorPagina is then refused.
    const int pagina = textoPagina.empty() ? 0 : std::atoi(textoPagina.c_str());
    const int itens = textoItens.empty() ? 100 : std::atoi(textoItens.c_str());
    std::vector<std::pair<std::string, std::string>> violacoes;
    if (!inicio) {
        violacoes.emplace_back("O campo inicio não respeita o schema.", "inicio");
    }
    if (!fim) {
        violacoes.emplace_back("O campo fim não respeita o schema.", "fim");
    }
    // Items per page must be 1 to 1000. Each failed rule adds one violation, so a single 400 lists
    // them all.
    if (pagina < 0 || itens < 1 || itens > 1000) {
        violacoes.emplace_back("A paginação não respeita o schema.", "paginacao");
    }
    if (!violacoes.empty()) {
        return Erro(400, "ConsultaInvalida", "Consulta inválida.", "Os parâmetros da consulta não respeitam o schema.",
                    violacoes);
    }
    // Points into FCobrancas and FPixAvulsos, which must not change while the list is built;
    // Processar holds FMutex throughout.
    struct TAchado
    {
        const TPagamento* Pagamento;
        std::string TxId, Chave;
    };
    std::vector<TAchado> achados;
    // Inclusive at both ends.
    auto noPeriodo = [&](const TPagamento& p) { return p.Quando >= *inicio && p.Quando <= *fim; };
    for (const auto& [txid, c] : FCobrancas) {
        if (c.Pagamento && noPeriodo(*c.Pagamento)) {
            achados.push_back({&*c.Pagamento, c.TxId, c.Chave});
        }
    }
    for (const auto& a : FPixAvulsos) {
        if (noPeriodo(a.Pagamento)) {
            achados.push_back({&a.Pagamento, a.TxId, a.Chave});
        }
    }
    // The sort is stable, so payments at the same instant keep the order they were gathered in:
    // charge payments first, then loose payments.
    std::stable_sort(achados.begin(), achados.end(),
                     [](const TAchado& a, const TAchado& b) { return a.Pagamento->Quando < b.Pagamento->Quando; });
    const int total = static_cast<int>(achados.size());
    TJson lista = TJson::array();
    // Page p of n items covers indexes p*n up to (p+1)*n, cut off at total. With 250 found and 100
    // per page, page 2 yields items 200 to 249, and page 3 yields an empty list rather than an
    // error.
    for (int i = pagina * itens; i < total && i < (pagina + 1) * itens; ++i) {
        const TAchado& a = achados[static_cast<size_t>(i)];
        TJson pix = {{"endToEndId", a.Pagamento->EndToEndId}};
        if (!a.TxId.empty()) {
            pix["txid"] = a.TxId;
        }
        pix["valor"] = a.Pagamento->Valor;
        pix["chave"] = a.Chave;
        pix["horario"] = a.Pagamento->Horario;
        if (!a.Pagamento->InfoPagador.empty()) {
            pix["infoPagador"] = a.Pagamento->InfoPagador;
        }
        // Returns made against this payment are attached only when there is at least one.
        if (TJson devolucoes = DevolucoesDoPix(a.Pagamento->EndToEndId); !devolucoes.empty()) {
            pix["devolucoes"] = std::move(devolucoes);
        }
        lista.push_back(std::move(pix));
    }
    TJson j;
    j["parametros"] = {{"inicio", HorarioISO(*inicio)},
                       {"fim", HorarioISO(*fim)},
                       {"paginacao",
                        {{"paginaAtual", pagina},
                         {"itensPorPagina", itens},
                         {"quantidadeDePaginas", std::max(1, (total + itens - 1) / itens)},
                         {"quantidadeTotalDeItens", total}}}};
    j["pix"] = lista;
    return Json(200, j);
}

void TSimulador::RegistrarControlePix(httplib::Server& s)
{
    s.Post("/controle/pix", [this](const httplib::Request& req, httplib::Response& res) {
        // An empty body counts as {}, so the answer reports that valor is missing rather than a
        // parse error. Invalid JSON comes back discarded and gets the same 400.
        TJson j = TJson::parse(req.body.empty() ? "{}" : req.body, nullptr, false);
        if (j.is_discarded() || !j.is_object() || !ValorValido(TextoJson(j, "valor"))) {
            return ResponderJson(res, 400, TJson{{"erro", "informe valor (\"25.50\")"}});
        }
        // The lock is taken only after the body is checked; the new payment joins the data that
        // ListarPix reads.
        std::lock_guard trava(FMutex);
        const auto agora = TRelogio::now();
        TPixAvulso a;
        a.TxId = TextoJson(j, "txid");
        a.Chave = TextoJson(j, "chave", "chave@tecoro.example");
        // Unless the body gives one, the end-to-end id is built from a fixed prefix, the compact
        // timestamp and 11 random characters; the key also has a fixed default.
        a.Pagamento.EndToEndId =
            TextoJson(j, "endToEndId", "E00000000" + HorarioCompacto(agora) + TextoAleatorio(FGerador, 11));
        a.Pagamento.Valor = TextoJson(j, "valor");
        // diasAtras moves the payment into the past in 24-hour steps, so 3 puts it 72 hours before
        // now. The text Horario is derived from that same instant.
        a.Pagamento.Quando = agora - std::chrono::hours(24) * j.value("diasAtras", 0);
        a.Pagamento.Horario = HorarioISO(a.Pagamento.Quando);
        a.Pagamento.InfoPagador = TextoJson(j, "infoPagador");
        // The txid is optional here, and an empty one is left out of the listing.
        FPixAvulsos.push_back(a);
        ResponderJson(res, 201, TJson{{"endToEndId", a.Pagamento.EndToEndId}, {"txid", a.TxId}});
    });
    // The bank's own return of a payment (MED_OPERACIONAL, MED_FRAUDE, MED_PIX_AUTOMATICO or any text): settled at
    // once, listed with the payment's returns.
    s.Post("/controle/pix/([A-Za-z0-9]+)/devolucao", [this](const httplib::Request& req, httplib::Response& res) {
        TJson j = TJson::parse(req.body.empty() ? "{}" : req.body, nullptr, false);
        if (j.is_discarded() || !j.is_object() || !ValorValido(TextoJson(j, "valor")) ||
            TextoJson(j, "natureza").empty()) {
            return ResponderJson(res, 400, TJson{{"erro", "informe valor (\"25.50\") e natureza"}});
        }
        std::lock_guard trava(FMutex);
        // The route matches only letters and digits, so the end-to-end id reaches the search as
        // plain alphanumeric text.
        const std::string e2e = req.matches[1];
        bool existe = false;
        // The id must belong to a payment already received, either through a charge or as a loose
        // payment.
        for (const auto& [txid, c] : FCobrancas) {
            existe = existe || (c.Pagamento && c.Pagamento->EndToEndId == e2e);
        }
        for (const auto& a : FPixAvulsos) {
            existe = existe || a.Pagamento.EndToEndId == e2e;
        }
        if (!existe) {
            return ResponderJson(res, 404, TJson{{"erro", "pix não encontrado"}});
        }
        const auto agora = TRelogio::now();
        TDevolucao d;
        d.EndToEndId = e2e;
        // An id given in the body is kept; otherwise it is MED followed by 20 random characters.
        d.Id = TextoJson(j, "id", "MED" + TextoAleatorio(FGerador, 20, true));
        d.RtrId = "D00000000" + HorarioCompacto(agora) + TextoAleatorio(FGerador, 11);
        d.Valor = TextoJson(j, "valor");
        d.Natureza = TextoJson(j, "natureza");
        d.Descricao = TextoJson(j, "descricao");
        // Requested and settled at the same instant, so the return is reported as completed
        // straight away.
        d.Solicitacao = agora;
        d.Final = agora;
        FDevolucoes.push_back(d);
        // The answer is the return in the same form the listing uses, plus the payment's
        // endToEndId.
        TJson r = MontarDevolucao(d);
        r["endToEndId"] = e2e;
        ResponderJson(res, 201, r);
    });
}

} // namespace tecoro::simulador
