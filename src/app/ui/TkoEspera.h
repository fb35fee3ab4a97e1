// Waiting for a peer (the bank, the demonstration service) without freezing the window: the work runs on a
// thread of its own while a small modal frame over the window says who is awaited and for how many seconds.
// The window keeps painting; no click or key reaches it meanwhile, so none is left to run a second command.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace tecoro {

// Runs trabalho on another thread and returns when it has ended, rethrowing what it threw. quem names the peer
// ("o banco", "o serviço de demonstração"). The frame shows after a fraction of a second, so a quick answer
// leaves no flash. Window thread only; trabalho must not touch widgets (notices it raises are shown on the
// window thread by the program's notice channel).
void AguardarPar(QWidget* janela, const QString& quem, const std::function<void()>& trabalho);

} // namespace tecoro
