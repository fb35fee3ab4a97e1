/*
 * Reads and writes the two listing answers, charges and received payments, which share one
 * pagination block under "parametros.paginacao". Each class writes or reads that block first
 * through the helpers below, then hands the same object to its array, which uses its own member
 * name ("cobs" or "pix").
 */
#include "pix/TPIXCobsConsultadas.h"

namespace tecoro {

namespace {

void EscreverPaginacao(TJson& obj, const TPIXPaginacao& paginacao)
{
    // Replaces the whole "paginacao" object, so pagination members already under it are dropped;
    // other members of "parametros" stay.
    obj["parametros"]["paginacao"] = {{"paginaAtual", paginacao.paginaAtual},
                                      {"itensPorPagina", paginacao.itensPorPagina},
                                      {"quantidadeDePaginas", paginacao.quantidadeDePaginas},
                                      {"quantidadeTotalDeItens", paginacao.quantidadeTotalDeItens}};
}

TPIXPaginacao LerPaginacao(const TJson& obj)
{
    TPIXPaginacao paginacao;
    const TJson& p = JsonObjeto(JsonObjeto(obj, "parametros"), "paginacao");
    paginacao.paginaAtual = JsonInteiro32(p, "paginaAtual");
    paginacao.itensPorPagina = JsonInteiro32(p, "itensPorPagina");
    paginacao.quantidadeDePaginas = JsonInteiro32(p, "quantidadeDePaginas");
    paginacao.quantidadeTotalDeItens = JsonInteiro32(p, "quantidadeTotalDeItens");
    return paginacao;
}

} // namespace

void TPIXCobsConsultadas::Clear()
{
    paginacao = {};
    cobs.Clear();
}

bool TPIXCobsConsultadas::IsEmpty() const
{
    // Only the page and item totals count, since paginaAtual and itensPorPagina are not checked:
    // page 2 of a listing with 0 pages, 0 items and no charges is still empty.
    return paginacao.quantidadeDePaginas == 0 && paginacao.quantidadeTotalDeItens == 0 && cobs.IsEmpty();
}

void TPIXCobsConsultadas::DoWriteToJSon(TJson& obj) const
{
    EscreverPaginacao(obj, paginacao);
    cobs.WriteToJSon(obj);
}

void TPIXCobsConsultadas::DoReadFromJSon(const TJson& obj)
{
    paginacao = LerPaginacao(obj);
    cobs.ReadFromJSon(obj);
}

void TPIXPixConsultados::Clear()
{
    paginacao = {};
    pix.Clear();
}

bool TPIXPixConsultados::IsEmpty() const
{
    return paginacao.quantidadeDePaginas == 0 && paginacao.quantidadeTotalDeItens == 0 && pix.IsEmpty();
}

void TPIXPixConsultados::DoWriteToJSon(TJson& obj) const
{
    EscreverPaginacao(obj, paginacao);
    pix.WriteToJSon(obj);
}

void TPIXPixConsultados::DoReadFromJSon(const TJson& obj)
{
    paginacao = LerPaginacao(obj);
    pix.ReadFromJSon(obj);
}

} // namespace tecoro
