// What a row's box shows, read into its column by the field's kind. A box keeps the operator's text even when
// its column could not take it, so this is the reading that counts: OK and leaving a box go through it.
#include "domain/TkoMoeda.h"
#include "domain/TkoUtil.h"
#include "forms/TFrmInspectorInterno.h"
#include "forms/TkoModeloTabela.h"

#include <cctype>
#include <optional>
#include <string_view>

namespace tecoro {

using namespace inspector;

namespace {

// A number as a Brazilian cashier writes it: "," is the decimal point and "." groups thousands in threes
// ("1.500" is one thousand five hundred, "1.500,5" is 1500.5); at most casas decimals; an optional "-".
// nullopt for anything else ("1,000,000.00", "1O0", "12abc", "1.5").
std::optional<TkoMoeda> LerNumeroBrasileiro(std::string_view texto, int casas)
{
    const bool negativo = !texto.empty() && texto.front() == '-';
    if (negativo) {
        texto.remove_prefix(1);
    }
    // The reader takes surrounding blanks, the box's text does not: "- 5" is no number.
    if (texto.empty() || texto.front() == ' ' || texto.front() == '\t') {
        return std::nullopt;
    }
    const auto lido = TkoMoeda::LerBrasileiro(texto, casas);
    return lido && negativo ? std::optional<TkoMoeda>(-*lido) : lido;
}

// The date part of a masked date or date-time box must be typed in full: a blank there would be read as a
// zero and give a date nobody typed. Blanks in the time part still read as zeros.
bool DataCompleta(const QString& mostrado)
{
    bool algum = false;
    for (QChar c : mostrado) {
        algum = algum || c.isDigit();
    }
    if (!algum) {
        return true; // an empty date is no value; a mandatory field says so itself
    }
    for (int i : {0, 1, 3, 4, 6, 7, 8, 9}) {
        if (i >= mostrado.size() || !mostrado[i].isDigit()) {
            return false;
        }
    }
    return true;
}

// The text as the operator sees it, without an untouched time part.
std::string TextoMostrado(const TkoEditCampo& edit)
{
    QString s = edit.displayText();
    if (!edit.inputMask().isEmpty() && s.size() > 10) {
        bool digitos = false;
        for (QChar c : s.mid(10)) {
            digitos = digitos || c.isDigit();
        }
        if (!digitos) {
            s = s.left(10);
        }
    }
    return s.trimmed().toStdString();
}

const char* OQueSeEspera(TTipoCampo tipo)
{
    switch (tipo) {
    case TTipoCampo::tcData:
    case TTipoCampo::tcDataHora:
        return "uma data válida";
    case TTipoCampo::tcHora:
        return "uma hora válida";
    case TTipoCampo::tcInteiro:
        return "um número inteiro válido";
    case TTipoCampo::tcReal:
        return "um número válido";
    default:
        return "um valor válido";
    }
}

} // namespace

std::string TFrmInspector::ConferirTexto(TLinha& linha)
{
    auto* edit = qobject_cast<TkoEditCampo*>(linha.Editor);
    if (linha.Extra || edit == nullptr || edit->isReadOnly() || edit->Campo() == nullptr) {
        return {};
    }
    TkoCampo& coluna = *edit->Campo();
    auto invalido = [&] {
        return "Valor inválido para o campo " + linha.Campo->Titulo + ": '" + TextoMostrado(*edit) + "' não é " +
               OQueSeEspera(coluna.Tipo()) + ".";
    };
    const TTipoCampo tipo = coluna.Tipo();
    if (tipo == TTipoCampo::tcInteiro || tipo == TTipoCampo::tcDecimal || tipo == TTipoCampo::tcReal) {
        if (!edit->isModified() && edit->text() == QString::fromStdString(coluna.AsString())) {
            return {}; // shows the column as it is: nothing typed to read
        }
        const std::string texto = Aparar(edit->text().toStdString());
        TkoValor valor;
        if (!texto.empty()) {
            const auto lido = LerNumeroBrasileiro(texto, tipo == TTipoCampo::tcDecimal ? coluna.Decimais() : 0);
            if (!lido) {
                return invalido();
            }
            if (tipo == TTipoCampo::tcDecimal) {
                valor = *lido;
            }
            else if (tipo == TTipoCampo::tcInteiro) {
                valor = lido->DecimosMilesimos() / TkoMoeda::kEscala;
            }
            else {
                valor = lido->ComoDouble();
            }
        }
        // The box's own writing reads "1.500" as 1,5: what this reading gave stays, and the box is not
        // written again when it loses the focus.
        edit->setModified(false);
        if (coluna.Valor() != valor) {
            if (FDataSet->State() == TEstadoTabela::etNavegando) {
                FDataSet->Edit();
            }
            coluna.SetValor(valor);
        }
        return {};
    }
    if ((tipo == TTipoCampo::tcData || tipo == TTipoCampo::tcDataHora) && !DataCompleta(edit->displayText())) {
        return invalido();
    }
    if (edit->isModified()) {
        if (!edit->Gravar()) {
            return invalido();
        }
        edit->setModified(false);
    }
    return {};
}

} // namespace tecoro
