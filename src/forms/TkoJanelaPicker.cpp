/*
 * Builds the shared picker window: a modal tool dialog with a bold white-on-navy caption strip.
 * When shown, the window is placed at Esquerda/Topo, pulled back inside the primary screen.
 */
#include "forms/TkoJanelaPicker.h"

#include "forms/TkoTituloJanela.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace tecoro {

TkoJanelaPicker::TkoJanelaPicker(const QString& titulo, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(TituloJanela(titulo));
    setWindowFlag(Qt::Tool);
    setModal(true);
    FFaixa = new QLabel(" " + titulo, this);
    FFaixa->setObjectName("FaixaTitulo");
    QPalette p = FFaixa->palette();
    p.setColor(QPalette::Window, QColor(0, 0, 128));
    p.setColor(QPalette::WindowText, Qt::white);
    FFaixa->setPalette(p);
    FFaixa->setAutoFillBackground(true);
    QFont f = FFaixa->font();
    f.setBold(true);
    FFaixa->setFont(f);
    // The strip is sized again in showEvent, because subclasses set the window's final size after
    // this constructor runs.
    FFaixa->setGeometry(0, 0, width(), kAlturaFaixa);
}

void TkoJanelaPicker::showEvent(QShowEvent* evento)
{
    FFaixa->setGeometry(0, 0, width(), kAlturaFaixa);
    QDialog::showEvent(evento);
    // Either coordinate left at -1 skips placement entirely, keeping the dialog's default
    // position.
    if (Esquerda < 0 || Topo < 0) {
        return;
    }
    const QRect tela = QGuiApplication::primaryScreen()->geometry();
    int x = Esquerda;
    int y = Topo;
    // E.g. screen right edge 1919, width 360, Esquerda 1700: 2060 passes 1909, so x becomes 1549.
    if (x + width() > tela.right() - 10) {
        x = tela.right() - 10 - width();
    }
    if (y + height() > tela.bottom() - 60) {
        y = tela.bottom() - 60 - height();
    }
    // A window bigger than the room left is pinned to the screen's left or top edge rather than
    // pushed off it.
    move(std::max(x, tela.left()), std::max(y, tela.top()));
}

} // namespace tecoro
