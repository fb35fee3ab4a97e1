// Answers modal dialogs from a test: the action runs from the event loop as soon as a matching modal
// window is up, so the code under test can call exec() as in production.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace tecoro::teste {

// Runs acao on the next active modal window that inherits classe (any modal window when classe is empty)
// and is not the window given in alemDe. Gives up after 20 seconds so a missing dialog fails the test.
inline void AoAbrirDialogo(std::function<void(QWidget*)> acao, const char* classe = nullptr, QWidget* alemDe = nullptr)
{
    auto* timer = new QTimer(qApp);
    auto tentativas = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, tentativas, acao, classe, alemDe] {
        QWidget* w = QApplication::activeModalWidget();
        if (w != nullptr && w != alemDe && w->isVisible() && w->isActiveWindow() &&
            (classe == nullptr || w->inherits(classe))) {
            timer->stop();
            timer->deleteLater();
            acao(w);
            return;
        }
        if (++*tentativas > 2000) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
}

} // namespace tecoro::teste
