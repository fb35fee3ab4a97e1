// The amount and the reason of a refund, asked for one received charge. Window thread only.
#pragma once

#ifndef Q_MOC_RUN
#include "domain/TkoMoeda.h"
#include "domain/TkoTabela.h"
#endif

#include <QDialog>

#include <memory>
#include <string>

class QPushButton;

namespace tecoro {

class TkoEditCampo;

class TFrmDevolucao : public QDialog
{
    Q_OBJECT
public:
    // recebido: the charge's amount; restante: what may still be refunded, the amount the box starts with.
    TFrmDevolucao(TkoMoeda recebido, TkoMoeda restante, const std::string& comentario, QWidget* pai = nullptr);
    ~TFrmDevolucao() override;

    // Modal. True once "Devolver" (or Enter in the reason) was pressed with an amount above zero and not above
    // restante; a wrong amount is told in red and the box keeps the focus. False on "Cancelar" or Escape.
    bool Executar();
    TkoMoeda Valor() const;
    // The reason without surrounding blanks; at most 140 characters.
    std::string Motivo() const;

protected:
    // Enter in the amount moves on to the reason, as in the main window; Enter in the reason confirms.
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void Confirmar();

    std::unique_ptr<TkoTabela> FTabela; // "valor" and "motivo" of the refund being typed
    TkoMoeda FRestante;
    TkoEditCampo* dbValor = nullptr;
    TkoEditCampo* dbMotivo = nullptr;
    QPushButton* btDevolver = nullptr;
};

} // namespace tecoro
