/*
 * Reads the customer-screen mode from the config and keeps the customer's window placed as screens
 * come and go. Posicionar is the single path for this. It runs at construction and on each screen
 * added or removed. It picks a screen other than the cashier's through TelaDoCliente and fills it.
 * When there is none, it hides the window (AUTO) or shows a normal window at the top right of the
 * cashier's screen (SIM). Abrir creates the window once and wires it to the cashier's signals.
 */
#include "app/ui/TkoTelaCliente.h"

#include "app/ui/TFrmCliente.h"
#include "app/ui/TFrmPIX.h"
#include "domain/TkoUtil.h"
#include "storage/TkoConfig.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cctype>

namespace tecoro {

TkoModoTelaCliente LerModoTelaCliente()
{
    std::string modo = Aparar(LerConfig(config::wTelaCliente));
    // Uppercased so "sim" or "Auto" match; anything else, empty included, falls to mtNao.
    std::transform(modo.begin(), modo.end(), modo.begin(), [](unsigned char c) { return std::toupper(c); });
    if (modo == "SIM") {
        return TkoModoTelaCliente::mtSim;
    }
    if (modo == "AUTO") {
        return TkoModoTelaCliente::mtAuto;
    }
    return TkoModoTelaCliente::mtNao;
}

TkoTelaCliente::TkoTelaCliente(TFrmPIX& caixa, TkoModoTelaCliente modo) : QObject(&caixa), FCaixa(caixa), FModo(modo)
{
    if (FModo == TkoModoTelaCliente::mtNao) {
        return;
    }
    connect(qApp, &QGuiApplication::screenAdded, this, [this] { Posicionar(); });
    // Handled before the toolkit moves the window to another screen of its own choosing.
    connect(qApp, &QGuiApplication::screenRemoved, this, [this](QScreen* tela) { Posicionar(tela); });
    Posicionar();
}

TkoTelaCliente::~TkoTelaCliente() = default;

void TkoTelaCliente::Abrir()
{
    if (FJanela) {
        return;
    }
    FJanela = std::make_unique<TFrmCliente>();
    FJanela->DefinirCaixa(&FCaixa);
    connect(&FCaixa, &TFrmPIX::VistaClienteMudou, FJanela.get(), &TFrmCliente::Mostrar);
    connect(&FCaixa, &TFrmPIX::DevolucaoRealizada, FJanela.get(), &TFrmCliente::MostrarDevolucao);
    // Through the window's own record of what it told, so the next change is measured from this.
    FCaixa.InformarCliente(true);
}

QScreen* TkoTelaCliente::TelaDoCliente(const QScreen* saindo) const
{
    const QScreen* doCaixa = FCaixa.screen();
    // A cashier window with no screen, or on the screen being removed, counts as on the primary
    // screen.
    if (doCaixa == nullptr || doCaixa == saindo) {
        doCaixa = QGuiApplication::primaryScreen();
    }
    // The first listed screen that is neither leaving nor the cashier's is chosen; with a single
    // screen the result is nullptr.
    for (QScreen* tela : QGuiApplication::screens()) {
        if (tela != saindo && tela != doCaixa) {
            return tela;
        }
    }
    return nullptr;
}

void TkoTelaCliente::Posicionar(const QScreen* saindo)
{
    QScreen* tela = TelaDoCliente(saindo);
    if (tela == nullptr) {
        if (FModo == TkoModoTelaCliente::mtAuto) {
            if (FJanela) {
                FJanela->hide();
            }
            FTelaCheia = nullptr;
            return;
        }
        Abrir();
        // The normal window is rebuilt only when it leaves full-screen or is hidden, so a window
        // the cashier moved keeps its place.
        if (FTelaCheia != nullptr || !FJanela->isVisible()) {
            // A window the cashier can place, beside the cashier's on its screen.
            QScreen* doCaixa = FCaixa.screen();
            if (doCaixa == nullptr || doCaixa == saindo) {
                doCaixa = QGuiApplication::primaryScreen();
            }
            FJanela->hide();
            FJanela->setWindowState(Qt::WindowNoState);
            if (doCaixa != nullptr && doCaixa != saindo) {
                FJanela->setScreen(doCaixa);
                const QRect livre = doCaixa->availableGeometry();
                // Two fifths of the free area, at least 320x240: a free area of 1920x1040 gives
                // 768x416, placed at its top-right corner.
                FJanela->resize(std::max(320, livre.width() * 2 / 5), std::max(240, livre.height() * 2 / 5));
                FJanela->move(livre.right() + 1 - FJanela->width(), livre.top());
            }
            FTelaCheia = nullptr;
        }
        FJanela->show();
        return;
    }
    Abrir();
    // Already filling this screen and visible: nothing to redo.
    if (FTelaCheia == tela && FJanela->isVisible()) {
        return;
    }
    FTelaCheia = tela;
    FJanela->hide();
    FJanela->setScreen(tela);
    FJanela->setGeometry(tela->geometry());
    // Not showFullScreen(), which also asks for the activation the window refuses.
    FJanela->setWindowState(Qt::WindowFullScreen);
    FJanela->show();
}

} // namespace tecoro
