// Runs the demonstration service inside the test process on a free loopback port, and points "config.ini"
// of the current program folder (TECORO_HOME) at it.
#pragma once

#include "TServicoDemonstracao.h"

#include <fstream>
#include <string>
#include <thread>

namespace tecoro::teste {

class TServicoDemoTeste
{
public:
    explicit TServicoDemoTeste(demo::TOpcoesServico opcoes) : FServico(std::move(opcoes))
    {
        FPorta = FServico.Vincular();
        FThread = std::thread([this] { FServico.Servir(); });
        while (!FServico.Ativo()) {
            std::this_thread::yield();
        }
    }
    ~TServicoDemoTeste()
    {
        FServico.Parar();
        FThread.join();
    }
    int Porta() const { return FPorta; }
    std::string Url() const
    {
        return (FServico.Seguro() ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(FPorta);
    }

private:
    demo::TServicoDemonstracao FServico;
    int FPorta = 0;
    std::thread FThread;
};

// Writes "config.ini" in the folder with the demonstration section pointing at the address, plus extra lines.
inline void ConfigurarDemo(const std::string& pasta, const std::string& servico, const std::string& extra = {})
{
    std::ofstream f(pasta + "/config.ini", std::ios::binary);
    f << "[config]\r\nwDemo=SIM\r\n[Demonstracao]\r\nwServico=" << servico << "\r\nwPagina=" << servico
      << "/demonstracao/\r\n"
      << extra;
}

} // namespace tecoro::teste
