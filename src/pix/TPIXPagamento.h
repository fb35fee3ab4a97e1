// A payment received for a charge ("pix") with its amount components and refunds.
#pragma once

#include "domain/TDataHora.h"
#include "domain/TkoMoeda.h"
#include "pix/TPIXCobPartes.h"
#include "pix/TPIXDevolucao.h"
#include "pix/TPIXSchema.h"

#include <string>

namespace tecoro {

// An amount component of a payment ("original", "juros", ...): empty when its amount is 0.
class TPIXValor : public TPIXSchema
{
public:
    explicit TPIXValor(std::string nome = "original") : TPIXSchema(std::move(nome)) {}
    void AssignSchema(const TPIXSchema& o) override { AtribuirSchema(*this, o); }
    void Clear() override { valor = TkoMoeda(); }
    bool IsEmpty() const override { return valor == TkoMoeda(); }

    TkoMoeda valor;

protected:
    void DoWriteToJSon(TJson& obj) const override;
    void DoReadFromJSon(const TJson& obj) override;
};

class TPIXComponentesValor : public TPIXSchema
{
public:
    TPIXComponentesValor() : TPIXSchema("componentesValor") {}
    void AssignSchema(const TPIXSchema& o) override { AtribuirSchema(*this, o); }
    void Clear() override;
    bool IsEmpty() const override;

    TPIXValor original{"original"};
    TPIXSaqueTroco saque{"saque", true};
    TPIXSaqueTroco troco{"troco", true};
    TPIXValor juros{"juros"};
    TPIXValor multa{"multa"};
    TPIXValor abatimento{"abatimento"};
    TPIXValor desconto{"desconto"};

protected:
    void DoWriteToJSon(TJson& obj) const override;
    void DoReadFromJSon(const TJson& obj) override;
};

// One payment received for a charge.
class TPIX : public TPIXSchema
{
public:
    TPIX() = default;
    void AssignSchema(const TPIXSchema& o) override { AtribuirSchema(*this, o); }
    void Clear() override;
    bool IsEmpty() const override;

    const std::string& endToEndId() const { return FendToEndId; }
    const std::string& txid() const { return Ftxid; }
    const std::string& chave() const { return Fchave; }
    const std::string& infoPagador() const { return FinfoPagador; }
    // Empty or 32 letters and digits.
    void SetEndToEndId(const std::string& v);
    // "***" stores an empty txid; other values need 26 to 35 letters and digits.
    void SetTxid(const std::string& v);
    // Must be a PIX key of a known type.
    void SetChave(const std::string& v);
    // First 140 characters.
    void SetInfoPagador(const std::string& v);

    TkoMoeda valor;
    TPIXComponentesValor componentesValor;
    TDataHora horario;
    int horarioOffset = 0;
    TPIXDevolucoes devolucoes;

protected:
    void DoWriteToJSon(TJson& obj) const override;
    void DoReadFromJSon(const TJson& obj) override;

private:
    std::string FendToEndId, Ftxid, Fchave, FinfoPagador;
};

class TPIXArray : public TPIXSchemaArrayOf<TPIX>
{
public:
    TPIXArray() : TPIXSchemaArrayOf<TPIX>("pix") {}
};

} // namespace tecoro
