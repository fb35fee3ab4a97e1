#include "domain/TkoDevolucao.h"

#include <algorithm>

namespace tecoro {

TkoResumoDevolucoes ResumirDevolucoes(TkoMoeda valorRecebido, const std::vector<TkoDevolucao>& devolucoes)
{
    TkoResumoDevolucoes r;
    bool recusada = false;
    for (const auto& d : devolucoes) {
        if (d.Status == kDevolucaoDevolvida) {
            r.Devolvido += d.Valor;
        }
        else if (d.Status == kDevolucaoNaoRealizada) {
            recusada = true;
        }
        else {
            // Anything the PSP has not called final still holds its amount: refunding it again could pay twice.
            r.EmProcessamento += d.Valor;
        }
    }
    r.Restante = std::max(TkoMoeda(), valorRecebido - r.Devolvido - r.EmProcessamento);
    if (r.EmProcessamento > TkoMoeda()) {
        r.Situacao = TkoSituacaoDevolucao::sdEmProcessamento;
    }
    else if (r.Devolvido > TkoMoeda() && r.Devolvido >= valorRecebido) {
        r.Situacao = TkoSituacaoDevolucao::sdDevolvido;
    }
    else if (r.Devolvido > TkoMoeda()) {
        r.Situacao = TkoSituacaoDevolucao::sdParcial;
    }
    else if (recusada) {
        r.Situacao = TkoSituacaoDevolucao::sdNaoRealizada;
    }
    return r;
}

std::string_view NomeDaSituacao(TkoSituacaoDevolucao situacao)
{
    switch (situacao) {
    case TkoSituacaoDevolucao::sdEmProcessamento:
        return "Devolução em processamento";
    case TkoSituacaoDevolucao::sdParcial:
        return "Devolvido parcialmente";
    case TkoSituacaoDevolucao::sdDevolvido:
        return "Devolvido";
    case TkoSituacaoDevolucao::sdNaoRealizada:
        return "Devolução não realizada";
    case TkoSituacaoDevolucao::sdNenhuma:
        break;
    }
    return {};
}

} // namespace tecoro
