/*
 * Keeps one running instance per user and program name and lets a later launch call the first one
 * forward; also tells network mounts apart and opens an address in an external program. Registrar
 * takes a non-blocking flock on a per-user lock file; the holder then listens on an abstract Unix
 * socket, and a second launch only connects to it. A listener thread runs the callback for each
 * connection and stops when the destructor writes to its pipe.
 */
#include "platform/TkoInstanciaUnica.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/statfs.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace tecoro::plataforma {

namespace {

std::string PastaDeExecucao()
{
    // An unset or empty XDG_RUNTIME_DIR falls back to /tmp.
    if (const char* r = std::getenv("XDG_RUNTIME_DIR"); r != nullptr && *r != '\0') {
        return r;
    }
    return "/tmp";
}

// An abstract socket name: it lives in the kernel only, so a crashed instance leaves nothing behind.
sockaddr_un EnderecoSocket(const std::string& nome, socklen_t& tamanho)
{
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const std::string n = nome + "-" + std::to_string(getuid());
    const std::size_t len = std::min(n.size(), sizeof(a.sun_path) - 2);
    // sun_path[0] stays zero from the initializer, which is what makes the name abstract; the name
    // is cut to leave that byte and one spare.
    std::memcpy(a.sun_path + 1, n.data(), len);
    // The length counts the leading zero and the name but no terminator, for example 2 + 1 + 10
    // for a ten-byte name.
    tamanho = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + len);
    return a;
}

} // namespace

struct TkoInstanciaUnica::TImpl
{
    std::string Nome;
    int FdTrava = -1;
    int FdSocket = -1;
    int PipeFim[2] = {-1, -1};
    std::thread Escuta;

    ~TImpl()
    {
        // The pipe write wakes the listener's poll and the thread is joined before any descriptor
        // closes, so it never polls a closed or reused descriptor.
        if (Escuta.joinable()) {
            const char c = 'x';
            [[maybe_unused]] auto n = write(PipeFim[1], &c, 1);
            Escuta.join();
        }
        for (int fd : {FdSocket, PipeFim[0], PipeFim[1], FdTrava}) {
            if (fd >= 0) {
                close(fd);
            }
        }
    }
};

TkoInstanciaUnica::TkoInstanciaUnica(std::string nome) : FImpl(std::make_unique<TImpl>())
{
    FImpl->Nome = std::move(nome);
}

TkoInstanciaUnica::~TkoInstanciaUnica() = default;

TkoInstanciaUnica::TResultado TkoInstanciaUnica::Registrar(std::function<void()> aoSerChamado)
{
    const std::string arquivo = PastaDeExecucao() + "/" + FImpl->Nome + "-" + std::to_string(getuid()) + ".lock";
    FImpl->FdTrava = open(arquivo.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (FImpl->FdTrava < 0) {
        return TResultado::SemProtecao;
    }
    socklen_t tamanho = 0;
    const sockaddr_un endereco = EnderecoSocket(FImpl->Nome, tamanho);
    if (flock(FImpl->FdTrava, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK) {
            return TResultado::SemProtecao;
        }
        // Another instance holds the lock: ask it to come forward. Its listener may still be starting.
        for (int tentativa = 0; tentativa < 20; ++tentativa) {
            const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&endereco), tamanho) == 0) {
                // The connection itself is the request; the byte is a courtesy. MSG_NOSIGNAL: the first
                // instance may hang up before reading it, which must not kill this process with SIGPIPE.
                const char c = 'M';
                [[maybe_unused]] auto n = send(fd, &c, 1, MSG_NOSIGNAL);
                close(fd);
                break;
            }
            if (fd >= 0) {
                close(fd);
            }
            usleep(50000);
        }
        return TResultado::JaExiste;
    }
    FImpl->FdSocket = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A failure here leaves no listener thread, so later launches find the lock held but connect
    // to nothing and give up after their retries.
    if (FImpl->FdSocket < 0 || bind(FImpl->FdSocket, reinterpret_cast<const sockaddr*>(&endereco), tamanho) != 0 ||
        listen(FImpl->FdSocket, 4) != 0 || pipe2(FImpl->PipeFim, O_CLOEXEC) != 0) {
        // The lock is ours; only the forwarding is missing.
        return TResultado::Primeira;
    }
    // The thread keeps a raw pointer to TImpl, valid because the destructor joins it first; the
    // callback runs on this thread, not the caller's.
    FImpl->Escuta = std::thread([impl = FImpl.get(), chamado = std::move(aoSerChamado)] {
        for (;;) {
            pollfd fds[2] = {{impl->FdSocket, POLLIN, 0}, {impl->PipeFim[0], POLLIN, 0}};
            if (poll(fds, 2, -1) < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return;
            }
            // Any event on the pipe, including its hang-up, ends the thread.
            if (fds[1].revents != 0) {
                return;
            }
            if ((fds[0].revents & POLLIN) != 0) {
                const int c = accept4(impl->FdSocket, nullptr, nullptr, SOCK_CLOEXEC);
                if (c >= 0) {
                    close(c);
                    if (chamado) {
                        chamado();
                    }
                }
            }
        }
    });
    return TResultado::Primeira;
}

bool UnidadeDeRede(const std::string& caminho)
{
    struct statfs s
    {
    };
    if (statfs(caminho.c_str(), &s) != 0) {
        return false;
    }
    // The listed filesystem magic numbers count as network storage; any other type, or a failed
    // statfs, gives false.
    switch (static_cast<unsigned long>(s.f_type)) {
    case 0x6969UL:     // NFS
    case 0x517BUL:     // SMB
    case 0xFF534D42UL: // CIFS
    case 0xFE534D42UL: // SMB2
    case 0x5346414FUL: // AFS
    case 0x6B414653UL: // kAFS
    case 0x01021997UL: // 9P
    case 0x00C36400UL: // Ceph
    case 0x73757245UL: // Coda
    case 0x564C0000UL: // NCP
    case 0x47504653UL: // GPFS
    case 0x0BD00BD0UL: // Lustre
        return true;
    default:
        return false;
    }
}

bool AbrirEndereco(const std::string& endereco)
{
    if (endereco.empty()) {
        return false;
    }
    std::string programa = "xdg-open";
    // TECORO_NAVEGADOR, when set and not empty, replaces xdg-open; posix_spawnp looks the program
    // up on PATH.
    if (const char* b = std::getenv("TECORO_NAVEGADOR"); b != nullptr && *b != '\0') {
        programa = b;
    }
    char* argv[] = {programa.data(), const_cast<char*>(endereco.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, programa.c_str(), nullptr, nullptr, argv, environ) != 0) {
        return false;
    }
    // Reap the opener in the background so it leaves no zombie behind.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    // True means only that the opener started, not that it opened the address.
    return true;
}

} // namespace tecoro::plataforma
