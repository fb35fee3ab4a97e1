// The customer's window ("Tecoro — Cliente"): the charge to pay, large enough to read at a metre, on a screen
// turned to the customer. It has no controls and never takes the focus from the cashier's window; every size
// follows the window's own. Window thread only.
#pragma once

#ifndef Q_MOC_RUN
#include "app/ui/TkoSequenciaCliente.h"
#endif

#include <QImage>
#include <QPointer>
#include <QWidget>

class QLabel;
class QTimer;

namespace tecoro {

class TFrmCliente : public QWidget
{
    Q_OBJECT
public:
    // A top-level window, hidden until shown. The shop's logo is read from the setting's file, when there is one.
    explicit TFrmCliente(QWidget* parent = nullptr);

    // What the cashier's window shows now.
    void Mostrar(const tecoro::TkoVistaCliente& vista);
    // A refund the bank has made, of valor.
    void MostrarDevolucao(const tecoro::TkoMoeda& valor);

    // The cashier's window, which gets the activation back should the window system give it to this one.
    void DefinirCaixa(QWidget* caixa) { FCaixa = caixa; }

    TkoEstadoCliente Estado() const { return FSequencia.Estado(); }
    // The QR code as drawn (device pixels): null unless a charge is pending.
    QImage QRCodeDesenhado() const { return FQRDesenhado; }

protected:
    void resizeEvent(QResizeEvent* evento) override;
    void changeEvent(QEvent* evento) override;

private:
    void Atualizar();
    void AtualizarTempo();
    void Dispor();
    void DefinirFundo(const QColor& fundo, const QColor& letra);
    void DesenharQR(int lado);

    TkoSequenciaCliente FSequencia;
    QPointer<QWidget> FCaixa;
    QImage FLogo;
    QImage FQRDesenhado;
    std::string FQRTexto; // what FQRDesenhado carries
    int FQRLado = 0;      // and the room it was drawn for, in device pixels

    QLabel* LbLoja = nullptr;
    QLabel* ImgLogo = nullptr;
    QLabel* LbTitulo = nullptr;
    QLabel* LbValor = nullptr;
    QLabel* LbComentario = nullptr;
    QLabel* LbTempo = nullptr;
    QLabel* ImgQRCode = nullptr;
    QTimer* FRelogio = nullptr;
};

} // namespace tecoro
