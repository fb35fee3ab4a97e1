/*
 * Exported with C linkage so the report code can resolve it by name. It opens Qt's modal print
 * preview on a high-resolution printer set to the requested paper with no margins. The preview
 * repaints through the request's Pintar callback whenever it asks, and the function returns when
 * the dialog closes.
 */
#include "printing/ui/TkoPreviaA4.h"

#include <QMarginsF>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>

extern "C" Q_DECL_EXPORT void TecoroMostrarPrevia(const tecoro::TkoPedidoPrevia& pedido)
{
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setPageSize(QPageSize(pedido.Papel));
    impressora.setFullPage(true);
    impressora.setPageMargins(QMarginsF(0, 0, 0, 0));
    impressora.setDocName(pedido.Titulo);
    QPrintPreviewDialog previa(&impressora, pedido.Pai);
    previa.setWindowTitle(pedido.TituloJanela);
    QObject::connect(&previa, &QPrintPreviewDialog::paintRequested, &previa,
                     [&pedido](QPrinter* destino) { pedido.Pintar(*destino); });
    if (auto* vista = previa.findChild<QPrintPreviewWidget*>()) {
        if (pedido.LarguraDaPagina) {
            vista->fitToWidth();
        }
        else {
            vista->setZoomMode(QPrintPreviewWidget::CustomZoom);
            vista->setZoomFactor(pedido.Zoom);
        }
    }
    previa.exec();
}
