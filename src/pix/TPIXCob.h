// Records of the PIX API's immediate charges ("cob"), received payments ("pix") and problem documents.
// Reading JSON stores values as they come; the Set... operations apply the field rules and raise
// EPixException (the field keeps its value) when a value breaks them. Amounts are TkoMoeda; date-times
// are local values kept as written, with a separate zone offset in minutes where the API sends one.
// This header also gathers the records' other headers, so one include reaches them all.
#pragma once

#include "domain/TDataHora.h"
#include "domain/TkoMoeda.h"
#include "pix/TPIXCobPartes.h"
#include "pix/TPIXDevolucao.h"
#include "pix/TPIXEnumeracoes.h"
#include "pix/TPIXPagamento.h"
#include "pix/TPIXProblema.h"
#include "pix/TPIXSchema.h"

#include <cstdint>
#include <string>

namespace tecoro {

// Keys common to every charge: "chave", "solicitacaoPagador", "infoAdicionais".
class TPIXCobBase : public TPIXSchema
{
public:
    TPIXCobBase() = default;
    void AssignSchema(const TPIXSchema& o) override { AtribuirSchema(*this, o); }
    void Clear() override;
    bool IsEmpty() const override;

    const std::string& chave() const { return Fchave; }
    const std::string& solicitacaoPagador() const { return FsolicitacaoPagador; }
    // Must be a PIX key of a known type ("Chave Inválida: %s"); stored as given.
    void SetChave(const std::string& v);
    // First 140 characters.
    void SetSolicitacaoPagador(const std::string& v);

    TPIXInfoAdicionalArray infoAdicionais;

protected:
    void DoWriteToJSon(TJson& obj) const override;
    void DoReadFromJSon(const TJson& obj) override;

private:
    std::string Fchave, FsolicitacaoPagador;
};

// The charge a merchant asks for (create request).
class TPIXCobSolicitada : public TPIXCobBase
{
public:
    TPIXCobSolicitada() = default;
    void AssignSchema(const TPIXSchema& o) override { AtribuirSchema(*this, o); }
    void Clear() override;
    bool IsEmpty() const override;

    TPIXCalendarioCobSolicitada calendario;
    TPIXDevedor devedor;
    TPIXLocationCobSolicitada loc;
    TPIXCobValor valor;

protected:
    void DoWriteToJSon(TJson& obj) const override;
    void DoReadFromJSon(const TJson& obj) override;
};

// A revision (PATCH) of a charge: the request keys plus "status".
class TPIXCobRevisada : public TPIXCobSolicitada
{
public:
    TPIXCobRevisada() = default;
    void AssignSchema(const TPIXSchema& o) override { AtribuirSchema(*this, o); }
    void Clear() override;
    bool IsEmpty() const override;

    TPIXStatusCobranca status = TPIXStatusCobranca::stcNENHUM;

protected:
    void DoWriteToJSon(TJson& obj) const override;
    void DoReadFromJSon(const TJson& obj) override;
};

class TPIXCobBaseCopiaCola : public TPIXCobBase
{
public:
    TPIXCobBaseCopiaCola() = default;
    void AssignSchema(const TPIXSchema& o) override { AtribuirSchema(*this, o); }
    void Clear() override;
    bool IsEmpty() const override;

    std::string pixCopiaECola;

protected:
    void DoWriteToJSon(TJson& obj) const override;
    void DoReadFromJSon(const TJson& obj) override;
};

// The charge as the PSP answers a create or revise.
class TPIXCobGerada : public TPIXCobBaseCopiaCola
{
public:
    TPIXCobGerada() = default;
    void AssignSchema(const TPIXSchema& o) override { AtribuirSchema(*this, o); }
    void Clear() override;
    bool IsEmpty() const override;

    const std::string& txId() const { return FtxId; }
    std::int32_t revisao() const { return Frevisao; }
    // Trimmed; a non-empty value must have 26 to 35 letters and digits.
    void SetTxId(const std::string& v);
    // Negative values become 0.
    void SetRevisao(std::int32_t v);

    TPIXCalendarioCobGerada calendario;
    TPIXDevedor devedor;
    TPIXLocationCompleta loc;
    TPIXCobValor valor;
    std::string location;
    TPIXStatusCobranca status = TPIXStatusCobranca::stcNENHUM;

protected:
    void DoWriteToJSon(TJson& obj) const override;
    void DoReadFromJSon(const TJson& obj) override;

private:
    std::string FtxId;
    std::int32_t Frevisao = 0;
};

// The charge with its received payments (consult answer).
class TPIXCobCompleta : public TPIXCobGerada
{
public:
    TPIXCobCompleta() = default;
    void AssignSchema(const TPIXSchema& o) override { AtribuirSchema(*this, o); }
    void Clear() override;
    bool IsEmpty() const override;

    TPIXArray pix;

protected:
    void DoWriteToJSon(TJson& obj) const override;
    void DoReadFromJSon(const TJson& obj) override;
};

} // namespace tecoro
