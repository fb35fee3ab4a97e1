#include "printing/TArquivoDeImpressao.h"

#include "platform/TkoPlataforma.h"
#include "platform/TkoPortas.h"
#include "printing/TDevice.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace tecoro {

namespace fs = std::filesystem;

namespace {

// One line of the list: what the file was like when Tecoro last wrote it.
struct TArquivoRegistrado
{
    std::uintmax_t Tamanho = 0;
    long long Alteracao = 0;
    std::string Caminho;
};

// The path with every link and "." or ".." resolved, so that another spelling or a link never passes for a
// different file.
fs::path Resolvido(const std::string& caminho)
{
    std::error_code ec;
    fs::path absoluto = fs::absolute(caminho, ec);
    if (ec) {
        absoluto = caminho;
    }
    fs::path resolvido = fs::weakly_canonical(absoluto, ec);
    return ec ? absoluto.lexically_normal() : resolvido;
}

std::vector<TArquivoRegistrado> LerLista()
{
    std::vector<TArquivoRegistrado> lista;
    std::ifstream in(ListaDeArquivosDeImpressao(), std::ios::binary);
    std::string linha;
    while (std::getline(in, linha)) {
        std::istringstream campos(linha);
        TArquivoRegistrado r;
        if (campos >> r.Tamanho >> r.Alteracao && campos.get() == '\t' && std::getline(campos, r.Caminho) &&
            !r.Caminho.empty()) {
            lista.push_back(std::move(r));
        }
    }
    return lista;
}

// The file as it is now; false when it cannot be read.
bool Retrato(const fs::path& arquivo, TArquivoRegistrado& r)
{
    std::error_code ec;
    r.Tamanho = fs::file_size(arquivo, ec);
    if (ec) {
        return false;
    }
    const auto quando = fs::last_write_time(arquivo, ec);
    if (ec) {
        return false;
    }
    r.Alteracao = static_cast<long long>(quando.time_since_epoch().count());
    r.Caminho = arquivo.string();
    return true;
}

// What this process wrote, also when the list could not be written (a full disk): a print that failed half-way
// still goes on in its own file.
std::map<std::string, TArquivoRegistrado>& EscritosNestaExecucao()
{
    static std::map<std::string, TArquivoRegistrado> escritos;
    return escritos;
}

bool CriadoPeloTecoro(const fs::path& arquivo)
{
    TArquivoRegistrado agora;
    if (!Retrato(arquivo, agora)) {
        return false;
    }
    const auto& escritos = EscritosNestaExecucao();
    if (const auto it = escritos.find(agora.Caminho); it != escritos.end()) {
        return it->second.Tamanho == agora.Tamanho && it->second.Alteracao == agora.Alteracao;
    }
    for (const auto& r : LerLista()) {
        if (r.Caminho == agora.Caminho) {
            return r.Tamanho == agora.Tamanho && r.Alteracao == agora.Alteracao;
        }
    }
    return false;
}

} // namespace

std::string ListaDeArquivosDeImpressao()
{
    return PastaDoPrograma() + "impressoes-em-arquivo.txt";
}

std::FILE* AbrirArquivoDeImpressao(const std::string& caminho)
{
    const fs::path alvo = Resolvido(caminho);
    std::error_code ec;
    const fs::file_status situacao = fs::status(alvo, ec);
    if (fs::is_directory(situacao)) {
        throw EDeviceException("\"" + caminho + "\" é uma pasta, não um arquivo: informe o nome do arquivo que " +
                               "receberá a impressão.");
    }
    // The database, the settings, the logs and the archive live there; a print must not replace or shadow any of
    // them, not even one that does not exist yet.
    if (alvo.parent_path() == Resolvido(PastaDoPrograma())) {
        throw EDeviceException("O arquivo \"" + caminho + "\" fica na pasta do Tecoro, onde a impressão não grava: " +
                               "escolha um arquivo em outra pasta.");
    }
    const auto recusar = [&caminho] {
        return EDeviceException("O arquivo \"" + caminho + "\" já existe e não é uma impressão do Tecoro; ele não " +
                                "foi alterado. Escolha outro nome de arquivo.");
    };
    std::FILE* f = nullptr;
    if (fs::is_regular_file(situacao)) {
        if (!CriadoPeloTecoro(alvo)) {
            throw recusar();
        }
        f = std::fopen(alvo.c_str(), "ab");
    }
    else if (fs::exists(situacao)) {
        f = std::fopen(alvo.c_str(), "ab"); // a device node: written, never replaced
    }
    else {
        // "x": a file that appears between the look and the opening is not taken over.
        f = std::fopen(alvo.c_str(), "wbx");
        if (f == nullptr && errno == EEXIST) {
            throw recusar();
        }
    }
    if (f == nullptr) {
        throw EDeviceException(plataforma::MensagemDoSistema(errno));
    }
    return f;
}

void RegistrarArquivoDeImpressao(const std::string& caminho)
{
    const fs::path alvo = Resolvido(caminho);
    std::error_code ec;
    if (!fs::is_regular_file(alvo, ec)) {
        return; // a device node keeps no content to protect
    }
    TArquivoRegistrado novo;
    if (!Retrato(alvo, novo)) {
        return;
    }
    EscritosNestaExecucao()[novo.Caminho] = novo;
    std::string texto;
    for (const auto& r : LerLista()) {
        // Files deleted since are dropped, so the list does not grow for ever.
        if (r.Caminho != novo.Caminho && fs::exists(r.Caminho, ec)) {
            texto += std::to_string(r.Tamanho) + ' ' + std::to_string(r.Alteracao) + '\t' + r.Caminho + '\n';
        }
    }
    texto += std::to_string(novo.Tamanho) + ' ' + std::to_string(novo.Alteracao) + '\t' + novo.Caminho + '\n';
    std::ofstream out(ListaDeArquivosDeImpressao(), std::ios::binary | std::ios::trunc);
    out << texto;
}

} // namespace tecoro
