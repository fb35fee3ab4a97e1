// Base of the typed records that mirror the PIX API's JSON documents, and of their owning arrays.
// A record with an empty ObjectName is written at the root of its parent object; otherwise it is the
// member of that name. Not thread-safe; records are owned by one endpoint or one caller.
#pragma once

#include "domain/TkoUtil.h"
#include "pix/TPixJson.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace tecoro {

class TPIXSchema
{
public:
    explicit TPIXSchema(std::string objectName = {}) : ObjectName(std::move(objectName)) {}
    virtual ~TPIXSchema() = default;
    TPIXSchema(const TPIXSchema&) = default;
    TPIXSchema& operator=(const TPIXSchema&) = default;

    // Compact JSON of the record ("{}" when empty); a nested record's text holds its own member.
    std::string AsJSON() const { return GetAsJSON(); }
    // Clears, then reads the text (empty text = empty object). Throws the JSON parser's error or
    // EPixException for a member that cannot be converted; the record is cleared first either way.
    void AsJSON(std::string_view texto) { SetAsJSON(texto); }
    virtual std::string GetAsJSON() const;
    virtual void SetAsJSON(std::string_view texto);
    // Copies every field from a record of the same class; the own ObjectName is kept.
    virtual void AssignSchema(const TPIXSchema& origem);
    virtual void Clear();
    virtual bool IsEmpty() const;

    // Writes nothing when empty; otherwise into the member ObjectName of the parent (or the parent itself).
    void WriteToJSon(TJson& pai) const;
    // Clears, then reads from the member ObjectName (absent = empty object) or from the parent itself.
    void ReadFromJSon(const TJson& pai);

    std::string ObjectName;

protected:
    virtual void DoWriteToJSon(TJson& obj) const;
    virtual void DoReadFromJSon(const TJson& obj);
    [[noreturn]] void NaoImplementado(const char* metodo) const;
};

// Class name without namespace, as messages show it.
std::string NomeDaClasse(const void* objeto, const std::type_info& tipo);

// Copies a record of the same class (used by every record's AssignSchema).
template <class T> void AtribuirSchema(T& destino, const TPIXSchema& origem)
{
    const T* o = dynamic_cast<const T*>(&origem);
    if (o == nullptr) {
        throw std::logic_error("AssignSchema entre classes diferentes");
    }
    if (o != &destino) {
        std::string nome = std::move(destino.ObjectName);
        destino = *o;
        destino.ObjectName = std::move(nome);
    }
}

// A list that owns its records; written as the JSON array ArrayName of one object per item.
class TPIXSchemaArray
{
public:
    explicit TPIXSchemaArray(std::string arrayName) : ArrayName(std::move(arrayName)) {}
    virtual ~TPIXSchemaArray() = default;

    virtual void Clear() { FItens.clear(); }
    // Creates an item of the array's class, appends and returns it. The base raises.
    virtual TPIXSchema& NewSchema();
    virtual bool IsEmpty() const { return FItens.empty(); }
    // Clears, then one new item per source item, copied with AssignSchema.
    virtual void Assign(const TPIXSchemaArray& origem);
    virtual void WriteToJSon(TJson& pai) const;
    // Clears, then one item per element of the member array (absent: no items).
    virtual void ReadFromJSon(const TJson& pai);

    std::string AsJSON() const;
    void AsJSON(std::string_view texto);

    int Count() const { return static_cast<int>(FItens.size()); }
    // Throws EPixException for an index outside 0..Count()-1.
    TPIXSchema& Item(int indice);
    const TPIXSchema& Item(int indice) const;
    void Delete(int indice);

    std::string ArrayName;

protected:
    TPIXSchemaArray(const TPIXSchemaArray& o) : ArrayName(o.ArrayName), FLimite(o.FLimite), FMsgLimite(o.FMsgLimite) {}
    TPIXSchemaArray& operator=(const TPIXSchemaArray& o)
    {
        ArrayName = o.ArrayName;
        return *this;
    }
    // Raises FMsgLimite when the array already holds FLimite items (0 = no limit).
    void VerificarLimite() const;
    void ConferirIndice(int indice, bool inclusiveFim) const;

    std::vector<std::unique_ptr<TPIXSchema>> FItens;
    std::size_t FLimite = 0;
    std::string FMsgLimite;
};

template <class T> class TPIXSchemaArrayOf : public TPIXSchemaArray
{
public:
    using TPIXSchemaArray::TPIXSchemaArray;
    TPIXSchemaArrayOf(const TPIXSchemaArrayOf& o) : TPIXSchemaArray(o) { CopiarItens(o); }
    TPIXSchemaArrayOf& operator=(const TPIXSchemaArrayOf& o)
    {
        if (this != &o) {
            TPIXSchemaArray::operator=(o);
            FItens.clear();
            CopiarItens(o);
        }
        return *this;
    }

    TPIXSchema& NewSchema() override
    {
        VerificarLimite();
        FItens.push_back(std::make_unique<T>());
        return *FItens.back();
    }
    T& New() { return static_cast<T&>(NewSchema()); }
    void Add(std::unique_ptr<T> item)
    {
        VerificarLimite();
        FItens.push_back(std::move(item));
    }
    void Insert(int indice, std::unique_ptr<T> item)
    {
        ConferirIndice(indice, true);
        VerificarLimite();
        FItens.insert(FItens.begin() + indice, std::move(item));
    }
    T& operator[](int indice) { return static_cast<T&>(Item(indice)); }
    const T& operator[](int indice) const { return static_cast<const T&>(Item(indice)); }

private:
    void CopiarItens(const TPIXSchemaArrayOf& o)
    {
        for (const auto& it : o.FItens) {
            FItens.push_back(std::make_unique<T>(static_cast<const T&>(*it)));
        }
    }
};

// Enumeration texts: written exactly as listed; read trimmed and without regard to case, an unknown
// text reading as the first value.
template <class E, std::size_t N> struct TTextosEnum
{
    const char* textos[N];
    std::string_view Texto(E valor) const { return textos[static_cast<std::size_t>(valor)]; }
    E Ler(std::string_view texto) const;
};

template <class E, std::size_t N> E TTextosEnum<E, N>::Ler(std::string_view texto) const
{
    std::size_t i = 0, f = texto.size();
    while (i < f && static_cast<unsigned char>(texto[i]) <= ' ') {
        ++i;
    }
    while (f > i && static_cast<unsigned char>(texto[f - 1]) <= ' ') {
        --f;
    }
    const std::string_view t = texto.substr(i, f - i);
    for (std::size_t k = 1; k < N; ++k) {
        if (IgualSemCaixa(t, textos[k])) {
            return static_cast<E>(k);
        }
    }
    return static_cast<E>(0);
}

} // namespace tecoro
