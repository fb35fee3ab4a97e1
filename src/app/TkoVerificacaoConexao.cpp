/*
 * Runs the layered check of one payment method. Executar works on a copy of the method, has the
 * charge-creation service prepare the PSP, times the client-certificate read, then makes one token
 * request. The stage marks that request leaves and the client's failure kind decide which layer
 * failed, and each layer below it is credited with its share of the time. After a granted token it
 * checks the scopes from the same answer, lists the last minute's charges, and finally judges the
 * PIX key. Steps go into FResultado through Ok, Falhou and Registrar, and a failure returns it at
 * once.
 */
#include "app/TkoVerificacaoConexao.h"

#include "app/TkoPixDinCriarCobranca.h"
#include "domain/TkoAmbiente.h"
#include "domain/TkoMeioPgto.h"
#include "domain/TkoRelogio.h"
#include "domain/TkoUtil.h"
#include "pix/THttpCliente.h"
#include "pix/THttpEtapas.h"
#include "pix/THttpFalhas.h"
#include "pix/TPSP.h"
#include "pix/TPixDescompressao.h"
#include "pix/TPixUtil.h"
#include "pix/TValidadeCertificado.h"
#include "storage/TkoConfig.h"
#include "storage/TkoSQLite.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

namespace tecoro {

namespace {

using TJson = nlohmann::ordered_json;
using F = TFalhaTransporte;

// The timer starts at construction and uses steady_clock, so a change of the wall clock during a
// step does not skew its milliseconds.
class TCronometro
{
public:
    long long Ms() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - FInicio)
            .count();
    }

private:
    std::chrono::steady_clock::time_point FInicio = std::chrono::steady_clock::now();
};

// The method's PIX key field; null for an unknown PSP.
std::string* CampoDaChave(TkoMeioPgto& m)
{
    // The pointer points into the passed method, so writing through it changes that object. A PSP
    // not listed here has no key field.
    if (m.Convenio == kConvenioBB) {
        return &m.bb_ChavePIX;
    }
    if (m.Convenio == kConvenioPagSeguro) {
        return &m.PagSeguroChavePix;
    }
    if (m.Convenio == kConvenioSicredi) {
        return &m.SicrediChavePix;
    }
    if (m.Convenio == kConvenioSantander) {
        return &m.SantanderChavePix;
    }
    if (m.Convenio == kConvenioSicoob) {
        return &m.SicoobChavePix;
    }
    if (m.Convenio == kConvenioItau) {
        return &m.ItauChavePix;
    }
    return nullptr;
}

// The text an OAuth or problem answer gives for itself, else the start of the body as it came.
std::string TextoDaResposta(const std::string& bruta)
{
    // The body is decompressed first so a compressed answer can still be read.
    const std::string corpo = Descomprimir(bruta);
    const TJson j = TJson::parse(corpo, nullptr, false);
    if (j.is_object()) {
        std::string texto;
        // Every present, non-empty field is kept, in this order, joined by ": ", and the first
        // entry of "erros" is appended the same way: {"error":"a","error_description":"b"} gives
        // "a: b".
        for (const char* nome : {"error", "error_description", "title", "detail", "message", "mensagem"}) {
            if (j.contains(nome) && j[nome].is_string() && !j[nome].get<std::string>().empty()) {
                texto += (texto.empty() ? "" : ": ") + j[nome].get<std::string>();
            }
        }
        if (j.contains("erros") && j["erros"].is_array() && !j["erros"].empty() && j["erros"][0].is_object() &&
            j["erros"][0].contains("mensagem") && j["erros"][0]["mensagem"].is_string()) {
            texto += (texto.empty() ? "" : ": ") + j["erros"][0]["mensagem"].get<std::string>();
        }
        if (!texto.empty()) {
            return texto;
        }
    }
    // With none of those fields, the first 200 bytes are kept, trimmed and with line breaks made
    // blanks, so the text fits one line.
    std::string inicio = Aparar(corpo.substr(0, 200));
    std::replace(inicio.begin(), inicio.end(), '\n', ' ');
    std::replace(inicio.begin(), inicio.end(), '\r', ' ');
    return inicio;
}

std::string Segundos(int ms)
{
    // Rounds up to whole seconds: 15000 gives "15 s" and 1500 gives "2 s".
    return std::to_string((ms + 999) / 1000) + " s";
}

// The handshake ended in a reset or a bare close before the bank said anything of its own (no alert): what a
// firewall that drops unknown callers does.
bool EncerradaNaNegociacao(const THttpCliente& http, const THttpEtapas& etapas)
{
    // An "alert" in the transfer error means the bank answered the handshake with a TLS alert of
    // its own, so the close was not a silent drop.
    const bool semAlerta = http.ErroTransferencia.find("alert") == std::string::npos;
    return etapas.Conectou && !etapas.Negociou && semAlerta &&
           (http.Falha == F::ftTLS || http.Falha == F::ftConexaoEncerrada);
}
} // namespace

void TkoVerificacaoConexao::CamadasDaConexao(const THttpCliente& http, TkoCamadaConexao ate, const std::string& host)
{
    (void)http;
    // Credits every layer below ate as OK. The marks are elapsed times from the start, so each
    // layer's time is a difference: Resolucao 20, Conexao 65 and Negociacao 180 give 20 ms for the
    // name, 45 for TCP and 115 for the bank's certificate. max with 0 keeps an unset later mark
    // from giving a negative time.
    const auto& e = FEtapas;
    if (ate > TkoCamadaConexao::ccNome) {
        Ok(TkoCamadaConexao::ccNome, host + " encontrado", e.Resolucao);
    }
    if (ate > TkoCamadaConexao::ccTCP) {
        Ok(TkoCamadaConexao::ccTCP, "conexão aberta com " + HostDaUrl(e.Url, true),
           std::max(0LL, e.Conexao - e.Resolucao));
    }
    if (ate > TkoCamadaConexao::ccServidor) {
        Ok(TkoCamadaConexao::ccServidor, "o certificado de " + host + " é confiável",
           std::max(0LL, e.Negociacao - e.Conexao));
    }
}

bool TkoVerificacaoConexao::CamadaCertificado(const THttpCliente& http, const std::string& host,
                                              bool falhouNaNegociacao)
{
    constexpr auto c = TkoCamadaConexao::ccCertificado;
    const std::string refazer = " Exporte de novo o certificado e a chave cadastrados no portal do banco e "
                                "informe-os em \"Editar Credenciais\".";
    // The local reading is judged before the handshake, so an unreadable certificate, or one past
    // its validity, fails here however far the request got.
    if (FTemCertificado && !FLeitura.Lido) {
        Falhou(c, FLeitura.Motivo + "." + refazer, FMsLeitura);
        return false;
    }
    if (FTemCertificado && FLeitura.Validade < Agora()) {
        Falhou(c,
               "o certificado do cliente venceu em " + FLeitura.Validade.Formatar("dd/mm/yyyy") +
                   ". Gere um novo certificado no portal do banco.",
               FMsLeitura);
        return false;
    }
    // With the handshake through, a readable and valid certificate counts as accepted, and a
    // method without one passes as a bank that asks none.
    if (!falhouNaNegociacao) {
        Ok(c,
           FTemCertificado
               ? "certificado válido até " + FLeitura.Validade.Formatar("dd/mm/yyyy") + ", aceito pelo banco"
               : "este banco não pede certificado do cliente",
           FMsLeitura);
        return true;
    }
    // On a failed handshake the causes are tried from most to least specific: a silent close (an
    // IP not allowed), then an expired or unusable credential. Anything else is taken as the bank
    // refusing the certificate.
    if (EncerradaNaNegociacao(http, FEtapas)) {
        Falhou(c,
               host + " encerrou a conexão logo após o início da negociação segura, antes de responder. "
                      "Provavelmente o IP deste computador não está liberado no banco: peça ao banco que "
                      "inclua o IP de saída da loja na lista de IPs permitidos da aplicação.",
               FMsLeitura);
        return false;
    }
    if (http.Falha == F::ftCertificadoClienteVencido) {
        Falhou(c, http.MotivoFalha + ". Gere um novo certificado no portal do banco.", FMsLeitura);
        return false;
    }
    if (http.Falha == F::ftCredencialCliente) {
        Falhou(c, http.MotivoFalha + "." + refazer, FMsLeitura);
        return false;
    }
    Falhou(c,
           host + " recusou o certificado do cliente. Confira se é o certificado cadastrado para esta aplicação "
                  "no portal do banco (e não o de outra aplicação ou de outro ambiente).",
           FMsLeitura);
    return false;
}

void TkoVerificacaoConexao::CamadaToken(const THttpCliente& http, const std::string& erro, const std::string& host)
{
    constexpr auto c = TkoCamadaConexao::ccToken;
    // The token's own time runs from the later of the handshake and connection marks to the
    // request's total.
    const long long ms = std::max(0LL, FEtapas.Total - std::max(FEtapas.Negociacao, FEtapas.Conexao));
    if (erro.empty()) {
        Ok(c, "token concedido", ms);
        return;
    }
    // Transport failures are tried before statuses, because only an answered request has a status
    // worth judging.
    if (http.Falha == F::ftTempoResposta) {
        Falhou(c,
               host + " não respondeu ao pedido de token em " + Segundos(FTempoLimite) +
                   ". O banco pode estar lento ou fora do ar: tente de novo em alguns minutos.",
               ms);
        return;
    }
    if (http.Falha != F::ftNenhuma) {
        Falhou(c, http.DescreverFalha("banco") + ". Tente de novo em alguns minutos.", ms);
        return;
    }
    const std::string resposta = TextoDaResposta(http.Resposta);
    const std::string corpo = resposta.empty() ? "" : " O banco disse: \"" + resposta + "\".";
    if (http.Status == 401) {
        Falhou(c,
               "o banco recusou o client id ou o client secret (401)." + corpo +
                   " Copie de novo as credenciais da aplicação no portal do banco, do ambiente certo.",
               ms);
    }
    else if (http.Status == 400) {
        Falhou(c,
               "o banco recusou o pedido de token (400)." + corpo +
                   " A aplicação pode não estar cadastrada ou liberada para este client id; confira o cadastro "
                   "no portal do banco.",
               ms);
    }
    else if (http.Status == 403) {
        Falhou(c, "o banco negou o token (403)." + corpo + " Peça ao banco a liberação da aplicação.", ms);
    }
    else if (http.Status == 200) {
        // A 200 with an error means the answer carried no usable token, and erro holds
        // Autenticar's reason.
        Falhou(c, "o banco respondeu sem um token utilizável: " + erro, ms);
    }
    else {
        Falhou(c, "o banco respondeu " + std::to_string(http.Status) + " ao pedido de token." + corpo, ms);
    }
}

TkoResultadoConexao TkoVerificacaoConexao::Executar()
{
    // The check works on a copy, so the placeholder key below never reaches the caller's method.
    TkoMeioPgto meio = FMeio;
    // The key is the last layer: one that is no key must not keep the client from being made for the others.
    std::string* campoChave = CampoDaChave(meio);
    const std::string chave = campoChave ? Aparar(*campoChave) : std::string();
    const bool chaveValida = !chave.empty() && IdentificarTipoChave(chave) != TPIXTipoChave::tchNenhuma;
    // When the PSP has a key field but the key is blank or of no known type, a well-formed
    // placeholder goes into the copy. chave and chaveValida keep the operator's value for the last
    // step.
    if (campoChave && !chaveValida) {
        *campoChave = "123e4567-e89b-42d3-a456-426614174000";
    }
    TkoPixDinCriarCobranca servico;
    servico.MeioDePagamento = &meio;
    TPSP* psp = nullptr;
    try {
        psp = &servico.PrepararPSP();
    }
    catch (const std::exception& e) {
        // A PSP that cannot be prepared fails only the configuration layer, and nothing is sent.
        Falhou(TkoCamadaConexao::ccConfiguracao, e.what());
        return FResultado;
    }
    // The limit is set on the service's client before any request, the token request included.
    servico.PixCD().TimeOut = FTempoLimite;

    {
        const TCronometro cronometro;
        // The certificate is read once, timed, and the result kept in FLeitura for
        // CamadaCertificado.
        FTemCertificado = LerCertificadoDoMeio(meio, FLeitura);
        FMsLeitura = cronometro.Ms();
    }

    std::string erro;
    try {
        // One token request drives every layer up to the token. Its failure is kept as text, not
        // rethrown, so the layers can be told apart below.
        psp->Autenticar();
    }
    catch (const std::exception& e) {
        erro = e.what();
        if (erro.empty()) {
            erro = "falha sem descrição";
        }
    }
    const THttpCliente& http = psp->Http();
    // A client that never sent anything has no status at all.
    if (http.Status == 0) {
        // Refused before any request went out.
        Falhou(TkoCamadaConexao::ccConfiguracao, erro);
        return FResultado;
    }
    // These are the stage marks and URL of the token request, the client's latest.
    FEtapas = UltimasEtapas();
    const std::string host = HostDaUrl(FEtapas.Url, false);

    // Only a failed transport takes this branch. A bank that answered with an error status goes on
    // to the certificate and token layers below.
    if (!erro.empty() && http.Falha != F::ftNenhuma) {
        // Known failure kinds map straight to a layer, crediting the ones below it: a DNS failure
        // to the name; a refused, unroutable or timed-out connection to TCP; an untrusted server
        // or slow handshake to the bank's certificate.
        switch (http.Falha) {
        case F::ftEnderecoDesconhecido:
            Falhou(TkoCamadaConexao::ccNome,
                   http.MotivoFalha + ". Confira o endereço do banco em \"config.ini\", seção [PSP], e se este "
                                      "computador acessa a internet (DNS).",
                   FEtapas.Total);
            return FResultado;
        case F::ftConexaoRecusada:
        case F::ftSemRota:
        case F::ftSemConexao:
        case F::ftTempoConexao:
            CamadasDaConexao(http, TkoCamadaConexao::ccTCP, host);
            Falhou(TkoCamadaConexao::ccTCP,
                   http.MotivoFalha +
                       ". Confira a conexão com a internet, o proxy e se o firewall libera a saída "
                       "para " +
                       HostDaUrl(FEtapas.Url, true) + ".",
                   std::max(0LL, FEtapas.Total - FEtapas.Resolucao));
            return FResultado;
        case F::ftServidorNaoConfiavel:
        case F::ftTempoNegociacao:
            CamadasDaConexao(http, TkoCamadaConexao::ccServidor, host);
            Falhou(TkoCamadaConexao::ccServidor,
                   http.MotivoFalha + ". Confira a data e a hora deste computador; se o banco usa uma autoridade "
                                      "certificadora própria, informe-a em \"config.ini\", [PSP] ArquivoCA.",
                   std::max(0LL, FEtapas.Total - FEtapas.Conexao));
            return FResultado;
        case F::ftCredencialCliente:
        case F::ftCertificadoClienteVencido:
        case F::ftCertificadoClienteRecusado:
            // Only the name and TCP are credited here. Whether the bank's certificate counts as
            // seen depends on the failure kind.
            CamadasDaConexao(http, TkoCamadaConexao::ccServidor, host);
            if (http.Falha != F::ftCredencialCliente) {
                // The bank's certificate came and was checked before ours was asked for.
                Ok(TkoCamadaConexao::ccServidor, "o certificado de " + host + " é confiável");
            }
            else {
                Registrar(TkoCamadaConexao::ccServidor, TkoSituacaoEtapa::seNaoVerificada,
                          "a negociação parou antes, no certificado do cliente");
            }
            CamadaCertificado(http, host, true);
            return FResultado;
        default:
            break;
        }
        // With TLS 1.3 the bank judges our certificate only after the handshake has ended on our side: a refusal
        // then shows as the first request's connection closed without a word.
        if (FTemCertificado && FLeitura.Lido && FEtapas.Negociou && http.Falha == F::ftConexaoEncerrada) {
            // Every layer through the bank's certificate is credited, and the client certificate
            // is blamed with the read's time.
            CamadasDaConexao(http, TkoCamadaConexao::ccCertificado, host);
            Falhou(TkoCamadaConexao::ccCertificado,
                   host + " encerrou a conexão logo após receber o certificado do cliente, sem responder: "
                          "provavelmente recusou o certificado do cliente. Confira se é o certificado cadastrado "
                          "para esta aplicação no portal do banco (e não o de outra aplicação ou de outro ambiente).",
                   FMsLeitura);
            return FResultado;
        }
        if (EncerradaNaNegociacao(http, FEtapas)) {
            // A silent close during the handshake leaves the bank's certificate unverified, and
            // CamadaCertificado then names the likely blocked IP.
            CamadasDaConexao(http, TkoCamadaConexao::ccServidor, host);
            Registrar(TkoCamadaConexao::ccServidor, TkoSituacaoEtapa::seNaoVerificada,
                      "o banco encerrou a conexão antes de apresentar o certificado");
            CamadaCertificado(http, host, true);
            return FResultado;
        }
        // Any other failure falls back on how far the request got: no connection blames TCP, and a
        // connection without a handshake blames the bank's certificate.
        if (!FEtapas.Conectou) {
            CamadasDaConexao(http, TkoCamadaConexao::ccTCP, host);
            Falhou(TkoCamadaConexao::ccTCP, http.DescreverFalha("banco"), FEtapas.Total);
            return FResultado;
        }
        if (!FEtapas.Negociou) {
            CamadasDaConexao(http, TkoCamadaConexao::ccServidor, host);
            Falhou(TkoCamadaConexao::ccServidor, http.DescreverFalha("banco"), FEtapas.Total);
            return FResultado;
        }
    }
    // Reached when nothing failed in transport: the name, TCP and the bank's certificate are
    // credited, and the client certificate is judged as accepted.
    CamadasDaConexao(http, TkoCamadaConexao::ccCertificado, host);
    if (!CamadaCertificado(http, host, false)) {
        return FResultado;
    }
    CamadaToken(http, erro, host);
    // Without a token nothing further can be asked, so the check stops at the token layer.
    if (!erro.empty()) {
        return FResultado;
    }

    // The token answer is still the client's last one.
    const TJson token = TJson::parse(Descomprimir(http.Resposta), nullptr, false);
    // A token answer without a string "scope" passes this layer, and the scopes are left for real
    // use.
    if (token.is_object() && token.contains("scope") && token["scope"].is_string()) {
        const std::string concedidos = token["scope"].get<std::string>();
        const auto faltam = EscoposFaltando(concedidos);
        if (!faltam.empty()) {
            // The missing scopes are joined with commas, for example "cob.write, pix.write".
            std::string lista;
            for (const auto& f : faltam) {
                lista += (lista.empty() ? "" : ", ") + f;
            }
            Falhou(TkoCamadaConexao::ccEscopos,
                   "o banco não concedeu " + lista + " (concedidos: " + Aparar(concedidos) +
                       "). Sem eles não há cobranças ou devoluções: habilite-os na aplicação no portal do banco.");
            return FResultado;
        }
        Ok(TkoCamadaConexao::ccEscopos, "concedidos: " + Aparar(concedidos));
    }
    else {
        Ok(TkoCamadaConexao::ccEscopos, "o banco não informa os escopos no token; serão conferidos no uso");
    }

    {
        auto& cob = psp->epCob();
        const TDataHora agora = Agora();
        bool lida = false;
        std::string excecao;
        try {
            // The read is harmless: only the charges of the last minute up to now.
            lida = cob.ConsultarCobrancas(agora.IncMinutos(-1), agora);
        }
        catch (const std::exception& e) {
            excecao = e.what();
        }
        const THttpCliente& leitura = psp->Http();
        // Timings and the answer now come from the listing request, the client's latest.
        const long long ms = UltimasEtapas().Total;
        constexpr auto c = TkoCamadaConexao::ccLeitura;
        const int status = leitura.Status;
        const std::string disse = TextoDaResposta(leitura.Resposta);
        const std::string corpo = disse.empty() ? "" : " O banco disse: \"" + disse + "\".";
        // A read that returned true passes. Otherwise the cases are tried in order: a thrown
        // message, a transport failure, 403, 401, then 404, 405 or 501, which pass as a bank with
        // no listing. Any other status fails.
        if (lida) {
            Ok(c, "consulta das cobranças do último minuto aceita", ms);
        }
        else if (!excecao.empty()) {
            Falhou(c, excecao, ms);
            return FResultado;
        }
        else if (leitura.Falha != F::ftNenhuma) {
            Falhou(c, leitura.DescreverFalha("banco") + ".", ms);
            return FResultado;
        }
        else if (status == 403) {
            Falhou(c,
                   "acesso negado (403)." + corpo +
                       " A conta pode ainda não estar habilitada (homologada) para a API PIX: peça a liberação "
                       "ao seu gerente ou ao suporte do banco.",
                   ms);
            return FResultado;
        }
        else if (status == 401) {
            Falhou(c,
                   "o banco não aceitou o token na API (401)." + corpo +
                       " Confira se a aplicação tem acesso à API PIX deste ambiente.",
                   ms);
            return FResultado;
        }
        else if (status == 404 || status == 405 || status == 501) {
            Ok(c, "este banco não oferece a listagem de cobranças; a leitura será conferida no uso", ms);
        }
        else {
            Falhou(c, "o banco respondeu " + std::to_string(status) + " à consulta de cobranças." + corpo, ms);
            return FResultado;
        }
    }

    // The key is judged on the operator's value, never on the placeholder, and an unknown PSP with
    // no key field also lands here as not informed.
    if (chave.empty()) {
        Falhou(TkoCamadaConexao::ccChavePix, "chave PIX não informada: informe-a em \"Editar Credenciais\".");
    }
    else if (!chaveValida) {
        Falhou(TkoCamadaConexao::ccChavePix,
               "\"" + chave + "\" não é uma chave PIX (e-mail, CPF, CNPJ, celular com +55 ou chave aleatória).");
    }
    else {
        // Only the key's form is checked here, and the bank is not asked.
        Ok(TkoCamadaConexao::ccChavePix, chave + " (o banco a confere ao criar cada cobrança)");
    }
    return FResultado;
}

} // namespace tecoro
