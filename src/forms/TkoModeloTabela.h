// Qt views over the in-memory table: a grid model, and edit boxes bound to one field of the current row.
// Window thread only. A table destroyed first leaves the model empty and the boxes blank and read-only.
#pragma once

// moc cannot read the standard library headers the table pulls in; it does not need them.
#ifndef Q_MOC_RUN
#include "domain/TkoTabela.h"
#endif

#include <QAbstractTableModel>
#include <QLineEdit>
#include <QValidator>

#include <optional>

namespace tecoro {

// Grid model: one column per visible field (display fields included), one row per table row. Editing a cell
// moves the table to that row, edits and posts. Follows every change of the table through its observer.
class TkoModeloTabela : public QAbstractTableModel, private TkoObservadorTabela
{
    Q_OBJECT
public:
    explicit TkoModeloTabela(TkoTabela& tabela, QObject* parent = nullptr);
    ~TkoModeloTabela() override;

    // nullptr once the table is gone.
    TkoTabela* Tabela() const { return FTabela; }
    // The table field shown in a column.
    TkoCampo& CampoDaColuna(int coluna) const;
    // Column of a field; -1 when it is not shown.
    int ColunaDoCampo(std::string_view nome) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    // DisplayRole: the field's display text; EditRole: its plain text; TextAlignmentRole: numbers right.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Text that does not fit the field's kind is refused (false) and the row is left as it was.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    // The table's current row (from 0; -1 when none).
    void LinhaAtualMudou(int linha);

private:
    void AntesDeInserirLinha(int linha) override;
    void LinhaInserida(int linha) override;
    void AntesDeRemoverLinha(int linha) override;
    void LinhaRemovida(int linha) override;
    void LinhaAlterada(int linha) override;
    void CursorMovido(int linha) override;
    void AntesDeReiniciar() override;
    void TabelaReiniciada() override;
    void EstruturaAlterada() override;
    void ExibicaoAlterada() override;
    void TabelaDestruida() override;
    void MapearColunas();

    TkoTabela* FTabela;
    std::vector<int> FColunas; // field index per column
    bool FReiniciando = false;
};

// Letter case forced on typed text; accented letters follow their case too.
class TkoValidadorCaixa : public QValidator
{
    Q_OBJECT
public:
    enum class TCaixaTexto { Normal, Maiusculas, Minusculas };
    explicit TkoValidadorCaixa(TCaixaTexto caixa, QObject* parent = nullptr) : QValidator(parent), FCaixa(caixa) {}
    State validate(QString& input, int& pos) const override;

private:
    TCaixaTexto FCaixa;
};

// An edit mask of the table's notation ("!99/99/9999;1; ", "(99) 999999999;0; ") in Qt's notation.
struct TMascaraQt
{
    QString Mascara;            // for QLineEdit::setInputMask; empty when there is none
    bool SalvarLiterais = true; // the stored value keeps the mask's fixed characters
    QChar Branco = u' ';
};
TMascaraQt ConverterMascara(const QString& mascara);

// Edit box bound to one field of the table's current row: shows the field's plain text, applies its edit
// mask and size, and writes what is typed back into the field (putting the table into edit mode when it is
// browsing). Display fields and read-only boxes only show.
// A field of money (decimal with two places) is edited as on a card terminal: digits fill from the cents
// (1, 2, 5, 0 show 0,01, 0,12, 1,25, 12,50), Backspace drops the last digit, other typed characters are
// ignored; pasted or set text is read the Brazilian way ("1.500" is one thousand five hundred) and pasted text
// that is not an amount is refused with "Valor inválido" in red. The box always shows "#,0.00".
class TkoEditCampo : public QLineEdit, private TkoObservadorTabela
{
    Q_OBJECT
public:
    TkoEditCampo(TkoTabela& tabela, const std::string& campo, QWidget* parent = nullptr);
    ~TkoEditCampo() override;
    // nullptr once the table is gone.
    TkoCampo* Campo() const { return FCampo; }
    void SetCaixa(TkoValidadorCaixa::TCaixaTexto caixa);
    // Unfilled places of a masked text count as "0" (date-times typed with gaps still read).
    void SetBrancoComoZero(bool sim) { FBrancoComoZero = sim; }
    // Re-reads the field.
    void Atualizar();
    // Writes the box's text into the field now; false (and the field unchanged) when it does not fit.
    bool Gravar();
    // Edited as money (see above).
    bool Moeda() const { return FMoeda; }

signals:
    // The field refused the text; the message says why.
    void ValorRecusado(const QString& mensagem);

protected:
    void keyPressEvent(QKeyEvent* evento) override;
    void inputMethodEvent(QInputMethodEvent* evento) override;
    void contextMenuEvent(QContextMenuEvent* evento) override;
    void changeEvent(QEvent* evento) override;

private:
    void LinhaAlterada(int linha) override;
    void CursorMovido(int linha) override;
    void TabelaReiniciada() override;
    void TabelaDestruida() override;
    QString TextoParaCampo() const;
    // Money editing (TkoEditCampoMoeda.cpp).
    void PrepararMoeda();
    bool GravarMoeda();
    void DigitarMoeda(int digito);
    void ApagarDigitoMoeda();
    void ColarMoeda();
    void MostrarMoeda(const QString& texto);
    void AtualizarMoeda();
    void TextoMoedaDefinido();

    TkoTabela* FTabela;
    TkoCampo* FCampo;
    TMascaraQt FMascara;
    bool FAtualizando = false;
    bool FBrancoComoZero = false;
    bool FMoeda = false;
    bool FFormatando = false;               // the box is writing its own text
    std::optional<TkoMoeda> FMoedaMostrada; // the field's amount the box last showed or wrote while enabled
};

} // namespace tecoro
