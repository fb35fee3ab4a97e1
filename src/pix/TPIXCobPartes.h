// The members a charge is built of: "calendario", "devedor", "loc", "saque"/"troco", "retirada", "valor" and
// "infoAdicionais".
#pragma once

#include "domain/TDataHora.h"
#include "domain/TkoMoeda.h"
#include "pix/TPIXEnumeracoes.h"
#include "pix/TPIXSchema.h"

#include <cstdint>
#include <string>

namespace tecoro {

// "calendario": creation and presentation carry a zone offset (minutes from local time to UTC).
class TPIXCalendarioCobBase : public TPIXSchema
{
public:
    explicit TPIXCalendarioCobBase(std::string nome = "calendario") : TPIXSchema(std::move(nome)) {}
    void AssignSchema(const TPIXSchema& o) override { AtribuirSchema(*this, o); }
    void Clear() override;
    bool IsEmpty() const override;

    TDataHora criacao;
    int criacaoOffset = 0;
    TDataHora apresentacao;
    int apresentacaoOffset = 0;
    std::int32_t expiracao = 0; // seconds

protected:
    void DoWriteToJSon(TJson& obj) const override;
    void DoReadFromJSon(const TJson& obj) override;
};
using TPIXCalendarioCobSolicitada = TPIXCalendarioCobBase;
using TPIXCalendarioCobGerada = TPIXCalendarioCobBase;

// "devedor": the payer (or receiver) of a charge.
class TPIXDevedorRecebedorBase : public TPIXSchema
{
public:
    explicit TPIXDevedorRecebedorBase(std::string nome = "devedor") : TPIXSchema(std::move(nome)) {}
    void AssignSchema(const TPIXSchema& o) override { AtribuirSchema(*this, o); }
    void Clear() override;
    bool IsEmpty() const override;

    const std::string& cnpj() const { return Fcnpj; }
    const std::string& cpf() const { return Fcpf; }
    const std::string& nome() const { return Fnome; }
    const std::string& nomeFantasia() const { return FnomeFantasia; }
    const std::string& email() const { return Femail; }
    const std::string& logradouro() const { return Flogradouro; }
    const std::string& cidade() const { return Fcidade; }
    const std::string& cep() const { return Fcep; }
    const std::string& uf() const { return Fuf; }
    // Digits (and a CNPJ's letters) only; a non-empty value must carry valid check digits.
    void SetCnpj(const std::string& v);
    void SetCpf(const std::string& v);
    // First 200 characters.
    void SetNome(const std::string& v);
    void SetNomeFantasia(const std::string& v);
    void SetLogradouro(const std::string& v);
    void SetCidade(const std::string& v);
    // Trimmed; a non-empty value must be a valid address.
    void SetEmail(const std::string& v);
    // Digits only, then left-padded with "0" to 8 or cut to 8.
    void SetCep(const std::string& v);
    // Trimmed, upper-cased; a non-empty value must be a state abbreviation.
    void SetUf(const std::string& v);

protected:
    void DoWriteToJSon(TJson& obj) const override;
    void DoReadFromJSon(const TJson& obj) override;

private:
    std::string Fcnpj, Fcpf, Fnome, FnomeFantasia, Femail, Flogradouro, Fcidade, Fcep, Fuf;
};
using TPIXDevedor = TPIXDevedorRecebedorBase;
using TPIXDadosDevedor = TPIXDevedorRecebedorBase;
using TPIXDadosRecebedor = TPIXDevedorRecebedorBase;

// "loc": the location (payload URL) of a charge.
class TPIXLocationBase : public TPIXSchema
{
public:
    explicit TPIXLocationBase(std::string nome = "loc") : TPIXSchema(std::move(nome)) {}
    void AssignSchema(const TPIXSchema& o) override { AtribuirSchema(*this, o); }
    void Clear() override;
    bool IsEmpty() const override;

    const std::string& txId() const { return FtxId; }
    // Trimmed; a non-empty value must have 26 to 35 letters and digits.
    void SetTxId(const std::string& v);

    std::int64_t id = 0;
    TPIXTipoCobranca tipoCob = TPIXTipoCobranca::tcoNenhuma;
    std::string location;
    TDataHora criacao;

protected:
    void DoWriteToJSon(TJson& obj) const override;
    void DoReadFromJSon(const TJson& obj) override;

private:
    std::string FtxId;
};
using TPIXLocationCobSolicitada = TPIXLocationBase;
using TPIXLocationCompleta = TPIXLocationBase;

// "saque" or "troco": cash-out or change of a charge or payment. Empty exactly when modalidadeAgente
// is maNENHUM. A cleared record holds valor -1 and provider code -1 (both meaning absent).
class TPIXSaqueTroco : public TPIXSchema
{
public:
    // emComponentesValor: the provider's member is spelled "prestadorDeServicoDeSaque" there.
    explicit TPIXSaqueTroco(std::string nome = "saque", bool emComponentesValor = false);
    void AssignSchema(const TPIXSchema& o) override { AtribuirSchema(*this, o); }
    void Clear() override;
    bool IsEmpty() const override { return modalidadeAgente == TPIXModalidadeAgente::maNENHUM; }

    std::int32_t prestadorDoServicoDeSaque() const { return FPrestador; }
    // 0..99999999 (ISPB); negative means absent; 100000000 or more raises.
    void SetPrestadorDoServicoDeSaque(std::int32_t v);

    TkoMoeda valor = TkoMoeda::DeReais(-1);
    bool modalidadeAlteracao = false;
    TPIXModalidadeAgente modalidadeAgente = TPIXModalidadeAgente::maNENHUM;

protected:
    void DoWriteToJSon(TJson& obj) const override;
    void DoReadFromJSon(const TJson& obj) override;

private:
    std::int32_t FPrestador = -1;
    bool FEmComponentes = false;
};

// "retirada": holds either "saque" or "troco", never both when written.
class TPIXRetirada : public TPIXSchema
{
public:
    TPIXRetirada() : TPIXSchema("retirada") {}
    void AssignSchema(const TPIXSchema& o) override { AtribuirSchema(*this, o); }
    void Clear() override;
    bool IsEmpty() const override { return saque.IsEmpty() && troco.IsEmpty(); }

    TPIXSaqueTroco saque{"saque"};
    TPIXSaqueTroco troco{"troco"};

protected:
    void DoWriteToJSon(TJson& obj) const override;
    void DoReadFromJSon(const TJson& obj) override;
};

// "valor" of a charge: empty when original is 0 and retirada is empty.
class TPIXCobValor : public TPIXSchema
{
public:
    TPIXCobValor() : TPIXSchema("valor") {}
    void AssignSchema(const TPIXSchema& o) override { AtribuirSchema(*this, o); }
    void Clear() override;
    bool IsEmpty() const override { return original == TkoMoeda() && retirada.IsEmpty(); }

    TkoMoeda original;
    bool modalidadeAlteracao = false; // written as the integer 1 when true
    TPIXRetirada retirada;

protected:
    void DoWriteToJSon(TJson& obj) const override;
    void DoReadFromJSon(const TJson& obj) override;
};

class TPIXInfoAdicional : public TPIXSchema
{
public:
    TPIXInfoAdicional() = default;
    void AssignSchema(const TPIXSchema& o) override { AtribuirSchema(*this, o); }
    void Clear() override;
    bool IsEmpty() const override { return Fnome.empty() && Fvalor.empty(); }

    const std::string& nome() const { return Fnome; }
    const std::string& valor() const { return Fvalor; }
    // Trimmed, first 50 characters.
    void SetNome(const std::string& v);
    // First 200 characters.
    void SetValor(const std::string& v);

protected:
    void DoWriteToJSon(TJson& obj) const override;
    void DoReadFromJSon(const TJson& obj) override;

private:
    std::string Fnome, Fvalor;
};

// At most 50 items: one more raises "Limite de infoAdicionais atingido (50)", while reading too.
class TPIXInfoAdicionalArray : public TPIXSchemaArrayOf<TPIXInfoAdicional>
{
public:
    TPIXInfoAdicionalArray();
};

} // namespace tecoro
