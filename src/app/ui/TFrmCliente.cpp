/*
 * Draws the customer's window from the state held in FSequencia: Mostrar and MostrarDevolucao pass
 * new input to it, and a 250 ms timer passes it the clock. When Passar, Receber or Devolucao
 * returns true, Atualizar sets each label's text and the window's colours for the state, then
 * Dispor places and sizes the labels to fit the window. Between those changes only the countdown
 * line is redrawn. A pending charge is laid out around a QR code drawn in device pixels and cached
 * by its text and size; every other state stacks the shop's name, logo, title and amount. If the
 * window system activates this window, the activation is handed back to the cashier's window.
 */
#include "app/ui/TFrmCliente.h"

#include "domain/TkoAmbiente.h"
#include "domain/TkoRelogio.h"
#include "domain/TkoUtil.h"
#include "forms/TkoQRCodeTela.h"
#include "platform/TkoPlataforma.h"
#include "storage/TkoConfig.h"

#include <QEvent>
#include <QLabel>
#include <QPixmap>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace tecoro {

namespace {

const QColor kAzulLoja(5, 3, 52);
const QColor kVerdePago(131, 216, 188);
const QColor kVermelhoEncerrada(255, 112, 112);
const QColor kLilasDevolucao(200, 176, 236);
// How often the sequence gets the time and the countdown is redrawn, so a shown second changes at
// most a quarter second after the real one.
constexpr int kTickMs = 250;

// Each label starts hidden, centred and unable to take the focus. Dispor shows only the labels the
// state needs, and sets each pixel size later.
QLabel* Rotulo(QWidget* pai, const char* nome, bool negrito)
{
    auto* l = new QLabel(pai);
    l->setObjectName(nome);
    l->setAlignment(Qt::AlignCenter);
    l->setFocusPolicy(Qt::NoFocus);
    QFont f(QStringLiteral("Verdana"));
    f.setStyleHint(QFont::SansSerif);
    f.setBold(negrito);
    l->setFont(f);
    l->hide();
    return l;
}

// The largest font up to pixels for which the label's text fits its width on one line.
void AjustarFonte(QLabel* rotulo, int pixels)
{
    QFont f = rotulo->font();
    f.setPixelSize(std::max(8, pixels));
    const int largura = rotulo->width();
    const int texto = QFontMetrics(f).horizontalAdvance(rotulo->text());
    // The size is scaled by the ratio of room to text, never below 8 px. For example, a 400 px
    // label whose text is 500 px wide at 60 px gets 60*400/500 = 48 px. A label with no width yet
    // keeps the requested size.
    if (texto > largura && largura > 0) {
        f.setPixelSize(std::max(8, f.pixelSize() * largura / texto));
    }
    rotulo->setFont(f);
}

// Both the charge screens and the refund title show amounts this way: the prefix followed by
// TkoMoeda's own formatting.
QString Reais(TkoMoeda valor)
{
    return QStringLiteral("R$ ") + QString::fromStdString(valor.Formatar());
}

// An empty setting gives a null image, so Dispor shows no logo. A relative path is joined to the
// program's folder, and a file that cannot be read also gives a null QImage.
QImage LogoDaLoja()
{
    std::string arquivo = Aparar(LerConfig(config::wLogoLoja));
    if (arquivo.empty()) {
        return {};
    }
    if (std::filesystem::path(arquivo).is_relative()) {
        arquivo = PastaDoPrograma() + arquivo;
    }
    return QImage(QString::fromStdString(arquivo));
}

} // namespace

// Qt::WindowDoesNotAcceptFocus and the attributes below keep the keyboard on the cashier's window.
// With WA_QuitOnClose off, closing this window never counts toward quitting the application.
TFrmCliente::TFrmCliente(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName("FrmCliente");
    setWindowTitle(QStringLiteral("Tecoro — Cliente"));
    // The cashier keeps typing while this window shows, changes and moves between screens.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setAttribute(Qt::WA_QuitOnClose, false);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
    resize(800, 600);

    // The logo is read only once, here, so a changed setting shows only in a new window.
    FLogo = LogoDaLoja();
    LbLoja = Rotulo(this, "LbLoja", true);
    ImgLogo = Rotulo(this, "ImgLogo", false);
    LbTitulo = Rotulo(this, "LbTitulo", true);
    LbValor = Rotulo(this, "LbValor", true);
    LbComentario = Rotulo(this, "LbComentario", false);
    // Only the comment may wrap. Every other label relies on AjustarFonte to fit on one line.
    LbComentario->setWordWrap(true);
    LbTempo = Rotulo(this, "LbTempo", false);
    ImgQRCode = Rotulo(this, "ImgQRCode", false);
    ImgQRCode->setAutoFillBackground(false);

    FRelogio = new QTimer(this);
    FRelogio->setInterval(kTickMs);
    // On each tick, a state change reported by the sequence redraws the whole window; otherwise
    // only the countdown text is refreshed.
    connect(FRelogio, &QTimer::timeout, this, [this] {
        if (FSequencia.Passar(Agora())) {
            Atualizar();
        }
        else {
            AtualizarTempo();
        }
    });
    FRelogio->start();
    // Draws whatever state the sequence starts in, without waiting for the first tick.
    Atualizar();
}

// The sequence decides whether this view changes what is shown, and only then is the window
// redrawn.
void TFrmCliente::Mostrar(const TkoVistaCliente& vista)
{
    if (FSequencia.Receber(vista, Agora())) {
        Atualizar();
    }
}

void TFrmCliente::MostrarDevolucao(const TkoMoeda& valor)
{
    if (FSequencia.Devolucao(valor, Agora())) {
        Atualizar();
    }
}

// Every size comes from the window's size, so each resize lays everything out again and may redraw
// the QR code at the new side.
void TFrmCliente::resizeEvent(QResizeEvent* evento)
{
    QWidget::resizeEvent(evento);
    Dispor();
}

void TFrmCliente::changeEvent(QEvent* evento)
{
    QWidget::changeEvent(evento);
    // Some window systems activate every window shown, or the one clicked, whatever it asks: the keyboard goes
    // back to the cashier at once.
    if (evento->type() == QEvent::ActivationChange && isActiveWindow() && FCaixa != nullptr && FCaixa->isVisible()) {
        // A zero-length timer lets the current activation finish before it is handed back. The
        // QPointer copy is null if the cashier's window has gone by then.
        QTimer::singleShot(0, FCaixa, [caixa = FCaixa] {
            if (caixa != nullptr) {
                caixa->activateWindow();
            }
        });
    }
}

// The palette's Window colour is painted because autoFillBackground is on, and the labels inherit
// WindowText for their text.
void TFrmCliente::DefinirFundo(const QColor& fundo, const QColor& letra)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, fundo);
    p.setColor(QPalette::WindowText, letra);
    setPalette(p);
}

void TFrmCliente::Atualizar()
{
    // Text is set on every label whatever the state; Dispor later decides which labels show.
    const TkoVistaCliente& v = FSequencia.Vista();
    LbLoja->setText(QString::fromStdString(v.Loja));
    LbValor->setText(Reais(v.Valor));
    // A test charge tells the customer, before the comment, that paying it moves no money.
    LbComentario->setText(QString::fromStdString(
        v.Homologacao
            ? std::string(kMarcaHomologacao) + (Aparar(v.Comentario).empty() ? "" : " · ") + Aparar(v.Comentario)
            : Aparar(v.Comentario)));
    // ecPendente sets no title because its layout never shows LbTitulo; it shows the QR code,
    // amount, comment and countdown instead.
    switch (FSequencia.Estado()) {
    case TkoEstadoCliente::ecOcioso:
        LbTitulo->setText(QStringLiteral("Pague com PIX"));
        DefinirFundo(kAzulLoja, Qt::white);
        break;
    case TkoEstadoCliente::ecPendente:
        DefinirFundo(Qt::white, kAzulLoja);
        break;
    case TkoEstadoCliente::ecPago:
        LbTitulo->setText(QStringLiteral("Pagamento recebido"));
        DefinirFundo(kVerdePago, Qt::black);
        break;
    case TkoEstadoCliente::ecExpirado:
        LbTitulo->setText(QStringLiteral("Cobrança expirada"));
        DefinirFundo(kVermelhoEncerrada, Qt::black);
        break;
    case TkoEstadoCliente::ecCancelado:
        LbTitulo->setText(QStringLiteral("Cobrança cancelada"));
        DefinirFundo(kVermelhoEncerrada, Qt::black);
        break;
    // The title carries the amount the sequence recorded for the refund, and Dispor hides LbValor
    // in this state.
    case TkoEstadoCliente::ecDevolucao:
        LbTitulo->setText(QStringLiteral("Devolução de ") + Reais(FSequencia.ValorDevolvido()) +
                          QStringLiteral(" realizada"));
        DefinirFundo(kLilasDevolucao, Qt::black);
        break;
    }
    // Dispor runs after the texts are set, so every size is fitted to the new text.
    AtualizarTempo();
    Dispor();
}

void TFrmCliente::AtualizarTempo()
{
    if (FSequencia.Estado() != TkoEstadoCliente::ecPendente) {
        LbTempo->clear();
        return;
    }
    // Seconds left until the view's expiry, clamped to zero once past. For example, 3725 s shows
    // 1:02:05 and 125 s shows 02:05.
    const auto resta = std::chrono::duration_cast<std::chrono::seconds>(FSequencia.Vista().Expiracao - Agora());
    const long long s = std::max<long long>(0, resta.count());
    const QString texto = s >= 3600 ? QString::asprintf("%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60)
                                    : QString::asprintf("%02lld:%02lld", s / 60, s % 60);
    const QString linha = QStringLiteral("Tempo restante: ") + texto;
    // Only the length is compared: it changes when the hour field appears or goes, as from 1:00:00
    // to 59:59, and on the first line after a clear.
    const bool outraLargura = linha.size() != LbTempo->text().size();
    LbTempo->setText(linha);
    if (outraLargura) {
        Dispor(); // its type is fitted to the line's length (past an hour the line grows)
    }
}

void TFrmCliente::Dispor()
{
    const int w = width();
    const int h = height();
    // m is the margin: a 24th of the shorter side, never under 8 px. An 800×600 window gives 25.
    const int m = std::max(8, std::min(w, h) / 24);
    for (QLabel* l : {LbLoja, ImgLogo, LbTitulo, LbValor, LbComentario, LbTempo, ImgQRCode}) {
        l->hide();
    }
    const TkoEstadoCliente estado = FSequencia.Estado();
    if (estado == TkoEstadoCliente::ecPendente) {
        // The QR code takes all the room it can; the amount, the comment and the time share the rest.
        QRect areaQR;
        QRect texto;
        // In landscape, the square sits on the right, at most 11/20 of the width, centred
        // vertically. At 800×600 with m=25, the side is min(550, 440) = 440 and the text column
        // left of it is 285 wide.
        if (w >= h) {
            const int lado = std::min(h - 2 * m, w * 11 / 20);
            areaQR = QRect(w - m - lado, (h - lado) / 2, lado, lado);
            texto = QRect(m, m, w - lado - 3 * m, h - 2 * m);
        }
        else {
            // In portrait, the square sits at the bottom, at most 3/5 of the height, centred
            // across. At 600×800 with m=25, the side is min(550, 480) = 480.
            const int lado = std::min(w - 2 * m, h * 3 / 5);
            areaQR = QRect((w - lado) / 2, h - m - lado, lado, lado);
            texto = QRect(m, m, w - 2 * m, h - lado - 3 * m);
        }
        ImgQRCode->setGeometry(areaQR);
        // The side is asked in device pixels: a 440 px area on a ratio-2 screen is drawn at 880.
        // If drawing gives a null image, the label stays hidden.
        DesenharQR(static_cast<int>(areaQR.width() * devicePixelRatioF()));
        ImgQRCode->setVisible(!FQRDesenhado.isNull());
        // From top to bottom, the text column gives two fifths to the amount, two fifths to the
        // comment and one fifth to the countdown.
        const int th = texto.height();
        LbValor->setGeometry(texto.x(), texto.y(), texto.width(), th * 2 / 5);
        AjustarFonte(LbValor, std::min(th / 5, h / 7));
        LbComentario->setGeometry(texto.x(), texto.y() + th * 2 / 5, texto.width(), th * 2 / 5);
        QFont f = LbComentario->font();
        // The comment wraps, so it gets a fixed size of at least 10 px instead of being shrunk to
        // one line.
        f.setPixelSize(std::max(10, std::min(th / 12, h / 18)));
        LbComentario->setFont(f);
        LbTempo->setGeometry(texto.x(), texto.y() + th * 4 / 5, texto.width(), th / 5);
        AjustarFonte(LbTempo, std::min(th / 12, h / 16));
        LbValor->show();
        LbComentario->setVisible(!LbComentario->text().isEmpty());
        LbTempo->show();
        return;
    }
    // Leaving the pending state drops the cached QR code, so the next pending charge is drawn anew
    // even when its text and side are the same.
    FQRDesenhado = QImage();
    FQRTexto.clear();
    ImgQRCode->clear();
    const int largura = w - 2 * m;
    int y = m;
    if (!LbLoja->text().isEmpty()) {
        LbLoja->setGeometry(m, y, largura, h / 8);
        AjustarFonte(LbLoja, h / 12);
        LbLoja->show();
    }
    // The name's band is kept even when the name is empty, so the logo and title stay in place.
    y += h / 8;
    if (!FLogo.isNull()) {
        const int alto = h / 4;
        ImgLogo->setGeometry(m, y, largura, alto);
        ImgLogo->setPixmap(
            QPixmap::fromImage(FLogo.scaled(largura, alto, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        ImgLogo->show();
    }
    // The title sits at 2/5 of the height and the amount at 3/5, whether or not there is a logo.
    LbTitulo->setGeometry(m, h * 2 / 5, largura, h / 6);
    AjustarFonte(LbTitulo, h / 9);
    LbTitulo->show();
    // The idle screen shows no amount, and a refund already has its amount in the title.
    if (estado != TkoEstadoCliente::ecOcioso && estado != TkoEstadoCliente::ecDevolucao) {
        LbValor->setGeometry(m, h * 3 / 5, largura, h / 6);
        AjustarFonte(LbValor, h / 10);
        LbValor->show();
    }
}

void TFrmCliente::DesenharQR(int lado)
{
    const std::string& texto = FSequencia.Vista().QRCode;
    // Dispor calls this on every layout, so the QR code is drawn again only when its text or side
    // changed, or when nothing is cached.
    if (texto == FQRTexto && lado == FQRLado && !FQRDesenhado.isNull()) {
        return;
    }
    FQRTexto = texto;
    FQRLado = lado;
    FQRDesenhado = DesenharQRCodeTela(texto, lado);
    QPixmap imagem = QPixmap::fromImage(FQRDesenhado);
    // Drawn in the screen's own pixels, so no scaling makes one module wider than another.
    imagem.setDevicePixelRatio(devicePixelRatioF());
    ImgQRCode->setPixmap(imagem);
}

} // namespace tecoro
