/*
 * Lists what the demonstration account received, in the shape of a PIX listing, and lets a payer
 * settle a static contingency QR by pasting its code. A static code is accepted only if its CRC
 * recomputes and it splits into EMV tag-length-value fields; it is then recorded once in
 * pix_estaticos, the table PrepararPixDemonstracao creates. The listing merges paid rows of
 * cobrancas with pix_estaticos in one union query, pages it with LIMIT and OFFSET, and attaches
 * each payment's rows from devolucoes. Both handlers take the shared mutex before using the
 * connection.
 */
#include "TPixDemonstracao.h"

#include "TUtilDemonstracao.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <regex>
#include <stdexcept>
#include <vector>

namespace tecoro::demo {

namespace {

using Json = nlohmann::ordered_json;

// The local wall-clock part of an RFC 3339 time sent by the counter on this computer's zone, as the service keeps
// its times ("yyyy-mm-dd hh:nn:ss"); empty when malformed.
std::string LocalDe(const std::string& rfc3339)
{
    // The match must cover the whole text, so the trailing ".*" swallows fractions and any zone
    // such as "Z" or "-03:00" without reading them. The wall-clock digits are kept as written and
    // are never converted; a text without the T or the seconds yields empty.
    static const std::regex kHorario(R"((\d{4}-\d{2}-\d{2})T(\d{2}:\d{2}:\d{2}).*)");
    std::smatch m;
    if (!std::regex_match(rfc3339, m, kHorario)) {
        return {};
    }
    return m[1].str() + " " + m[2].str();
}

// An end-to-end id for a demonstration payment: "E" and the letters and digits of its key, 32 characters.
std::string EndToEnd(const std::string& base)
{
    // The result always starts with "EDEMO", followed by the upper-cased letters and digits of
    // base, and resize pads it with '0' or cuts it to 32. For "ab-12", "EDEMO" plus "AB12" makes 9
    // characters, followed by 23 zeros.
    std::string e = "EDEMO";
    for (char c : base) {
        if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
            e += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    e.resize(32, '0');
    return e;
}

// Starts from 0xFFFF and feeds each byte in most significant bit first, xoring 0x1021 whenever a
// set top bit is shifted out; the casts drop the bits above 16. LerBRCodeEstatico prints the
// result as four upper-case hex digits.
std::uint16_t Crc16(const std::string& dados)
{
    std::uint16_t crc = 0xFFFF;
    for (unsigned char c : dados) {
        crc ^= static_cast<std::uint16_t>(c << 8);
        for (int i = 0; i < 8; ++i) {
            crc = (crc & 0x8000) != 0 ? static_cast<std::uint16_t>((crc << 1) ^ 0x1021)
                                      : static_cast<std::uint16_t>(crc << 1);
        }
    }
    return crc;
}

// The top-level (or a template's) tags of an EMV text; nothing when a length runs past the end.
std::optional<std::vector<std::pair<std::string, std::string>>> Campos(const std::string& texto)
{
    // Each field is a two-character tag, a two-digit decimal length, and that many characters of
    // value. For example, "0002AB" gives tag "00" and value "AB", and the walk then moves 4 + 2
    // characters on. An empty text gives an empty list, not nothing.
    std::vector<std::pair<std::string, std::string>> campos;
    std::size_t i = 0;
    while (i < texto.size()) {
        // The size test comes first, so the digit checks never index past the end; a stray
        // trailing character or a non-digit length rejects the whole text.
        if (i + 4 > texto.size() || !std::isdigit(static_cast<unsigned char>(texto[i + 2])) ||
            !std::isdigit(static_cast<unsigned char>(texto[i + 3]))) {
            return std::nullopt;
        }
        const std::size_t n = static_cast<std::size_t>(std::stoi(texto.substr(i + 2, 2)));
        if (i + 4 + n > texto.size()) {
            return std::nullopt;
        }
        campos.emplace_back(texto.substr(i, 2), texto.substr(i + 4, n));
        i += 4 + n;
    }
    return campos;
}

// Gives the first field with the tag; an absent tag and an empty value both give an empty string.
std::string Valor(const std::vector<std::pair<std::string, std::string>>& campos, const std::string& id)
{
    for (const auto& [tag, valor] : campos) {
        if (tag == id) {
            return valor;
        }
    }
    return {};
}

// Lists one payment's refunds in creation order, with ties broken by id; the caller already holds
// the mutex. The single stored time fills both solicitacao and liquidacao, and descricao is left
// out when empty.
Json DevolucoesDe(sqlite3* db, const std::string& txid)
{
    Json lista = Json::array();
    TSql q(db, "SELECT id, centavos, descricao, criada FROM devolucoes WHERE txid = ? ORDER BY criada, id");
    q.Texto(1, txid);
    while (q.Linha()) {
        Json d{{"id", q.Coluna(0)}, {"valor", Reais(q.Numero(1))}};
        if (!q.Coluna(2).empty()) {
            d["descricao"] = q.Coluna(2);
        }
        d["natureza"] = "ORIGINAL";
        d["status"] = "DEVOLVIDO";
        d["horario"] = {{"solicitacao", Horario(q.Coluna(3))}, {"liquidacao", Horario(q.Coluna(3))}};
        lista.push_back(std::move(d));
    }
    return lista;
}

void Listar(const TAcessoDevolucoes& a, const httplib::Request& req, httplib::Response& res)
{
    if (!a.TokenValido(req)) {
        return Texto(res, 401, "Token de acesso ausente ou vencido.");
    }
    // LocalDe strips each bound to "yyyy-mm-dd hh:mm:ss", which compares as text against the
    // stored times in time order, both bounds inclusive. Page values of 1 to 6 digits rule out
    // signs and stoll overflow.
    const std::string inicio = LocalDe(req.get_param_value("inicio")), fim = LocalDe(req.get_param_value("fim"));
    const std::string textoPagina = req.get_param_value("paginacao.paginaAtual");
    const std::string textoItens = req.get_param_value("paginacao.itensPorPagina");
    static const std::regex kNumero("[0-9]{1,6}");
    if (inicio.empty() || fim.empty() || (!textoPagina.empty() && !std::regex_match(textoPagina, kNumero)) ||
        (!textoItens.empty() && !std::regex_match(textoItens, kNumero))) {
        return Texto(res, 400, "Informe inicio e fim (RFC 3339) e a paginação com números.");
    }
    const long long pagina = textoPagina.empty() ? 0 : std::stoll(textoPagina);
    const long long itens = textoItens.empty() ? 100 : std::stoll(textoItens);
    if (itens < 1 || itens > 1000) {
        return Texto(res, 400, "paginacao.itensPorPagina vai de 1 a 1000.");
    }
    // The lock is held from the count through the page and every refund lookup, so the total and
    // the rows come from the same state of the tables.
    std::lock_guard l(*a.Mutex);
    // Paid charges and static payments, in the order they were paid.
    const char* const kTodos = "SELECT txid, valor, datapaga, 0 FROM cobrancas WHERE datapaga IS NOT NULL AND "
                               "datapaga >= ?1 AND datapaga <= ?2 UNION ALL SELECT txid, centavos, horario, 1 FROM "
                               "pix_estaticos WHERE horario >= ?1 AND horario <= ?2 ORDER BY 3, 1";
    TSql total(a.Db, (std::string("SELECT COUNT(*) FROM (") + kTodos + ")").c_str());
    total.Texto(1, inicio).Texto(2, fim);
    total.Linha();
    const long long quantidade = total.Numero(0);
    TSql q(a.Db, (std::string(kTodos) + " LIMIT ?3 OFFSET ?4").c_str());
    // The offset is page times page size: page 2 at 100 items per page skips 200 rows. A page past
    // the end gives an empty pix array while the totals stay filled.
    q.Texto(1, inicio).Texto(2, fim).Inteiro(3, itens).Inteiro(4, pagina * itens);
    Json pix = Json::array();
    while (q.Linha()) {
        const std::string txid = q.Coluna(0);
        // A charge's stored text such as "19.9" is parsed and scaled to 1989.9999…, and llround
        // brings it to 1990 cents where truncation would give 1989.
        const bool estatico = q.Numero(3) != 0;
        // A demonstration charge keeps its amount as a JSON number of reais; a static payment in cents.
        const long long centavos =
            estatico ? q.Numero(1) : std::llround(Json::parse(q.Coluna(1), nullptr, false).get<double>() * 100);
        Json p{{"endToEndId", EndToEnd(txid)},
               {"txid", txid},
               {"valor", Reais(centavos)},
               {"horario", Horario(q.Coluna(2))}};
        if (Json devolucoes = DevolucoesDe(a.Db, txid); !devolucoes.empty()) {
            p["devolucoes"] = std::move(devolucoes);
        }
        pix.push_back(std::move(p));
    }
    Json j;
    // The bounds are echoed as the client sent them, not as LocalDe trimmed them. Pages round up,
    // with at least one: 250 items at 100 per page give (250 + 99) / 100 = 3, and 0 items still
    // give 1.
    j["parametros"] = {{"inicio", req.get_param_value("inicio")},
                       {"fim", req.get_param_value("fim")},
                       {"paginacao",
                        {{"paginaAtual", pagina},
                         {"itensPorPagina", itens},
                         {"quantidadeDePaginas", std::max(1LL, (quantidade + itens - 1) / itens)},
                         {"quantidadeTotalDeItens", quantidade}}}};
    j["pix"] = std::move(pix);
    Responder(res, 200, j);
}

void PagarEstatico(const TAcessoDevolucoes& a, const httplib::Request& req, httplib::Response& res)
{
    const auto corpo = Json::parse(req.body, nullptr, false);
    if (!corpo.is_object() || !corpo.contains("brcode") || !corpo["brcode"].is_string()) {
        return Texto(res, 400, "Cole o código \"Pix Copia e Cola\" do QR de contingência.");
    }
    std::string brcode = corpo["brcode"].get<std::string>();
    // Line breaks are removed so that a code pasted across several lines still checks; every other
    // character stays and enters the CRC.
    brcode.erase(std::remove_if(brcode.begin(), brcode.end(), [](unsigned char c) { return c == '\r' || c == '\n'; }),
                 brcode.end());
    const auto lido = LerBRCodeEstatico(brcode);
    if (!lido) {
        return Texto(res, 400, "Código inválido: não é um QR de contingência com valor e referência.");
    }
    // The amount needs 1 to 10 digits, a dot and exactly two decimals: "12.34" becomes 1234 cents,
    // while "12.3" or "12" is refused.
    static const std::regex kValor("[0-9]{1,10}\\.[0-9]{2}");
    if (!std::regex_match(lido->Valor, kValor)) {
        return Texto(res, 400, "Código inválido: valor " + lido->Valor + ".");
    }
    const long long centavos = std::llround(std::stod(lido->Valor) * 100);
    // The duplicate check and the insert run under one lock, so two submissions of the same
    // reference cannot both pass; the reference is also the table's primary key.
    std::lock_guard l(*a.Mutex);
    TSql repetido(a.Db, "SELECT 1 FROM pix_estaticos WHERE txid = ?");
    repetido.Texto(1, lido->Referencia);
    if (repetido.Linha()) {
        return Texto(res, 409, "Este QR de contingência já foi pago.");
    }
    const std::string agora = a.Agora();
    TSql grava(a.Db, "INSERT INTO pix_estaticos (txid, centavos, chave, horario) VALUES (?, ?, ?, ?)");
    grava.Texto(1, lido->Referencia).Inteiro(2, centavos).Texto(3, lido->Chave).Texto(4, agora);
    grava.Linha();
    Responder(res, 201,
              Json{{"endToEndId", EndToEnd(lido->Referencia)},
                   {"txid", lido->Referencia},
                   {"valor", Reais(centavos)},
                   {"horario", Horario(agora)}});
}

// Sends the trimmed pasted code and shows either the service's plain-text refusal or, on success,
// the answered valor with its first dot turned into a comma, plus the reference, always through
// textContent.
const char* const kPaginaContingencia = R"(<!DOCTYPE html>
<html lang="pt-BR"><head><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1">
<title>Tecoro - pagar QR de contingência</title>
<style>body{font-family:sans-serif;max-width:32em;margin:2em auto;padding:0 1em}textarea{width:100%;height:8em}
button{font-size:1.1em;padding:.5em 1em;margin-top:1em}#msg{margin-top:1em;font-weight:bold}</style></head>
<body><h1>Pagar QR de contingência</h1>
<p>Demonstração: cole o código "Pix Copia e Cola" do QR de contingência mostrado pelo caixa e confirme.</p>
<label for="codigo">Pix Copia e Cola</label><textarea id="codigo"></textarea>
<button id="pagar">Confirmar pagamento</button><div id="msg" role="status"></div>
<script>
document.getElementById('pagar').addEventListener('click', function () {
  var msg = document.getElementById('msg');
  fetch('/v1/demonstracao/estatico', {method: 'POST', headers: {'Content-Type': 'application/json'},
        body: JSON.stringify({brcode: document.getElementById('codigo').value.trim()})})
    .then(function (r) { return r.text().then(function (t) { return {ok: r.ok, t: t}; }); })
    .then(function (r) {
      if (r.ok) { var p = JSON.parse(r.t); msg.textContent = 'Pagamento de R$ ' + p.valor.replace('.', ',') +
                  ' registrado (referência ' + p.txid + ').'; }
      else { msg.textContent = r.t; }
    })
    .catch(function () { msg.textContent = 'Não foi possível falar com o serviço.'; });
});
</script></body></html>
)";

} // namespace

// The last eight characters must begin with "6304", the check field with tag 63 and length 04. The
// CRC covers everything before its four digits, "6304" included, and the digits sent are
// upper-cased first, so lower-case hex passes. The whole code must also split cleanly into fields.
std::optional<TBRCodeEstatico> LerBRCodeEstatico(const std::string& brcode)
{
    if (brcode.size() < 8 || brcode.compare(brcode.size() - 8, 4, "6304") != 0) {
        return std::nullopt;
    }
    char crc[5];
    std::snprintf(crc, sizeof crc, "%04X", Crc16(brcode.substr(0, brcode.size() - 4)));
    std::string informado = brcode.substr(brcode.size() - 4);
    std::transform(informado.begin(), informado.end(), informado.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    const auto campos = Campos(brcode);
    if (informado != crc || !campos) {
        return std::nullopt;
    }
    // Templates 62 and 26 are split again; a missing template gives an empty value, so an empty
    // list and an empty reference or key rather than a failure here.
    const auto adicionais = Campos(Valor(*campos, "62"));
    const auto conta = Campos(Valor(*campos, "26"));
    TBRCodeEstatico r;
    r.Valor = Valor(*campos, "54");
    r.Referencia = adicionais ? Valor(*adicionais, "05") : std::string();
    r.Chave = conta ? Valor(*conta, "01") : std::string();
    // A reference of 1 to 25 letters or digits is required, which also refuses a missing one; an
    // empty amount is refused, while the key may be empty.
    static const std::regex kReferencia("[A-Za-z0-9]{1,25}");
    if (r.Valor.empty() || !std::regex_match(r.Referencia, kReferencia)) {
        return std::nullopt;
    }
    return r;
}

void PrepararPixDemonstracao(sqlite3* db)
{
    char* erro = nullptr;
    if (sqlite3_exec(db,
                     "CREATE TABLE IF NOT EXISTS pix_estaticos (txid TEXT PRIMARY KEY, centavos INTEGER NOT NULL, "
                     "chave TEXT NOT NULL, horario TEXT NOT NULL)",
                     nullptr, nullptr, &erro) != SQLITE_OK) {
        // sqlite3_exec allocates the error text, so it is copied before sqlite3_free and only then
        // thrown; IF NOT EXISTS leaves an existing table and its rows alone.
        const std::string texto = erro ? erro : "";
        sqlite3_free(erro);
        throw std::runtime_error("Não foi possível preparar a tabela de pagamentos de contingência: " + texto);
    }
}

void RegistrarRotasPix(httplib::Server& s, TAcessoDevolucoes acesso)
{
    // tratar turns a handler that takes the access bundle into a route, with each route holding
    // its own copy of the bundle. Any std::exception that escapes the handler becomes a 500
    // carrying its message.
    auto tratar = [](auto funcao, TAcessoDevolucoes a) {
        return [funcao, a](const httplib::Request& req, httplib::Response& res) {
            try {
                funcao(a, req, res);
            }
            catch (const std::exception& e) {
                Texto(res, 500, std::string("Falha no serviço de demonstração: ") + e.what());
            }
        };
    };
    s.Get("/v1/pix", tratar(Listar, acesso));
    s.Post("/v1/demonstracao/estatico", tratar(PagarEstatico, acesso));
    // The contingency page needs no token and is not wrapped; its policy permits only its own
    // inline script and style and fetches to this origin.
    s.Get("/demonstracao/contingencia", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Content-Security-Policy",
                       "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; connect-src 'self'");
        res.set_content(kPaginaContingencia, "text/html; charset=utf-8");
    });
}

} // namespace tecoro::demo
