// Starts one PostgreSQL server for a whole test run, and stops it: the set-up and clean-up steps of ctest.
//   tecoro-servidor-pg iniciar ARQUIVO   (writes where the server is into ARQUIVO)
//   tecoro-servidor-pg parar ARQUIVO
#include "support/TServidorPG.h"

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "uso: %s iniciar|parar ARQUIVO\n", argv[0]);
        return 2;
    }
    const std::string comando = argv[1];
    try {
        tecoro::teste::TServidorPG::PararPublicado(argv[2]); // a server a broken run left behind
        if (comando == "iniciar") {
            tecoro::teste::TServidorPG servidor;
            servidor.Publicar(argv[2]);
        }
        return 0;
    }
    catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
