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
    // On a free loopback port, its charges kept in the file dados.
    explicit TServicoDemoTeste(const std::string& dados) : TServicoDemoTeste(OpcoesLocais(dados)) {}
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
    static demo::TOpcoesServico OpcoesLocais(const std::string& dados)
    {
        demo::TOpcoesServico opcoes;
        opcoes.Porta = 0;
        opcoes.Dados = dados;
        return opcoes;
    }

    demo::TServicoDemonstracao FServico;
    int FPorta = 0;
    std::thread FThread;
};

// The "config.ini" of demonstration mode with the service at the address; config adds lines to its [config]
// section.
inline std::string ConfigDemo(const std::string& servico, const std::string& config = {})
{
    return "[config]\r\nwDemo=SIM\r\n" + config + "[Demonstracao]\r\nwServico=" + servico + "\r\nwPagina=" + servico +
           "/demonstracao/\r\n";
}

// Writes "config.ini" in the folder with the demonstration section pointing at the address, plus extra lines.
inline void ConfigurarDemo(const std::string& pasta, const std::string& servico, const std::string& extra = {})
{
    std::ofstream f(pasta + "/config.ini", std::ios::binary);
    f << ConfigDemo(servico) << extra;
}

} // namespace tecoro::teste
