/*
 * Talks to the demonstration service over REST, with a fresh client for each request and a new
 * login before each operation, so FToken always comes from the login just made. Requests carry the
 * token as a header; most also carry the txid in the query and in a JSON body. Answered statuses
 * are turned into a bool, a pair of status and body, or a TkoListagem. A request with no answer,
 * or a 500 where the code checks for it, becomes an ETecoro. Listar walks the paged listing and
 * never throws, and EnderecoPaginaDemonstracao builds the page link the QR code carries.
 */
#include "app/TkoTecoroCobrancaDemo.h"

#include "app/TkoRestClient.h"
#include "domain/TkoExcecao.h"
#include "domain/TkoUtil.h"
#include "pix/TPixJson.h"
#include "pix/TPixUtil.h"
#include "storage/TkoConfig.h"

#include <cctype>
#include <ctime>
#include <nlohmann/json.hpp>

namespace tecoro {

namespace {

std::string EnderecoServico(const std::string& caminho)
{
    // Trailing slashes of the configured base are dropped so the path's own leading slash is not
    // doubled: a base ending in "/" or "//" plus "/v1/autenticar" joins with a single slash.
    std::string base = Aparar(LerConfig(config::wDemoServico));
    while (!base.empty() && base.back() == '/') {
        base.pop_back();
    }
    return base + caminho;
}

void ExigirResposta(TkoRestClient& rest, const char* acao, TFalhaTransporte* falha = nullptr)
{
    // Executar returning false means no HTTP answer at all. An error status is not a failure here;
    // each caller judges the status itself.
    const bool respondeu = rest.Executar();
    // The client's failure kind is copied before any throw, so a caller that passes falha learns
    // how the request went even when the exception propagates.
    if (falha != nullptr) {
        *falha = rest.Client().Falha;
    }
    if (!respondeu) {
        throw ETecoro(rest.Client().DescreverFalha("serviço de demonstração") + "\r\nAo " + acao + ": " + rest.URL);
    }
}

// The system zone's offset as the PIX date-times write it: minutes behind UTC.
int OffsetLocal()
{
    std::tm tm{};
    const std::time_t agora = std::time(nullptr);
    localtime_r(&agora, &tm);
    // tm_gmtoff is seconds east of UTC (a POSIX/glibc field), so negating it and dividing gives
    // minutes behind: -10800 for UTC-3 becomes 180, and a zone east of UTC gives a negative
    // number.
    return static_cast<int>(-tm.tm_gmtoff / 60);
}

// Amount in reais as a JSON number: 12.5 for R$ 12,50, 10 for R$ 10,00.
nlohmann::ordered_json NumeroEmReais(TkoMoeda valor)
{
    const std::int64_t centavos = valor.Centavos();
    // Whole reais go out as an integer so the JSON shows 10 rather than 10.0. Otherwise the
    // centavos are divided by 100 as a double: 1250 gives 12.5. A negative -1250 has remainder -50
    // and also takes the double path.
    if (centavos % 100 == 0) {
        return centavos / 100;
    }
    return static_cast<double>(centavos) / 100.0;
}

} // namespace

void TkoTecoroCobrancaDemo::Autenticar()
{
    TkoRestClient rest;
    rest.URL = EnderecoServico("/v1/autenticar");
    rest.Requisicao().Metodo = "POST";
    rest.Requisicao().Accept = "application/json";
    // The three credentials go as form fields, read from the configuration on every login.
    rest.QueryParam("email", LerConfig(config::wDemoEmail), TkoTipoParametro::pkFormulario);
    rest.QueryParam("senha", LerConfig(config::wDemoSenha), TkoTipoParametro::pkFormulario);
    rest.QueryParam("chave", LerConfig(config::wDemoChave), TkoTipoParametro::pkFormulario);
    // A login with no answer throws here and leaves FToken as it was; &Falha records the login's
    // transport outcome for the caller.
    ExigirResposta(rest, "autenticar", &Falha);
    // Every answered login replaces the old token. Only a 200 whose JSON object holds a string
    // "token" sets it, so a 401 or a body without the field leaves FToken empty without an
    // exception. The next request then goes out with an empty token header for the service to
    // judge.
    FToken.clear();
    if (rest.Resposta().StatusCode == 500) {
        throw ETecoro("Serviço de demonstração com erro ao autenticar: " + rest.Resposta().Conteudo);
    }
    if (rest.Resposta().StatusCode == 200) {
        nlohmann::json json;
        try {
            json = nlohmann::json::parse(rest.Resposta().Conteudo);
        }
        catch (const nlohmann::json::parse_error& e) {
            // Only a 200 body is parsed, so malformed JSON is an error only when the service
            // claimed success.
            throw ETecoro(DescreverJsonInvalido("Resposta inválida do serviço de demonstração ao autenticar", e));
        }
        if (json.is_object() && json.contains("token") && json["token"].is_string()) {
            FToken = json["token"].get<std::string>();
        }
    }
}

bool TkoTecoroCobrancaDemo::CriarCobranca()
{
    // Each creation logs in first, so an unreachable login, or one that answers 500, throws before
    // anything is registered.
    Autenticar();
    // ordered_json keeps the fields in the order written: txid, valor, comentario, then expiracao
    // only when it is positive.
    nlohmann::ordered_json corpo;
    corpo["txid"] = TxID;
    corpo["valor"] = NumeroEmReais(Valor);
    corpo["comentario"] = Comentario;
    if (Expiracao > 0) {
        corpo["expiracao"] = Expiracao;
    }

    TkoRestClient rest;
    rest.URL = EnderecoServico("/v1/demonstracao");
    rest.Requisicao().Metodo = "POST";
    rest.Requisicao().Accept = "application/json";
    rest.QueryParam("token", FToken, TkoTipoParametro::pkCabecalho);
    // The replace error handler swaps invalid UTF-8 in the comment or txid for U+FFFD instead of
    // throwing, so a badly encoded comment cannot abort the creation.
    rest.QueryParam("corpo", corpo.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                    TkoTipoParametro::pkCorpo);
    ExigirResposta(rest, "registrar cobrança", &Falha);
    const int status = rest.Resposta().StatusCode;
    // StatusResposta keeps any answered status, success or not. Both 200 and 201 count as
    // registered, and a refusal's body goes to Erro.
    StatusResposta = status;
    if (status == 200 || status == 201) {
        Erro.clear();
        return true;
    }
    Erro = rest.Resposta().Conteudo;
    return false;
}

std::pair<int, std::string> TkoTecoroCobrancaDemo::Consultar()
{
    Autenticar();
    nlohmann::ordered_json corpo;
    corpo["txid"] = TxID;

    TkoRestClient rest;
    // The txid also rides in the query: not every server hands a GET's body to its handler.
    rest.URL = EnderecoServico("/v1/demonstracao?txid=" + CodificarFormulario(TxID));
    rest.Requisicao().Metodo = "GET";
    rest.Requisicao().Accept = "application/json";
    rest.QueryParam("token", FToken, TkoTipoParametro::pkCabecalho);
    rest.QueryParam("corpo", corpo.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                    TkoTipoParametro::pkCorpo);
    // No falha pointer is passed, so Falha still holds the login's outcome after a consult.
    ExigirResposta(rest, "consultar pagamento");
    const int status = rest.Resposta().StatusCode;
    // Only a 500 throws. Every other status, 404 included, goes back with its body for Pagou and
    // Registrada to judge.
    if (status == 500) {
        throw ETecoro("Serviço de demonstração com erro ao consultar pagamento: " + rest.Resposta().Conteudo);
    }
    return {status, rest.Resposta().Conteudo};
}

namespace {

// The first charge of a consult's answer, or null.
nlohmann::json PrimeiraCobranca(int status, const std::string& texto)
{
    if (status != 200 && status != 201) {
        return nullptr;
    }
    // Parsing with exceptions off turns bad JSON into a discarded value that fails is_object, so
    // malformed text yields null rather than throwing. Only the first element of "dados" is looked
    // at.
    const auto json = nlohmann::json::parse(texto, nullptr, false);
    if (!json.is_object() || !json.contains("dados") || !json["dados"].is_array() || json["dados"].empty() ||
        !json["dados"][0].is_object()) {
        return nullptr;
    }
    return json["dados"][0];
}

} // namespace

bool TkoTecoroCobrancaDemo::Pagou()
{
    const auto [status, texto] = Consultar();
    const auto primeiro = PrimeiraCobranca(status, texto);
    // Paid means the first charge has a "datapaga" that is not null. Any status besides 200 or
    // 201, an empty list, or a missing or null date gives false.
    return !primeiro.is_null() && primeiro.contains("datapaga") && !primeiro["datapaga"].is_null();
}

bool TkoTecoroCobrancaDemo::Registrada()
{
    const auto [status, texto] = Consultar();
    const auto json = nlohmann::json::parse(texto, nullptr, false);
    // This check is stricter than Pagou: only a 200 with a "dados" array counts as an answer, so a
    // 201 or a 404 throws. Then the array alone decides, and [] means not registered.
    if (status != 200 || !json.is_object() || !json.contains("dados") || !json["dados"].is_array()) {
        throw ETecoro("Serviço de demonstração sem resposta clara sobre a cobrança " + TxID + ": " + texto);
    }
    return !json["dados"].empty();
}

bool TkoTecoroCobrancaDemo::Cancelar()
{
    Autenticar();
    nlohmann::ordered_json corpo;
    corpo["txid"] = TxID;

    TkoRestClient rest;
    rest.URL = EnderecoServico("/v1/demonstracao?txid=" + CodificarFormulario(TxID));
    rest.Requisicao().Metodo = "DELETE";
    rest.Requisicao().Accept = "application/json";
    rest.QueryParam("token", FToken, TkoTipoParametro::pkCabecalho);
    rest.QueryParam("corpo", corpo.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                    TkoTipoParametro::pkCorpo);
    ExigirResposta(rest, "cancelar cobrança");
    // A 500 throws, 200 and 404 both count as cancelled, and any other status returns false with
    // the body in Erro.
    const int status = rest.Resposta().StatusCode;
    if (status == 500) {
        throw ETecoro("Serviço de demonstração com erro ao cancelar: " + rest.Resposta().Conteudo);
    }
    // Unknown there: its page cannot take a payment either.
    if (status == 200 || status == 404) {
        Erro.clear();
        return true;
    }
    Erro = rest.Resposta().Conteudo;
    return false;
}

std::pair<int, std::string> TkoTecoroCobrancaDemo::Devolver(const std::string& id, TkoMoeda valor,
                                                            const std::string& descricao)
{
    Autenticar();
    nlohmann::ordered_json corpo;
    corpo["txid"] = TxID;
    corpo["id"] = id;
    // Unlike creation's JSON number, the refund amount goes as text: rounded to centavos, then
    // written by FormatarPonto.
    corpo["valor"] = valor.ArredondadoCentavos().FormatarPonto();
    corpo["descricao"] = descricao;

    TkoRestClient rest;
    rest.URL = EnderecoServico("/v1/devolucao");
    rest.Requisicao().Metodo = "PUT";
    rest.Requisicao().Accept = "application/json";
    rest.QueryParam("token", FToken, TkoTipoParametro::pkCabecalho);
    rest.QueryParam("corpo", corpo.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                    TkoTipoParametro::pkCorpo);
    ExigirResposta(rest, "pedir devolução");
    // The status and body go back unjudged, 500 included; only the login or a missing answer
    // throws.
    return {rest.Resposta().StatusCode, rest.Resposta().Conteudo};
}

std::pair<int, std::string> TkoTecoroCobrancaDemo::ConsultarDevolucao(const std::string& id)
{
    Autenticar();
    TkoRestClient rest;
    // This is a GET with no body, so the txid and the refund id travel only in the query, each
    // form-encoded.
    rest.URL = EnderecoServico("/v1/devolucao?txid=" + CodificarFormulario(TxID) + "&id=" + CodificarFormulario(id));
    rest.Requisicao().Metodo = "GET";
    rest.Requisicao().Accept = "application/json";
    rest.QueryParam("token", FToken, TkoTipoParametro::pkCabecalho);
    ExigirResposta(rest, "consultar devolução");
    return {rest.Resposta().StatusCode, rest.Resposta().Conteudo};
}

TkoListagem TkoTecoroCobrancaDemo::Listar(TDataHora inicio, TDataHora fim,
                                          std::vector<TkoCobrancaDemoListada>& cobrancas)
{
    // The list starts empty, and the catch below empties it again, so an exception never leaves
    // items behind.
    cobrancas.clear();
    // At most 100 pages of 500 items are read, which is 50,000 charges.
    constexpr int kItensPorPagina = 500, kMaximoDePaginas = 100;
    try {
        Autenticar();
        // The offset is taken once so both bounds are written as PIX date-times in the same zone.
        const int offset = OffsetLocal();
        const std::string periodo = "inicio=" + CodificarFormulario(FormatarDataHoraPIX(inicio, offset)) +
                                    "&fim=" + CodificarFormulario(FormatarDataHoraPIX(fim, offset));
        for (int pagina = 0; pagina < kMaximoDePaginas; ++pagina) {
            TkoRestClient rest;
            rest.URL =
                EnderecoServico("/v1/demonstracoes?" + periodo + "&paginacao.paginaAtual=" + std::to_string(pagina) +
                                "&paginacao.itensPorPagina=" + std::to_string(kItensPorPagina));
            rest.Requisicao().Metodo = "GET";
            rest.Requisicao().Accept = "application/json";
            rest.QueryParam("token", FToken, TkoTipoParametro::pkCabecalho);
            ExigirResposta(rest, "listar cobranças");
            const int status = rest.Resposta().StatusCode;
            // 404 and 405 mean the service has no listing at all. They are checked before the
            // body, which then need not be JSON.
            if (status == 404 || status == 405) {
                Erro = rest.Resposta().Conteudo;
                return TkoListagem::lsNaoSuportada;
            }
            const auto json = nlohmann::json::parse(rest.Resposta().Conteudo, nullptr, false);
            if (status != 200 || !json.is_object() || !json.contains("dados") || !json["dados"].is_array()) {
                Erro = "Serviço de demonstração sem resposta clara ao listar cobranças (" + std::to_string(status) +
                       "): " + rest.Resposta().Conteudo;
                return TkoListagem::lsFalhou;
            }
            for (const auto& c : json["dados"]) {
                // Entries without a string txid are skipped rather than failing the page. A
                // missing "situacao" becomes empty, but one that is present and not a string makes
                // value throw, which the catch turns into lsFalhou.
                if (!c.is_object() || !c.contains("txid") || !c["txid"].is_string()) {
                    continue;
                }
                TkoCobrancaDemoListada l;
                l.TxID = c["txid"].get<std::string>();
                l.Paga = c.contains("datapaga") && !c["datapaga"].is_null();
                l.Situacao = c.value("situacao", std::string());
                cobrancas.push_back(std::move(l));
            }
            const auto paginas = json.contains("parametros") && json["parametros"].is_object()
                                     ? json["parametros"].value("paginacao", nlohmann::json::object())
                                     : nlohmann::json::object();
            const int quantidade = paginas.is_object() ? paginas.value("quantidadeDePaginas", 0) : 0;
            // quantidadeDePaginas is the number of pages, so reading stops once pagina + 1 reaches
            // it. With 3, pages 0, 1 and 2 are read and the loop ends at 2. A missing or malformed
            // pagination gives 0, so the first page is taken as the only one.
            if (pagina + 1 >= quantidade) {
                Erro.clear();
                return TkoListagem::lsFeita;
            }
        }
        // More pages than any counter makes: take what came as a failure, so the charges are asked one by one.
        Erro = "Listagem do serviço de demonstração longa demais";
        return TkoListagem::lsFalhou;
    }
    catch (const std::exception& e) {
        // Any exception, whether no answer, a login 500 or a bad login body, becomes lsFalhou with
        // its text in Erro.
        Erro = e.what();
        cobrancas.clear();
        return TkoListagem::lsFalhou;
    }
}

std::string EnderecoPaginaDemonstracao(const std::string& txid, TkoMoeda valor, const std::string& comentario)
{
    // The amount is rounded to centavos and its decimal point turned into a comma for the page's
    // path.
    std::string valorTexto = valor.ArredondadoCentavos().FormatarPonto();
    for (char& c : valorTexto) {
        if (c == '.') {
            c = ',';
        }
    }
    // The txid and amount follow "#/" unencoded, so the page reads them from the fragment.
    std::string endereco = Aparar(LerConfig(config::wDemoPagina)) + "#/" + txid + "/" + valorTexto;
    // A blank or all-space comment adds no segment at all.
    if (!Aparar(comentario).empty()) {
        // Percent-encoding keeps "#", "/", "?" and "%" of the comment from breaking the link.
        static const char* kHex = "0123456789ABCDEF";
        endereco += "/";
        // Accents are folded first. Then only letters, digits and the unreserved marks - . _ ~
        // pass unchanged, and every other byte becomes % and two uppercase hex digits: "a b/c"
        // gives "a%20b%2Fc".
        for (unsigned char c : RemoverAcentos(comentario)) {
            if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
                endereco += static_cast<char>(c);
            }
            else {
                endereco += '%';
                // The high four bits come first and the low four second, so a blank (32) becomes
                // "20".
                endereco += kHex[c >> 4];
                endereco += kHex[c & 15];
            }
        }
    }
    return endereco;
}

} // namespace tecoro
