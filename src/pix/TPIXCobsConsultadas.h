// Answer of the charge listing (GET "/cob" with a period): the page of charges and where it lies among the pages.
#pragma once

#include "pix/TPIXCob.h"

namespace tecoro {

class TPIXCobCompletaArray : public TPIXSchemaArrayOf<TPIXCobCompleta>
{
public:
    TPIXCobCompletaArray() : TPIXSchemaArrayOf<TPIXCobCompleta>("cobs") {}
};

// "parametros.paginacao" of a listing answer.
struct TPIXPaginacao
{
    int paginaAtual = 0;
    int itensPorPagina = 0;
    int quantidadeDePaginas = 0;
    int quantidadeTotalDeItens = 0;
};

class TPIXCobsConsultadas : public TPIXSchema
{
public:
    TPIXCobsConsultadas() = default;
    void AssignSchema(const TPIXSchema& o) override { AtribuirSchema(*this, o); }
    void Clear() override;
    bool IsEmpty() const override;

    TPIXPaginacao paginacao;
    TPIXCobCompletaArray cobs;

protected:
    void DoWriteToJSon(TJson& obj) const override;
    void DoReadFromJSon(const TJson& obj) override;
};

// Answer of the listing of received payments (GET "/pix" with a period): the page of payments, their returns
// included, and where it lies among the pages.
class TPIXPixConsultados : public TPIXSchema
{
public:
    TPIXPixConsultados() = default;
    void AssignSchema(const TPIXSchema& o) override { AtribuirSchema(*this, o); }
    void Clear() override;
    bool IsEmpty() const override;

    TPIXPaginacao paginacao;
    TPIXArray pix;

protected:
    void DoWriteToJSon(TJson& obj) const override;
    void DoReadFromJSon(const TJson& obj) override;
};

} // namespace tecoro
