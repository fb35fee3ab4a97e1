// The program's start-up: the guards that run before any window, then the main window and its event loop.
#pragma once

#include <QApplication>

namespace tecoro {

class TFrmPIX;
struct TkoTelasPrincipal;

// The application object. Any error that escapes an event's handler (a timer, a queued call, a command not
// wrapped by Protegido) stops here and is shown by MostrarErro; the event loop and the windows go on.
class TkoAplicacao : public QApplication
{
    Q_OBJECT
public:
    TkoAplicacao(int& argc, char** argv);
    bool notify(QObject* receptor, QEvent* evento) override;
};

// The main window, or null after telling the operator why it could not open: through the program's notices, so
// the store's or the server's own English becomes a Portuguese cause naming the file or server (the original is
// logged).
TFrmPIX* AbrirJanelaPrincipal(TkoTelasPrincipal telas);

// Refuses a network drive, keeps a single instance (a second start brings the first one's window forward and
// ends), then shows the main window until it closes. Returns the process exit code.
int ExecutarTecoro(int argc, char* argv[]);

} // namespace tecoro
