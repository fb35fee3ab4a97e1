#include "app/ui/TkoEspera.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <exception>
#include <thread>

namespace tecoro {

namespace {

constexpr int kMostrarAposMs = 300;
constexpr int kPassoMs = 50;

// Closes only when the work has ended: Escape or the window's close would leave the window frozen on the wait.
class TkoDialogoEspera : public QDialog
{
public:
    TkoDialogoEspera(QWidget* pai, const std::atomic<bool>& fim)
        : QDialog(pai, Qt::Dialog | Qt::FramelessWindowHint), FFim(fim)
    {
    }

    void reject() override
    {
        if (FFim) {
            QDialog::reject();
        }
    }

protected:
    void closeEvent(QCloseEvent* evento) override
    {
        if (!FFim) {
            evento->ignore();
            return;
        }
        QDialog::closeEvent(evento);
    }

private:
    const std::atomic<bool>& FFim;
};

// Eats every key, click and shortcut meant for anything but the waiting frame: modality alone lets a
// window-wide shortcut through when the frame has not become the active window yet.
class TkoFiltroEspera : public QObject
{
public:
    explicit TkoFiltroEspera(QWidget* espera) : FEspera(espera) {}

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        switch (evento->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel: {
            auto* w = qobject_cast<QWidget*>(objeto);
            return w == nullptr || (w != FEspera && !FEspera->isAncestorOf(w));
        }
        default:
            return false;
        }
    }

private:
    QWidget* FEspera;
};

} // namespace

void AguardarPar(QWidget* janela, const QString& quem, const std::function<void()>& trabalho)
{
    std::exception_ptr erro;
    std::atomic<bool> fim{false};

    TkoDialogoEspera espera(janela, fim);
    espera.setObjectName("AguardandoResposta");
    espera.setModal(true);
    espera.setWindowOpacity(0.0); // modal at once, seen only if the answer is slow
    espera.setStyleSheet(QStringLiteral("#AguardandoResposta { background-color: rgb(255, 255, 234); border: 3px solid "
                                        "rgb(5, 3, 52); } QLabel { font-family: Verdana; font-size: 17px; "
                                        "font-weight: bold; color: rgb(5, 3, 52); }"));
    auto* texto = new QLabel(&espera);
    texto->setObjectName("LbAguardando");
    texto->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(&espera);
    layout->setContentsMargins(24, 18, 24, 18);
    layout->addWidget(texto);
    const auto legenda = [&quem](qint64 ms) {
        return QStringLiteral("Aguardando a resposta d%1... %2 s").arg(quem).arg(ms / 1000);
    };
    texto->setText(legenda(0));
    espera.setAccessibleName(QStringLiteral("Aguardando a resposta d%1").arg(quem));
    espera.adjustSize();
    if (janela != nullptr) {
        espera.move(janela->mapToGlobal(janela->rect().center()) - espera.rect().center());
    }

    QElapsedTimer relogio;
    relogio.start();
    QTimer passo;
    passo.setInterval(kPassoMs);
    QObject::connect(&passo, &QTimer::timeout, &espera, [&] {
        if (fim) {
            espera.done(QDialog::Accepted);
            return;
        }
        const qint64 ms = relogio.elapsed();
        if (ms >= kMostrarAposMs) {
            espera.setWindowOpacity(1.0);
        }
        texto->setText(legenda(ms));
    });

    std::thread executor([&] {
        try {
            trabalho();
        }
        catch (...) {
            erro = std::current_exception();
        }
        fim = true;
    });
    const QPointer<QWidget> foco = QApplication::focusWidget();
    TkoFiltroEspera filtro(&espera);
    qApp->installEventFilter(&filtro);
    passo.start();
    espera.exec();
    passo.stop();
    qApp->removeEventFilter(&filtro);
    // The keyboard goes back where it was, as if nothing had come between.
    if (janela != nullptr) {
        janela->window()->activateWindow();
        QCoreApplication::processEvents(
            QEventLoop::ExcludeUserInputEvents); // the activation, before the caller goes on
    }
    if (foco) {
        foco->setFocus();
    }
    executor.join();
    if (erro) {
        std::rethrow_exception(erro);
    }
}

} // namespace tecoro
