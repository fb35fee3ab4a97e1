// Helper program of the creation tests: creates one charge as the main window does (the transaction stored first,
// then the request) for the payment method "m" of the store in TECORO_HOME, so that a test can kill it with
// SIGKILL while it waits for the PSP's answer. Argument: the amount in cents. Exit status 0 when created.
#include "app/TkoCriacaoCobranca.h"
#include "domain/TkoMeioPgto.h"
#include "domain/TkoRelogio.h"
#include "domain/TkoTransacao.h"
#include "domain/TkoUtil.h"
#include "storage/TkoSQLite.h"

#include <cstdlib>
#include <exception>
#include <iostream>

int main(int argc, char** argv)
{
    using namespace tecoro;
    if (argc != 2) {
        std::cerr << "uso: " << argv[0] << " CENTAVOS\n";
        return 2;
    }
    try {
        TkoMeios meios;
        TkoSQLite().CarregarMeioPgto(meios, false);
        auto canal = CanalPSP(meios.GetCod("m"), "Padaria", "Sao Paulo", 120000);
        TkoTransacao t;
        t.PK = NovoGuid();
        t.CodMeio = "m";
        t.DataHora = Agora();
        t.Valor = TkoMoeda::DeCentavos(std::atoll(argv[1]));
        t.Comentario = "filho";
        return CriarTransacao(*canal, t) == TkoDesfecho::dsCriada ? 0 : 1;
    }
    catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 3;
    }
}
