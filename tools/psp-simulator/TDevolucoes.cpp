// Refunds of received payments: "/pix/{e2eid}/devolucao/{id}" on the PSP port and "/controle/devolucoes",
// "/controle/saldo" on the control port. A refund is in processing for the time the current rule says, then
// final (DEVOLVIDO or NAO_REALIZADO); the id is the client's, and a second PUT on it is refused as the standard
// says, so a client that lost an answer must consult.
#include "TSimulador.h"

#include <regex>

namespace tecoro::simulador {

namespace {

// The error type and title shared by every 400 answer of the refund routes.
const char* const kDevolucaoInvalida = "PixDevolucaoInvalida";
const char* const kTituloInvalida = "Devolução inválida.";
// Ninety days, counted from the payment's Quando.
constexpr auto kJanelaDevolucao = std::chrono::hours(24 * 90);

// "25.50" in cents; the text has passed ValorValido.
long long Centavos(const std::string& valor)
{
    // The fraction is added as an integer, so it counts as cents only when it has two digits:
    // "25.50" gives 25 * 100 + 50 = 2550.
    const size_t ponto = valor.find('.');
    return std::stoll(valor.substr(0, ponto)) * 100 + std::stoll(valor.substr(ponto + 1));
}

std::string TextoCentavos(long long centavos)
{
    char texto[32];
    // Formats cents with two decimals: 2550 gives "25.50" and 5 gives "0.05".
    std::snprintf(texto, sizeof texto, "%lld.%02lld", centavos / 100, centavos % 100);
    return texto;
}

size_t CaracteresUTF8(const std::string& s)
{
    size_t n = 0;
    for (unsigned char c : s) {
        // Counts code points by skipping UTF-8 continuation bytes (10xxxxxx), e.g. "ção" is 5
        // bytes but 3 characters.
        n += (c & 0xC0) != 0x80 ? 1 : 0;
    }
    return n;
}

bool IdDevolucaoValido(const std::string& id)
{
    // Compiled once; the id must be 1 to 35 ASCII letters and digits with nothing else around
    // them.
    static const std::regex kId("[A-Za-z0-9]{1,35}");
    return std::regex_match(id, kId);
}

} // namespace

TSimulador::TResposta TSimulador::Pix(const httplib::Request& req, const std::string& resto)
{
    // "/pix/{e2eid}/devolucao/{id}", with BB's trailing "/" tolerated.
    static const std::regex kRota("/pix/([^/]+)/devolucao/([^/]*)/?");
    std::smatch m;
    // Anything under /pix that is not a refund path is a 404 naming the unmatched path.
    if (!std::regex_match(resto, m, kRota)) {
        return Erro(404, "NaoEncontrado", "Não Encontrado", "Recurso não encontrado: " + resto);
    }
    // PUT creates a refund and GET reads one; every other method is a 405.
    if (req.method == "PUT") {
        return Devolver(m[1], m[2], req.body);
    }
    if (req.method == "GET") {
        return ConsultarDevolucao(m[1], m[2]);
    }
    return Erro(405, "OperacaoInvalida", "Método não permitido",
                "Método " + req.method + " não aceito em /pix/{e2eid}/devolucao/{id}.");
}

// Checks run in this order: id format, payment by e2eid, JSON, schema, repeated id, amount, time
// window and balance. Nothing is stored or debited unless all of them pass.
TSimulador::TResposta TSimulador::Devolver(const std::string& e2eid, const std::string& id, const std::string& corpo)
{
    if (!IdDevolucaoValido(id)) {
        return Erro(400, kDevolucaoInvalida, kTituloInvalida, "O id da devolução deve ter de 1 a 35 letras e dígitos.",
                    {{"O campo id não respeita o schema.", "id"}});
    }
    const TPagamento* pagamento = nullptr;
    // Only payments recorded on charges are searched; when two share an e2eid, the last one
    // iterated is used.
    for (const auto& [txid, c] : FCobrancas) {
        if (c.Pagamento && c.Pagamento->EndToEndId == e2eid) {
            pagamento = &*c.Pagamento;
        }
    }
    if (pagamento == nullptr) {
        return Erro(404, "NaoEncontrado", "Não Encontrado", "Pix não encontrado para o e2eid informado.");
    }
    const auto j = ObjetoJson(corpo);
    if (!j) {
        return Erro(400, kDevolucaoInvalida, kTituloInvalida, "O corpo da requisição não é um JSON válido.");
    }
    std::vector<std::pair<std::string, std::string>> violacoes;
    const std::string valor = TextoJson(*j, "valor");
    // valor must pass ValorValido and be greater than zero, so "0.00" is refused.
    if (!ValorValido(valor) || Centavos(valor) <= 0) {
        violacoes.emplace_back("O campo devolucao.valor não respeita o schema.", "devolucao.valor");
    }
    // natureza is optional and defaults to ORIGINAL.
    const std::string natureza = j->contains("natureza") ? TextoJson(*j, "natureza") : "ORIGINAL";
    if (natureza != "ORIGINAL" && natureza != "RETIRADA") {
        violacoes.emplace_back("O campo devolucao.natureza não respeita o schema.", "devolucao.natureza");
    }
    const std::string descricao = TextoJson(*j, "descricao");
    // The 140 limit counts characters, not bytes.
    if (CaracteresUTF8(descricao) > 140) {
        violacoes.emplace_back("O campo devolucao.descricao não respeita o schema.", "devolucao.descricao");
    }
    if (!violacoes.empty()) {
        return Erro(400, kDevolucaoInvalida, kTituloInvalida,
                    "A presente requisição de devolução não respeita o schema ou não faz sentido semanticamente.",
                    violacoes);
    }
    const auto agora = TRelogio::now();
    long long devolvido = 0;
    for (const auto& d : FDevolucoes) {
        if (d.EndToEndId != e2eid) {
            continue;
        }
        // An id already used for this e2eid is refused whatever that earlier refund's outcome was.
        if (d.Id == id) {
            return Erro(400, kDevolucaoInvalida, kTituloInvalida,
                        "A presente requisição de devolução apresenta um id já utilizado por outra requisição de "
                        "devolução para o e2eid em questão.",
                        {{"O id da devolução já foi utilizado.", "id"}});
        }
        // A refund counts against the payment while it is processing or once it is DEVOLVIDO; only
        // a final NAO_REALIZADO frees its amount. For example, with a 100.00 payment, 60.00
        // returned and 30.00 processing, 10.00 is available, so a 20.00 request is refused and the
        // message states 10.00.
        if (agora < d.Final || d.Resultado != "NAO_REALIZADO") {
            devolvido += Centavos(d.Valor);
        }
    }
    const long long pedido = Centavos(valor);
    if (devolvido + pedido > Centavos(pagamento->Valor)) {
        return Erro(400, kDevolucaoInvalida, kTituloInvalida,
                    "A presente requisição de devolução, em conjunto com as demais prévias devoluções, excederia o "
                    "valor do pix originário. Valor ainda disponível para devolução: " +
                        TextoCentavos(Centavos(pagamento->Valor) - devolvido) + ".",
                    {{"O valor excede o disponível para devolução.", "devolucao.valor"}});
    }
    if (agora - pagamento->Quando > kJanelaDevolucao) {
        return Erro(400, kDevolucaoInvalida, kTituloInvalida,
                    "A presente requisição de devolução viola a janela de tempo permitida para solicitações de "
                    "devoluções de um pix (90 dias desde a data de liquidação original do pix).");
    }
    // With a balance set, the amount is debited when the refund is accepted, before its outcome is
    // known.
    if (FSaldoCentavos && *FSaldoCentavos < pedido) {
        return Erro(400, kDevolucaoInvalida, kTituloInvalida, "Saldo insuficiente na conta para realizar a devolução.");
    }
    if (FSaldoCentavos) {
        *FSaldoCentavos -= pedido;
    }
    TDevolucao d;
    d.EndToEndId = e2eid;
    d.Id = id;
    // rtrId is a fixed prefix, the compact request time and 11 random characters.
    d.RtrId = "D00000000" + HorarioCompacto(agora) + TextoAleatorio(FGerador, 11);
    d.Valor = valor;
    d.Natureza = natureza;
    d.Descricao = descricao;
    d.Solicitacao = agora;
    // The outcome and its time are fixed from the rule in force now, so later PUTs to
    // /controle/devolucoes do not change refunds already made.
    d.Final = agora + std::chrono::milliseconds(FRegraDevolucao.AtrasoMs);
    d.Resultado = FRegraDevolucao.Resultado;
    d.Motivo = FRegraDevolucao.Motivo;
    FDevolucoes.push_back(d);
    // The status code for an accepted refund comes from the profile.
    return Json(FPerfil.StatusDevolucao, MontarDevolucao(d));
}

TSimulador::TResposta TSimulador::ConsultarDevolucao(const std::string& e2eid, const std::string& id)
{
    for (const auto& d : FDevolucoes) {
        if (d.EndToEndId == e2eid && d.Id == id) {
            return Json(200, MontarDevolucao(d));
        }
    }
    return Erro(404, "NaoEncontrado", "Não Encontrado",
                "Devolução representada pelo id não encontrada para o e2eid informado.");
}

TJson TSimulador::MontarDevolucao(const TDevolucao& d) const
{
    // The status is worked out when the answer is built: EM_PROCESSAMENTO until Final, then the
    // stored outcome. A zero delay is final at once.
    const bool final = TRelogio::now() >= d.Final;
    TJson j;
    j["id"] = d.Id;
    j["rtrId"] = d.RtrId;
    j["valor"] = d.Valor;
    j["natureza"] = d.Natureza;
    if (!d.Descricao.empty()) {
        j["descricao"] = d.Descricao;
    }
    j["horario"] = {{"solicitacao", HorarioISO(d.Solicitacao)}};
    // Only a returned refund has a settlement time, which is its Final time.
    if (final && d.Resultado == "DEVOLVIDO") {
        j["horario"]["liquidacao"] = HorarioISO(d.Final);
    }
    j["status"] = final ? d.Resultado : "EM_PROCESSAMENTO";
    if (final && !d.Motivo.empty()) {
        j["motivo"] = d.Motivo;
    }
    return j;
}

// Each refund of the payment in the form a consultation shows. An empty array lets MontarCobranca
// leave "devolucoes" out.
TJson TSimulador::DevolucoesDoPix(const std::string& e2eid) const
{
    TJson lista = TJson::array();
    for (const auto& d : FDevolucoes) {
        if (d.EndToEndId == e2eid) {
            lista.push_back(MontarDevolucao(d));
        }
    }
    return lista;
}

void TSimulador::RegistrarControleDevolucoes(httplib::Server& s)
{
    auto responder = [](httplib::Response& res, int status, const TJson& j) {
        res.status = status;
        // The error handler set to replace keeps invalid UTF-8 in stored text from making dump
        // throw.
        res.set_content(j.dump(-1, ' ', false, TJson::error_handler_t::replace), "application/json");
    };
    s.Get("/controle/devolucoes", [this, responder](const httplib::Request&, httplib::Response& res) {
        std::lock_guard trava(FMutex);
        TJson lista = TJson::array();
        for (const auto& d : FDevolucoes) {
            TJson j = MontarDevolucao(d);
            // Unlike the PSP form, the control listing adds endToEndId so refunds of different
            // payments can be told apart.
            j["endToEndId"] = d.EndToEndId;
            lista.push_back(std::move(j));
        }
        responder(res, 200, lista);
    });
    s.Put("/controle/devolucoes", [this, responder](const httplib::Request& req, httplib::Response& res) {
        // An empty body reads as {} and installs the default rule. Each PUT replaces the whole
        // rule, so omitted members fall back to TRegraDevolucao's defaults.
        const auto j = ObjetoJson(req.body.empty() ? "{}" : req.body);
        TRegraDevolucao regra;
        if (j) {
            const auto atraso = j->find("atrasoMs");
            // atrasoMs is checked before value(), so a wrong type gets a clear 400 instead of a
            // json exception.
            if (atraso != j->end() && (!atraso->is_number_integer() || *atraso < 0)) {
                return responder(res, 400, TJson{{"erro", "atrasoMs deve ser um inteiro não negativo"}});
            }
            regra.AtrasoMs = j->value("atrasoMs", 0);
            regra.Resultado = j->contains("resultado") ? TextoJson(*j, "resultado") : regra.Resultado;
            regra.Motivo = TextoJson(*j, "motivo");
        }
        // A body that is not JSON is also answered with the resultado message.
        if (!j || (regra.Resultado != "DEVOLVIDO" && regra.Resultado != "NAO_REALIZADO")) {
            return responder(res, 400, TJson{{"erro", "resultado deve ser DEVOLVIDO ou NAO_REALIZADO"}});
        }
        std::lock_guard trava(FMutex);
        FRegraDevolucao = regra;
        res.status = 204;
    });
    s.Put("/controle/saldo", [this, responder](const httplib::Request& req, httplib::Response& res) {
        const auto j = ObjetoJson(req.body);
        // A saldo of null means no limit. Otherwise saldo must be a valid value text, e.g. "25.50"
        // sets 2550 cents, and anything else, including an empty body, is a 400.
        const bool ilimitado = j && j->contains("saldo") && (*j)["saldo"].is_null();
        const std::string saldo = j ? TextoJson(*j, "saldo") : "";
        if (!ilimitado && !ValorValido(saldo)) {
            return responder(res, 400, TJson{{"erro", "informe saldo (\"25.50\") ou null para ilimitado"}});
        }
        std::lock_guard trava(FMutex);
        FSaldoCentavos = ilimitado ? std::nullopt : std::optional<long long>(Centavos(saldo));
        res.status = 204;
    });
}

} // namespace tecoro::simulador
