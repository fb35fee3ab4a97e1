#include "platform/TkoPlataforma.h"
#include "storage/TkoCadIni.h"
#include "storage/TkoConfig.h"
#include "storage/TkoSQLite.h"

#include <exception>
#include <iostream>

int main()
{
    using namespace tecoro;
    try {
        TkoSQLite banco; // creates the database and its tables on the first start
        std::cout << "Tecoro\n"
                  << "  pasta do programa: " << PastaDoPrograma() << '\n'
                  << "  banco de dados:    " << TkoSQLite::ArquivoBanco() << '\n'
                  << "  configurações:     " << ArquivoConfig() << '\n'
                  << "  cadastro inicial:  " << TkoCadIni::ArquivoCadIni() << '\n'
                  << "  logs:              " << PastaDoPrograma() << "LogTecoroThread.txt, " << PastaDoPrograma()
                  << "logPix.txt\n"
                  << "  demonstração:      " << (LerConfigSim(config::wDemo) ? "SIM" : "NAO") << '\n';
    }
    catch (const std::exception& e) {
        std::cerr << "Tecoro: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
