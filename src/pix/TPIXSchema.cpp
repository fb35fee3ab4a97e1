/*
 * Implements the JSON plumbing shared by every PIX record and record list. Records write or read
 * themselves either at the parent's root or under their ObjectName, and they delegate field work
 * to DoWriteToJSon and DoReadFromJSon. Lists own their items and turn them into a JSON array of
 * objects. They create items through NewSchema, which enforces the optional item limit. The base
 * hooks raise EPixException naming the concrete class, so a record class that omits a hook fails
 * on first use.
 */
#include "pix/TPIXSchema.h"

#include "pix/TPixExcecoes.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace tecoro {

std::string NomeDaClasse(const void* /*objeto*/, const std::type_info& tipo)
{
    int estado = 0;
    std::unique_ptr<char, void (*)(void*)> nome(abi::__cxa_demangle(tipo.name(), nullptr, nullptr, &estado), std::free);
    // Falls back to the raw mangled name when demangling fails, then keeps only the part after the
    // last "::": "tecoro::TPIXProblema" gives "TPIXProblema".
    std::string r = estado == 0 && nome ? nome.get() : tipo.name();
    const auto p = r.rfind("::");
    return p == std::string::npos ? r : r.substr(p + 2);
}

void TPIXSchema::NaoImplementado(const char* metodo) const
{
    throw EPixException(
        FormatarMensagem("Método %s não implementado para Classe %s", {metodo, NomeDaClasse(this, typeid(*this))}));
}

std::string TPIXSchema::GetAsJSON() const
{
    TJson j = TJson::object();
    WriteToJSon(j);
    return EscreverJson(j);
}

void TPIXSchema::SetAsJSON(std::string_view texto)
{
    Clear();
    ReadFromJSon(LerJson(texto));
}

void TPIXSchema::AssignSchema(const TPIXSchema&)
{
    NaoImplementado("AssignSchema");
}

void TPIXSchema::Clear()
{
    NaoImplementado("Clear");
}

bool TPIXSchema::IsEmpty() const
{
    return true;
}

void TPIXSchema::DoWriteToJSon(TJson&) const
{
    NaoImplementado("DoWriteToJSon");
}

void TPIXSchema::DoReadFromJSon(const TJson&)
{
    NaoImplementado("DoReadFromJSon");
}

void TPIXSchema::WriteToJSon(TJson& pai) const
{
    // An empty record leaves the parent untouched; no empty member is created.
    if (IsEmpty()) {
        return;
    }
    if (ObjectName.empty()) {
        DoWriteToJSon(pai);
        return;
    }
    TJson& obj = pai[ObjectName];
    // A member that already exists but is not an object is replaced, so DoWriteToJSon always
    // receives an object.
    if (!obj.is_object()) {
        obj = TJson::object();
    }
    DoWriteToJSon(obj);
}

void TPIXSchema::ReadFromJSon(const TJson& pai)
{
    // Clearing first means fields missing from the JSON end up cleared rather than keeping old
    // values.
    Clear();
    DoReadFromJSon(ObjectName.empty() ? pai : JsonObjeto(pai, ObjectName));
}

TPIXSchema& TPIXSchemaArray::NewSchema()
{
    throw EPixException(FormatarMensagem("Método %s não implementado para Classe %s",
                                         {"NewSchema", NomeDaClasse(this, typeid(*this))}));
}

void TPIXSchemaArray::Assign(const TPIXSchemaArray& origem)
{
    // The self-check matters: without it, Clear would empty the source before the copy loop ran.
    if (&origem == this) {
        return;
    }
    Clear();
    for (const auto& item : origem.FItens) {
        // Each new item copies its source item through AssignSchema, which keeps its own
        // ObjectName; a limit set on this list applies as items are added.
        NewSchema().AssignSchema(*item);
    }
}

void TPIXSchemaArray::WriteToJSon(TJson& pai) const
{
    if (IsEmpty()) {
        return;
    }
    TJson lista = TJson::array();
    for (const auto& item : FItens) {
        TJson obj = TJson::object();
        item->WriteToJSon(obj);
        lista.push_back(std::move(obj));
    }
    pai[ArrayName] = std::move(lista);
}

void TPIXSchemaArray::ReadFromJSon(const TJson& pai)
{
    Clear();
    const TJson& lista = JsonMembro(pai, ArrayName);
    if (!lista.is_array()) {
        return;
    }
    for (const TJson& elemento : lista) {
        // A non-object element still yields one item, read from an empty object, so item positions
        // match the array's.
        NewSchema().ReadFromJSon(elemento.is_object() ? elemento : TJson::object());
    }
}

std::string TPIXSchemaArray::AsJSON() const
{
    TJson j = TJson::object();
    WriteToJSon(j);
    return EscreverJson(j);
}

void TPIXSchemaArray::AsJSON(std::string_view texto)
{
    Clear();
    ReadFromJSon(LerJson(texto));
}

void TPIXSchemaArray::ConferirIndice(int indice, bool inclusiveFim) const
{
    // With Count() = 3, indices 0 to 2 pass; inclusiveFim allows 3 as well, so that Insert can
    // append at the end.
    const int limite = Count() + (inclusiveFim ? 1 : 0);
    if (indice < 0 || indice >= limite) {
        throw EPixException(FormatarMensagem("Índice fora da faixa: %d", {std::to_string(indice)}));
    }
}

TPIXSchema& TPIXSchemaArray::Item(int indice)
{
    ConferirIndice(indice, false);
    return *FItens[static_cast<std::size_t>(indice)];
}

const TPIXSchema& TPIXSchemaArray::Item(int indice) const
{
    ConferirIndice(indice, false);
    return *FItens[static_cast<std::size_t>(indice)];
}

void TPIXSchemaArray::Delete(int indice)
{
    ConferirIndice(indice, false);
    FItens.erase(FItens.begin() + indice);
}

void TPIXSchemaArray::VerificarLimite() const
{
    // Checked before adding: with FLimite = 2 and two items held, the third add raises FMsgLimite.
    if (FLimite != 0 && FItens.size() >= FLimite) {
        throw EPixException(FMsgLimite);
    }
}

} // namespace tecoro
