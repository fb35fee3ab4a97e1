// The look of a command button with the focus: an orange frame on a light orange ground, black text. The
// platform styles draw no focus mark for a focus that did not come from the keyboard, and none at all on flat
// icons; the cashier must always see where Enter and Space go. Set on the buttons themselves (a style sheet
// would route every widget of the window through the style-sheet machinery, at every paint).
#pragma once

#include <QProxyStyle>

namespace tecoro {

class TkoEstiloFoco : public QProxyStyle
{
public:
    // Wraps the platform's default style; pai owns it and must outlive the buttons it is set on.
    explicit TkoEstiloFoco(QObject* pai);
    void drawControl(ControlElement elemento, const QStyleOption* opcao, QPainter* pintor,
                     const QWidget* widget = nullptr) const override;
};

} // namespace tecoro
