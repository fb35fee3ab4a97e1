/*
 * Fills the main window's table of screens with callbacks into the configuration, printing and
 * password modules. The callbacks that open dialogs take as parent whichever window is active when
 * they run, not when this table is built.
 */
#include "app/ui/TkoTelas.h"

#include "printing/ui/TkoComprovante.h"
#include "printing/ui/TkoComprovanteDevolucao.h"
#include "printing/ui/TkoConfigurarImpressora.h"
#include "printing/ui/TkoRelLista.h"
#include "settings/TkoSenhaMestre.h"
#include "settings/TkoTelasConfiguracao.h"

#include <QApplication>

namespace tecoro {

TkoTelasPrincipal TelasDoPrograma()
{
    auto janela = [] { return QApplication::activeWindow(); };
    TkoTelasPrincipal telas;
    telas.ConfigurarMeios = [janela] { return ExecutarConfiguracao(janela()); };
    // The printer setup is given a callback that asks for the master password, to call when it
    // needs it.
    telas.ConfigurarImpressora = [janela] {
        ExecutarConfigurarImpressora(janela(), [janela] { return ExigirSenhaMestre(janela()); });
    };
    telas.TrocarSenha = [janela] { ExecutarTrocarSenha(janela()); };
    telas.Imprimir = [](const std::string& pk, int status, const QImage& logo) {
        ImprimirComprovante(pk, status, logo);
    };
    telas.Lista = [](const std::string& tipo, TDataHora ini, TDataHora fin, const std::string& codMeio, int codStatus,
                     const QImage& logo) { ExecutarListaConferencia(tipo, ini, fin, codMeio, codStatus, logo); };
    telas.ImprimirDevolucao = [](const std::string& id, const QImage& logo) { ImprimirComprovanteDevolucao(id, logo); };
    return telas;
}

} // namespace tecoro
