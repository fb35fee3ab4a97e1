// Entry points of the settings screens for the main window. Window thread only; every store error is told
// through the message dialog and never reaches the caller.
#pragma once

class QWidget;

namespace tecoro {

// The company and payment-method settings, modal over pai; true when saved.
bool ExecutarConfiguracao(QWidget* pai);
// The master-password change, modal over pai.
void ExecutarTrocarSenha(QWidget* pai);

} // namespace tecoro
