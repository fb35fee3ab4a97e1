// Client of the demonstration service: registers demonstration charges and asks whether they were paid.
// Made for one operation and freed after it; every call logs in again on a fresh REST client.
#pragma once

#include "app/TkoServicoCobranca.h"
#include "domain/TDataHora.h"
#include "domain/TkoMoeda.h"
#include "pix/THttpCliente.h"

#include <string>
#include <utility>
#include <vector>

namespace tecoro {

// One charge of the service's listing.
struct TkoCobrancaDemoListada
{
    std::string TxID;
    bool Paga = false;
    std::string Situacao; // "pendente", "paga", "cancelada" or "expirada"
};

class TkoTecoroCobrancaDemo
{
public:
    std::string TxID;
    TkoMoeda Valor;
    std::string Comentario;
    int Expiracao = 0;      // seconds during which the page takes the payment; 0: no limit at the service
    std::string Erro;       // the service's answer when CriarCobranca or Cancelar fails
    int StatusResposta = 0; // HTTP status of CriarCobranca's registration
    // How the last request that got no answer failed (ftNenhuma once one answered).
    TFalhaTransporte Falha = TFalhaTransporte::ftNenhuma;

    // Registers TxID with Valor and Comentario. False (Erro holding the service's answer) when the service
    // refuses, a status of 500 included. Throws ETecoro when the service cannot be reached or its login
    // answers 500.
    bool CriarCobranca();
    // Whether somebody confirmed the payment of TxID on the demonstration page. A refused or unexpected
    // answer is false. Throws ETecoro when the service cannot be reached or answers 500.
    bool Pagou();
    // Tells the service the charge TxID is cancelled, so that its page refuses the payment. True when it is
    // cancelled (or unknown there); false with Erro when the service refuses (it was paid meanwhile). Throws
    // ETecoro when the service cannot be reached or answers 500.
    bool Cancelar();
    // Whether the service has TxID registered. Throws ETecoro when it cannot be reached or gives no clear answer.
    bool Registrada();
    // Asks the service to refund valor of the paid charge TxID on the refund id; answers the HTTP status and
    // body (the refund as the PIX API writes it, or the refusal's text). Throws ETecoro when the service cannot
    // be reached or its login answers 500.
    std::pair<int, std::string> Devolver(const std::string& id, TkoMoeda valor, const std::string& descricao);
    // The refund id of TxID as the service has it (404 when unknown); throws as Devolver.
    std::pair<int, std::string> ConsultarDevolucao(const std::string& id);
    // Every page of the service's listing of the charges created from inicio to fim (local times). lsFeita: the
    // list covers every charge of the period. lsNaoSuportada: the service has no listing (404, 405). lsFalhou, with
    // Erro: no usable answer this time. Never throws.
    TkoListagem Listar(TDataHora inicio, TDataHora fim, std::vector<TkoCobrancaDemoListada>& cobrancas);
    // One page (from 0) of the service's listing of payments received from inicio to fim (local times), as the
    // PIX API's GET "/pix" answers it: the HTTP status and body. Throws as Devolver.
    std::pair<int, std::string> ListarPix(TDataHora inicio, TDataHora fim, int pagina, int itensPorPagina);

private:
    void Autenticar();
    // The service's consult of TxID: its status and text.
    std::pair<int, std::string> Consultar();
    std::string FToken;
};

// The demonstration page address the charge's QR code carries: the page setting followed by
// "#/<txid>/<valor "#0.00" with a decimal comma>" and, for a non-blank comment, "/" and the comment folded
// to ASCII and percent-encoded (a blank becomes "%20").
std::string EnderecoPaginaDemonstracao(const std::string& txid, TkoMoeda valor, const std::string& comentario);

} // namespace tecoro
