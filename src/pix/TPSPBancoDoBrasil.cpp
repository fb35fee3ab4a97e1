/*
 * Adapts the generic PSP flow to Banco do Brasil through two hooks set in the constructor and
 * overrides for URLs, token, path, query and errors. Every outgoing POST becomes a PUT. For "/cob"
 * the path gets a trailing slash, and creates in the test environment go to "/cobqrcode". Answers
 * on "/cob" then have their status normalised, so callers see 201 for a create and 200 for a
 * PATCH. Error bodies in BB's two shapes are read here, and anything else goes to the base
 * handler.
 */
#include "pix/TPSPBancoDoBrasil.h"

#include "pix/TPixExcecoes.h"

#include <charconv>

namespace tecoro {

namespace {

bool EhCob(const std::string& endPoint)
{
    // Trimmed and compared without case, so " /COB " counts as a charge endpoint.
    return IgualSemCaixa(Aparar(endPoint), "/cob");
}

void TrocarTudo(std::string& s, const std::string& de, const std::string& para)
{
    // The next search starts after the inserted text, so a replacement containing the searched
    // text is never scanned again.
    for (std::size_t p = s.find(de); p != std::string::npos; p = s.find(de, p + para.size())) {
        s.replace(p, de.size(), para);
    }
}

} // namespace

TPSPBancoDoBrasil::TPSPBancoDoBrasil()
{
    // Applies to every endpoint, not only "/cob"; the method is compared without case.
    fpQuandoAcessarEndPoint = [](const std::string&, std::string&, std::string& metodo) {
        if (IgualSemCaixa(metodo, "POST")) {
            metodo = "PUT";
        }
    };
    fpQuandoReceberRespostaEndPoint = [this](const std::string& endPoint, const std::string&, std::string& resposta,
                                             int& status, const std::string& metodo) {
        if (!EhCob(endPoint)) {
            return;
        }
        // Example: a test-environment create answered 200 reaches the caller as 201, with its
        // "textoImagemQRcode" keys renamed to "pixCopiaECola".
        if (metodo == "PUT" && status == 200) {
            status = 201;
            if (Ambiente() == TPixCDAmbiente::ambTeste) {
                TrocarTudo(resposta, "textoImagemQRcode", "pixCopiaECola");
            }
        }
        else if (metodo == "PATCH" && status == 201) {
            status = 200;
        }
    };
}

std::string TPSPBancoDoBrasil::ObterURLAmbiente(TPixCDAmbiente ambiente)
{
    const auto& c = Configuracao();
    return SemBarraFinal(ambiente == TPixCDAmbiente::ambProducao ? c.BBApi : c.BBApiHomologacao) + "/pix/v1";
}

void TPSPBancoDoBrasil::Autenticar()
{
    LimparHTTP();
    const auto& c = Configuracao();
    const std::string url =
        SemBarraFinal(Ambiente() == TPixCDAmbiente::ambProducao ? c.BBOAuth : c.BBOAuthHomologacao) + "/oauth/token";
    SolicitarTokenBasico(url);
}

std::string TPSPBancoDoBrasil::CalcularCaminhoEndPoint(const std::string& metodo, const std::string& endPoint)
{
    std::string caminho = Aparar(endPoint);
    if (EhCob(caminho)) {
        // Only creates in the test environment go to "/cobqrcode". Every charge path gets a
        // trailing slash, so "/cob" in production becomes "/cob/".
        if ((metodo == "POST" || metodo == "PUT") && Ambiente() == TPixCDAmbiente::ambTeste) {
            caminho = "/cobqrcode";
        }
        caminho += "/";
    }
    return caminho;
}

void TPSPBancoDoBrasil::AjustarParametrosConsulta(const std::string&, const std::string&)
{
    if (!DeveloperApplicationKey.empty()) {
        URLQueryParams.Values("gw-dev-app-key", DeveloperApplicationKey);
    }
}

void TPSPBancoDoBrasil::TratarRetornoComErro(int status, const std::string& resposta, TPIXProblema& problema)
{
    // The body is classified by plain substring search before any JSON is parsed.
    const bool ocorrencia = resposta.find("\"ocorrencia\"") != std::string::npos;
    const bool statusCode = resposta.find("\"statusCode\"") != std::string::npos;
    if (!ocorrencia && !statusCode) {
        TPSP::TratarRetornoComErro(status, resposta, problema);
        return;
    }
    RegistrarLog("TratarRetornoComErro( " + std::to_string(status) + " )", 3);
    // A refused token must be fetched again by the next operation, whatever shape BB gave the refusal.
    if (status == 401) {
        fpAutenticado = false;
    }
    problema.Clear();
    const TJson json = LerJson(resposta);
    if (ocorrencia) {
        const TJson& erros = JsonMembro(json, "erros");
        const TJson& erro = erros.is_array() && !erros.empty() ? erros[0] : JsonMembro(json, "");
        problema.title = JsonTexto(erro, "ocorrencia");
        const std::string codigo = Aparar(JsonTexto(erro, "codigo"));
        std::int64_t n = -1;
        // The whole trimmed text must parse and fit in 32 bits: " 42 " gives 42, while "4x" stops
        // early and "99999999999" is out of range, so both give -1.
        const auto [p, ec] = std::from_chars(codigo.data(), codigo.data() + codigo.size(), n);
        problema.status = ec == std::errc() && p == codigo.data() + codigo.size() && n >= INT32_MIN && n <= INT32_MAX
                              ? static_cast<std::int32_t>(n)
                              : -1;
        problema.detail = JsonTexto(erro, "mensagem");
    }
    else {
        problema.title = JsonTexto(json, "error");
        problema.status = JsonInteiro32(json, "statusCode");
        problema.detail = JsonTexto(json, "message");
    }
    // Neither shape supplied a title, so the problem is filled from the HTTP reply instead.
    if (problema.title.empty()) {
        PreencherProblemaComHTTP(problema);
    }
}

} // namespace tecoro
