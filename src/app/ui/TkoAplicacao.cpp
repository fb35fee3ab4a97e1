#include "app/ui/TkoAplicacao.h"

#include "app/TkoTesteConexao.h"
#include "app/ui/TFrmPIX.h"
#include "app/ui/TkoAvisosPrograma.h"
#include "app/ui/TkoEstiloPrograma.h"
#include "app/ui/TkoInstanciaPrograma.h"
#include "app/ui/TkoTamanhoTexto.h"
#include "app/ui/TkoTelaCliente.h"
#include "app/ui/TkoTelas.h"
#include "app/ui/TkoTocadorSons.h"
#include "app/ui/TkoTraducoes.h"
#include "domain/TkoAvisos.h"
#include "forms/TAlerta2.h"
#include "forms/TkoErroPadrao.h"
#include "platform/TkoFontes.h"
#include "platform/TkoInstanciaUnica.h"
#include "platform/TkoPlataforma.h"

#include <QApplication>
#include <QMetaObject>
#include <QPointer>

#include <iostream>
#include <string_view>
#include <utility>

namespace tecoro {

TkoAplicacao::TkoAplicacao(int& argc, char** argv) : QApplication(argc, argv) {}

bool TkoAplicacao::notify(QObject* receptor, QEvent* evento)
{
    try {
        return QApplication::notify(receptor, evento);
    }
    catch (...) {
        MostrarErro(std::current_exception());
        return false;
    }
}

TFrmPIX* AbrirJanelaPrincipal(TkoTelasPrincipal telas)
{
    try {
        return new TFrmPIX(std::move(telas));
    }
    catch (const std::exception& e) {
        Avisar(e.what(), "&OK", "cor=VERMELHO");
        return nullptr;
    }
}

int ExecutarTecoro(int argc, char* argv[])
{
    // A technician's check from the command line: no window, no single-instance guard, the lines on stdout.
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--verificar-meios") {
            return VerificarMeiosAtivos(std::cout);
        }
    }
    // Read while the toolkit starts and the database opens; the window waits for it before its first text.
    plataforma::TkoPreparoFontes fontes;
    AplicarTamanhoTexto(); // read by the toolkit as it starts
    TkoAplicacao app(argc, argv);
    // No display name: the windows' titles already name the program, and some window systems would append it.
    QApplication::setApplicationName(QStringLiteral("TecoroKO"));
    QApplication::setStyle(new TkoEstiloPrograma(QApplication::style()));
    if (!InstalarTraducoesQt()) {
        std::cerr << "Traduções do Qt (pt_BR) não encontradas: os diálogos do Qt ficam em inglês.\n";
    }
    InstalarAvisosDoPrograma();
    TkoTocadorSons sons;
    sons.Instalar();

    if (plataforma::UnidadeDeRede(PastaDoPrograma())) {
        MostrarAlerta(QStringLiteral("Execute o Tecoro.exe em um micro local. Não é possível executa-lo em rede."),
                      QStringLiteral("&OK"), QStringLiteral("cor=VERMELHO"));
        return 1;
    }

    TkoInstanciaPrograma instancia;
    if (!instancia.Registrar()) {
        return 0;
    }

    const QPointer<TFrmPIX> janela = AbrirJanelaPrincipal(TelasDoPrograma());
    if (janela == nullptr) {
        return 1;
    }
    janela->setAttribute(Qt::WA_DeleteOnClose);
    instancia.DefinirJanela(janela);
    janela->show();
    new TkoTelaCliente(*janela, LerModoTelaCliente()); // owned by the window
    return QApplication::exec();
}

} // namespace tecoro
