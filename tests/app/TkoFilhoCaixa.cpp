// Helper program of the shared-database tests: one counter of a shop. It runs a charge monitor on the store that
// config.ini in TECORO_HOME names, creates charges as the main window does for the payment method "m" (comments
// PREFIXO-1, PREFIXO-2, ...), cancels every third one at the PSP as the window does (its monitor paused), writes
// "pronto" on its standard output and goes on monitoring until it is killed or its standard input closes.
// Arguments: the prefix and how many charges to create.
#include "app/TkoConsultaCobranca.h"
#include "app/TkoCriacaoCobranca.h"
#include "app/TkoPixDinCriarCobranca.h"
#include "domain/TkoMeioPgto.h"
#include "domain/TkoRelogio.h"
#include "domain/TkoTransacao.h"
#include "domain/TkoUtil.h"
#include "storage/TkoConfig.h"
#include "storage/TkoSQLite.h"

#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <thread>

int main(int argc, char** argv)
{
    using namespace tecoro;
    if (argc != 3) {
        std::cerr << "uso: " << argv[0] << " PREFIXO QUANTIDADE\n";
        return 2;
    }
    try {
        const std::string caixa = argv[1];
        TkoConsultaCobranca monitor(false, FabricaPixDin(), TkoTemposMonitor{25, 100, 100, 100, 5});
        TkoMeios meios;
        TkoSQLite().CarregarMeioPgto(meios, false);
        TkoMeioPgto* meio = meios.GetCod("m");
        auto canal = CanalPSP(meio, "Padaria", "Sao Paulo", 20000);
        const int quantidade = std::atoi(argv[2]);
        for (int i = 1; i <= quantidade; ++i) {
            TkoTransacao t;
            t.PK = NovoGuid();
            t.CodMeio = meio->Cod;
            t.DataHora = Agora();
            t.Valor = TkoMoeda::DeCentavos(100 * i);
            t.Comentario = caixa + "-" + std::to_string(i);
            if (CriarTransacao(*canal, t) != TkoDesfecho::dsCriada) {
                std::cerr << "cobrança não criada: " << t.Comentario << "\n";
                return 1;
            }
            if (i % 3 == 0) {
                monitor.EntrarNaEspera();
                while (!monitor.EmEspera()) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                TkoPixDinCriarCobranca servico;
                servico.MeioDePagamento = meio;
                servico.TxID = t.TxID;
                if (!servico.CancelarCobranca()) {
                    std::cerr << "cobrança não cancelada: " << t.Comentario << "\n";
                    return 1;
                }
                t.Status = kStatusCancelado;
                TkoSQLite().GravarConclusao(t);
                monitor.SairdaDaEspera();
            }
        }
        std::cout << "pronto" << std::endl;
        std::string linha;
        while (std::getline(std::cin, linha)) {
        }
        return 0;
    }
    catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 3;
    }
}
