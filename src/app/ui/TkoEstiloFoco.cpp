/*
 * Draws a push button that has the focus itself and hands every other element and every unfocused
 * button to the wrapped style. The frame is stroked and filled first, then the label is drawn
 * inset by the stroke's width, with the focus flag cleared and black text.
 */
#include "app/ui/TkoEstiloFoco.h"

#include <QPainter>
#include <QStyleOptionButton>

namespace tecoro {

namespace {

const QColor kMoldura(255, 140, 0);
const QColor kFundo(255, 243, 214);
constexpr int kEspessura = 3;
constexpr qreal kRaio = 4;

} // namespace

TkoEstiloFoco::TkoEstiloFoco(QObject* pai)
{
    // Parented rather than built from a base style, so QProxyStyle wraps the application's default
    // style while pai owns this one.
    setParent(pai);
}

void TkoEstiloFoco::drawControl(ControlElement elemento, const QStyleOption* opcao, QPainter* pintor,
                                const QWidget* widget) const
{
    const auto* botao = qstyleoption_cast<const QStyleOptionButton*>(opcao);
    if (elemento != CE_PushButton || botao == nullptr || !(botao->state & State_HasFocus)) {
        QProxyStyle::drawControl(elemento, opcao, pintor, widget);
        return;
    }
    pintor->save();
    pintor->setRenderHint(QPainter::Antialiasing);
    pintor->setPen(QPen(kMoldura, kEspessura));
    pintor->setBrush(kFundo);
    // A pen is centred on the path, so an inset of 1.5px keeps the whole 3px stroke inside the
    // button's rectangle.
    const qreal meia = kEspessura / 2.0;
    pintor->drawRoundedRect(QRectF(botao->rect).adjusted(meia, meia, -meia, -meia), kRaio, kRaio);
    pintor->restore();
    // The text or icon over it, without the platform's own focus mark.
    QStyleOptionButton rotulo(*botao);
    rotulo.rect = botao->rect.adjusted(kEspessura, kEspessura, -kEspessura, -kEspessura);
    // Without the focus flag the base style adds no focus rectangle of its own to the label.
    rotulo.state &= ~State_HasFocus;
    rotulo.palette.setColor(QPalette::ButtonText, Qt::black);
    QProxyStyle::drawControl(CE_PushButtonLabel, &rotulo, pintor, widget);
}

} // namespace tecoro
