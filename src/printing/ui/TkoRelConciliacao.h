// "Conciliação com o banco": what the bank received on the key in a period, matched with Tecoro's charges. Lines by
// day with a subtotal per day and a total (what stays with the merchant: received less returns); the payments
// received without a charge of Tecoro are listed apart, after the charges, with their own days. On the paper roll,
// as an A4 page in the report preview (the screen), or as a CSV file. Window thread only.
#pragma once

#include "domain/TkoConciliacao.h"
#include "printing/ui/TkoRelatorio.h"

#include <QImage>
#include <QString>

#include <map>
#include <string>
#include <vector>

namespace tecoro {

struct TkoLinhaConciliacao
{
    bool Apartado = false; // received without a charge of Tecoro
    TDataHora Data;        // the day of DataHora
    TDataHora DataHora;
    std::string Meio;      // the payment method's description
    std::string Situacao;  // "Confirmado", "Recebido no banco", "Sem cobrança no Tecoro", "Não consta no banco"
    std::string Descricao; // the charge's comment, or the payment's txid / payer's note
    std::string E2E, TxID;
    TkoMoeda Cobrado;      // the charge's amount (zero without a charge)
    TkoMoeda Recebido;     // what the bank received (zero when it did not)
    TkoMoeda Devolvido;    // settled returns, any nature
    std::string Naturezas; // of those returns: "ORIGINAL", "MED", an unknown one's text
    TkoMoeda Liquido;      // Recebido less Devolvido
    bool ValorDiferente = false;
    // "Valor diferente", "Devolvido (MED)"... joined by "; "; empty when nothing is odd.
    std::string Observacao;
};

// The lines of the items in listing order: charges' lines first, then those apart, each part by time.
std::vector<TkoLinhaConciliacao> MontarLinhasConciliacao(const std::vector<TkoItemConciliacao>& itens,
                                                         const std::map<std::string, std::string>& nomesDosMeios);

// The rows as the report engine reads them: "grupo" (the day, or "Sem cobrança no Tecoro — day"), "datahora",
// "meio", "descricao", "situacao", "cobrado", "recebido", "devolvido", "liquido", "observacao".
class TkoFonteConciliacao final : public TkoFonteDadosRel
{
public:
    explicit TkoFonteConciliacao(const std::vector<TkoLinhaConciliacao>& linhas) : FLinhas(linhas) {}
    int Linhas() const override { return static_cast<int>(FLinhas.size()); }
    TkoValorRel Valor(int linha, const std::string& campo) const override;

private:
    const std::vector<TkoLinhaConciliacao>& FLinhas;
};

// The roll's tagged text (lines separated by "\n") for the period, printed at agora; falhas are the methods whose
// listing could not be had, told at the top.
std::string TextoConciliacaoBobina(const std::vector<TkoLinhaConciliacao>& linhas, TDataHora dataIni, TDataHora dataFin,
                                   const std::vector<std::string>& falhas, TDataHora agora);
// The A4 report bound to the rows (kept by pointer).
TkoRelatorio RelatorioConciliacaoA4(const TkoFonteDadosRel& dados, TDataHora dataIni, TDataHora dataFin,
                                    const std::vector<std::string>& falhas, const QImage& logo);
// CSV: ";" between fields, CR LF, "1.234,56" amounts, a header, a "Subtotal" line after each day and a "Total" line
// at the end; UTF-8 with a byte-order mark.
std::string TextoConciliacaoCSV(const std::vector<TkoLinhaConciliacao>& linhas);

// Prints (tipo "bobina"), saves (tipo "csv"; arquivo empty: asks for one) or shows in the preview (anything else).
// Throws ETecoro when the file cannot be written; printer failures are shown in red.
void ExecutarConciliacao(const std::string& tipo, const std::vector<TkoLinhaConciliacao>& linhas, TDataHora dataIni,
                         TDataHora dataFin, const std::vector<std::string>& falhas, const QImage& logo,
                         const QString& arquivo = {});

} // namespace tecoro
