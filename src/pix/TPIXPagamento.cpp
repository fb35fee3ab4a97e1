/*
 * Converts a received payment and its amount components to and from JSON. TPIX writes its own
 * members around the nested componentesValor and devolucoes, each of which writes itself under its
 * own name. Reading follows the same order and assigns members directly, so the setters' checks
 * run only for values set by code.
 */
#include "pix/TPIXPagamento.h"

#include "pix/TPIXCampos.h"

namespace tecoro {

// componentesValor and its amounts

void TPIXValor::DoWriteToJSon(TJson& obj) const
{
    obj["valor"] = FormatarValorPIX(valor);
}

void TPIXValor::DoReadFromJSon(const TJson& obj)
{
    // Components are read with the tolerant reader, while TPIX::valor is read with JsonValor.
    valor = JsonValorTolerante(obj, "valor");
}

void TPIXComponentesValor::Clear()
{
    // The five plain amounts reset to 0. saque and troco use their own Clear, which sets valor and
    // the provider code to -1.
    for (auto* v : {&original, &juros, &multa, &abatimento, &desconto}) {
        v->Clear();
    }
    saque.Clear();
    troco.Clear();
}

bool TPIXComponentesValor::IsEmpty() const
{
    return original.IsEmpty() && saque.IsEmpty() && troco.IsEmpty() && juros.IsEmpty() && multa.IsEmpty() &&
           abatimento.IsEmpty() && desconto.IsEmpty();
}

void TPIXComponentesValor::DoWriteToJSon(TJson& obj) const
{
    original.WriteToJSon(obj);
    saque.WriteToJSon(obj);
    troco.WriteToJSon(obj);
    juros.WriteToJSon(obj);
    multa.WriteToJSon(obj);
    abatimento.WriteToJSon(obj);
    desconto.WriteToJSon(obj);
}

void TPIXComponentesValor::DoReadFromJSon(const TJson& obj)
{
    original.ReadFromJSon(obj);
    saque.ReadFromJSon(obj);
    troco.ReadFromJSon(obj);
    juros.ReadFromJSon(obj);
    multa.ReadFromJSon(obj);
    abatimento.ReadFromJSon(obj);
    desconto.ReadFromJSon(obj);
}

// pix

void TPIX::Clear()
{
    FendToEndId.clear();
    Ftxid.clear();
    valor = TkoMoeda();
    componentesValor.Clear();
    Fchave.clear();
    horario = TDataHora();
    horarioOffset = 0;
    FinfoPagador.clear();
    devolucoes.Clear();
}

bool TPIX::IsEmpty() const
{
    return FendToEndId.empty() && Ftxid.empty() && valor == TkoMoeda() && componentesValor.IsEmpty() &&
           Fchave.empty() && horario.Zero() && FinfoPagador.empty() && devolucoes.IsEmpty();
}

void TPIX::SetEndToEndId(const std::string& v)
{
    if (v == FendToEndId) {
        return;
    }
    // ConferirEndToEndId returns an error text, empty when the id passes; a non-empty text goes to
    // Falhar before FendToEndId is assigned.
    const std::string msg = ConferirEndToEndId(v);
    if (!msg.empty()) {
        Falhar(msg);
    }
    FendToEndId = v;
}

void TPIX::SetTxid(const std::string& v)
{
    // For example, SetTxid("***") stores "", and because "" is compared before any check, it never
    // reaches ExigirTxId. Any other non-empty text must have 26 to 35 letters and digits.
    const std::string s = v == "***" ? std::string() : v;
    if (s == Ftxid) {
        return;
    }
    if (!s.empty()) {
        ExigirTxId(s, 35, 26);
    }
    Ftxid = s;
}

void TPIX::SetChave(const std::string& v)
{
    if (v == Fchave) {
        return;
    }
    ExigirChave(v);
    Fchave = v;
}

void TPIX::SetInfoPagador(const std::string& v)
{
    FinfoPagador = CortarTexto(v, 140);
}

void TPIX::DoWriteToJSon(TJson& obj) const
{
    obj["endToEndId"] = FendToEndId;
    TextoSe(obj, "txid", Ftxid);
    // valor, horario, endToEndId and infoPagador are written even when empty or zero. horario
    // carries horarioOffset, unlike a refund's horario.
    obj["valor"] = FormatarValorPIX(valor);
    componentesValor.WriteToJSon(obj);
    TextoSe(obj, "chave", Fchave);
    obj["horario"] = FormatarDataHoraPIX(horario, horarioOffset);
    obj["infoPagador"] = FinfoPagador;
    devolucoes.WriteToJSon(obj);
}

void TPIX::DoReadFromJSon(const TJson& obj)
{
    FendToEndId = JsonTexto(obj, "endToEndId");
    Ftxid = JsonTexto(obj, "txid");
    valor = JsonValor(obj, "valor");
    componentesValor.ReadFromJSon(obj);
    Fchave = JsonTexto(obj, "chave");
    horario = LerDataHora(obj, "horario", horarioOffset);
    FinfoPagador = JsonTexto(obj, "infoPagador");
    devolucoes.ReadFromJSon(obj);
}

} // namespace tecoro
