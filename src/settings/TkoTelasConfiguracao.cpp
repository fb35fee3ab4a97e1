#include "settings/TkoTelasConfiguracao.h"

#include "domain/TkoAvisos.h"
#include "domain/TkoExcecao.h"
#include "settings/TkoConfiguracao.h"
#include "settings/TkoJanelaTesteConexao.h"
#include "settings/TkoSenhaMestre.h"

namespace tecoro {

bool ExecutarConfiguracao(QWidget* pai)
{
    // Asked once per run: an operator who declined is not asked again at every save.
    static bool oferecida = false;
    if (!ExigirSenhaMestre(pai)) {
        return false;
    }
    try {
        TkoConfiguracao tela(pai);
        tela.SenhaConferida = true;
        // The saved methods are checked at once, while the operator goes on working.
        tela.AoGravar = [pai](std::vector<TkoMeioPgto> meios) {
            auto* janela = new TkoJanelaTesteConexao(pai);
            janela->setAttribute(Qt::WA_DeleteOnClose);
            janela->show();
            janela->Iniciar(std::move(meios));
        };
        if (tela.exec() != QDialog::Accepted) {
            return false;
        }
        if (!oferecida) {
            oferecida = OferecerSenhaMestre(pai);
        }
        return true;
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
