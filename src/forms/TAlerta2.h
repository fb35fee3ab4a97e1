// The program's one modal message box: a text, a row of option buttons, and a parameter text that tunes
// colours, sizes, default/escape options, a countdown, an obligatory checkbox, a picture and the font.
// Window thread only.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QTextEdit;
class QTimer;

namespace tecoro {

class TAlerta2 : public QDialog
{
    Q_OBJECT
public:
    explicit TAlerta2(QWidget* parent = nullptr);

    // Entries "name=value" separated by ";"; names match without regard to case; empty values do not count.
    void SetParametros(const QString& parametros);
    // Builds, shows modally and returns the chosen option's number (from 1); 0 when closed with btEsc=0.
    // Throws ETecoro for a non-numeric size or position parameter or an unreadable picture.
    int Executa(const QString& texto, const QString& botoes);

    // Value of a parameter (empty when absent or blank).
    QString Parametro(const QString& nome) const;

protected:
    void keyPressEvent(QKeyEvent* evento) override;
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void Construir();
    void AplicarTexto(const QString& texto);
    void AjustarAlturaAoTexto();
    void AplicarCores(const QColor& externa, const QColor& interna);
    void BotaoClicado(int numero);
    void PassoDaContagem();

    QFrame* PnBotao = nullptr;
    QFrame* PnTextoExterno = nullptr;
    QLabel* Img = nullptr;
    QTextEdit* MTexto = nullptr;
    QCheckBox* Chk = nullptr;
    QLabel* pnHint = nullptr;
    QLabel* FotoImg = nullptr;
    QList<QPushButton*> FBotoes;
    QStringList FHints;
    QStringList FCaptions;

    int FOpcaoEscolhida = 0;
    int FOpcaoEsc = 0;
    int BtPadrao = 1;
    QStringList FParametros;
    double fHorizontal = 0;
    double fVertical = 0;
    QString fTimer, fChk, fAlinhamento, fFonte, fFonteStyle;
    int fFonteSize = 0;
    int nTamBotao = 125;
    int nAltura = 0;
    int nLargura = 0;

    bool FAtivado = false;
    QTimer* FContagem = nullptr;
    int FContagemRestante = 0;
    QString FCaptionPadrao;
    bool FContando = false;
};

// Shows the message dialog and returns the chosen option (from 1). An error while building or showing it
// is shown in a plain system message box and gives 0.
int MostrarAlerta(const QString& texto, const QString& botoes, const QString& parametros = QString());

// The main window the alerts belong to. With one set, an alert blocks that window (or the dialog open over it)
// and nothing else, so a notice standing apart from it, such as the certificates' one, stays closable.
void DefinirJanelaDosAlertas(QWidget* janela);

// Routes the program's notices (Avisar) to MostrarAlerta; the application calls it once at start-up.
void InstalarAvisosAlerta();

} // namespace tecoro
