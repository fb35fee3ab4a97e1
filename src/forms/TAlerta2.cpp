/*
 * Shows a modal notice or question and returns the number, from 1, of the answer (0 when it
 * fails). MostrarAlerta picks the parent, creates a TAlerta2 and hands it the ';'-separated
 * name=value parameters through SetParametros, which must come before Executa because Executa
 * reads them all. Executa then sets the text, lays the window out with Construir, grows it to fit
 * the text, adds a button for each "caption|hint" option and runs the event loop. Keys, clicks,
 * closing and an optional countdown all end by setting FOpcaoEscolhida. InstalarAvisosAlerta
 * routes the program's TkoAvisos notices through this dialog.
 */
#include "forms/TAlerta2.h"

#include "domain/TkoAvisos.h"
#include "domain/TkoExcecao.h"
#include "forms/TkoTituloJanela.h"
#include "platform/TkoSom.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QtMath>

#include <algorithm>

namespace tecoro {

namespace {

// Window size with no extra; the Largura and Altura parameters are added to it and to every
// child's geometry in Construir.
constexpr int kLarguraJanela = 685;
constexpr int kAlturaJanela = 154;

const QColor kCorFundo(215, 235, 255);

// A colour scheme named for the Cor parameter: Externa paints the button panel and hint bar,
// Interna the text area.
struct TEsquema
{
    const char* Nome;
    QColor Externa, Interna;
};

// Order matters: the first (VERDE) is applied to every one-button notice.
const TEsquema kEsquemas[] = {
    {"VERDE", QColor(55, 182, 52), QColor(192, 220, 192)},
    {"VERMELHO", QColor(255, 60, 60), QColor(255, 204, 204)},
    {"AZUL", QColor(166, 202, 240), QColor(209, 227, 248)},
    {"AMARELO", QColor(206, 206, 0), QColor(255, 255, 234)},
};

// Options and parameter entries split the way the rest of the program splits lists: nothing for a blank
// text, and a trailing separator gives a last empty piece.
QStringList Separar(const QString& texto)
{
    if (texto.trimmed().isEmpty()) {
        return {};
    }
    return texto.split(u';');
}

// Throws ETecoro naming the parameter; MostrarAlerta catches it, shows an error box and returns 0.
int Inteiro(const QString& nome, const QString& valor)
{
    bool ok = false;
    const int n = valor.trimmed().toInt(&ok);
    if (!ok) {
        throw ETecoro("'" + valor.toStdString() + "' não é um valor inteiro válido para " + nome.toStdString());
    }
    return n;
}

// Accepts a decimal comma: "0,5" becomes 0.5.
double Decimal(const QString& nome, const QString& valor)
{
    bool ok = false;
    const double n = QString(valor.trimmed()).replace(u',', u'.').toDouble(&ok);
    if (!ok) {
        throw ETecoro("'" + valor.toStdString() + "' não é um valor numérico válido para " + nome.toStdString());
    }
    return n;
}

void Pintar(QWidget* w, const QColor& fundo, QPalette::ColorRole papel = QPalette::Window)
{
    QPalette p = w->palette();
    p.setColor(papel, fundo);
    w->setPalette(p);
    // Needed for the frame or label to fill its background with the palette colour.
    w->setAutoFillBackground(true);
}

// Adapter that sends the program's notices, given as std::string, to MostrarAlerta.
class TkoAvisosAlerta final : public TkoAvisos
{
public:
    int Mostrar(const std::string& texto, const std::string& opcoes, const std::string& parametros) override
    {
        return MostrarAlerta(QString::fromStdString(texto), QString::fromStdString(opcoes),
                             QString::fromStdString(parametros));
    }
};

} // namespace

TAlerta2::TAlerta2(QWidget* parent) : QDialog(parent)
{
    setObjectName("Alerta2");
    setWindowTitle(TituloJanela(QStringLiteral("Aviso")));
    setModal(true);
    Pintar(this, kCorFundo);

    // PnBotao covers the whole window and parents the text panel, checkbox, hint bar and the
    // buttons that Executa adds; their sizes come later from Construir.
    PnBotao = new QFrame(this);
    PnBotao->setObjectName("PnBotao");
    PnTextoExterno = new QFrame(PnBotao);
    PnTextoExterno->setObjectName("PnTextoExterno");
    PnTextoExterno->setFocusPolicy(Qt::NoFocus);
    Img = new QLabel(PnTextoExterno);
    Img->setObjectName("Img");
    Img->setGeometry(8, 8, 64, 63);
    Img->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(64, 63));
    Img->setScaledContents(true);
    // Hidden until Executa has chosen the icon.
    Img->hide();
    MTexto = new QTextEdit(PnTextoExterno);
    MTexto->setObjectName("MTexto");
    MTexto->setReadOnly(true);
    MTexto->setFrameShape(QFrame::NoFrame);
    MTexto->setFocusPolicy(Qt::NoFocus);
    MTexto->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MTexto->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FotoImg = new QLabel(PnTextoExterno);
    FotoImg->setObjectName("Foto");
    FotoImg->setScaledContents(true);
    FotoImg->hide();
    Chk = new QCheckBox(PnBotao);
    Chk->setObjectName("Chk");
    Chk->setFont(QFont("Verdana", 9));
    Chk->hide();
    pnHint = new QLabel(PnBotao);
    pnHint->setObjectName("pnHint");
    pnHint->setFocusPolicy(Qt::NoFocus);
    pnHint->setAutoFillBackground(true);
    // Default colours, replaced in Executa by the one-button green or by a Cor scheme.
    AplicarCores(QColor(119, 182, 234), QColor(209, 227, 248));
}

void TAlerta2::SetParametros(const QString& parametros)
{
    FParametros = Separar(parametros);
}

// Takes the first entry whose name, before its first '=', matches case-insensitively and whose
// value is not empty. Entries without '=' are skipped, and the value is not trimmed. Example:
// "Altura=;altura=40" gives "40".
QString TAlerta2::Parametro(const QString& nome) const
{
    for (const QString& entrada : FParametros) {
        const qsizetype igual = entrada.indexOf(u'=');
        if (igual < 0) {
            continue;
        }
        if (entrada.left(igual).trimmed().compare(nome, Qt::CaseInsensitive) == 0) {
            const QString valor = entrada.mid(igual + 1);
            if (!valor.isEmpty()) {
                return valor;
            }
        }
    }
    return {};
}

void TAlerta2::AplicarCores(const QColor& externa, const QColor& interna)
{
    Pintar(PnBotao, externa);
    Pintar(pnHint, externa);
    Pintar(PnTextoExterno, interna);
    QPalette p = MTexto->palette();
    p.setColor(QPalette::Base, interna);
    p.setColor(QPalette::Window, interna);
    MTexto->setPalette(p);
    // The text is drawn in the viewport with the Base role, so both palettes are set.
    MTexto->viewport()->setPalette(p);
}

// Recomputes every geometry from nLargura and nAltura, so it runs again whenever
// AjustarAlturaAoTexto grows nAltura.
void TAlerta2::Construir()
{
    const int largura = kLarguraJanela + nLargura;
    const int altura = kAlturaJanela + nAltura;
    setFixedSize(largura, altura);
    PnBotao->setGeometry(0, 0, largura, altura);
    PnTextoExterno->setGeometry(8, 8, 670 + nLargura, 81 + nAltura);
    int alturaTexto = 71 + nAltura;
    // The pixmap is set before the first call, while the label is still hidden; after that call
    // the label is visible. The photo takes 250 pixels under the text: with nAltura 0 the text
    // height of 71 drops to 0.
    if (FotoImg->isVisibleTo(PnTextoExterno) || !FotoImg->pixmap().isNull()) {
        alturaTexto = std::max(0, alturaTexto - 250);
        FotoImg->setGeometry(80, 5 + alturaTexto, 583 + nLargura, 250);
        FotoImg->show();
    }
    MTexto->setGeometry(80, 5, 583 + nLargura, alturaTexto);
    Chk->setGeometry(8, 90 + nAltura, 665, 17);
    pnHint->setGeometry(6, 140 + nAltura, 599, 12);
}

int TAlerta2::Executa(const QString& texto, const QString& botoes)
{
    QString textoLimpo = texto;
    // CRLF is replaced first, so a Windows line end becomes one newline, not two.
    textoLimpo.replace("\r\n", "\n").replace(u'\r', u'\n');
    const QStringList opcoes = Separar(botoes);

    QString v;
    if (!(v = Parametro("TamanhoBotao")).isEmpty()) {
        nTamBotao = Inteiro("TamanhoBotao", v);
    }
    if (!(v = Parametro("Altura")).isEmpty()) {
        nAltura = Inteiro("Altura", v);
    }
    if (!(v = Parametro("Largura")).isEmpty()) {
        nLargura = Inteiro("Largura", v);
    }
    if (!(v = Parametro("Horizontal")).isEmpty()) {
        fHorizontal = Decimal("Horizontal", v);
    }
    if (!(v = Parametro("Vertical")).isEmpty()) {
        fVertical = Decimal("Vertical", v);
    }
    fTimer = Parametro("Timer");
    fChk = Parametro("Chk");
    if (!(v = Parametro("Foto")).isEmpty()) {
        QPixmap foto;
        if (!foto.load(v)) {
            throw ETecoro("Não foi possível abrir a imagem " + v.toStdString());
        }
        FotoImg->setPixmap(foto);
    }
    fAlinhamento = Parametro("Alinhamento");
    fFonte = Parametro("Fonte");
    // Unlike the other numbers, a bad FonteSize is not an error: 0 keeps the default size of 13.
    if (!(v = Parametro("FonteSize")).isEmpty()) {
        bool ok = false;
        const int n = v.trimmed().toInt(&ok);
        fFonteSize = ok ? n : 0;
    }
    fFonteStyle = Parametro("FonteStyle");
    AplicarTexto(textoLimpo);
    Construir();
    // Buttons are placed after this, so they sit below a text area that may have grown.
    AjustarAlturaAoTexto();

    bool ok = false;
    // A missing or unreadable btDefault means button 1; a number outside the buttons marks none.
    BtPadrao = Parametro("btDefault").trimmed().toInt(&ok);
    if (!ok) {
        BtPadrao = 1;
    }
    const int n = static_cast<int>(opcoes.size());
    const int w = nTamBotao;
    const int largura = width();
    for (int i = 0; i < n; ++i) {
        const QString& opcao = opcoes[i];
        const QStringList partes = opcao.split(u'|');
        // split always gives at least one piece. Without '|' the hint is the whole option, which
        // equals the caption, so the hint bar stays blank for that button.
        const QString caption = partes[0];
        const QString hint = partes.size() > 1 ? partes[1] : opcao;
        auto* bt = new QPushButton(caption, PnBotao);
        bt->setObjectName(QString("Bt%1").arg(i + 1));
        bt->setAccessibleName(QString(caption).remove(u'&'));
        bt->setFont(QFont("Verdana", 9, QFont::Bold));
        // Buttons are w wide with 7-pixel gaps and centred: at width 685, two buttons of 100 start
        // at 235+3 = 238 and 345.
        bt->setGeometry((largura - n * (w + 7)) / 2 + i * (w + 7) + 3, nAltura + 108, w, 30);
        bt->setAutoDefault(true);
        bt->installEventFilter(this);
        connect(bt, &QPushButton::clicked, this, [this, i] { BotaoClicado(i + 1); });
        FBotoes.append(bt);
        FCaptions.append(caption);
        FHints.append(hint);
    }

    // An empty or unreadable btEsc means the last button; 0 turns Escape off. It is also preset as
    // the answer, so closing without a choice returns it.
    const QString esc = Parametro("btEsc");
    FOpcaoEsc = esc.trimmed().toInt(&ok);
    if (esc.isEmpty() || !ok) {
        FOpcaoEsc = n;
    }
    FOpcaoEscolhida = FOpcaoEsc;

    QStyle::StandardPixmap icone = QStyle::SP_MessageBoxInformation;
    // One button makes a notice in green; more make a question. A matching Cor overrides the
    // colours, and VERMELHO also turns the window into an error with a beep.
    if (n == 1) {
        AplicarCores(kEsquemas[0].Externa, kEsquemas[0].Interna);
    }
    else {
        setWindowTitle(TituloJanela(QStringLiteral("Pergunta")));
        icone = QStyle::SP_MessageBoxQuestion;
    }
    const QString cor = Parametro("Cor").trimmed().toUpper();
    for (const TEsquema& e : kEsquemas) {
        if (cor == e.Nome) {
            AplicarCores(e.Externa, e.Interna);
            if (cor == "VERMELHO") {
                setWindowTitle(TituloJanela(QStringLiteral("Erro")));
                icone = QStyle::SP_MessageBoxCritical;
                Bipe();
            }
            else if (cor == "AMARELO") {
                icone = QStyle::SP_MessageBoxWarning;
            }
        }
    }
    // The icon says the kind as the colour does, for whoever does not tell the colours apart.
    Img->setPixmap(style()->standardIcon(icone).pixmap(64, 63));
    Img->setAccessibleName(icone == QStyle::SP_MessageBoxCritical   ? QStringLiteral("Erro")
                           : icone == QStyle::SP_MessageBoxQuestion ? QStringLiteral("Pergunta")
                           : icone == QStyle::SP_MessageBoxWarning  ? QStringLiteral("Atenção")
                                                                    : QStringLiteral("Informação"));

    if (!fChk.isEmpty()) {
        // The checkbox label is Chk's text before the first '=' and '|'; what follows '|' lists
        // the buttons that need the box ticked (see BotaoClicado).
        Chk->setText(fChk.section(u'=', 0, 0).section(u'|', 0, 0));
        Chk->show();
    }

    if (BtPadrao > 0 && BtPadrao <= n) {
        // Marked, so the operator sees what Enter answers before pressing it.
        QPushButton* padrao = FBotoes[BtPadrao - 1];
        padrao->setDefault(true);
        padrao->setStyleSheet(QStringLiteral("QPushButton { border: 3px solid rgb(5, 3, 52); border-radius: 4px; "
                                             "background-color: rgb(255, 255, 255); padding: 2px; }"
                                             "QPushButton:focus { border-color: rgb(255, 128, 0); }"));
        padrao->setAccessibleDescription(QStringLiteral("Resposta padrão (Enter)"));
        padrao->setFocus();
    }
    Img->show();
    // Focus is taken after the default button, so a visible checkbox starts with the focus.
    if (Chk->isVisibleTo(this)) {
        Chk->setFocus();
    }
    if (!fTimer.isEmpty()) {
        // Starts 10 ms later, from inside exec's event loop. An unreadable Timer counts 0 and ends
        // at once. All buttons are disabled and the default button's caption is kept for the
        // count; the first step runs at once so the number shows without waiting a second.
        QTimer::singleShot(10, this, [this] {
            bool ok = false;
            FContagemRestante = fTimer.trimmed().toInt(&ok);
            if (!ok) {
                FContagemRestante = 0;
            }
            FContando = true;
            for (QPushButton* bt : FBotoes) {
                bt->setEnabled(false);
            }
            if (BtPadrao > 0 && BtPadrao <= FBotoes.size()) {
                FCaptionPadrao = FBotoes[BtPadrao - 1]->text();
            }
            FContagem = new QTimer(this);
            FContagem->setInterval(1000);
            connect(FContagem, &QTimer::timeout, this, &TAlerta2::PassoDaContagem);
            PassoDaContagem();
            FContagem->start();
        });
    }
    exec();
    // exec's result is not used: whether Accepted or Rejected, the answer is FOpcaoEscolhida.
    return FOpcaoEscolhida;
}

void TAlerta2::AplicarTexto(const QString& texto)
{
    QFont fonte("Verdana", 13, QFont::Bold);
    if (!fFonte.isEmpty()) {
        fonte.setFamily(fFonte);
    }
    if (fFonteSize > 0) {
        fonte.setPointSize(fFonteSize);
    }
    // Only NONE changes the style, removing the bold.
    if (fFonteStyle.trimmed().compare("NONE", Qt::CaseInsensitive) == 0) {
        fonte.setBold(false);
    }
    MTexto->setFont(fonte);
    Qt::Alignment alinhamento = Qt::AlignHCenter;
    if (fAlinhamento.trimmed().compare("LEFT", Qt::CaseInsensitive) == 0) {
        alinhamento = Qt::AlignLeft;
    }
    else if (fAlinhamento.trimmed().compare("RIGHT", Qt::CaseInsensitive) == 0) {
        alinhamento = Qt::AlignRight;
    }
    QTextOption opcaoTexto(alinhamento);
    // Long words break anywhere, so the fixed width never needs a horizontal bar.
    opcaoTexto.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    MTexto->document()->setDefaultTextOption(opcaoTexto);
    MTexto->setPlainText(texto);
    MTexto->setAccessibleName(texto);
}

void TAlerta2::AjustarAlturaAoTexto()
{
    // The whole notice is read without scrolling: the box grows to its text, up to what the screen holds.
    QTextDocument* doc = MTexto->document();
    // Laid out at the widget's width so the height is that of the wrapped text.
    doc->setTextWidth(MTexto->width());
    const int falta = qCeil(doc->size().height()) - MTexto->height();
    if (falta <= 0) {
        return;
    }
    int maximo = falta;
    if (const QScreen* tela = screen()) {
        // Keeps the window 80 pixels short of the screen's available height; any text beyond that
        // scrolls.
        maximo = std::max(0, tela->availableGeometry().height() - 80 - height());
    }
    nAltura += std::min(falta, maximo);
    Construir();
}

// Example with Timer 3: the default button reads OK(3), OK(2), OK(1) a second apart. On the next
// tick the timer stops and only that button is enabled; 100 ms later the dialog closes answering
// BtPadrao, even when that number names no button.
void TAlerta2::PassoDaContagem()
{
    QPushButton* padrao = BtPadrao > 0 && BtPadrao <= FBotoes.size() ? FBotoes[BtPadrao - 1] : nullptr;
    if (FContagemRestante > 0) {
        if (padrao != nullptr) {
            padrao->setText(QString("%1(%2)").arg(FCaptionPadrao).arg(FContagemRestante));
        }
        --FContagemRestante;
        return;
    }
    FContagem->stop();
    if (padrao != nullptr) {
        padrao->setEnabled(true);
    }
    QTimer::singleShot(100, this, [this] {
        FOpcaoEscolhida = BtPadrao;
        FContando = false;
        done(QDialog::Accepted);
    });
}

// Clicks during a countdown are ignored. When the button's number appears after '|' in Chk and the
// box is unticked, the Esc option is recorded and the window stays open.
void TAlerta2::BotaoClicado(int numero)
{
    if (FContando) {
        return;
    }
    if (!fChk.isEmpty() && fChk.section(u'|', 1).contains(QString::number(numero)) && !Chk->isChecked()) {
        FOpcaoEscolhida = FOpcaoEsc;
        return;
    }
    FOpcaoEscolhida = numero;
    done(QDialog::Accepted);
}

void TAlerta2::keyPressEvent(QKeyEvent* evento)
{
    if (evento->key() == Qt::Key_Escape) {
        // Escape is swallowed, not passed on to QDialog, while counting, whenever Timer is set,
        // and when btEsc is 0.
        if (!FContando && fTimer.isEmpty() && FOpcaoEsc != 0) {
            FOpcaoEscolhida = FOpcaoEsc;
            done(QDialog::Rejected);
        }
        return;
    }
    // The window sees keys first: a letter typed without Alt still presses the button it marks.
    const QString letra = evento->text().toUpper();
    if (!FContando && letra.size() == 1 && letra[0].isLetterOrNumber() &&
        !(evento->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        for (int i = 0; i < FCaptions.size(); ++i) {
            // Matches the letter after '&' in the caption: "&Sim" answers S. click goes through
            // BotaoClicado, so the checkbox rule still holds.
            const qsizetype e = FCaptions[i].indexOf(u'&');
            if (e >= 0 && e + 1 < FCaptions[i].size() && FCaptions[i].mid(e + 1, 1).toUpper() == letra) {
                FBotoes[i]->setFocus();
                FBotoes[i]->click();
                return;
            }
        }
    }
    QDialog::keyPressEvent(evento);
}

void TAlerta2::showEvent(QShowEvent* evento)
{
    QDialog::showEvent(evento);
    // Only on the first show: Horizontal moves the window by that fraction of the current x, and
    // Vertical by that many pixels. An x of 400 with Horizontal 0.5 gives 600.
    if (!FAtivado) {
        FAtivado = true;
        if (fHorizontal != 0 || fVertical != 0) {
            move(x() + qRound(x() * fHorizontal), y() + qRound(fVertical));
        }
    }
}

void TAlerta2::closeEvent(QCloseEvent* evento)
{
    // Closing from the title bar is refused during a countdown.
    if (FContando) {
        evento->ignore();
        return;
    }
    // A choice already made stands.
    if (FOpcaoEscolhida == 0) {
        FOpcaoEscolhida = FOpcaoEsc;
    }
    evento->accept();
    done(QDialog::Rejected);
}

bool TAlerta2::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::FocusIn) {
        const qsizetype i = FBotoes.indexOf(qobject_cast<QPushButton*>(objeto));
        if (i >= 0) {
            // Shows "caption -> hint" for the focused button, or clears the bar when the two are
            // the same.
            pnHint->setText(FHints[i] != FCaptions[i] ? FCaptions[i] + " -> " + FHints[i] : QString());
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

namespace {

QPointer<QWidget>& JanelaDosAlertas()
{
    // QPointer becomes null once the window is destroyed, so a deleted main window is never used
    // as the parent.
    static QPointer<QWidget> janela;
    return janela;
}

} // namespace

void DefinirJanelaDosAlertas(QWidget* janela)
{
    JanelaDosAlertas() = janela;
}

int MostrarAlerta(const QString& texto, const QString& botoes, const QString& parametros)
{
    try {
        // Over the dialog already open, else over the main window; without either it blocks the whole program.
        QWidget* pai = QApplication::activeModalWidget();
        if (pai == nullptr) {
            pai = JanelaDosAlertas();
        }
        TAlerta2 alerta(pai);
        if (pai != nullptr) {
            // Blocks only the parent's window.
            alerta.setWindowModality(Qt::WindowModal);
        }
        alerta.SetParametros(parametros);
        return alerta.Executa(texto, botoes);
    }
    catch (const std::exception& e) {
        QMessageBox::critical(nullptr, TituloJanela(QStringLiteral("Erro")), QString::fromStdString(e.what()));
        return 0;
    }
}

void InstalarAvisosAlerta()
{
    // Static so it outlives every call; DefinirAvisos receives only its address.
    static TkoAvisosAlerta avisos;
    DefinirAvisos(&avisos);
}

} // namespace tecoro
