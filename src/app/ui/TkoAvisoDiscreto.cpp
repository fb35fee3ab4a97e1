#include "app/ui/TkoAvisoDiscreto.h"

#include <QTimer>

namespace tecoro {

TkoAvisoDiscreto::TkoAvisoDiscreto(QWidget* pai, const QRect& geometria) : QLabel(pai), FTempo(new QTimer(this))
{
    setGeometry(geometria);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
    setStyleSheet(QStringLiteral("background-color: rgb(131, 216, 188); color: black; border: 2px solid rgb(5, 3, "
                                 "52); font-family: Verdana; font-size: 17px; font-weight: bold; padding: 4px;"));
    FTempo->setSingleShot(true);
    connect(FTempo, &QTimer::timeout, this, &TkoAvisoDiscreto::Esconder);
    hide();
}

void TkoAvisoDiscreto::Mostrar(const QString& linha, int duracaoMs)
{
    FLinhas.append(linha);
    while (FLinhas.size() > 3) {
        FLinhas.removeFirst();
    }
    setText(FLinhas.join(QLatin1Char('\n')));
    raise();
    show();
    FTempo->start(duracaoMs);
}

void TkoAvisoDiscreto::mousePressEvent(QMouseEvent* evento)
{
    QLabel::mousePressEvent(evento);
    Esconder();
}

void TkoAvisoDiscreto::Esconder()
{
    FTempo->stop();
    FLinhas.clear();
    clear();
    hide();
}

} // namespace tecoro
