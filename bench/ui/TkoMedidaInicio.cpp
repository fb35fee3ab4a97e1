// A start measured from outside. Built with TECORO_MEDIDA_PROGRAMA it runs the real program; without it, an
// empty Qt Widgets window of the size given on the command line (width height), started the same way. Once
// the first frame of the first window has been painted it writes "pintura <CLOCK_MONOTONIC ns> <width>
// <height>", lets the work deferred past that frame run, writes "memoria <VmRSS kB> <VmHWM kB>" and ends
// (with TECORO_MEDIDA_SO_PINTURA set it ends at the first frame, for a profiler).
#ifdef TECORO_MEDIDA_PROGRAMA
#include "app/ui/TkoAplicacao.h"
#endif

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

namespace {

// Long enough for the deferred start-up work and the monitor's first pass.
constexpr int kEsperaMemoriaMs = 500;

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

class TObservadorPintura : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        if (FVisto || evento->type() != QEvent::Paint || !objeto->isWidgetType()) {
            return false;
        }
        FVisto = true;
        const QWidget* janela = static_cast<QWidget*>(objeto)->window();
        const QSize tamanho = janela->size();
        // Runs once the frame under way has been painted by every widget in it.
        QTimer::singleShot(0, qApp, [tamanho] {
            std::printf("pintura %lld %d %d\n", AgoraNs(), tamanho.width(), tamanho.height());
            std::fflush(stdout);
            if (qEnvironmentVariableIsSet("TECORO_MEDIDA_SO_PINTURA")) {
                std::_Exit(0); // for a profiler: the start alone
            }
            QTimer::singleShot(kEsperaMemoriaMs, qApp, [] {
                std::printf("memoria %ld %ld\n", CampoDoStatus("VmRSS:"), CampoDoStatus("VmHWM:"));
                std::fflush(stdout);
                std::_Exit(0); // what comes after the measure is not measured
            });
        });
        return false;
    }

private:
    bool FVisto = false;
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
#else
    QApplication app(argc, argv);
    QWidget janela;
    janela.resize(argc > 2 ? std::atoi(argv[1]) : 894, argc > 2 ? std::atoi(argv[2]) : 530);
    janela.show();
    return QApplication::exec();
#endif
}
