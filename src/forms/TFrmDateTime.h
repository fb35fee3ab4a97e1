// Calendar picker for date ("D") and date-and-time ("W") fields.
#pragma once

#include "forms/TkoJanelaPicker.h"

#ifndef Q_MOC_RUN
#include "domain/TDataHora.h"
#endif

class QCalendarWidget;
class QLabel;
class QPushButton;
class QTimeEdit;

namespace tecoro {

class TFrmDateTime : public TkoJanelaPicker
{
    Q_OBJECT
public:
    // tipo "W" adds the time box. valor is the starting date-time; the zero date starts at now.
    TFrmDateTime(const QString& tipo, TDataHora valor, QWidget* parent = nullptr);
    // For "W" the chosen day plus the time box's time of day; otherwise the chosen day at 00:00:00.
    TDataHora GetDateTime() const;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

private:
    void AtualizarRelogio();

    QString FTipo;
    QCalendarWidget* FCalendario = nullptr;
    QTimeEdit* FHora = nullptr;
    QLabel* FHoje = nullptr;
    QLabel* FAgora = nullptr;
};

} // namespace tecoro
