/*
 * Builds and sends the demonstration service's HTTP requests. The constructor reads TLS protocols
 * and time-outs from "config.ini". QueryParam gathers named parameters, and Executar turns them
 * into headers, a JSON body or a form body before sending through THttpCliente and copying the
 * status and content into the response.
 */
#include "app/TkoRestClient.h"

#include "domain/TkoUtil.h"
#include "storage/TkoConfig.h"

#include <cctype>
#include <filesystem>
#include <string>

namespace tecoro {

unsigned LerProtocolosTLS(const std::string& texto)
{
    // "[null]" turns off the setting, so 0 leaves the client's defaults in place.
    if (Aparar(texto) == "[null]") {
        return 0;
    }
    unsigned protocolos = 0;
    // Names are trimmed and matched without case: " tls12;TLS13 " offers TLS 1.2 and 1.3. An
    // unknown name adds nothing, so a text naming only "SSL3" also gives 0.
    for (const auto& parte : SepararTexto(texto, ";")) {
        const std::string nome = Aparar(parte);
        if (IgualSemCaixa(nome, "TLS1")) {
            protocolos |= ptlsTLS1;
        }
        else if (IgualSemCaixa(nome, "TLS11")) {
            protocolos |= ptlsTLS11;
        }
        else if (IgualSemCaixa(nome, "TLS12")) {
            protocolos |= ptlsTLS12;
        }
        else if (IgualSemCaixa(nome, "TLS13")) {
            protocolos |= ptlsTLS13;
        }
        // "SSL2" and "SSL3" are broken protocols that the TLS library no longer speaks.
    }
    return protocolos;
}

std::string CodificarFormulario(const std::string& texto)
{
    static const char* kHex = "0123456789ABCDEF";
    std::string r;
    for (unsigned char c : texto) {
        // The ASCII check keeps bytes above 0x7F escaped even when the locale calls them letters:
        // the UTF-8 "é" (0xC3 0xA9) becomes "%C3%A9".
        if (std::isalnum(c) && c < 0x80) {
            r += static_cast<char>(c);
        }
        else if (c == '-' || c == '.' || c == '_' || c == '~') {
            r += static_cast<char>(c);
        }
        else {
            // A space becomes "%20", not "+".
            r += '%';
            r += kHex[c >> 4];
            r += kHex[c & 15];
        }
    }
    return r;
}

namespace {

int TempoConfigurado(const TkoChaveConfig& chave)
{
    const int ms = LerConfigInteiro(chave);
    // Zero, negative or missing values fall back to the key's default.
    return ms > 0 ? ms : std::stoi(std::string(chave.Padrao));
}

} // namespace

TkoRestClient::TkoRestClient()
{
    std::error_code ec;
    // The protocols are read only when the file exists; without it the client's own defaults stay.
    if (std::filesystem::exists(ArquivoConfig(), ec)) {
        FClient.TLS.Protocolos = LerProtocolosTLS(LerConfig(config::FClient_SecureProtocols));
    }
    FClient.TLS.ArquivoCA = LerConfig(config::wDemoArquivoCA);
    FClient.TempoConexao = TempoConfigurado(config::wDemoTempoConexao);
    FClient.TempoLimite = TempoConfigurado(config::wDemoTempoLimite);
}

TkoParametroRest& TkoRestClient::QueryParam(const std::string& nome, const std::string& valor, TkoTipoParametro tipo)
{
    // A name already present is replaced whatever its kind, so each name appears once.
    for (auto& p : FRequisicao.Parametros) {
        if (p.Nome == nome) {
            p.Valor = valor;
            p.Tipo = tipo;
            return p;
        }
    }
    return FRequisicao.Parametros.emplace_back(TkoParametroRest{nome, valor, tipo});
}

bool TkoRestClient::Executar()
{
    // Each call starts from a cleared client, so headers and body from an earlier send are not
    // carried over.
    FClient.Limpar();
    FClient.VersaoProtocolo = "1.1";
    if (!FRequisicao.Accept.empty()) {
        FClient.Cabecalhos.push_back("Accept: " + FRequisicao.Accept);
    }
    std::string formulario;
    for (const auto& p : FRequisicao.Parametros) {
        switch (p.Tipo) {
        case TkoTipoParametro::pkCabecalho:
            FClient.Cabecalhos.push_back(p.Nome + ": " + p.Valor);
            break;
        case TkoTipoParametro::pkCorpo:
            // With several body parameters, the last one wins.
            FClient.Corpo = p.Valor;
            FClient.TipoConteudo = "application/json";
            break;
        case TkoTipoParametro::pkFormulario:
            if (!formulario.empty()) {
                formulario += '&';
            }
            formulario += CodificarFormulario(p.Nome);
            formulario += '=';
            formulario += CodificarFormulario(p.Valor);
            break;
        }
    }
    // Any form field replaces a JSON body set by pkCorpo.
    if (!formulario.empty()) {
        FClient.Corpo = formulario;
        FClient.TipoConteudo = "application/x-www-form-urlencoded";
    }
    const bool ok = FClient.Executar(FRequisicao.Metodo, URL);
    // The status and content are copied even when the send failed.
    FResposta.StatusCode = FClient.Status;
    FResposta.Conteudo = FClient.Resposta;
    return ok;
}

} // namespace tecoro
