// The program's style: the toolkit's own, except that the picture of the menu bar's overflow button is read
// when it is first drawn. Reading it while the menu bar is built would load every image-format plugin (and
// the SVG library) before the window's first frame, for a button seldom shown.
#pragma once

#include <QProxyStyle>

namespace tecoro {

class TkoEstiloPrograma : public QProxyStyle
{
public:
    // base: the style being wrapped (taken over); null for the default one.
    explicit TkoEstiloPrograma(QStyle* base = nullptr);
    QIcon standardIcon(StandardPixmap icone, const QStyleOption* opcao = nullptr,
                       const QWidget* widget = nullptr) const override;
};

} // namespace tecoro
