// Refunds ("devolucoes") of a received payment: the request and the PSP's record of it.
#pragma once

#include "domain/TDataHora.h"
#include "domain/TkoMoeda.h"
#include "pix/TPIXEnumeracoes.h"
#include "pix/TPIXSchema.h"

#include <string>

namespace tecoro {

// "horario" of a refund: written as date-times without zone (0 as empty text); the zone a PSP sends is kept
// apart when read (minutes from local time to UTC, -1 for none), like a payment's.
class TPIXHorario : public TPIXSchema
{
public:
    TPIXHorario() : TPIXSchema("horario") {}
    void AssignSchema(const TPIXSchema& o) override { AtribuirSchema(*this, o); }
    void Clear() override;
    bool IsEmpty() const override { return solicitacao.Zero() && liquidacao.Zero(); }

    TDataHora solicitacao;
    int solicitacaoOffset = -1;
    TDataHora liquidacao;
    int liquidacaoOffset = -1;

protected:
    void DoWriteToJSon(TJson& obj) const override;
    void DoReadFromJSon(const TJson& obj) override;
};

class TPIXDevolucaoSolicitada : public TPIXSchema
{
public:
    TPIXDevolucaoSolicitada() = default;
    void AssignSchema(const TPIXSchema& o) override { AtribuirSchema(*this, o); }
    void Clear() override;
    bool IsEmpty() const override;

    const std::string& descricao() const { return Fdescricao; }
    // First 140 characters.
    void SetDescricao(const std::string& v);

    // The nature as the PSP wrote it ("ORIGINAL", "MED_FRAUDE", ..., or an unknown one's own text); empty when
    // absent.
    std::string TextoNatureza() const;

    TPIXNaturezaDevolucao natureza = TPIXNaturezaDevolucao::ndNENHUMA;
    std::string naturezaOutra; // the text of an ndOUTRA nature, written back as read
    TkoMoeda valor;

protected:
    void DoWriteToJSon(TJson& obj) const override;
    void DoReadFromJSon(const TJson& obj) override;

private:
    std::string Fdescricao;
};

class TPIXDevolucao : public TPIXDevolucaoSolicitada
{
public:
    TPIXDevolucao() = default;
    void AssignSchema(const TPIXSchema& o) override { AtribuirSchema(*this, o); }
    void Clear() override;
    bool IsEmpty() const override;

    const std::string& id() const { return Fid; }
    const std::string& motivo() const { return Fmotivo; }
    // 1 to 35 letters and digits.
    void SetId(const std::string& v);
    // First 140 characters.
    void SetMotivo(const std::string& v);

    std::string rtrId;
    TPIXStatusDevolucao status = TPIXStatusDevolucao::stdNENHUM;
    TPIXHorario horario;

protected:
    void DoWriteToJSon(TJson& obj) const override;
    void DoReadFromJSon(const TJson& obj) override;

private:
    std::string Fid, Fmotivo;
};

class TPIXDevolucoes : public TPIXSchemaArrayOf<TPIXDevolucao>
{
public:
    TPIXDevolucoes() : TPIXSchemaArrayOf<TPIXDevolucao>("devolucoes") {}
};

} // namespace tecoro
