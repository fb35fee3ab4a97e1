// What the charge monitor asks of a charge service about one charge, so the monitor does not depend on how
// the PSP is reached.
#pragma once

#include "domain/TDataHora.h"
#include "domain/TkoConciliacao.h"
#include "domain/TkoMoeda.h"
#include "pix/TPIXCob.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tecoro {

class TkoMeioPgto;

// What became of a create, or of a look-up of a charge by its txid.
enum class TkoDesfecho {
    dsCriada,   // the PSP has the charge
    dsRecusada, // the PSP refused it, or (look-up) does not have it
    dsIncerta,  // no clear answer (none at all, a time-out, a 5xx): the charge may or may not exist
};

// One charge as a PSP's listing reports it.
struct TkoCobrancaListada
{
    std::string TxID;
    TPIXStatusCobranca Status = TPIXStatusCobranca::stcNENHUM;
};

// What became of a listing of charges.
enum class TkoListagem {
    lsFeita,        // the list covers every charge of the period
    lsNaoSuportada, // the PSP does not offer it (404, 501, 403...): ask charge by charge
    lsFalhou,       // no usable answer this time (connection, 5xx, 429...): try again later
};

// A service may be kept and used for many charges of its method, one operation at a time: TxID names the charge
// of the next operation.
class TkoServicoCobranca
{
public:
    virtual ~TkoServicoCobranca() = default;
    // The charge TxID's status at the PSP; fills E2E and InfoPagador from its first payment (empty without one),
    // Pagamentos and ValorRecebido from its list of payments. Throws ETecoro with the PSP's or the connection's
    // message on failure.
    virtual TPIXStatusCobranca ConsultarCobranca() = 0;
    // True when the charge is now removed at the PSP. Never throws.
    virtual bool CancelarCobranca() = 0;
    // Lists the charges created from inicio to fim (local times) into cobrancas. Never throws. The base offers no
    // listing.
    virtual TkoListagem ListarCobrancas(TDataHora inicio, TDataHora fim, std::vector<TkoCobrancaListada>& cobrancas)
    {
        (void)inicio;
        (void)fim;
        (void)cobrancas;
        return TkoListagem::lsNaoSuportada;
    }

    // Every page of the bank's listing of the payments received on the key from inicio to fim (local times), with
    // their returns, into pix. Never throws; lsFalhou with Motivo when any page fails (pix then holds nothing).
    // The base offers no listing.
    virtual TkoListagem ListarPix(TDataHora inicio, TDataHora fim, std::vector<TkoPixBanco>& pix)
    {
        (void)inicio;
        (void)fim;
        pix.clear();
        return TkoListagem::lsNaoSuportada;
    }

    // Empties the inputs and outputs of the last operation (a kept service starts each one as a new one would).
    virtual void Reiniciar()
    {
        TxID.clear();
        PixRecebidos.clear();
        E2E.clear();
        InfoPagador.clear();
        HorarioPagamento = TDataHora();
        Pagamentos = 0;
        ValorRecebido = TkoMoeda();
        EsperaPedida = 0;
        Motivo.clear();
    }

    std::string TxID;
    std::string E2E;
    std::string InfoPagador;
    TDataHora HorarioPagamento; // the first payment's time on the counter's clock; zero when the PSP gave none
    int Pagamentos = 0;         // payments listed by the last consult
    TkoMoeda ValorRecebido;     // their sum
    std::vector<TkoPixBanco> PixRecebidos; // the payments of the last consult, each with its returns
    std::string Motivo;                    // why the last operation did not succeed, for the log
    // Seconds the PSP asked to be left alone (429 or 503 with Retry-After) in its last answer; 0 when it did not.
    int EsperaPedida = 0;
    // The receiver of the BR Code built when a PSP's answer carries only the location; may stay empty when
    // only consulting.
    std::string Recebedor_Nome, Recebedor_Cidade;
};

// Makes a service for a payment method, its TxID set to txid; the method belongs to the caller and lives while the
// service does. May throw (for example for an unknown PSP code).
using TkoFabricaServico =
    std::function<std::unique_ptr<TkoServicoCobranca>(TkoMeioPgto* meio, const std::string& txid)>;

} // namespace tecoro
