// The simulated PSP: its charges, tokens and queued answer instructions, and the record of what it received.
// One object serves both ports; every member function may be called from any server thread.
#pragma once

#include "TFalhasSimuladas.h"
#include "TPerfilPSP.h"
#include "TUtilSimulador.h"

#include <deque>
#include <httplib.h>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace tecoro::simulador {

// (reason, property) pairs of a problem answer's "violacoes".
using TViolacoes = std::vector<std::pair<std::string, std::string>>;

struct TConfiguracao
{
    const TPerfilPSP* Perfil = nullptr;
    std::string ClientId;               // empty: any non-empty client id is accepted
    std::string ClientSecret;           // empty: any non-empty secret is accepted
    std::string BasePath;               // prefix every PSP request must carry (stripped before routing); empty for none
    bool Verboso = false;               // one line per PSP request on stderr
    TFalhasSimuladas* Falhas = nullptr; // set-up failures switched on from the control port; may be null
};

// An instruction from the control port for the next PSP request (whose path contains `Caminho`, when set).
struct TRespostaForcada
{
    std::optional<int> Status;        // alone: the request is served normally and only the status is replaced
    std::optional<std::string> Corpo; // given: the request is not served, this body is the answer
    std::string TipoConteudo = "application/json";
    int AtrasoMs = 0;       // wait before answering
    std::string Compressao; // "gzip" or "deflate"
    bool Derrubar = false;  // close the connection without any answer
    // Serve the request first (a create makes its charge), then wait AtrasoMs and answer or drop: the PSP did
    // the work but its answer comes late or never.
    bool DepoisDeProcessar = false;
    std::string Caminho;
    int Vezes = 1;       // how many matching requests it applies to
    int RetryAfter = -1; // seconds sent as "Retry-After" when 0 or more
};

struct TRequisicaoRecebida
{
    std::string Metodo, Caminho, Consulta, Versao, Corpo; // path and query raw, as sent (query without "?")
    std::vector<std::pair<std::string, std::string>> Cabecalhos;
    bool CertificadoCliente = false; // a client certificate was presented (and verified)
    std::string TitularCertificado;  // its subject common name
    int Status = 0;                  // status answered; 0 while pending or when the connection was dropped
    unsigned long long Numero = 0;   // arrival order, to complete the record once answered
};

class TSimulador
{
public:
    explicit TSimulador(TConfiguracao configuracao);

    // Serves one request of the PSP port (any method and path).
    void Atender(const httplib::Request& req, httplib::Response& res);
    // Installs the routes of the control port ("/controle/...").
    void RegistrarControle(httplib::Server& servidor);

private:
    struct TPagamento
    {
        std::string EndToEndId, Valor, Horario, InfoPagador;
        TRelogio::time_point Quando; // when it was paid: refunds are taken only within 90 days of it
    };
    // A refund of a payment: in processing until Final, then Resultado.
    struct TDevolucao
    {
        std::string EndToEndId, Id, RtrId, Valor, Natureza, Descricao;
        TRelogio::time_point Solicitacao, Final;
        std::string Resultado = "DEVOLVIDO", Motivo;
    };
    // What becomes of the refunds asked for from now on.
    struct TRegraDevolucao
    {
        int AtrasoMs = 0; // time in processing
        std::string Resultado = "DEVOLVIDO";
        std::string Motivo; // given with NAO_REALIZADO
    };
    struct TCobranca
    {
        std::string TxId, Status = "ATIVA", Location, Valor, Chave;
        int Revisao = 0;
        long long LocId = 0;
        TRelogio::time_point Criacao;
        int Expiracao = 86400;
        bool TextoImagem = false; // created on the homologation path that names the payload differently
        TJson Solicitada;         // the request's optional members kept as sent (devedor, solicitacaoPagador...)
        std::optional<TPagamento> Pagamento;
    };
    struct TResposta
    {
        int Status = 200;
        std::string Corpo, Tipo = "application/json";
    };

    TResposta Processar(const httplib::Request& req, const std::string& caminho, const std::string& consulta);
    TResposta Token(const httplib::Request& req, const std::string& consulta);
    TResposta API(const httplib::Request& req, const std::string& resto, const std::string& consulta);
    TResposta Criar(const std::string& txid, const std::string& corpo, bool textoImagem);
    TResposta Consultar(const std::string& txid);
    TResposta Revisar(const std::string& txid, const std::string& corpo);
    // GET {base}/cob with inicio, fim, status and paging: the charges created in the period, oldest first.
    TResposta Listar(const std::string& consulta);
    // "/pix/{e2eid}/devolucao/{id}": PUT asks for a refund, GET consults it.
    TResposta Pix(const httplib::Request& req, const std::string& resto);
    TResposta Devolver(const std::string& e2eid, const std::string& id, const std::string& corpo);
    TResposta ConsultarDevolucao(const std::string& e2eid, const std::string& id);
    TJson MontarDevolucao(const TDevolucao& d) const;
    // The refunds of one payment, as a consult of its charge lists them.
    TJson DevolucoesDoPix(const std::string& e2eid) const;
    void RegistrarControleDevolucoes(httplib::Server& servidor);
    // GET {base}/pix with inicio, fim and paging: every payment received in the period (charges' and the key's own),
    // oldest first, each with its returns.
    TResposta ListarPix(const httplib::Request& req);
    // "/controle/pix": payments to the key without a charge, and returns the bank makes on its own (MED).
    void RegistrarControlePix(httplib::Server& servidor);

    TResposta Erro(int status, const std::string& tipo, const std::string& titulo, const std::string& detalhe,
                   const TViolacoes& violacoes = {});
    TResposta ErroAcesso(const std::string& detalhe);
    static TResposta ErroOAuth(int status, const std::string& erro, const std::string& descricao);
    static TResposta Json(int status, const TJson& corpo);

    TJson MontarCobranca(TCobranca& c, bool completa);
    void AtualizarExpiracao(TCobranca& c) const;
    std::optional<TRespostaForcada> TomarRespostaForcada(const std::string& caminho);
    static TJson RequisicaoParaJson(const TRequisicaoRecebida& r);

    const TConfiguracao FConfiguracao;
    const TPerfilPSP& FPerfil;
    std::mutex FMutex;
    std::mt19937_64 FGerador;
    std::map<std::string, TCobranca> FCobrancas;
    std::map<std::string, TRelogio::time_point> FTokens; // token -> expiry (max() for never)
    std::deque<TRespostaForcada> FRespostas;
    std::vector<TRequisicaoRecebida> FRecebidas;
    unsigned long long FNumeroRecebidas = 0;
    std::string FCompressao; // applied to every answer when set
    int FValidadeToken = 300;
    int FStatusListagem = 0;          // the listing answers this status instead of listing (0: it lists)
    std::size_t FTamanhoLocation = 0; // length of the locations of new charges (0: the usual)
    long long FProximoLoc = 1;
    std::vector<TDevolucao> FDevolucoes; // in the order they were asked for
    TRegraDevolucao FRegraDevolucao;
    std::optional<long long> FSaldoCentavos; // the account's balance for refunds; none: unlimited
    // Payments to the key without a charge of this PSP (a transfer, a static QR with its reference as txid).
    struct TPixAvulso
    {
        std::string TxId, Chave;
        TPagamento Pagamento;
    };
    std::vector<TPixAvulso> FPixAvulsos;
};

} // namespace tecoro::simulador
