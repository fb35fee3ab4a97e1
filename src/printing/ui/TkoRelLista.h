// The reconciliation list ("Lista de Conferência"): the charges of a period, optionally of one payment
// method and one status, by day with a subtotal per day and a grand total. On the paper roll, as an A4 page
// in the report preview, or as a CSV file for the shop's accountant. Window thread only.
#pragma once

#include "domain/TDataHora.h"
#include "domain/TkoMoeda.h"
#include "printing/ui/TkoImpressaoBobina.h"
#include "printing/ui/TkoRelatorio.h"
#include "storage/TkoSQLite.h"

#include <QImage>
#include <QString>

#include <string>
#include <vector>

namespace tecoro {

// One listed charge, with its day and the names shown for its payment method and status; or one refund of the
// received charge listed just before it, with the charge's day, its own time and its amount taken off (negative),
// so that the sums of the day and of the list are net.
struct TkoLinhaLista
{
    bool Devolucao = false;
    std::string PK;
    std::string CodMeio;
    std::string CodMeio_int; // the payment method's description; empty when unknown
    TDataHora DataHora;
    TDataHora Data; // the day of DataHora
    TkoMoeda Valor;
    std::string Comentario;
    int Status = 0;
    std::string Status_int;   // the status name, or its number when unknown
    std::string Caixa;        // the counter that made the charge, on a shared database; empty otherwise
    bool Homologacao = false; // made in a test environment: listed with its mark, summed apart from real money
};

// The rows as the report engine reads them, by the transactions table's field names ("datahora", "data",
// "codmeio_int", "comentario", "status_int", "valor"), and "valor_real" / "valor_homologacao", the amount of a
// real or of a test row (zero for the other kind), which the sums use. Keeps a reference to the rows.
class TkoFonteLista final : public TkoFonteDadosRel
{
public:
    explicit TkoFonteLista(const std::vector<TkoLinhaLista>& linhas) : FLinhas(linhas) {}
    int Linhas() const override { return static_cast<int>(FLinhas.size()); }
    TkoValorRel Valor(int linha, const std::string& campo) const override;

private:
    const std::vector<TkoLinhaLista>& FLinhas;
};

// "where 1=1" and, in this order, with the values bound as parameters, the lower and upper bounds of datahora (zero
// dates leave them open), the payment method (blank: all) and the status (0 or below: all).
TkoFiltroSQL MontarFiltroLista(TDataHora dataIni, TDataHora dataFin, const std::string& codMeio, int codStatus);

// What a printed list says of itself besides its rows: the period asked for (zero dates: open) and the shop's
// contact line (empty: none).
struct TkoCabecalhoLista
{
    TDataHora DataIni;
    TDataHora DataFin;
    std::string Contato;
};

// "Período: 01/12/2026 a 13/12/2026", "Período: a partir de 01/12/2026", "Período: até 13/12/2026" or
// "Período: todos os lançamentos".
std::string TextoPeriodoLista(TDataHora dataIni, TDataHora dataFin);

// The roll list's tagged text (lines separated by "\n"), printed at agora.
std::string TextoListaBobina(const std::vector<TkoLinhaLista>& linhas, TDataHora agora,
                             const TkoCabecalhoLista& cabecalho = {});
// The A4 list as a report bound to the rows (the report keeps a pointer to them).
TkoRelatorio RelatorioListaA4(const TkoFonteDadosRel& dados, const QImage& logo,
                              const TkoCabecalhoLista& cabecalho = {});
// The rows as CSV: ";" between fields, CR LF after each line, "1.234,56" amounts, a header line; after each day's
// rows a line "Subtotal dd/mm/aaaa" with the day's sum in the amount column, and a last line "Total" with the
// sum of all; UTF-8 with a byte-order mark so spreadsheet programs read the accents right. With any test row, a
// last "Ambiente" column tells "Produção" from "Homologação", the sums count real payments only and a last line
// "Total Homologação" sums the test rows apart.
std::string TextoListaCSV(const std::vector<TkoLinhaLista>& linhas);

class TkoRelListaClass
{
public:
    virtual ~TkoRelListaClass() = default;

    TDataHora DataIni;
    TDataHora DataFin;
    std::string CodMeio;
    int CodStatus = 0;

    // The selected and prepared rows of the last Imprimir, in the store's order.
    const std::vector<TkoLinhaLista>& CliTransacoes() const { return FLinhas; }
    virtual void Imprimir() = 0;

protected:
    // Selects the rows with the filter and fills their day, status name and payment-method name (deleted
    // methods included). Store errors pass through.
    void SelecionarEPreparar();
    // The period of the filter and the shop's contact, for the printed lists.
    TkoCabecalhoLista Cabecalho() const;

    std::vector<TkoLinhaLista> FLinhas;
};

class TkoRelListaBobina : public TkoRelListaClass
{
public:
    // Reads the printer settings ("wLinhasEntreCupons" stays 0 for the list).
    TkoRelListaBobina();
    // Failures before printing propagate; a failure while the bytes are sent is shown in red.
    void Imprimir() override;

private:
    TkoConfigBobina FConfig;
};

class TkoRelListaA4 : public TkoRelListaClass
{
public:
    QImage Logo;
    // Shows the list in the report preview.
    void Imprimir() override;
};

class TkoRelListaCSV : public TkoRelListaClass
{
public:
    // The file to write; when empty, Imprimir asks for one ("Salvar lista") and does nothing if none is given.
    QString Arquivo;
    // Throws ETecoro when the file cannot be written.
    void Imprimir() override;
};

// The main window's "Lista de Conferência", once the filter form was confirmed: tipo "bobina" prints on the
// roll, "csv" saves a file, anything else shows the A4 list with the logo.
void ExecutarListaConferencia(const std::string& tipo, TDataHora dataIni, TDataHora dataFin, const std::string& codMeio,
                              int codStatus, const QImage& logo);

} // namespace tecoro
