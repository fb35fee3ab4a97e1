// Helper program of the refund tests: refunds part of the received transaction given by its key, as the main
// window does (the refund stored first, then the request), through the payment method "m" of the store in
// TECORO_HOME, so that a test can kill it with SIGKILL while it waits for the PSP's answer. Arguments: the
// transaction's key and the amount in cents. Exit status 0 when the PSP confirmed the refund.
#include "app/TkoDevolucaoPix.h"
#include "domain/TkoMeioPgto.h"
#include "domain/TkoTransacao.h"
#include "storage/TkoSQLite.h"

#include <cstdlib>
#include <exception>
#include <iostream>

int main(int argc, char** argv)
{
    using namespace tecoro;
    if (argc != 3) {
        std::cerr << "uso: " << argv[0] << " PK CENTAVOS\n";
        return 2;
    }
    try {
        TkoMeios meios;
        TkoSQLite().CarregarMeioPgto(meios, false);
        TkoTransacoes transacoes;
        const auto filtro = FiltroPorPK(argv[1]);
        TkoSQLite().CarregarTransacoes(transacoes, filtro.Texto, filtro.Parametros);
        if (transacoes.GetCount() != 1) {
            std::cerr << "transação não encontrada\n";
            return 3;
        }
        auto canal = CanalDevolucaoPSP(meios.GetCod("m"), 120000);
        TkoDevolucao d;
        return DevolverTransacao(*canal, *transacoes.GetIndice(0), TkoMoeda::DeCentavos(std::atoll(argv[2])), "filho",
                                 d) == TkoDesfecho::dsCriada
                   ? 0
                   : 1;
    }
    catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 3;
    }
}
