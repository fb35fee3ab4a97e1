// Linux file-descriptor channel shared by the serial, TCP, USB and Bluetooth ports.
#pragma once

#include "platform/TkoPortas.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace tecoro::plataforma {

// Throws EPlataforma carrying the code and MensagemDoSistema's text for it.
[[noreturn]] inline void FalharErrno(int codigo)
{
    throw EPlataforma(codigo, MensagemDoSistema(codigo));
}

// A file descriptor in non-blocking mode, written and read through poll so that time-outs hold.
class TkoCanalFd : public TkoCanal
{
public:
    // Takes ownership of fd, which the destructor closes once; copying is deleted so no second
    // close can happen. socket picks send over write and skips tcflush.
    explicit TkoCanalFd(int fd, bool socket) : FFd(fd), FSocket(socket) {}
    ~TkoCanalFd() override { ::close(FFd); }
    TkoCanalFd(const TkoCanalFd&) = delete;
    TkoCanalFd& operator=(const TkoCanalFd&) = delete;

    // Makes at most one write: it returns the bytes accepted, possibly fewer than asked, and 0 on
    // time-out or on a would-block or interrupted write, so callers loop for the rest.
    // MSG_NOSIGNAL turns a closed peer into EPIPE instead of SIGPIPE.
    std::size_t Escrever(std::string_view dados, int timeoutMs) override
    {
        if (dados.empty()) {
            return 0;
        }
        pollfd p{FFd, POLLOUT, 0};
        const int r = ::poll(&p, 1, timeoutMs);
        if (r < 0) {
            FalharErrno(errno);
        }
        if (r == 0) {
            return 0;
        }
        const ssize_t n =
            FSocket ? ::send(FFd, dados.data(), dados.size(), MSG_NOSIGNAL) : ::write(FFd, dados.data(), dados.size());
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
                return 0;
            }
            FalharErrno(errno);
        }
        return static_cast<std::size_t>(n);
    }

    // Returns up to maximo bytes from one read; time-out, poll error, end of stream and read error
    // all give an empty string.
    std::string Ler(int timeoutMs, std::size_t maximo) override
    {
        pollfd p{FFd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0 || maximo == 0) {
            return {};
        }
        std::string buf(maximo, '\0');
        const ssize_t n = ::read(FFd, buf.data(), buf.size());
        if (n <= 0) {
            return {};
        }
        buf.resize(static_cast<std::size_t>(n));
        return buf;
    }

    void DescartarSaida() override
    {
        // Discarding queued output applies only to terminal devices; sockets keep theirs.
        if (!FSocket) {
            ::tcflush(FFd, TCOFLUSH);
        }
    }

private:
    int FFd;
    bool FSocket;
};

} // namespace tecoro::plataforma
