/*
 * Converts the PSP's problem record and its violation entries to and from JSON through the
 * TPIXSchema hooks. The base WriteToJSon and ReadFromJSon pick the target object and then call the
 * DoWriteToJSon and DoReadFromJSon below. The violation list is kept as a member array of the
 * problem's own object.
 */
#include "pix/TPIXProblema.h"

#include "pix/TPIXCampos.h"

namespace tecoro {

// problema

void TPIXViolacao::Clear()
{
    razao.clear();
    propriedade.clear();
    valor.clear();
}

void TPIXViolacao::DoWriteToJSon(TJson& obj) const
{
    TextoSe(obj, "razao", razao);
    TextoSe(obj, "propriedade", propriedade);
    TextoSe(obj, "valor", valor);
}

void TPIXViolacao::DoReadFromJSon(const TJson& obj)
{
    razao = JsonTexto(obj, "razao");
    propriedade = JsonTexto(obj, "propriedade");
    valor = JsonTexto(obj, "valor");
}

void TPIXProblema::Clear()
{
    type.clear();
    title.clear();
    status = 0;
    detail.clear();
    correlationId.clear();
    violacoes.Clear();
}

bool TPIXProblema::IsEmpty() const
{
    // A status of 0 counts as empty, and an empty record is skipped whole by the base WriteToJSon.
    return type.empty() && title.empty() && status == 0 && detail.empty() && correlationId.empty() &&
           violacoes.IsEmpty();
}

void TPIXProblema::DoWriteToJSon(TJson& obj) const
{
    // type, title and status are assigned without a check, so they appear whenever the record is
    // written, status even when 0.
    obj["type"] = type;
    obj["title"] = title;
    obj["status"] = status;
    TextoSe(obj, "detail", detail);
    TextoSe(obj, "correlationId", correlationId);
    // The list clears and reads, or writes, its own member array in this same object; it writes
    // nothing when it has no items.
    violacoes.WriteToJSon(obj);
}

void TPIXProblema::DoReadFromJSon(const TJson& obj)
{
    type = JsonTexto(obj, "type");
    title = JsonTexto(obj, "title");
    status = JsonInteiro32(obj, "status");
    detail = JsonTexto(obj, "detail");
    correlationId = JsonTexto(obj, "correlationId");
    violacoes.ReadFromJSon(obj);
}

} // namespace tecoro
