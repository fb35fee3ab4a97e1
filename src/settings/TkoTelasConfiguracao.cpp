#include "settings/TkoTelasConfiguracao.h"

#include "domain/TkoAvisos.h"
#include "domain/TkoExcecao.h"
#include "settings/TkoConfiguracao.h"
#include "settings/TkoSenhaMestre.h"

namespace tecoro {

bool ExecutarConfiguracao(QWidget* pai)
{
    try {
        TkoConfiguracao tela(pai);
        return tela.exec() == QDialog::Accepted;
    }
    catch (const ETecoro& e) {
        Avisar(e.what(), "&OK", "cor=VERMELHO");
        return false;
    }
}

void ExecutarTrocarSenha(QWidget* pai)
{
    try {
        TkoTrocarSenha trocar(pai);
        trocar.Executar();
    }
    catch (const ETecoro& e) {
        Avisar(e.what(), "&OK", "cor=VERMELHO");
    }
}

} // namespace tecoro
