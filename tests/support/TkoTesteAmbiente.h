// Test fixtures shared by every test executable. No GoogleTest or Qt here, so both kinds can use them.
#pragma once

#include "domain/TkoAvisos.h"
#include "domain/TkoRelogio.h"

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace tecoro::teste {

// A fresh temporary program folder, set as TECORO_HOME for the object's life and removed afterwards.
class TPastaTemporaria
{
public:
    TPastaTemporaria();
    ~TPastaTemporaria();
    TPastaTemporaria(const TPastaTemporaria&) = delete;
    TPastaTemporaria& operator=(const TPastaTemporaria&) = delete;
    const std::filesystem::path& Caminho() const { return FCaminho; }
    // Path of a file inside the folder, as text.
    std::string Arquivo(const std::string& nome) const { return (FCaminho / nome).string(); }
    // Path of a file in the subfolder "impressoes", created on demand: print files never go in the program folder.
    std::string Impressao(const std::string& nome) const;
    void Escrever(const std::string& nome, const std::string& conteudo) const;
    std::string Ler(const std::string& nome) const;

private:
    std::filesystem::path FCaminho;
    std::string FAnterior;
    bool FTinhaAnterior = false;
};

// A clock that stands still until the test moves it; installed for the object's life.
class TRelogioFalso final : public TkoRelogio
{
public:
    explicit TRelogioFalso(TDataHora inicio = TDataHora::Criar(2026, 12, 13, 10, 0, 0));
    ~TRelogioFalso() override;
    TDataHora Agora() const override;
    void Definir(TDataHora agora);
    void Avancar(TDataHora::Duracao d);

private:
    mutable std::mutex FMutex;
    TDataHora FAgora;
};

// Records every notice and answers from a queue (1 when the queue is empty); installed for its life.
class TAvisosGravados final : public TkoAvisos
{
public:
    struct TAviso
    {
        std::string Texto, Opcoes, Parametros;
    };
    TAvisosGravados();
    ~TAvisosGravados() override;
    int Mostrar(const std::string& texto, const std::string& opcoes, const std::string& parametros) override;
    void Responder(int opcao);
    std::vector<TAviso> Avisos() const;

private:
    mutable std::mutex FMutex;
    std::vector<TAviso> FAvisos;
    std::vector<int> FRespostas;
};

} // namespace tecoro::teste
