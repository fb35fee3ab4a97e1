// Opens the customer's window beside the cashier's and keeps it on the right screen: full-screen on a screen
// other than the cashier's while one is connected, else (with "SIM") a normal window the cashier places.
// Follows screens plugged in and out while the program runs. Window thread only.
#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

class QScreen;

namespace tecoro {

class TFrmCliente;
class TFrmPIX;

enum class TkoModoTelaCliente { mtNao, mtSim, mtAuto };

// "[config] wTelaCliente" read now: "SIM" or "AUTO" (blanks and letter case aside); anything else is "NAO".
TkoModoTelaCliente LerModoTelaCliente();

class TkoTelaCliente : public QObject
{
    Q_OBJECT
public:
    // Owned by caixa; the customer's window goes with it. With mtNao nothing opens.
    TkoTelaCliente(TFrmPIX& caixa, TkoModoTelaCliente modo);
    ~TkoTelaCliente() override;

    // The customer's window once it was opened (it may be hidden since, as with "AUTO" and one screen).
    TFrmCliente* Janela() const { return FJanela.get(); }

private:
    // Places the window for the screens there are now, leaving out saindo (a screen being removed).
    void Posicionar(const QScreen* saindo = nullptr);
    QScreen* TelaDoCliente(const QScreen* saindo) const;
    void Abrir();

    TFrmPIX& FCaixa;
    TkoModoTelaCliente FModo;
    std::unique_ptr<TFrmCliente> FJanela;
    QPointer<QScreen> FTelaCheia; // the screen the window fills; null while it is a normal window
};

} // namespace tecoro
