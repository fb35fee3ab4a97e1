// A loopback TCP port that listens but never answers, for tests of time-outs. Header-only; POSIX sockets.
//
// Mudo: accepts every connection and never says a word (the peer waits for an answer).
// Lotado: never accepts, and its queue is already full, so a new connection is never completed.
// The destructor closes everything, which ends any transfer still waiting on it.
#pragma once

#include <arpa/inet.h>
#include <atomic>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tecoro::teste {

class TPortaLoopback
{
public:
    enum class TModo { Mudo, Lotado };

    explicit TPortaLoopback(TModo modo)
    {
        FSocket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(FSocket, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(FSocket, modo == TModo::Lotado ? 0 : 8);
        socklen_t n = sizeof a;
        getsockname(FSocket, reinterpret_cast<sockaddr*>(&a), &n);
        FPorta = ntohs(a.sin_port);
        if (modo == TModo::Lotado) {
            for (int i = 0; i < 3; ++i) {
                const int c = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
                connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
                FAbertos.push_back(c);
            }
            return;
        }
        FThread = std::thread([this] {
            while (!FParar) {
                pollfd p{FSocket, POLLIN, 0};
                if (poll(&p, 1, 50) == 1) {
                    const int c = accept(FSocket, nullptr, nullptr);
                    std::lock_guard l(FMutex);
                    FAbertos.push_back(c);
                }
            }
        });
    }
    ~TPortaLoopback()
    {
        FParar = true;
        if (FThread.joinable()) {
            FThread.join();
        }
        for (int c : FAbertos) {
            close(c);
        }
        close(FSocket);
    }
    TPortaLoopback(const TPortaLoopback&) = delete;
    TPortaLoopback& operator=(const TPortaLoopback&) = delete;

    int Porta() const { return FPorta; }

private:
    int FSocket = -1;
    int FPorta = 0;
    std::atomic<bool> FParar{false};
    std::mutex FMutex;
    std::vector<int> FAbertos;
    std::thread FThread;
};

// A loopback port nobody listens on (bound, read and released).
inline int PortaFechada()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    close(s);
    return ntohs(a.sin_port);
}

} // namespace tecoro::teste
