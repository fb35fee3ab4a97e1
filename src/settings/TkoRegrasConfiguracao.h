// The checks of the settings screen, on the in-memory tables only (no window): what must be filled before a
// payment-method row is posted, before the company and the methods are saved, and the credential lines of a
// method built from its fields.
#pragma once

#include <string>

namespace tecoro {

class TkoTabela;

// The first problem found: the message for the operator and, for company checks, the field to focus.
struct TkoProblema
{
    std::string Mensagem;
    std::string Campo;
    bool Existe() const { return !Mensagem.empty(); }
};

// Row check of the payment-method table's current row (description, PSP code, Banco do Brasil's three values).
TkoProblema ConferirLinhaMeio(const TkoTabela& cliMeios);

// The company's current row: CNPJ filled, made of digits and upper-case letters only, with right check
// digits; then name, state, city and postal code. Campo names the company field at fault.
TkoProblema ConferirEmpresa(const TkoTabela& cliEmpresa);

// The save's check of the methods table's current row: Banco do Brasil's three values, or every credential of
// the other PSPs. On success configuracao holds the row's "name=value" lines (CR LF after each; empty for
// "BB" and unknown codes).
TkoProblema ConferirCredenciais(const TkoTabela& cliMeios, std::string& configuracao);

} // namespace tecoro
