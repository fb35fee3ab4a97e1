/*
 * Gives tests a temporary folder set as the home variable, a frozen clock and a recording notice
 * box, each installed by its constructor and removed by its destructor. The clock and the notice
 * box guard their state with a mutex, so other threads may call them while the test reads or
 * changes them.
 */
#include "support/TkoTesteAmbiente.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace tecoro::teste {

TPastaTemporaria::TPastaTemporaria()
{
    std::random_device rd;
    const auto base = std::filesystem::temp_directory_path();
    // create_directory returns false when the name already exists, so a clash just moves to the
    // next random name; only 100 clashes in a row reach the exception.
    for (int tentativa = 0; tentativa < 100; ++tentativa) {
        auto p = base / ("tecoro-teste-" + std::to_string(rd()));
        if (std::filesystem::create_directory(p)) {
            FCaminho = p;
            break;
        }
    }
    if (FCaminho.empty()) {
        throw std::runtime_error("não foi possível criar a pasta temporária");
    }
    // A flag records whether the variable was set, so an unset variable and one set to an empty
    // string are restored differently.
    if (const char* v = std::getenv("TECORO_HOME")) {
        FAnterior = v;
        FTinhaAnterior = true;
    }
    setenv("TECORO_HOME", FCaminho.c_str(), 1);
}

TPastaTemporaria::~TPastaTemporaria()
{
    if (FTinhaAnterior) {
        setenv("TECORO_HOME", FAnterior.c_str(), 1);
    }
    else {
        unsetenv("TECORO_HOME");
    }
    // The error code stops a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(FCaminho, ec);
}

std::string TPastaTemporaria::Impressao(const std::string& nome) const
{
    std::filesystem::create_directories(FCaminho / "impressoes");
    return (FCaminho / "impressoes" / nome).string();
}

void TPastaTemporaria::Escrever(const std::string& nome, const std::string& conteudo) const
{
    std::ofstream f(FCaminho / nome, std::ios::binary);
    f << conteudo;
}

std::string TPastaTemporaria::Ler(const std::string& nome) const
{
    std::ifstream f(FCaminho / nome, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

TRelogioFalso::TRelogioFalso(TDataHora inicio) : FAgora(inicio)
{
    DefinirRelogio(this);
}

TRelogioFalso::~TRelogioFalso()
{
    DefinirRelogio(nullptr);
}

TDataHora TRelogioFalso::Agora() const
{
    std::lock_guard lock(FMutex);
    return FAgora;
}

void TRelogioFalso::Definir(TDataHora agora)
{
    std::lock_guard lock(FMutex);
    FAgora = agora;
}

void TRelogioFalso::Avancar(TDataHora::Duracao d)
{
    std::lock_guard lock(FMutex);
    FAgora = FAgora + d;
}

TAvisosGravados::TAvisosGravados()
{
    DefinirAvisos(this);
}

TAvisosGravados::~TAvisosGravados()
{
    DefinirAvisos(nullptr);
}

int TAvisosGravados::Mostrar(const std::string& texto, const std::string& opcoes, const std::string& parametros)
{
    std::lock_guard lock(FMutex);
    FAvisos.push_back({texto, opcoes, parametros});
    // Answers are used in the order they were queued. With none queued the reply is 1, and the
    // notice is recorded in both cases.
    if (FRespostas.empty()) {
        return 1;
    }
    const int r = FRespostas.front();
    FRespostas.erase(FRespostas.begin());
    return r;
}

void TAvisosGravados::Responder(int opcao)
{
    std::lock_guard lock(FMutex);
    FRespostas.push_back(opcao);
}

std::vector<TAvisosGravados::TAviso> TAvisosGravados::Avisos() const
{
    std::lock_guard lock(FMutex);
    return FAvisos;
}

} // namespace tecoro::teste
