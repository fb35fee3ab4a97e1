/*
 * Condenses the returns of a received payment into one summary and renders it as text.
 * ResumirDevolucoes sums settled, pending and refused returns and picks a single situation by
 * priority. ResumirRecebimento builds on it by comparing the charged and paid amounts.
 * TextoDaSituacao and TextoDoResumo turn a summary into display text, falling back to
 * NomeDaSituacao for the fixed names.
 */
#include "domain/TkoDevolucao.h"

#include "domain/TkoUtil.h"

#include <algorithm>

namespace tecoro {

bool NaturezaMED(std::string_view natureza)
{
    // substr(0, 4) shortens on short text without throwing, so 'MED' alone is not a MED nature.
    return natureza.substr(0, 4) == "MED_";
}

bool NaturezaComum(std::string_view natureza)
{
    return natureza.empty() || natureza == "ORIGINAL" || natureza == "RETIRADA";
}

TkoResumoDevolucoes ResumirDevolucoes(TkoMoeda valorRecebido, const std::vector<TkoDevolucao>& devolucoes)
{
    TkoResumoDevolucoes r;
    bool recusada = false;
    std::string natureza; // of the money the bank sent back on its own: it outranks the merchant's refunds
    for (const auto& d : devolucoes) {
        if (d.Status == kDevolucaoDevolvida) {
            r.Devolvido += d.Valor;
            // The first uncommon nature is kept, but a later MED nature replaces it and is stored
            // as 'MED'.
            if (!NaturezaComum(d.Natureza) && (natureza.empty() || NaturezaMED(d.Natureza))) {
                natureza = NaturezaMED(d.Natureza) ? std::string("MED") : d.Natureza;
            }
        }
        else if (d.Status == kDevolucaoNaoRealizada) {
            recusada = true;
        }
        else {
            // Anything the PSP has not called final still holds its amount: refunding it again could pay twice.
            r.EmProcessamento += d.Valor;
        }
    }
    // Clamped at zero: 100 received with 80 settled and 30 pending gives 100 - 110, so Restante is
    // 0.
    r.Restante = std::max(TkoMoeda(), valorRecebido - r.Devolvido - r.EmProcessamento);
    // Priority: anything pending, then a bank-chosen nature, then full, partial and refused.
    // Refusal shows only when nothing is settled or pending; 50 settled of 50 gives sdDevolvido
    // and 20 of 50 gives sdParcial.
    if (r.EmProcessamento > TkoMoeda()) {
        r.Situacao = TkoSituacaoDevolucao::sdEmProcessamento;
    }
    else if (!natureza.empty()) {
        r.Situacao = TkoSituacaoDevolucao::sdDevolvidoBanco;
        r.Natureza = natureza;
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

TkoResumoDevolucoes ResumirRecebimento(TkoMoeda valorCobrado, TkoMoeda valorPago,
                                       const std::vector<TkoDevolucao>& devolucoes)
{
    // A paid amount of zero counts as not told. Charged 100 and paid 90 makes 90 the base, so a
    // settled return of 90 gives sdDevolvido, and with no returns the result is sdValorDiferente.
    const bool diferente = valorPago != TkoMoeda() && valorPago != valorCobrado;
    TkoResumoDevolucoes r = ResumirDevolucoes(diferente ? valorPago : valorCobrado, devolucoes);
    if (diferente) {
        r.Cobrado = valorCobrado;
        r.Pago = valorPago;
        if (r.Situacao == TkoSituacaoDevolucao::sdNenhuma) {
            r.Situacao = TkoSituacaoDevolucao::sdValorDiferente;
        }
    }
    return r;
}

std::string TextoDaSituacao(const TkoResumoDevolucoes& resumo)
{
    // Non-MED bank natures are shown as written, in parentheses; MED uses the fixed name.
    if (resumo.Situacao == TkoSituacaoDevolucao::sdDevolvidoBanco && resumo.Natureza != "MED") {
        return "Devolvido (" + resumo.Natureza + ")";
    }
    return std::string(NomeDaSituacao(resumo.Situacao));
}

std::string TextoDoResumo(const TkoResumoDevolucoes& r)
{
    const std::string nome = TextoDaSituacao(r);
    std::string texto;
    switch (r.Situacao) {
    case TkoSituacaoDevolucao::sdDevolvido:
    case TkoSituacaoDevolucao::sdParcial:
    case TkoSituacaoDevolucao::sdDevolvidoBanco:
        texto = nome + ": R$ " + r.Devolvido.Formatar();
        break;
    case TkoSituacaoDevolucao::sdEmProcessamento:
        texto = nome + ": R$ " + r.EmProcessamento.Formatar();
        break;
    case TkoSituacaoDevolucao::sdValorDiferente:
    case TkoSituacaoDevolucao::sdNaoRealizada:
    case TkoSituacaoDevolucao::sdNenhuma:
        texto = nome;
        break;
    }
    // The charged/paid suffix appears only when Pago is set, which ResumirRecebimento does only
    // for a differing amount. It follows ': ' for sdValorDiferente and ' — ' otherwise.
    if (r.Pago != TkoMoeda()) {
        texto += Juntar({r.Situacao == TkoSituacaoDevolucao::sdValorDiferente ? ": " : " — ", "cobrado R$ ",
                         r.Cobrado.Formatar(), ", pago R$ ", r.Pago.Formatar()});
    }
    return texto;
}

std::string_view NomeDaSituacao(TkoSituacaoDevolucao situacao)
{
    switch (situacao) {
    case TkoSituacaoDevolucao::sdDevolvidoBanco:
        return "Devolvido (MED)";
    case TkoSituacaoDevolucao::sdValorDiferente:
        return "Pago com valor diferente";
    case TkoSituacaoDevolucao::sdEmProcessamento:
        return "Devolução em processamento";
    case TkoSituacaoDevolucao::sdParcial:
        return "Devolvido parcialmente";
    case TkoSituacaoDevolucao::sdDevolvido:
        return "Devolvido";
    case TkoSituacaoDevolucao::sdNaoRealizada:
        return "Devolução não realizada";
    // sdNenhuma has no name, so its text is empty; every returned view points at a string literal
    // and stays valid.
    case TkoSituacaoDevolucao::sdNenhuma:
        break;
    }
    return {};
}

} // namespace tecoro
