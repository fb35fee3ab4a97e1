// The payments recorded while the next charge is typed, listed over the logo until the cashier marks them
// seen: it neither blocks nor takes the focus, so the typing goes on. Its look (white, framed, titled as
// earlier charges) keeps it from being read as the charge on screen. Window thread only.
#pragma once

#include <QFrame>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;

namespace tecoro {

class TkoAvisoDiscreto : public QFrame
{
public:
    // Placed at geometria inside pai; hidden until the first payment.
    TkoAvisoDiscreto(QWidget* pai, const QRect& geometria);

    // Adds the line under the ones listed and shows the list; every line stays until "Visto".
    void Mostrar(const QString& linha);
    QStringList Linhas() const { return FLinhas; }
    // "Visto" (a click or Alt+V): empties and hides the list.
    void Esconder();

private:
    void Encaixar();

    QStringList FLinhas;
    QLabel* FTitulo;
    QListWidget* FLista;
    QPushButton* FVisto;
};

} // namespace tecoro
