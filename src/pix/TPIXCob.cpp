/*
 * Clear, IsEmpty and the JSON reading and writing of the charge records. Each derived class calls
 * its base for the shared keys and handles its own, and each Clear resets exactly what its IsEmpty
 * tests, so a cleared record counts as empty. Readers assign the JSON values directly and skip the
 * rules of the Set methods, so values received from the PSP are kept even when a setter would
 * refuse them.
 */
#include "pix/TPIXCob.h"

#include "pix/TPIXCampos.h"

namespace tecoro {

// cob base

void TPIXCobBase::Clear()
{
    Fchave.clear();
    FsolicitacaoPagador.clear();
    infoAdicionais.Clear();
}

bool TPIXCobBase::IsEmpty() const
{
    return Fchave.empty() && FsolicitacaoPagador.empty() && infoAdicionais.IsEmpty();
}

void TPIXCobBase::SetChave(const std::string& v)
{
    // Returning on the same value before validation means setting the current key again never
    // raises, even a key that came unchecked from JSON.
    if (v == Fchave) {
        return;
    }
    // ExigirChave raises before the assignment, so a bad key leaves Fchave unchanged.
    ExigirChave(v);
    Fchave = v;
}

void TPIXCobBase::SetSolicitacaoPagador(const std::string& v)
{
    // Longer text is cut to 140 characters, not refused.
    FsolicitacaoPagador = CortarTexto(v, 140);
}

void TPIXCobBase::DoWriteToJSon(TJson& obj) const
{
    // Empty fields are left out of the JSON.
    TextoSe(obj, "chave", Fchave);
    TextoSe(obj, "solicitacaoPagador", FsolicitacaoPagador);
    infoAdicionais.WriteToJSon(obj);
}

void TPIXCobBase::DoReadFromJSon(const TJson& obj)
{
    // No ExigirChave here, so a key read from an answer is kept even when SetChave would refuse
    // it.
    Fchave = JsonTexto(obj, "chave");
    FsolicitacaoPagador = JsonTexto(obj, "solicitacaoPagador");
    infoAdicionais.ReadFromJSon(obj);
}

// cob solicitada, revisada

void TPIXCobSolicitada::Clear()
{
    TPIXCobBase::Clear();
    calendario.Clear();
    devedor.Clear();
    loc.Clear();
    valor.Clear();
}

bool TPIXCobSolicitada::IsEmpty() const
{
    return TPIXCobBase::IsEmpty() && calendario.IsEmpty() && devedor.IsEmpty() && loc.IsEmpty() && valor.IsEmpty();
}

void TPIXCobSolicitada::DoWriteToJSon(TJson& obj) const
{
    calendario.WriteToJSon(obj);
    devedor.WriteToJSon(obj);
    loc.WriteToJSon(obj);
    valor.WriteToJSon(obj);
    TPIXCobBase::DoWriteToJSon(obj);
}

void TPIXCobSolicitada::DoReadFromJSon(const TJson& obj)
{
    calendario.ReadFromJSon(obj);
    devedor.ReadFromJSon(obj);
    loc.ReadFromJSon(obj);
    valor.ReadFromJSon(obj);
    TPIXCobBase::DoReadFromJSon(obj);
}

void TPIXCobRevisada::Clear()
{
    TPIXCobSolicitada::Clear();
    status = TPIXStatusCobranca::stcNENHUM;
}

bool TPIXCobRevisada::IsEmpty() const
{
    return TPIXCobSolicitada::IsEmpty() && status == TPIXStatusCobranca::stcNENHUM;
}

void TPIXCobRevisada::DoWriteToJSon(TJson& obj) const
{
    TPIXCobSolicitada::DoWriteToJSon(obj);
    // status is written only when set, so a revision of other fields sends no status key.
    if (status != TPIXStatusCobranca::stcNENHUM) {
        obj["status"] = kTextosStatusCobranca.Texto(status);
    }
}

void TPIXCobRevisada::DoReadFromJSon(const TJson& obj)
{
    TPIXCobSolicitada::DoReadFromJSon(obj);
    status = kTextosStatusCobranca.Ler(JsonTexto(obj, "status"));
}

// cob with copy-and-paste, gerada, completa

void TPIXCobBaseCopiaCola::Clear()
{
    TPIXCobBase::Clear();
    pixCopiaECola.clear();
}

bool TPIXCobBaseCopiaCola::IsEmpty() const
{
    return TPIXCobBase::IsEmpty() && pixCopiaECola.empty();
}

void TPIXCobBaseCopiaCola::DoWriteToJSon(TJson& obj) const
{
    TPIXCobBase::DoWriteToJSon(obj);
    TextoSe(obj, "pixCopiaECola", pixCopiaECola);
}

void TPIXCobBaseCopiaCola::DoReadFromJSon(const TJson& obj)
{
    TPIXCobBase::DoReadFromJSon(obj);
    pixCopiaECola = JsonTexto(obj, "pixCopiaECola");
}

void TPIXCobGerada::Clear()
{
    TPIXCobBaseCopiaCola::Clear();
    calendario.Clear();
    devedor.Clear();
    loc.Clear();
    valor.Clear();
    FtxId.clear();
    Frevisao = 0;
    location.clear();
    status = TPIXStatusCobranca::stcNENHUM;
}

bool TPIXCobGerada::IsEmpty() const
{
    return TPIXCobBaseCopiaCola::IsEmpty() && calendario.IsEmpty() && devedor.IsEmpty() && loc.IsEmpty() &&
           valor.IsEmpty() && FtxId.empty() && Frevisao == 0 && location.empty() &&
           status == TPIXStatusCobranca::stcNENHUM;
}

void TPIXCobGerada::SetTxId(const std::string& v)
{
    AtribuirTxId(FtxId, v);
}

void TPIXCobGerada::SetRevisao(std::int32_t v)
{
    // For example, -3 is stored as 0.
    Frevisao = v < 0 ? 0 : v;
}

void TPIXCobGerada::DoWriteToJSon(TJson& obj) const
{
    TPIXCobBaseCopiaCola::DoWriteToJSon(obj);
    calendario.WriteToJSon(obj);
    devedor.WriteToJSon(obj);
    loc.WriteToJSon(obj);
    valor.WriteToJSon(obj);
    // Unlike the base records, these four keys are always written, including an empty txid,
    // revision 0 and status stcNENHUM.
    obj["txid"] = FtxId;
    obj["revisao"] = Frevisao;
    obj["location"] = location;
    obj["status"] = kTextosStatusCobranca.Texto(status);
}

void TPIXCobGerada::DoReadFromJSon(const TJson& obj)
{
    TPIXCobBaseCopiaCola::DoReadFromJSon(obj);
    calendario.ReadFromJSon(obj);
    devedor.ReadFromJSon(obj);
    loc.ReadFromJSon(obj);
    valor.ReadFromJSon(obj);
    // Read as is, without the trimming and the 26-to-35 length rule of SetTxId.
    FtxId = JsonTexto(obj, "txid");
    Frevisao = JsonInteiro32(obj, "revisao");
    location = JsonTexto(obj, "location");
    status = kTextosStatusCobranca.Ler(JsonTexto(obj, "status"));
}

void TPIXCobCompleta::Clear()
{
    TPIXCobGerada::Clear();
    pix.Clear();
}

bool TPIXCobCompleta::IsEmpty() const
{
    return TPIXCobGerada::IsEmpty() && pix.IsEmpty();
}

void TPIXCobCompleta::DoWriteToJSon(TJson& obj) const
{
    TPIXCobGerada::DoWriteToJSon(obj);
    pix.WriteToJSon(obj);
}

void TPIXCobCompleta::DoReadFromJSon(const TJson& obj)
{
    TPIXCobGerada::DoReadFromJSon(obj);
    pix.ReadFromJSon(obj);
}

} // namespace tecoro
