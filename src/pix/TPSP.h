// Base of the PSP classes: one HTTP client, the OAuth token, URL building and the request pipeline of
// the standard PIX API. Each PSP class plugs in its hosts, its token request and small adjustments.
// Not thread-safe: one PSP object, its facade and its endpoints serve one thread.
#pragma once

#include "domain/TDataHora.h"
#include "pix/THttpCliente.h"
#include "pix/TPIXCob.h"
#include "pix/TPIXCobsConsultadas.h"
#include "pix/TPixCD.h"
#include "pix/TPixUtil.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tecoro {

class TPSP;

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

// Every byte but ASCII letters, digits and ! $ ' ( ) * , - . _ ~ as "%XX" (upper-case hex).
std::string CodificarElementoURL(const std::string& texto);
// Trimmed, without any trailing "/".
std::string SemBarraFinal(const std::string& url);
// Trimmed, ending with one "/".
std::string ComBarraFinal(const std::string& url);
// XOR with the key where byte and key byte differ; its own inverse. Empty text or key: unchanged.
std::string MascararTexto(const std::string& texto, const std::string& chave);

// Ordered name=value pairs of a query string or a form body.
class TQueryParams
{
public:
    // Replaces the value of an existing name, else appends.
    void Values(const std::string& nome, const std::string& valor);
    void Clear() { FItens.clear(); }
    bool Empty() const { return FItens.empty(); }
    // encoded name "=" encoded value, "&"-joined, for every pair with a non-empty name.
    std::string AsURL() const;

private:
    std::vector<std::pair<std::string, std::string>> FItens;
};

class TPixEndPoint
{
public:
    // Throws EPixException "Componente PSP não atribuido" without a PSP.
    TPixEndPoint(TPSP* psp, std::string endPoint);
    virtual ~TPixEndPoint() = default;
    virtual void Clear() { Problema.Clear(); }
    const std::string& EndPoint() const { return FEndPoint; }

    TPIXProblema Problema; // the PSP's answer to the last refused request

protected:
    TPSP* FPSP;
    std::string FEndPoint;
};

// "/cob": immediate charges. Each operation answers true on the expected status with its result record
// filled, or false with Problema filled; argument errors raise EPixException before any traffic.
class TPixEndPointCob : public TPixEndPoint
{
public:
    explicit TPixEndPointCob(TPSP* psp) : TPixEndPoint(psp, "/cob") {}
    void Clear() override;

    // POST (or PUT with the txid) of CobSolicitada; 201 fills CobGerada. The request record is emptied.
    bool CriarCobrancaImediata(const std::string& TxId = "");
    // GET of one charge (revisao only when not 0); 200 fills CobCompleta.
    bool ConsultarCobrancaImediata(const std::string& TxId, int Revisao = 0);
    // PATCH with CobRevisada; 200 fills CobGerada.
    bool RevisarCobrancaImediata(const std::string& TxId);
    // GET "/cob" listing the charges created from inicio to fim (local times, sent with the local offset),
    // optionally of one status, one page at a time (pages from 0); 200 fills CobsConsultadas.
    bool ConsultarCobrancas(TDataHora inicio, TDataHora fim, TPIXStatusCobranca status = TPIXStatusCobranca::stcNENHUM,
                            int paginaAtual = 0, int itensPorPagina = 100);

    TPIXCobSolicitada CobSolicitada;
    TPIXCobGerada CobGerada;
    TPIXCobRevisada CobRevisada;
    TPIXCobCompleta CobCompleta;
    TPIXCobsConsultadas CobsConsultadas;
};

// "/pix": refunds of a received payment, on an id of the caller's own ("/pix/{e2eid}/devolucao/{id}"). The
// PSP takes each id once, so an unanswered request is settled by a GET on the same id. Same contract as the
// charge operations: true with Devolucao filled, false with Problema filled, EPixException for bad arguments
// before any traffic.
class TPixEndPointPix : public TPixEndPoint
{
public:
    explicit TPixEndPointPix(TPSP* psp) : TPixEndPoint(psp, "/pix") {}
    void Clear() override;

    // PUT of DevolucaoSolicitada; 201 (or 200, which some PSPs answer or their variant rewrites to) fills
    // Devolucao. The request record is emptied.
    bool SolicitarDevolucao(const std::string& e2eid, const std::string& idDevolucao);
    // GET of one refund; 200 fills Devolucao.
    bool ConsultarDevolucao(const std::string& e2eid, const std::string& idDevolucao);
    // GET "/pix" listing the payments received from inicio to fim (local times, sent with the local offset), one
    // page at a time (pages from 0); 200 fills PixConsultados.
    bool ConsultarPixRecebidos(TDataHora inicio, TDataHora fim, int paginaAtual = 0, int itensPorPagina = 100);

    TPIXDevolucaoSolicitada DevolucaoSolicitada;
    TPIXDevolucao Devolucao;
    TPIXPixConsultados PixConsultados;

private:
    // The e2eid and id checks shared by both operations.
    static void ConferirParametros(const std::string& e2eid, const std::string& idDevolucao);
};

// "/cobv" is not used by this system; it exists so every PSP offers the same endpoints.
class TPixEndPointCobV : public TPixEndPoint
{
public:
    explicit TPixEndPointCobV(TPSP* psp) : TPixEndPoint(psp, "/cobv") {}
};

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
