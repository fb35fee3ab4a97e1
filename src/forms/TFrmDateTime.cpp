/*
 * Picker for a date, or a date and time when the type is "W": a calendar, a time field for "W",
 * two labels with today's date and the current time, and OK/Cancel buttons. A zero starting value
 * opens on the current moment. Double-clicking a label moves the calendar or the time field to
 * now, a timer refreshes the labels, and GetDateTime joins the calendar day with the time field
 * when there is one.
 */
#include "forms/TFrmDateTime.h"

#include "domain/TkoRelogio.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimer>

namespace tecoro {

namespace {

QDate Dia(TDataHora d)
{
    return QDate(d.Ano(), d.Mes(), d.Dia());
}

// Seconds precision; any smaller part of the value is dropped.
QTime Hora(TDataHora d)
{
    return QTime(d.Hora(), d.Minuto(), d.Segundo());
}

} // namespace

TFrmDateTime::TFrmDateTime(const QString& tipo, TDataHora valor, QWidget* parent)
    : TkoJanelaPicker("Calendário", parent), FTipo(tipo)
{
    setObjectName("FrmDateTime");
    if (valor.Zero()) {
        valor = Agora();
    }
    // Types other than "W" build no time field, leaving FHora null; GetDateTime and the
    // double-click handler test for that.
    const bool comHora = FTipo == "W";
    // Widgets are stacked from below the top strip downward; y ends as the buttons' top and sets
    // the window height to y + 38.
    int y = kAlturaFaixa + 4;
    FHoje = new QLabel(this);
    FHoje->setObjectName("LbHoje");
    FHoje->setToolTip("Duplo clique ajusta o calendário para a data do dia");
    FHoje->setGeometry(8, y, 150, 18);
    FHoje->installEventFilter(this);
    FAgora = new QLabel(this);
    FAgora->setObjectName("LbHora");
    FAgora->setToolTip("Duplo clique ajusta para o horário atual");
    FAgora->setGeometry(170, y, 90, 18);
    FAgora->setVisible(comHora);
    FAgora->installEventFilter(this);
    y += 22;
    FCalendario = new QCalendarWidget(this);
    FCalendario->setObjectName("Calendario");
    FCalendario->setGridVisible(true);
    FCalendario->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    FCalendario->setSelectedDate(Dia(valor));
    FCalendario->setGeometry(8, y, 280, 190);
    y += 194;
    if (comHora) {
        FHora = new QTimeEdit(this);
        FHora->setObjectName("Hora");
        FHora->setDisplayFormat("HH:mm:ss");
        FHora->setTime(Hora(valor));
        FHora->setGeometry(8, y, 280, 24);
        y += 28;
    }
    auto* ok = new QPushButton("OK [F9]", this);
    ok->setObjectName("BtOK");
    ok->setGeometry(8, y, 180, 30);
    ok->setDefault(true);
    auto* cancelar = new QPushButton("Cancelar", this);
    cancelar->setObjectName("BtCancelar");
    cancelar->setGeometry(194, y, 94, 30);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(296, y + 38);

    // Filled once before the timer starts so the labels are not empty during the first 500 ms.
    AtualizarRelogio();
    auto* relogio = new QTimer(this);
    connect(relogio, &QTimer::timeout, this, &TFrmDateTime::AtualizarRelogio);
    relogio->start(500);
    FCalendario->setFocus();
}

void TFrmDateTime::AtualizarRelogio()
{
    const TDataHora agora = Agora();
    FHoje->setText("Hoje: " + QString::fromStdString(agora.Formatar("dd/mm/yyyy")));
    FAgora->setText(QString::fromStdString(agora.Formatar("hh:nn:ss")));
}

TDataHora TFrmDateTime::GetDateTime() const
{
    const QDate d = FCalendario->selectedDate();
    // Without a time field the result carries only the day, through the three-argument Criar.
    if (FHora == nullptr) {
        return TDataHora::Criar(d.year(), d.month(), d.day());
    }
    const QTime t = FHora->time();
    return TDataHora::Criar(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
}

bool TFrmDateTime::eventFilter(QObject* objeto, QEvent* evento)
{
    // The time label acts only when a time field exists; every other event goes to the base
    // filter.
    if (evento->type() == QEvent::MouseButtonDblClick) {
        const TDataHora agora = Agora();
        if (objeto == FHoje) {
            FCalendario->setSelectedDate(Dia(agora));
            return true;
        }
        if (objeto == FAgora && FHora != nullptr) {
            FHora->setTime(Hora(agora));
            return true;
        }
    }
    return TkoJanelaPicker::eventFilter(objeto, evento);
}

void TFrmDateTime::keyPressEvent(QKeyEvent* evento)
{
    // The button's caption promises F9; it confirms like the button.
    if (evento->key() == Qt::Key_F9) {
        accept();
        return;
    }
    TkoJanelaPicker::keyPressEvent(evento);
}

} // namespace tecoro
