/*
 * Implements the refund and received-payment operations of "/pix" in the same order as the charge
 * operations: check arguments, read the body, Clear, PrepararHTTP, set path, query and body on the
 * shared PSP, call AcessarEndPoint, then parse the answer or fill Problema. SolicitarDevolucao and
 * ConsultarDevolucao build the same path from arguments checked by the same rules, so the GET that
 * settles an unanswered PUT addresses the same refund.
 */
#include "pix/TPSP.h"
#include "pix/TPixExcecoes.h"
#include "pix/TPixUtil.h"

namespace tecoro {

namespace {

// The middle path segment, between the e2eid and the caller's id.
const char* const kCaminhoDevolucao = "devolucao";

} // namespace

void TPixEndPointPix::Clear()
{
    TPixEndPoint::Clear();
    DevolucaoSolicitada.Clear();
    Devolucao.Clear();
    PixConsultados.Clear();
}

void TPixEndPointPix::ConferirParametros(const std::string& e2eid, const std::string& idDevolucao)
{
    // Checks run in order and the first failure throws: blank e2eid, malformed e2eid, blank id,
    // then the id's own rules.
    if (Aparar(e2eid).empty()) {
        throw EPixException(FormatarMensagem("Parâmetros %s inválido ou não informado", {"e2eid"}));
    }
    if (const std::string erro = ConferirEndToEndId(e2eid); !erro.empty()) {
        throw EPixException(erro);
    }
    if (Aparar(idDevolucao).empty()) {
        throw EPixException(FormatarMensagem("Parâmetros %s inválido ou não informado", {"id"}));
    }
    // The id travels in the path as given: blanks around it would make another refund.
    if (const std::string erro = ConferirTxId(idDevolucao, 35, 1);
        !erro.empty() || Aparar(idDevolucao) != idDevolucao) {
        // When ConferirTxId finds no error but the id has blanks around it, this message is used.
        // If " D1 " passes ConferirTxId, its trimmed form still differs, so it throws here.
        throw EPixException(erro.empty() ? "Caracteres inválidos no TxId" : erro);
    }
}

bool TPixEndPointPix::SolicitarDevolucao(const std::string& e2eid, const std::string& idDevolucao)
{
    FPSP->RegistrarLog("SolicitarDevolucao( " + e2eid + ", " + idDevolucao + " )", 2);
    // Arguments are checked before the body, so a bad id throws even when DevolucaoSolicitada is
    // empty.
    ConferirParametros(e2eid, idDevolucao);
    // Read before Clear(), which empties DevolucaoSolicitada.
    std::string corpo = Aparar(DevolucaoSolicitada.AsJSON());
    if (DevolucaoSolicitada.IsEmpty() || corpo.empty()) {
        throw EPixException(FormatarMensagem("Objeto %s não preenchido", {"DevolucaoSolicitada"}));
    }
    Clear();
    FPSP->PrepararHTTP();
    // Assigned whole rather than appended, giving exactly /pix/{e2eid}/devolucao/{id}.
    FPSP->URLPathParams = {e2eid, kCaminhoDevolucao, idDevolucao};
    FPSP->AjustarCorpo("PUT", FEndPoint, corpo);
    FPSP->Http().Corpo = corpo;
    FPSP->Http().TipoConteudo = "application/json";
    int status = 0;
    std::string resposta;
    FPSP->AcessarEndPoint("PUT", FEndPoint, status, resposta);
    // The standard answers 201; a PUT that finds the refund already made may answer 200, and one PSP variant
    // rewrites its 201 to 200. Refusing either would hide a refund that was made.
    if (status == 201 || status == 200) {
        Devolucao.AsJSON(resposta);
        return true;
    }
    FPSP->TratarRetornoComErro(status, resposta, Problema);
    return false;
}

bool TPixEndPointPix::ConsultarDevolucao(const std::string& e2eid, const std::string& idDevolucao)
{
    FPSP->RegistrarLog("ConsultarDevolucao( " + e2eid + ", " + idDevolucao + " )", 2);
    // Uses the same checks as the request, so the GET can only name an id the PUT would also have
    // accepted.
    ConferirParametros(e2eid, idDevolucao);
    Clear();
    FPSP->PrepararHTTP();
    FPSP->URLPathParams = {e2eid, kCaminhoDevolucao, idDevolucao};
    int status = 0;
    std::string resposta;
    FPSP->AcessarEndPoint("GET", FEndPoint, status, resposta);
    // Only 200 is success; any other status returns false with Problema filled.
    if (status == 200) {
        Devolucao.AsJSON(resposta);
        return true;
    }
    FPSP->TratarRetornoComErro(status, resposta, Problema);
    return false;
}

bool TPixEndPointPix::ConsultarPixRecebidos(TDataHora inicio, TDataHora fim, int paginaAtual, int itensPorPagina)
{
    FPSP->RegistrarLog("ConsultarPixRecebidos( " + inicio.FormatarISO() + ", " + fim.FormatarISO() + " )", 2);
    Clear();
    FPSP->PrepararHTTP();
    // inicio and fim share one offset, taken once.
    const int offset = OffsetLocalMinutos();
    FPSP->URLQueryParams.Values("inicio", FormatarDataHoraPIX(inicio, offset));
    FPSP->URLQueryParams.Values("fim", FormatarDataHoraPIX(fim, offset));
    // Paging is always sent; this listing has no status filter.
    FPSP->URLQueryParams.Values("paginacao.paginaAtual", std::to_string(paginaAtual));
    FPSP->URLQueryParams.Values("paginacao.itensPorPagina", std::to_string(itensPorPagina));
    int status = 0;
    std::string resposta;
    FPSP->AcessarEndPoint("GET", FEndPoint, status, resposta);
    if (status == 200) {
        PixConsultados.AsJSON(resposta);
        return true;
    }
    FPSP->TratarRetornoComErro(status, resposta, Problema);
    return false;
}

} // namespace tecoro
