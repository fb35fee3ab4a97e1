// The PIX client's facade: receiving merchant, environment, time-out, proxy, diagnostic log, PSP hosts,
// the link to one PSP object and the BR Code of a dynamic charge. One thread at a time.
#pragma once

#include "domain/TkoMoeda.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tecoro {

class TPSP;

enum class TPixCDAmbiente { ambTeste, ambProducao, ambPreProducao };

class TPixRecebedor
{
public:
    const std::string& Nome() const { return FNome; }
    const std::string& Cidade() const { return FCidade; }
    const std::string& UF() const { return FUF; }
    const std::string& CEP() const { return FCEP; }
    int CodCategoriaComerciante() const { return FCodCategoriaComerciante; }
    // Trimmed, first 25 characters, accents folded.
    void SetNome(std::string_view v);
    // Trimmed, first 15 characters, accents folded.
    void SetCidade(std::string_view v);
    // Trimmed; a non-empty value must be a state abbreviation, else EPixException.
    void SetUF(std::string_view v);
    // Digits only.
    void SetCEP(std::string_view v);
    // 0 or 100..9999, else EPixException "MCC fora da Faixa, 0100-9999".
    void SetCodCategoriaComerciante(int v);

private:
    std::string FNome, FCidade, FUF, FCEP;
    int FCodCategoriaComerciante = 0;
};

struct TPixDadosAutomacao
{
    std::string NomeSoftwareHouse, CNPJSoftwareHouse, NomeAplicacao, VersaoAplicacao;
};

struct THttpProxy
{
    std::string Host, Port, User, Pass; // empty Host: no proxy
};

// Hosts of the six PSPs (scheme, host and optional port; the paths are fixed by each PSP class) and the
// TLS trust setting. The application fills it from "config.ini" (see ChavesConfiguracaoPix); the defaults
// are the banks' public hosts.
struct TPixConfiguracao
{
    std::string BBOAuth = "https://oauth.bb.com.br";
    std::string BBOAuthHomologacao = "https://oauth.hm.bb.com.br";
    std::string BBApi = "https://api.bb.com.br";
    std::string BBApiHomologacao = "https://api.hm.bb.com.br";
    // Banco do Brasil's application key ("gw-dev-app-key"), for the charge service to hand to the PSP.
    std::string BBDeveloperApplicationKey = "3c5e7a92f4d61b08e2ac97d35f1b6e40c8a2d9f7";
    std::string ItauToken = "https://sts.itau.com.br";
    std::string ItauApi = "https://secure.api.itau";
    std::string ItauDevPortal = "https://devportal.itau.com.br";
    std::string Santander = "https://trust-pix.santander.com.br";
    std::string SantanderPreProducao = "https://trust-pix-h.santander.com.br";
    std::string SantanderSandbox = "https://trust-sandbox.api.santander.com.br";
    std::string Sicredi = "https://api-pix.sicredi.com.br";
    std::string SicrediHomologacao = "https://api-pix-h.sicredi.com.br";
    std::string SicoobAuth = "https://auth.sicoob.com.br";
    std::string SicoobApi = "https://api.sicoob.com.br";
    // Must contain "secure": PagSeguro's client certificate goes only to such hosts.
    std::string PagSeguro = "https://secure.api.pagseguro.com";
    std::string PagSeguroSandbox = "https://secure.sandbox.api.pagseguro.com";
    // Extra trusted authorities (PEM bundle) added to the system's; empty: the system's only.
    std::string ArquivoCA;

    bool operator==(const TPixConfiguracao&) const = default;
};

// One "config.ini" key of section "PSP" and the field it fills.
struct TChaveConfiguracaoPix
{
    const char* Chave;
    std::string TPixConfiguracao::*Campo;
};
// Every key of the "PSP" section, in a stable order; a missing key keeps the field's default.
const std::vector<TChaveConfiguracaoPix>& ChavesConfiguracaoPix();

class TPixCD
{
public:
    TPixCD();
    ~TPixCD();
    TPixCD(const TPixCD&) = delete;
    TPixCD& operator=(const TPixCD&) = delete;

    TPixRecebedor Recebedor;
    TPixDadosAutomacao DadosAutomacao;
    THttpProxy Proxy;
    int TimeOut = 90000; // milliseconds; 0 keeps the HTTP client's defaults
    TPixCDAmbiente Ambiente = TPixCDAmbiente::ambTeste;
    std::string ArqLOG;        // diagnostic log file; empty: no log
    std::uint8_t NivelLog = 1; // 1..4: lines of a higher level are left out
    TPixConfiguracao Configuracao;
    std::string Nome = "PixCD";

    TPSP* PSP() const { return FPSP; }
    // Links a PSP (nullptr unlinks), detaching the previous one; both sides are updated and logged.
    void SetPSP(TPSP* psp);

    // Appends "dd/mm/yy hh:nn:ss:zzz - " + line + CRLF to ArqLOG when nivel <= NivelLog (0: always).
    // Secrets (bearer and basic credentials, client secrets, tokens) are masked first. Write errors are ignored.
    void RegistrarLog(const std::string& linha, int nivel = 0) const;

    // BR Code of a dynamic charge from its location URL, for the receiver set in Recebedor.
    // txId empty: "***"; valor 0: no amount. Throws EPixException (logged first) when name or city are missing.
    std::string GerarQRCodeDinamico(const std::string& location, const std::string& txId = "",
                                    TkoMoeda valor = TkoMoeda());

private:
    friend class TPSP;
    TPSP* FPSP = nullptr;
};

// The line with bearer/basic credentials, client secrets and tokens replaced by "***".
std::string MascararSegredosLog(std::string linha);

} // namespace tecoro
