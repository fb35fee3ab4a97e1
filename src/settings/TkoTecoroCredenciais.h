// The PSP credentials of one payment method, typed in an Inspector dialog whose fields depend on the row's PSP
// code. Answers go back into the settings screen's table row (edited, not posted); nothing is written to the
// database here. Window thread only.
#pragma once

#include "domain/TDataHora.h"

#include <string>
#include <vector>

class QWidget;

namespace tecoro {

class TkoTabela;

// One credential of a PSP's dialog: the dialog field, its caption, its longest accepted length, masking, and
// the table field it edits. Arquivo marks a file path (browse button, existence warning on save).
struct TkoCredencial
{
    const char* Nome;
    const char* Titulo;
    int Tamanho;
    bool Mascarado;
    bool Arquivo;
    const char* CampoDaTabela;
};

// The dialog's title and fields for a PSP code, compared exactly; nullptr when the code has no dialog.
struct TkoDialogoCredenciais
{
    const char* Convenio;
    const char* Titulo;
    std::vector<TkoCredencial> Campos;
};
const TkoDialogoCredenciais* DialogoCredenciais(const std::string& convenio);

class TkoTecoroCredenciais
{
public:
    explicit TkoTecoroCredenciais(QWidget* pai = nullptr) : FPai(pai) {}

    // The settings screen's payment-method table (not owned); its current row is edited.
    TkoTabela* CliMeios = nullptr;
    // True when the caller has already asked for the master password; else Executar asks first.
    bool SenhaConferida = false;

    // Runs the dialog of the current row's PSP. A code without a dialog (or no row) is told with "Meio de
    // Pagamento não implementado". Asks for the master password first (when one is set and SenhaConferida is
    // false); refused, nothing is shown. An answer longer than its limit (the dialog's size or the row field's
    // width, whichever is smaller) is refused at OK with "O campo "<caption>" aceita no máximo N caracteres." and
    // the dialog stays open. True when OK copied the answers, whole, into the row.
    bool Executar();

private:
    QWidget* FPai;
};

// The file-path credentials of the table's current row whose file is missing or cannot be read, each as
// "caption: path". Empty paths are not listed.
std::vector<std::string> ArquivosIlegiveis(const TkoTabela& cliMeios);

// Why the client certificate of the table's current row cannot be used, read as TLS would read it (PFX with
// its password, or certificate and key): unreadable, wrong password, key of another certificate, or expired
// before agora. Empty when it is usable or the row has none.
std::string ProblemaDoCertificado(const TkoTabela& cliMeios, TDataHora agora);

} // namespace tecoro
