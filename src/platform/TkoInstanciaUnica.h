// Keeps one running instance per user session, under a system-wide name.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace tecoro::plataforma {

class TkoInstanciaUnica
{
public:
    enum class TResultado {
        Primeira,   // this process owns the name; OnChamado fires when a later start asks for it
        JaExiste,   // another process owns it and was asked to come forward
        SemProtecao // the name could not be taken at all: run without the guard
    };

    // nome: the system-wide name ("TecoroKO"). Nothing happens until Registrar.
    explicit TkoInstanciaUnica(std::string nome);
    ~TkoInstanciaUnica();
    TkoInstanciaUnica(const TkoInstanciaUnica&) = delete;
    TkoInstanciaUnica& operator=(const TkoInstanciaUnica&) = delete;

    // Takes the name. When another process holds it, asks that process to show its window and answers
    // JaExiste. aoSerChamado runs on a background thread of this process each time a later start asks;
    // the caller hands it over to its window thread.
    TResultado Registrar(std::function<void()> aoSerChamado);

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

// True when the path lies on a network file system (NFS, SMB/CIFS, AFS, 9P, Ceph, ...).
// A path that cannot be examined counts as local.
bool UnidadeDeRede(const std::string& caminho);

// Opens a web address in the default browser without waiting for it. False when nothing could be started.
// The address is passed as one argument, never through a shell.
bool AbrirEndereco(const std::string& endereco);

} // namespace tecoro::plataforma
