// Watches the active payment methods' client certificates: once the main window is first painted and then
// once a day (by the system's clock), it reads their expiry and shows what expires within 30 days, has
// expired or cannot be read, naming each method, in a notice that does not block the window. Window thread
// only; owned by the window it watches.
#pragma once

#include "domain/TDataHora.h"

#include <QObject>
#include <QPointer>

#include <string>
#include <vector>

class QDialog;
class QTimer;
class QWidget;

namespace tecoro {

class TkoMeios;

// No Q_OBJECT: it declares no signals or slots, and moc cannot read the standard headers TDataHora brings.
class TkoAvisoCertificados : public QObject
{
public:
    // meiosDaJanela: the window's own list of the active methods, when it keeps one current for as long as it
    // lives; the first look reads it instead of the store, which the window has just read. Later looks read the
    // store, where another counter's changes show.
    explicit TkoAvisoCertificados(QWidget* janela, const TkoMeios* meiosDaJanela = nullptr);
    ~TkoAvisoCertificados() override;

    // Reads the active methods (from the store, or the first time from the window's list) and shows (or refreshes) the
    // notice when any certificate is at fault; closes a notice left from before when none is. A store error is written
    // to standard error and skipped (the next day tries again). Returns the texts shown.
    std::vector<std::string> Verificar();
    // Verificar when the clock's date is no longer the date of the last look (the hourly timer calls it).
    void VerificarSeMudouODia();
    // The notice on screen, or nullptr.
    QDialog* Aviso() const { return FAviso; }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    QWidget* FJanela;
    QTimer* FTimer;
    QPointer<QDialog> FAviso;
    TDataHora FUltima;
    const TkoMeios* FMeiosDaJanela;
    bool FPintada = false;
};

} // namespace tecoro
