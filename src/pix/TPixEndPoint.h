// The endpoints of the standard PIX API a PSP offers; each sends its requests through its PSP's pipeline.
// Not thread-safe: an endpoint serves its PSP's thread.
#pragma once

#include "domain/TDataHora.h"
#include "pix/TPIXCob.h"
#include "pix/TPIXCobsConsultadas.h"

#include <string>

namespace tecoro {

class TPSP;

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

} // namespace tecoro
