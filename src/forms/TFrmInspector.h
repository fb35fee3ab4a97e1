// The generic modal input dialog: rows built from field descriptions, grouped in bands, answers in a one-row
// in-memory table (DataSet) with one column per field. The same object may be shown again; values confirmed with OK are
// kept. Window thread only. The code is split by concern: TFrmInspector.cpp (frame, show, close), ...Bandas (table,
// bands, layout), ...Editores (the editor of each row), ...Teclas (keys and focus), ...Valores (defaults, checks,
// OK), ...Textos (reading a box's text), ...Pickers (the "..." pickers).
#pragma once

// moc cannot read the standard library headers these pull in; it does not need them.
#ifndef Q_MOC_RUN
#include "domain/TkoTabela.h"
#include "forms/TCampo.h"
#endif

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;
class QShortcut;
class QSplitter;
class QTextEdit;
class QToolButton;

namespace tecoro {

// A picture as the JPEG bytes kept in a "G" column, and back.
std::string ImagemParaTexto(const QImage& imagem);
QImage TextoParaImagem(const std::string& bytes);

class TFrmInspector : public QDialog, private TkoObservadorTabela
{
    Q_OBJECT
public:
    explicit TFrmInspector(QWidget* parent = nullptr);
    ~TFrmInspector() override;

    TCampos Campos;
    // The answers: one row, column Nome of each field (plus "_int" display columns). nullptr until first shown.
    TkoTabela* DataSet() const { return FDataSet.get(); }
    bool Iniciado() const { return FIniciado; }

    bool BandaFlex = false;
    std::string Nome;
    // When not blank the title bar shows "F1-Ajuda".
    std::string Ajuda;
    // Called with the table after the mandatory check passed; an exception keeps the dialog open.
    std::function<void(TkoTabela&)> Valid;
    int largura = 520;
    int percLarguraDireito = 65;
    bool CtrlD = true;

    QString Titulo() const { return FTitulo; }
    void SetTitulo(const QString& titulo);
    QColor CorTitulo() const { return FCorTitulo; }
    void SetCorTitulo(const QColor& cor);
    // Before the first show: kept and 250 pixels reserved beside the rows. Once shown: only tells the operator
    // that it is not available.
    QString TextoLateral();
    void SetTextoLateral(const QString& texto);

    // Appends a band heading; a title with "<*>" splits into the caption-column and editor-column parts.
    TCampo* AdicionarBanda(const std::string& nome, const std::string& titulo);

    // Builds (first time) or refreshes the rows, shows modally, returns Accepted (OK) or Rejected (Cancel).
    // Cancel checks nothing and leaves DataSet as it was when the dialog was shown.
    int exec() override;

    // Every column to no value, then the defaults again.
    void LimparCampos();
    // Each field's Valor (a "G" field's picture when not empty) into its column. Throws ETecoro with the
    // column's message, CR LF and the field's name when a value does not fit.
    void CarregaValoresDefault();
    // Read-only or editable while shown; the value is kept.
    void Leitura(const std::string& nome, bool flag);
    void Caixa(const std::string& nome, TCaixa caixa);
    // Focuses the field's editor when it can take the focus.
    bool Focalizar(const std::string& nomeDoCampo);
    void AtivarAtalhos();
    void DesativarAtalhos();

    // OK: every box's text must be a valid value of its field and every pending field check must pass (else a
    // red notice names the field by its caption and the focus goes to it), then the mandatory check, Valid, close.
    // Stays open (answering false) when something is invalid, missing or refused.
    bool Confirmar();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void reject() override;

private:
    struct TBanda;
    struct TLinha;

    void Construir();
    void CriarTabela();
    void CriarLinhas();
    TBanda& NovaBanda(TCampo* campo, const QString& titulo);
    void CriarLinha(TCampo& campo);
    QWidget* CriarEditor(TLinha& linha);
    void Dispor();
    void AjustarAltura();
    void AlternarBanda(TBanda& banda, bool aberta);
    void AtualizarEditores();
    void AplicarLeitura(TLinha& linha);
    TLinha* LinhaDoEditor(QObject* objeto);
    TLinha* LinhaDoCampo(const std::string& nome);
    TkoCampo& Coluna(const TCampo& campo) const;
    // Runs the field's change check after its column was set; restores anterior and answers false when refused.
    // The notice and the refocus come once the focus change that ran it is over.
    bool Verificar(TLinha& linha, const TkoValor& anterior);
    // The same, with the refusal's message in erro instead of a notice.
    bool Checar(TLinha& linha, const TkoValor& anterior, std::string& erro);
    void ExecutarChecagem(TCampo& campo);
    // Reads the row's box into its column by the field's kind (numbers the Brazilian way); the message that
    // names the field when the text is not a valid value, empty when it is (or the row has no text box).
    std::string ConferirTexto(TLinha& linha);
    // Text, then the field's pending change check; a refusal is told at once and the field gets the focus.
    bool ConferirLinha(TLinha& linha);
    void Recusar(TLinha& linha, const std::string& mensagem);
    // Recusar once the running focus change is over; OK refuses until then.
    void RecusarDepois(TLinha& linha, const std::string& mensagem);
    // What the row held when the dialog was shown, put back by Cancel.
    void GuardarValores();
    void RestaurarValores();
    void ChecarPopUp(TCampo& campo, TkoCampo& coluna);
    // Opens the search popup for the field; on OK its return column goes into the field's column.
    bool AbrirPopUp(TCampo& campo, const QString& texto, QPoint tela);
    void AbrirPicker(TLinha& linha);
    void Proximo(QWidget* atual, bool voltar);
    QWidget* FocoInicial() const;
    void Entrou(TLinha& linha);
    void Saiu(TLinha& linha);
    bool TeclaNoEditor(TLinha& linha, QKeyEvent* tecla);
    void FocalizarCampoDeBanda(const std::string& nome);

    void LinhaAlterada(int linha) override;
    void TabelaReiniciada() override;

    QString FTitulo;
    QColor FCorTitulo;
    QString FTextoLateral;
    int FLarguraLateral = 0;
    bool FIniciado = false;
    bool FAtualizando = false;
    bool FRecusaPendente = false; // a refusal is waiting to be told
    bool FRecusando = false;      // a refusal is on screen: the focus it takes from the box tells nothing new
    bool FCancelando = false;     // Cancel checks nothing, not even the focus leaving a box
    std::vector<TkoValor> FValoresAoMostrar;
    std::unique_ptr<TkoTabela> FDataSet;
    std::vector<std::unique_ptr<TkoTabela>> FPickers;
    std::vector<std::unique_ptr<TBanda>> FBandas;
    std::vector<std::unique_ptr<TLinha>> FLinhas;
    std::vector<std::unique_ptr<TCampo>> FExtras; // descriptions of the read-only extra rows
    TBanda* FBandaAberta = nullptr;

    QLabel* FBarraTitulo = nullptr;
    QLabel* FLbAjuda = nullptr;
    QScrollArea* FRolagem = nullptr;
    QWidget* FPainel = nullptr;
    QSplitter* FDivisor = nullptr;
    QWidget* FColTitulos = nullptr;
    QWidget* FColEditores = nullptr;
    QLabel* FLinhaAjuda = nullptr;
    QPushButton* FBtOK = nullptr;
    QPushButton* FBtCancelar = nullptr;
    QTextEdit* FLateral = nullptr;
    std::vector<QShortcut*> FAtalhos;
};

} // namespace tecoro
