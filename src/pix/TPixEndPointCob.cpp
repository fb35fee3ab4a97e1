/*
 * Implements the shared endpoint constructor and the immediate-charge endpoint. Every operation
 * follows the same order: log the call at level 2, check arguments, read any request body, Clear
 * the endpoint's records, call PrepararHTTP, and set path, query and body on the PSP. It then
 * calls AcessarEndPoint and either parses the answer on the expected status or hands it to
 * TratarRetornoComErro. Request state lives on the shared PSP, so calls on one PSP must not
 * interleave.
 */
#include "domain/TkoUtil.h"
#include "pix/TPSP.h"
#include "pix/TPixEndPoint.h"
#include "pix/TPixExcecoes.h"
#include "pix/TPixUtil.h"

namespace tecoro {

namespace {

const char* const kSemPSP = "Componente PSP não atribuido";

} // namespace

// Endpoints

TPixEndPoint::TPixEndPoint(TPSP* psp, std::string endPoint) : FPSP(psp), FEndPoint(std::move(endPoint))
{
    // Refusing a null PSP here is what lets every operation use FPSP without checking it.
    if (psp == nullptr) {
        throw EPixException(kSemPSP);
    }
}

void TPixEndPointCob::Clear()
{
    TPixEndPoint::Clear();
    CobSolicitada.Clear();
    CobGerada.Clear();
    CobRevisada.Clear();
    CobCompleta.Clear();
    CobsConsultadas.Clear();
}

bool TPixEndPointCob::CriarCobrancaImediata(const std::string& TxId)
{
    // Logged before any check, so rejected calls still leave a trace.
    FPSP->RegistrarLog("CriarCobrancaImediata( " + TxId + " )", 2);
    // The body is read before Clear(), which empties CobSolicitada; read afterwards, it would be
    // empty.
    std::string corpo = Aparar(CobSolicitada.AsJSON());
    if (CobSolicitada.IsEmpty() || corpo.empty()) {
        throw EPixException(FormatarMensagem("Objeto %s não preenchido", {"CobSolicitada"}));
    }
    // Clearing also drops the previous answer and Problema, so a false result never shows stale
    // data.
    Clear();
    FPSP->PrepararHTTP();
    std::string metodo = "POST";
    // With a txid, the charge is created under that id by a PUT on "/cob/{txid}"; without one, a
    // POST is sent.
    if (!TxId.empty()) {
        FPSP->URLPathParams.push_back(TxId);
        metodo = "PUT";
    }
    // The body passes through AjustarCorpo before it is placed on the request, so whatever it
    // leaves in corpo is what is sent.
    FPSP->AjustarCorpo(metodo, FEndPoint, corpo);
    FPSP->Http().Corpo = corpo;
    FPSP->Http().TipoConteudo = "application/json";
    int status = 0;
    std::string resposta;
    FPSP->AcessarEndPoint(metodo, FEndPoint, status, resposta);
    // Only 201 counts as created. Any other status, 200 included, fills Problema and returns
    // false.
    if (status == 201) {
        CobGerada.AsJSON(resposta);
        return true;
    }
    FPSP->TratarRetornoComErro(status, resposta, Problema);
    return false;
}

bool TPixEndPointCob::ConsultarCobrancaImediata(const std::string& TxId, int Revisao)
{
    FPSP->RegistrarLog("ConsultarCobrancaImediata( " + TxId + ", " + std::to_string(Revisao) + " )", 2);
    // Blankness is checked on a trimmed copy, but the txid goes into the path as given.
    if (Aparar(TxId).empty()) {
        throw EPixException(FormatarMensagem("Parâmetros %s inválido ou não informado", {"txid"}));
    }
    Clear();
    FPSP->PrepararHTTP();
    FPSP->URLPathParams.push_back(TxId);
    // With Revisao 0, no "revisao" parameter is sent at all.
    if (Revisao != 0) {
        FPSP->URLQueryParams.Values("revisao", std::to_string(Revisao));
    }
    int status = 0;
    std::string resposta;
    FPSP->AcessarEndPoint("GET", FEndPoint, status, resposta);
    if (status == 200) {
        CobCompleta.AsJSON(resposta);
        return true;
    }
    FPSP->TratarRetornoComErro(status, resposta, Problema);
    return false;
}

bool TPixEndPointCob::ConsultarCobrancas(TDataHora inicio, TDataHora fim, TPIXStatusCobranca status, int paginaAtual,
                                         int itensPorPagina)
{
    FPSP->RegistrarLog("ConsultarCobrancas( " + inicio.FormatarISO() + ", " + fim.FormatarISO() + " )", 2);
    Clear();
    FPSP->PrepararHTTP();
    // Both bounds are written with one offset, taken once.
    const int offset = OffsetLocalMinutos();
    FPSP->URLQueryParams.Values("inicio", FormatarDataHoraPIX(inicio, offset));
    FPSP->URLQueryParams.Values("fim", FormatarDataHoraPIX(fim, offset));
    // stcNENHUM sends no status filter; any other status is sent as its text from
    // kTextosStatusCobranca.
    if (status != TPIXStatusCobranca::stcNENHUM) {
        FPSP->URLQueryParams.Values("status", std::string(kTextosStatusCobranca.Texto(status)));
    }
    // Paging is always sent; the defaults ask for page 0 with 100 items.
    FPSP->URLQueryParams.Values("paginacao.paginaAtual", std::to_string(paginaAtual));
    FPSP->URLQueryParams.Values("paginacao.itensPorPagina", std::to_string(itensPorPagina));
    int codigo = 0;
    std::string resposta;
    FPSP->AcessarEndPoint("GET", FEndPoint, codigo, resposta);
    if (codigo == 200) {
        CobsConsultadas.AsJSON(resposta);
        return true;
    }
    FPSP->TratarRetornoComErro(codigo, resposta, Problema);
    return false;
}

bool TPixEndPointCob::RevisarCobrancaImediata(const std::string& TxId)
{
    FPSP->RegistrarLog("RevisarCobrancaImediata( " + TxId + " )", 2);
    // The txid is checked before the body, so a blank txid throws even when CobRevisada is empty.
    if (Aparar(TxId).empty()) {
        throw EPixException(FormatarMensagem("Parâmetros %s inválido ou não informado", {"txid"}));
    }
    std::string corpo = Aparar(CobRevisada.AsJSON());
    if (CobRevisada.IsEmpty() || corpo.empty()) {
        throw EPixException(FormatarMensagem("Objeto %s não preenchido", {"CobRevisada"}));
    }
    // As in creation, the body was read before Clear() empties CobRevisada.
    Clear();
    FPSP->PrepararHTTP();
    FPSP->URLPathParams.push_back(TxId);
    FPSP->AjustarCorpo("PATCH", FEndPoint, corpo);
    FPSP->Http().Corpo = corpo;
    FPSP->Http().TipoConteudo = "application/json";
    int status = 0;
    std::string resposta;
    FPSP->AcessarEndPoint("PATCH", FEndPoint, status, resposta);
    // A revision succeeds on 200, not 201.
    if (status == 200) {
        CobGerada.AsJSON(resposta);
        return true;
    }
    FPSP->TratarRetornoComErro(status, resposta, Problema);
    return false;
}

} // namespace tecoro
