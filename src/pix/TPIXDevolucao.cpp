/*
 * Converts refund requests and refund records to and from JSON. TPIXDevolucao extends the request:
 * it writes and reads the request's members first, then its own, with the nested "horario" last.
 * Reading assigns members directly, so the setters' checks apply only to values set by code.
 */
#include "pix/TPIXDevolucao.h"

#include "pix/TPIXCampos.h"

namespace tecoro {

// devoluções

void TPIXHorario::Clear()
{
    solicitacao = liquidacao = TDataHora();
    // -1 marks no zone, matching the header, so a cleared time differs from one read with a zero
    // offset.
    solicitacaoOffset = liquidacaoOffset = -1;
}

void TPIXHorario::DoWriteToJSon(TJson& obj) const
{
    // Offsets are not written: a time read with a zone goes out as a date-time without one, and a
    // zero time goes out as empty text.
    obj["solicitacao"] = solicitacao.Zero() ? std::string() : DataHoraSemZona(solicitacao);
    obj["liquidacao"] = liquidacao.Zero() ? std::string() : DataHoraSemZona(liquidacao);
}

void TPIXHorario::DoReadFromJSon(const TJson& obj)
{
    solicitacao = LerDataHora(obj, "solicitacao", solicitacaoOffset);
    liquidacao = LerDataHora(obj, "liquidacao", liquidacaoOffset);
}

void TPIXDevolucaoSolicitada::Clear()
{
    Fdescricao.clear();
    natureza = TPIXNaturezaDevolucao::ndNENHUMA;
    naturezaOutra.clear();
    valor = TkoMoeda();
}

std::string TPIXDevolucaoSolicitada::TextoNatureza() const
{
    // ndOUTRA has no entry in kTextosNaturezaDevolucao, so its text comes from naturezaOutra.
    if (natureza == TPIXNaturezaDevolucao::ndOUTRA) {
        return naturezaOutra;
    }
    return std::string(kTextosNaturezaDevolucao.Texto(natureza));
}

bool TPIXDevolucaoSolicitada::IsEmpty() const
{
    return Fdescricao.empty() && natureza == TPIXNaturezaDevolucao::ndNENHUMA && valor == TkoMoeda();
}

void TPIXDevolucaoSolicitada::SetDescricao(const std::string& v)
{
    Fdescricao = CortarTexto(v, 140);
}

void TPIXDevolucaoSolicitada::DoWriteToJSon(TJson& obj) const
{
    TextoSe(obj, "descricao", Fdescricao);
    if (const std::string texto = TextoNatureza(); !texto.empty()) {
        obj["natureza"] = texto;
    }
    if (valor != TkoMoeda()) {
        obj["valor"] = FormatarValorPIX(valor);
    }
}

void TPIXDevolucaoSolicitada::DoReadFromJSon(const TJson& obj)
{
    Fdescricao = JsonTexto(obj, "descricao");
    // A nature the bank adds after this build (as it added the MED ones) must still reach the operator.
    const std::string texto = Aparar(JsonTexto(obj, "natureza"));
    natureza = kTextosNaturezaDevolucao.Ler(texto);
    naturezaOutra.clear();
    // The code treats ndNENHUMA with a non-empty text as an unknown nature. For example,
    // "MED_NOVA" becomes ndOUTRA with naturezaOutra "MED_NOVA", and TextoNatureza writes
    // "MED_NOVA" back. An empty or blank text stays ndNENHUMA.
    if (natureza == TPIXNaturezaDevolucao::ndNENHUMA && !texto.empty()) {
        natureza = TPIXNaturezaDevolucao::ndOUTRA;
        naturezaOutra = texto;
    }
    valor = JsonValor(obj, "valor");
}

void TPIXDevolucao::Clear()
{
    TPIXDevolucaoSolicitada::Clear();
    Fid.clear();
    Fmotivo.clear();
    rtrId.clear();
    status = TPIXStatusDevolucao::stdNENHUM;
    horario.Clear();
}

bool TPIXDevolucao::IsEmpty() const
{
    return TPIXDevolucaoSolicitada::IsEmpty() && Fid.empty() && Fmotivo.empty() && rtrId.empty() &&
           status == TPIXStatusDevolucao::stdNENHUM && horario.IsEmpty();
}

void TPIXDevolucao::SetId(const std::string& v)
{
    // An unchanged value returns before ExigirTxId, so setting the current id again, the empty one
    // included, is never checked.
    if (v == Fid) {
        return;
    }
    ExigirTxId(v, 35, 1);
    Fid = v;
}

void TPIXDevolucao::SetMotivo(const std::string& v)
{
    Fmotivo = CortarTexto(v, 140);
}

void TPIXDevolucao::DoWriteToJSon(TJson& obj) const
{
    TPIXDevolucaoSolicitada::DoWriteToJSon(obj);
    TextoSe(obj, "id", Fid);
    TextoSe(obj, "motivo", Fmotivo);
    TextoSe(obj, "rtrId", rtrId);
    // The none status has no text to send, so the member is left out.
    if (status != TPIXStatusDevolucao::stdNENHUM) {
        obj["status"] = kTextosStatusDevolucao.Texto(status);
    }
    horario.WriteToJSon(obj);
}

void TPIXDevolucao::DoReadFromJSon(const TJson& obj)
{
    TPIXDevolucaoSolicitada::DoReadFromJSon(obj);
    Fid = JsonTexto(obj, "id");
    Fmotivo = JsonTexto(obj, "motivo");
    rtrId = JsonTexto(obj, "rtrId");
    status = kTextosStatusDevolucao.Ler(JsonTexto(obj, "status"));
    horario.ReadFromJSon(obj);
}

} // namespace tecoro
