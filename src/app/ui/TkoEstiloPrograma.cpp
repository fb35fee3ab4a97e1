/*
 * A proxy style that, for the two toolbar extension icons only, returns an icon whose engine asks
 * the base style for the real icon on first use and keeps it. Every engine query goes through
 * Icone, so painting, sizing or even isNull is what triggers the creation. Every other standard
 * icon comes straight from the base style.
 */
#include "app/ui/TkoEstiloPrograma.h"

#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace tecoro {

namespace {

// An icon whose pictures are made by criar at the first time they are asked for.
class TMotorAdiado : public QIconEngine
{
public:
    explicit TMotorAdiado(std::function<QIcon()> criar) : FCriar(std::move(criar)) {}

    void paint(QPainter* pintor, const QRect& area, QIcon::Mode modo, QIcon::State estado) override
    {
        Icone().paint(pintor, area, Qt::AlignCenter, modo, estado);
    }
    QPixmap pixmap(const QSize& tamanho, QIcon::Mode modo, QIcon::State estado) override
    {
        return Icone().pixmap(tamanho, modo, estado);
    }
    QPixmap scaledPixmap(const QSize& tamanho, QIcon::Mode modo, QIcon::State estado, qreal escala) override
    {
        // escala is passed as the device pixel ratio of QIcon's pixmap overload.
        return Icone().pixmap(tamanho, escala, modo, estado);
    }
    QSize actualSize(const QSize& tamanho, QIcon::Mode modo, QIcon::State estado) override
    {
        return Icone().actualSize(tamanho, modo, estado);
    }
    QList<QSize> availableSizes(QIcon::Mode modo, QIcon::State estado) override
    {
        return Icone().availableSizes(modo, estado);
    }
    // Even this check creates the icon, since emptiness is known only once it exists.
    bool isNull() override { return Icone().isNull(); }
    QString key() const override { return QStringLiteral("tecoro-adiado"); }
    // The copy takes FCriar and FIcone, so a clone made after the first use keeps the picture, and
    // one made before creates its own.
    QIconEngine* clone() const override { return new TMotorAdiado(*this); }

private:
    const QIcon& Icone()
    {
        if (!FIcone) {
            FIcone = FCriar();
        }
        return *FIcone;
    }

    std::function<QIcon()> FCriar;
    std::optional<QIcon> FIcone;
};

} // namespace

TkoEstiloPrograma::TkoEstiloPrograma(QStyle* base) : QProxyStyle(base) {}

QIcon TkoEstiloPrograma::standardIcon(StandardPixmap icone, const QStyleOption* opcao, const QWidget* widget) const
{
    if (icone != SP_ToolBarHorizontalExtensionButton && icone != SP_ToolBarVerticalExtensionButton) {
        return QProxyStyle::standardIcon(icone, opcao, widget);
    }
    // The option is not kept: the pictures of these icons do not depend on it.
    QPointer<QStyle> base = baseStyle();
    QPointer<const QWidget> alvo = widget;
    return QIcon(new TMotorAdiado(
        [base, icone, alvo] { return base ? base->standardIcon(icone, nullptr, alvo.data()) : QIcon(); }));
}

} // namespace tecoro
