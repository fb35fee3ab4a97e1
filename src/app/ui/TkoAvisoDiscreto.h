// A notice drawn over the window that neither blocks nor takes the focus, so the operator keeps typing
// while it shows. Window thread only.
#pragma once

#include <QLabel>
#include <QStringList>

class QTimer;

namespace tecoro {

class TkoAvisoDiscreto : public QLabel
{
public:
    // Placed at geometria inside pai; hidden until the first notice.
    TkoAvisoDiscreto(QWidget* pai, const QRect& geometria);

    // Shows the line (under the ones still showing, at most three) for duracaoMs milliseconds from now.
    // A click hides it at once.
    void Mostrar(const QString& linha, int duracaoMs = 10000);
    QStringList Linhas() const { return FLinhas; }

protected:
    void mousePressEvent(QMouseEvent* evento) override;

private:
    void Esconder();

    QStringList FLinhas;
    QTimer* FTempo;
};

} // namespace tecoro
