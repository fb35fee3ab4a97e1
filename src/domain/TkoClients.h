// Builds in-memory tables from field-list texts, defines their display ("_int") fields, and makes every
// fixed table of the program. The caller owns what is returned.
#pragma once

#include "domain/TkoTabela.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace tecoro {

// Fields from a list "name,letter,size[,decimals[,mask[,expression]]];..." in order; names and labels kept
// as written. Letters: C text (cut to size), N number (decimals > 0: fixed-point amount shown "#0.00..." unless
// a mask is given; size up to 9: integer; else floating point), M memo, G picture, D date, T time, L boolean,
// W date-time, A aggregate (expression in item 6). With criar the table comes open and empty.
// Throws ETabela when a size or non-blank decimals item is not an integer or a letter is unknown.
std::unique_ptr<TkoTabela> CriaTabela(std::string_view campos, bool criar = true);

// Turns tabela's field chave + "_int" into a read-only display field showing picker's campoResultado of the
// first picker row whose campoChavePicker equals the row's chave (cache: picker read when the table opens;
// else on every read). The table is closed for the change and open afterwards. Throws ETabela on unknown fields.
void DefinirLookup(TkoTabela& tabela, TkoTabela& picker, const std::string& chave, bool cache,
                   const std::string& campoResultado, const std::string& campoChavePicker);

// The 27 state codes (federal units) of Brazil, alphabetical.
inline constexpr std::array<std::string_view, 27> kEstados = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO",
                                                              "MA", "MG", "MS", "MT", "PA", "PB", "PE", "PI", "PR",
                                                              "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};

// The program's tables: open, and empty unless said otherwise. Class-level functions only.
class TkoClients
{
public:
    TkoClients() = delete;

    // Payment methods as edited on the configuration screen.
    static std::unique_ptr<TkoTabela> CriaCliMeioPgto();
    static std::unique_ptr<TkoTabela> CriaCliOperador();
    // Holds the four status rows: 1 "Pendente", 2 "Recebido", 3 "Expirado", 4 "Cancelado".
    static std::unique_ptr<TkoTabela> CriaCliStatus();
    // The entry of a new charge: amount and comment.
    static std::unique_ptr<TkoTabela> CriaCliTransacao();
    // Transactions; extra is appended to the field list (empty, or ";data,D,8" for the list reports).
    static std::unique_ptr<TkoTabela> CriaCliTransacoes(std::string_view extra = {});
    static std::unique_ptr<TkoTabela> CriaCliEmpresa();
    // Picker of the PSP codes ("convenio,C,6;descricao,C,15") holding the six PSPs in screen order.
    static std::unique_ptr<TkoTabela> CriaCliConvenios();
    // Picker of the environments ("ambiente,N,1;descricao,C,30"): production, homologation, Santander's sandbox.
    static std::unique_ptr<TkoTabela> CriaCliAmbientes();
    // Picker of the state codes ("estado,C,2") holding the 27 states.
    static std::unique_ptr<TkoTabela> CriaCliEstados();
};

} // namespace tecoro
