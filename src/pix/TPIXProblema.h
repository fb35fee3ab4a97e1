// The PSP's problem document after a refused request, with its violations.
#pragma once

#include "pix/TPIXSchema.h"

#include <cstdint>
#include <string>

namespace tecoro {

// One violation entry of a problem document; its three texts are its whole state, so copying and
// clearing touch only them.
class TPIXViolacao : public TPIXSchema
{
public:
    TPIXViolacao() = default;
    void AssignSchema(const TPIXSchema& o) override { AtribuirSchema(*this, o); }
    void Clear() override;
    // An entry is empty only when all three texts are empty; the base WriteToJSon then writes
    // nothing for it.
    bool IsEmpty() const override { return razao.empty() && propriedade.empty() && valor.empty(); }

    std::string razao, propriedade, valor;

protected:
    void DoWriteToJSon(TJson& obj) const override;
    void DoReadFromJSon(const TJson& obj) override;
};

class TPIXViolacoes : public TPIXSchemaArrayOf<TPIXViolacao>
{
public:
    // "violacoes" is the array member's name inside the problem object; the problem has no
    // ObjectName, so the array sits at the document's root.
    TPIXViolacoes() : TPIXSchemaArrayOf<TPIXViolacao>("violacoes") {}
};

// The PSP's problem document (RFC 7807 shape) after a refused request.
class TPIXProblema : public TPIXSchema
{
public:
    TPIXProblema() = default;
    void AssignSchema(const TPIXSchema& o) override { AtribuirSchema(*this, o); }
    void Clear() override;
    bool IsEmpty() const override;

    std::string type, title;
    // 0 means no status has been read; Clear resets it, and PreencherProblemaComHTTP fills it from
    // the HTTP status only while it is still 0.
    std::int32_t status = 0;
    std::string detail, correlationId;
    TPIXViolacoes violacoes;

protected:
    void DoWriteToJSon(TJson& obj) const override;
    void DoReadFromJSon(const TJson& obj) override;
};

} // namespace tecoro
