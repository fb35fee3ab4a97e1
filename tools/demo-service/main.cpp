// tecoro-demo-service: the demonstration service Tecoro talks to in demonstration mode.
#include "TServicoDemonstracao.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <pthread.h>
#include <string>
#include <thread>

namespace {

// Printed by --help and -h, which end the program with status 0 before any later option is read.
const char* kAjuda = R"(Uso: tecoro-demo-service [opções]

Serviço de demonstração do Tecoro: registra cobranças de demonstração e serve a página
em que o cliente confirma o pagamento (/demonstracao/).

Opções:
  --port N         porta em que o serviço atende (padrão: 8686)
  --listen ENDEREÇO
                   endereço em que o serviço atende (padrão: 127.0.0.1, só este computador).
                   Use o endereço do computador na rede da loja para abrir a página no celular;
                   fora deste computador o serviço exige --cert e --key.
  --cert ARQUIVO   certificado do servidor (PEM); com --key, o serviço atende por HTTPS
  --key ARQUIVO    chave privada do certificado (PEM)
  --data ARQUIVO   arquivo SQLite das cobranças (padrão: tecoro-demo.sqlite na pasta do programa)
  --help           mostra esta ajuda

No Tecoro, as chaves wServico e wPagina da seção [Demonstracao] do config.ini indicam o
endereço do serviço e o da página.
)";

std::filesystem::path PastaDoPrograma()
{
    // The error_code overload keeps read_symlink from throwing where /proc is not available.
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Without /proc/self/exe the default data file falls back to the working directory instead of
    // the program's folder.
    return ec ? std::filesystem::current_path() : exe.parent_path();
}

} // namespace

int main(int argc, char** argv)
{
    tecoro::demo::TOpcoesServico opcoes;
    // The default is set before parsing, so a later --data simply replaces it.
    opcoes.Dados = (PastaDoPrograma() / "tecoro-demo.sqlite").string();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Consumes the next argument by advancing i; an option given last with no value ends the
        // program with status 2.
        auto valor = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::cerr << "Falta o valor de " << arg << ".\n";
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            std::cout << kAjuda;
            return 0;
        }
        if (arg == "--port") {
            const std::string v = valor();
            char* fim = nullptr;
            const long p = std::strtol(v.c_str(), &fim, 10);
            // Rejects an empty text, trailing characters such as "80x", and anything outside
            // 1..65535, so the "any free port" value 0 cannot be chosen from the command line.
            if (v.empty() || *fim != '\0' || p < 1 || p > 65535) {
                std::cerr << "Porta inválida: " << v << "\n";
                return 2;
            }
            opcoes.Porta = static_cast<int>(p);
        }
        else if (arg == "--listen") {
            opcoes.Endereco = valor();
        }
        else if (arg == "--cert") {
            opcoes.Certificado = valor();
        }
        else if (arg == "--key") {
            opcoes.Chave = valor();
        }
        else if (arg == "--data") {
            opcoes.Dados = valor();
        }
        else {
            std::cerr << "Opção desconhecida: " << arg << "\nUse --help para ver as opções.\n";
            return 2;
        }
    }

    // Termination signals go to one waiting thread, which stops the server cleanly.
    sigset_t sinais;
    sigemptyset(&sinais);
    sigaddset(&sinais, SIGINT);
    sigaddset(&sinais, SIGTERM);
    // Blocked before any thread exists, so every thread created later inherits the mask and the
    // two signals stay pending until the watcher's sigwait takes them.
    pthread_sigmask(SIG_BLOCK, &sinais, nullptr);

    try {
        // Constructed inside the try so a bad option, certificate or data file reaches the handler
        // below as a message with status 1.
        tecoro::demo::TServicoDemonstracao servico(opcoes);
        const int porta = servico.Vincular();
        std::cout << "Serviço de demonstração em " << (servico.Seguro() ? "https://" : "http://") << opcoes.Endereco
                  << ":" << porta << "/demonstracao/ (dados em " << opcoes.Dados << ")" << std::endl;
        std::thread vigia([&] {
            int sinal = 0;
            // Waits for SIGINT or SIGTERM; Parar then makes Servir return on the main thread.
            sigwait(&sinais, &sinal);
            servico.Parar();
        });
        servico.Servir();
        // If Servir returned without a signal, the watcher is still in sigwait, and without this
        // SIGTERM join would wait forever.
        pthread_kill(vigia.native_handle(), SIGTERM); // ends the watcher when the server stopped by itself
        vigia.join();
    }
    catch (const std::exception& e) {
        // Exit statuses: 2 for a usage error, 1 for a failure while starting or serving, 0 after a
        // normal stop.
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
