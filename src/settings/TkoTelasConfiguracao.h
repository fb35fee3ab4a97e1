// Entry points of the settings screens for the main window. Window thread only; every store error is told
// through the message dialog and never reaches the caller.
#pragma once

class QWidget;

namespace tecoro {

// The company and payment-method settings, modal over pai, after the master password (when one is set);
// true when saved. After the first save of the run with no master password set, offers to set one.
bool ExecutarConfiguracao(QWidget* pai);
// The master-password change, modal over pai.
void ExecutarTrocarSenha(QWidget* pai);

} // namespace tecoro
