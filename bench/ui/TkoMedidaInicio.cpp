// A start measured from outside. Built with TECORO_MEDIDA_PROGRAMA it runs the real program; with
// TECORO_MEDIDA_BASE the baseline window of TkoJanelaBase.h; with neither, an empty Qt Widgets window of the size
// given on the command line (width height); each started the same way. The baseline window takes the main
// window's fonts when TECORO_MEDIDA_BASE_FONTES is also defined. Once the first frame of the first window
// has been painted it writes "pintura <CLOCK_MONOTONIC ns> <width> <height>"; once the window is complete (the
// work deferred past the first frame has run and painted, and nothing has been painted for a while) it writes
// "completa <ns at the end of the last paint>"; then "memoria <VmRSS kB> <VmHWM kB>" and it ends. With
// TECORO_MEDIDA_SO_PINTURA set it ends at the first frame, with TECORO_MEDIDA_SO_COMPLETA at the complete window
// (both for a profiler: the start alone).
#ifdef TECORO_MEDIDA_PROGRAMA
#include "app/ui/TkoAplicacao.h"
#endif
#ifdef TECORO_MEDIDA_BASE
#include "TkoJanelaBase.h"
#endif

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

namespace {

// Long enough for the deferred start-up work and the monitor's first pass.
constexpr int kEsperaMemoriaMs = 500;
// A window that paints nothing for this long after its last frame is complete: longer than any deferred start-up
// step, shorter than a text cursor's first blink.
constexpr int kQuietoMs = 150;
constexpr int kLimiteCompletaMs = 10000;

long long AgoraNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

long CampoDoStatus(const char* nome)
{
    std::ifstream in("/proc/self/status");
    std::string linha;
    while (std::getline(in, linha)) {
        if (linha.rfind(nome, 0) == 0) {
            return std::strtol(linha.c_str() + std::strlen(nome), nullptr, 10);
        }
    }
    return -1;
}

void EscreverMemoriaESair()
{
    std::printf("memoria %ld %ld\n", CampoDoStatus("VmRSS:"), CampoDoStatus("VmHWM:"));
    std::fflush(stdout);
    std::_Exit(0); // what comes after the measure is not measured
}

class TObservadorPintura : public QObject
{
public:
    explicit TObservadorPintura(QObject* pai) : QObject(pai)
    {
        FQuieto.setSingleShot(true);
        FQuieto.setInterval(kQuietoMs);
        connect(&FQuieto, &QTimer::timeout, this, [this] { Completa(false); });
    }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        if (FCompleta || evento->type() != QEvent::Paint || !objeto->isWidgetType()) {
            return false;
        }
        FQuieto.start();
        if (!FPintando) {
            FPintando = true;
            // Runs once the frame under way has been painted by every widget in it.
            QTimer::singleShot(0, this, [this] { FimDoQuadro(); });
        }
        if (FVisto) {
            return false;
        }
        FVisto = true;
        FTamanho = static_cast<QWidget*>(objeto)->window()->size();
        return false;
    }

private:
    void FimDoQuadro()
    {
        FPintando = false;
        FUltimoQuadro = AgoraNs();
        if (FPrimeiro != 0) {
            return;
        }
        FPrimeiro = FUltimoQuadro;
        QTimer::singleShot(kLimiteCompletaMs, this, [this] { Completa(true); });
        std::printf("pintura %lld %d %d\n", FPrimeiro, FTamanho.width(), FTamanho.height());
        std::fflush(stdout);
        if (qEnvironmentVariableIsSet("TECORO_MEDIDA_SO_PINTURA")) {
            std::_Exit(0); // for a profiler: the start alone
        }
    }
    // forcar: a window that never stops painting (an animation) is taken as complete at its last frame.
    void Completa(bool forcar)
    {
        if (FCompleta) {
            return;
        }
        if (!forcar && (FPintando || FPrimeiro == 0)) {
            FQuieto.start();
            return;
        }
        FCompleta = true;
        std::printf("completa %lld\n", FUltimoQuadro);
        std::fflush(stdout);
        if (qEnvironmentVariableIsSet("TECORO_MEDIDA_SO_COMPLETA")) {
            std::_Exit(0);
        }
        const long long passados = (AgoraNs() - FPrimeiro) / 1000000;
        QTimer::singleShot(std::max<long long>(0, kEsperaMemoriaMs - passados), qApp, EscreverMemoriaESair);
    }

    bool FVisto = false, FPintando = false, FCompleta = false;
    QSize FTamanho;
    long long FPrimeiro = 0, FUltimoQuadro = 0;
    QTimer FQuieto;
};

void InstalarObservador()
{
    qApp->installEventFilter(new TObservadorPintura(qApp));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstalarObservador)

int main(int argc, char* argv[])
{
#ifdef TECORO_MEDIDA_PROGRAMA
    return tecoro::ExecutarTecoro(argc, argv);
#elif defined(TECORO_MEDIDA_BASE)
    QApplication app(argc, argv);
#ifdef TECORO_MEDIDA_BASE_FONTES
    auto janela = tecoro::medida::CriarJanelaBase(true);
#else
    auto janela = tecoro::medida::CriarJanelaBase();
#endif
    janela->show();
    return QApplication::exec();
#else
    QApplication app(argc, argv);
    QWidget janela;
    janela.resize(argc > 2 ? std::atoi(argv[1]) : 894, argc > 2 ? std::atoi(argv[2]) : 530);
    janela.show();
    return QApplication::exec();
#endif
}
