// Base of the PSP classes: one HTTP client, the OAuth token, URL building and the request pipeline of
// the standard PIX API. Each PSP class plugs in its hosts, its token request and small adjustments.
// Not thread-safe: one PSP object, its facade and its endpoints serve one thread.
#pragma once

#include "domain/TDataHora.h"
#include "pix/THttpCliente.h"
#include "pix/TPIXCob.h"
#include "pix/TPIXCobsConsultadas.h"
#include "pix/TPixCD.h"
#include "pix/TPixEndPoint.h"
#include "pix/TPixURL.h"
#include "pix/TPixUtil.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tecoro {

enum class TPIXAPIVersion {
    verNenhuma,
    ver251,
    ver252,
    ver253,
    ver254,
    ver255,
    ver256,
    ver257,
    ver258,
    ver260,
    ver261,
    ver262
};

// XOR with the key where byte and key byte differ; its own inverse. Empty text or key: unchanged.
std::string MascararTexto(const std::string& texto, const std::string& chave);

class TPSP
{
public:
    TPSP();
    virtual ~TPSP();
    TPSP(const TPSP&) = delete;
    TPSP& operator=(const TPSP&) = delete;

    // Class name as the log shows it ("TPSPItau").
    virtual std::string NomeClasse() const { return "TPSP"; }
    std::string Nome; // component name, for the log

    TPixCD* PixCD() const { return FPixCD; }
    // Same as PixCD->SetPSP(this); nullptr unlinks.
    void SetPixCD(TPixCD* pixCD);

    const std::string& ChavePIX() const { return FChavePIX; }
    // "Chave Inválida: %s" for a key of no known type; stored trimmed with its type.
    void SetChavePIX(const std::string& v);
    TPIXTipoChave TipoChave() const { return FTipoChave; }
    // Kept masked in memory.
    std::string ClientID() const;
    void SetClientID(const std::string& v);
    std::string ClientSecret() const;
    void SetClientSecret(const std::string& v);
    TPIXAPIVersion APIVersion = TPIXAPIVersion::ver262;

    std::vector<std::string> URLPathParams;
    TQueryParams URLQueryParams;

    TPixEndPointCob& epCob() { return *FepCob; }
    TPixEndPointPix& epPix() { return *FepPix; }
    TPixEndPointCobV& epCobV() { return *FepCobV; }
    THttpCliente& Http() { return FHttp; }

    // Token upkeep: authenticate when not authenticated, renew when the token is stale.
    void VerificarAutenticacao();
    void VerificarValidadeToken();
    void RenovarToken();
    // Fetches a token; the base only marks the object authenticated.
    virtual void Autenticar();
    // Empties the HTTP request state, the query parameters and the three endpoints.
    virtual void Clear();

    // The request pipeline, used by the endpoints.
    void PrepararHTTP();
    virtual void LimparHTTP();
    virtual void AjustarCorpo(const std::string& metodo, const std::string& endPoint, std::string& corpo);
    // Gives the transfer flag; status and response text (decompressed) out.
    bool AcessarEndPoint(const std::string& metodo, const std::string& endPoint, int& status, std::string& resposta);
    virtual std::string CalcularURLEndPoint(const std::string& metodo, const std::string& endPoint);
    virtual std::string CalcularCaminhoEndPoint(const std::string& metodo, const std::string& endPoint);
    virtual bool TransmitirHttp(const std::string& metodo, const std::string& url, int& status, std::string& resposta);
    virtual void TratarRetornoComErro(int status, const std::string& resposta, TPIXProblema& problema);
    virtual void PreencherProblemaComHTTP(TPIXProblema& problema);

    // Writes to the facade's log (nothing without a facade).
    void RegistrarLog(const std::string& linha, int nivel = 0) const;

    // Token state, readable for diagnostics and tests.
    bool Autenticado() const { return fpAutenticado; }
    const std::string& Token() const { return fpToken; }
    TDataHora ValidadeToken() const { return fpValidadeToken; }
    // The token was fetched by the last endpoint operation (not kept from an earlier one).
    bool TokenNovo() const { return fpTokenNovo; }

protected:
    // Base URL of the API for the environment. The base raises EPixHttpException.
    virtual std::string ObterURLAmbiente(TPixCDAmbiente ambiente);
    virtual void ConfigurarHTTP();
    virtual void ConfigurarProxy();
    virtual void ConfigurarTimeOut();
    virtual void ConfigurarHeaders(const std::string& metodo, const std::string& url);
    virtual void ConfigurarAutenticacao(const std::string& metodo, const std::string& endPoint);
    virtual void AjustarParametrosCaminho(const std::string& metodo, const std::string& endPoint);
    virtual void AjustarParametrosConsulta(const std::string& metodo, const std::string& endPoint);

    const TPixConfiguracao& Configuracao() const;
    TPixCDAmbiente Ambiente() const;
    // Raises "Componente PSP não atribuido" without a facade.
    void VerificarPixCD() const;
    // POSTs the prepared token request and takes the token from a 200 answer. extras runs on the answer
    // before the token is taken (it may raise). Failures raise EPixHttpException, logged first.
    void EnviarRequisicaoToken(const std::string& url, const std::function<void(const TJson&)>& extras = {});
    // The token request of the PSPs that take the client's credentials in Basic authorization and the charge and
    // payment scopes in a form body; extras as for EnviarRequisicaoToken.
    void SolicitarTokenBasico(const std::string& url, const std::function<void(const TJson&)>& extras = {});
    // Logs "<class>: <message>" and throws the exception.
    template <class E> [[noreturn]] void LevantarLogado(const E& e) const
    {
        RegistrarLog(std::string(e.NomeClasse()) + ": " + e.what());
        throw e;
    }

    bool fpAutenticado = false;
    std::string fpToken;
    std::string fpRefreshToken;
    TDataHora fpValidadeToken; // zero: no expiry known
    bool fpTokenNovo = false;  // the token was fetched for the operation under way

    // Request adjustment: endpoint path, in-out URL, in-out method.
    std::function<void(const std::string&, std::string&, std::string&)> fpQuandoAcessarEndPoint;
    // Response adjustment: endpoint path, URL, in-out response, in-out status, method.
    std::function<void(const std::string&, const std::string&, std::string&, int&, const std::string&)>
        fpQuandoReceberRespostaEndPoint;

private:
    friend class TPixCD;
    TPixCD* FPixCD = nullptr;
    THttpCliente FHttp;
    std::string FChavePIX;
    TPIXTipoChave FTipoChave = TPIXTipoChave::tchNenhuma;
    std::string FClientID, FClientIDChave, FClientSecret, FClientSecretChave;
    std::unique_ptr<TPixEndPointCob> FepCob;
    std::unique_ptr<TPixEndPointPix> FepPix;
    std::unique_ptr<TPixEndPointCobV> FepCobV;
};

// New random txid: 32 upper-case hexadecimal digits (empty when no GUID can be made).
std::string GerarTxIdAleatorio();
// Request rewrite of the PSPs that create with PUT: a POST on "/cob" becomes a PUT on a new random txid.
void CriarComTxIdProprio(const std::string& endPoint, std::string& url, std::string& metodo);

} // namespace tecoro
