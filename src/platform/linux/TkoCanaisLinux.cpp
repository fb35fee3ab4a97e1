/*
 * Opens the byte channels used by the ports (a serial line configured from TkoConfigSerial, a TCP
 * connection, any device node), all returned as TkoCanalFd, and turns errno codes into Portuguese
 * messages. It also maps COM and LPT port names to Linux device paths and sorts a port text into
 * the kind of path it names. Each opener wraps the descriptor in its channel right after creating
 * it, so a later failure closes it.
 */
#include "platform/TkoPortas.h"
#include "platform/linux/TkoCanalFd.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <netdb.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace tecoro::plataforma {

// Known codes get fixed Portuguese messages; any other code falls back to strerror's text.
std::string MensagemDoSistema(int codigo)
{
    switch (codigo) {
    case ENOENT:
        return "Arquivo ou dispositivo não encontrado";
    case EACCES:
    case EPERM:
        return "Acesso negado";
    case EISDIR:
        return "É um diretório";
    case ENOTDIR:
        return "Caminho inválido";
    case EBUSY:
        return "Dispositivo ou recurso ocupado";
    case ENODEV:
    case ENXIO:
        return "Dispositivo não disponível";
    case EIO:
        return "Erro de entrada e saída";
    case ECONNREFUSED:
        return "Conexão recusada";
    case ETIMEDOUT:
        return "Tempo de conexão esgotado";
    case EHOSTUNREACH:
    case ENETUNREACH:
        return "Destino inalcançável";
    case ECONNRESET:
        return "Conexão reiniciada pelo destino";
    case EPIPE:
    case ENOTCONN:
        return "Conexão encerrada";
    case ENOSPC:
        return "Sem espaço no dispositivo";
    case EROFS:
        return "Sistema de arquivos somente leitura";
    default:
        return std::strerror(codigo);
    }
}

namespace {

// An unsupported rate, such as 14400 or 0, falls back to 9600.
speed_t Velocidade(int baud)
{
    switch (baud) {
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    default:
        return B9600;
    }
}

} // namespace

std::unique_ptr<TkoCanal> AbrirSerial(const std::string& caminho, const TkoConfigSerial& config)
{
    // O_NONBLOCK keeps the open from waiting on modem lines, and the channel's poll-based reads
    // and writes rely on it staying set.
    const int fd = ::open(caminho.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        FalharErrno(errno);
    }
    auto canal = std::make_unique<TkoCanalFd>(fd, false);
    termios t{};
    if (::tcgetattr(fd, &t) != 0) {
        FalharErrno(errno);
    }
    ::cfmakeraw(&t);
    ::cfsetispeed(&t, Velocidade(config.Baud));
    ::cfsetospeed(&t, Velocidade(config.Baud));
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    t.c_cflag |= CLOCAL | CREAD;
    // Any Data other than 7, 6 or 5, such as 8 or 0, gives eight bits.
    t.c_cflag |= config.Data == 7 ? CS7 : (config.Data == 6 ? CS6 : (config.Data == 5 ? CS5 : CS8));
    // Any other parity letter, including 'N', leaves parity off.
    if (config.Parity == 'E' || config.Parity == 'O') {
        t.c_cflag |= PARENB;
        if (config.Parity == 'O') {
            t.c_cflag |= PARODD;
        }
    }
    if (config.Stop == 2) {
        t.c_cflag |= CSTOPB;
    }
    if (config.HardFlow) {
        t.c_cflag |= CRTSCTS;
    }
    // XON/XOFF is on when either SoftFlow or the hsXON_XOFF handshake asks for it.
    if (config.SoftFlow || config.HandShake == TkoHandShake::hsXON_XOFF) {
        t.c_iflag |= IXON | IXOFF;
    }
    if (::tcsetattr(fd, TCSANOW, &t) != 0) {
        FalharErrno(errno);
    }
    int linha = 0;
    if (config.HandShake == TkoHandShake::hsRTS_CTS) {
        linha = TIOCM_RTS;
    }
    else if (config.HandShake == TkoHandShake::hsDTR_DSR) {
        linha = TIOCM_DTR;
    }
    // Raising RTS or DTR serves the hsRTS_CTS and hsDTR_DSR handshakes; after it, bytes received
    // before the port was configured are dropped from input.
    if (linha != 0) {
        ::ioctl(fd, TIOCMBIS, &linha); // a line that cannot be raised (pseudo-terminal) is no failure
    }
    ::tcflush(fd, TCIFLUSH);
    return canal;
}

std::unique_ptr<TkoCanal> ConectarTCP(const std::string& host, const std::string& porta, int timeoutMs)
{
    addrinfo dica{};
    dica.ai_family = AF_UNSPEC;
    dica.ai_socktype = SOCK_STREAM;
    addrinfo* lista = nullptr;
    if (const int r = ::getaddrinfo(host.c_str(), porta.c_str(), &dica, &lista); r != 0) {
        // Resolution failures carry code 0 and getaddrinfo's own message, not an errno.
        throw EPlataforma(0, "Endereço não encontrado: " + host + " (" + ::gai_strerror(r) + ")");
    }
    // The error reported is the last one met while walking the addresses; ECONNREFUSED stands when
    // the list holds none.
    int ultimo = ECONNREFUSED;
    for (addrinfo* a = lista; a != nullptr; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            ultimo = errno;
            continue;
        }
        // A failed attempt continues the loop, and the channel going out of scope closes that
        // address's socket.
        auto canal = std::make_unique<TkoCanalFd>(fd, true);
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
            ::freeaddrinfo(lista);
            return canal;
        }
        if (errno != EINPROGRESS) {
            ultimo = errno;
            continue;
        }
        pollfd p{fd, POLLOUT, 0};
        const int r = ::poll(&p, 1, timeoutMs);
        if (r == 0) {
            ultimo = ETIMEDOUT;
            continue;
        }
        int erro = 0;
        socklen_t tam = sizeof erro;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &erro, &tam);
        // A poll error (r < 0) or a non-zero SO_ERROR moves on to the next address.
        if (r > 0 && erro == 0) {
            ::freeaddrinfo(lista);
            return canal;
        }
        ultimo = erro != 0 ? erro : errno;
    }
    ::freeaddrinfo(lista);
    throw EPlataforma(ultimo, MensagemDoSistema(ultimo) + " [" + host + ":" + porta + "]");
}

std::unique_ptr<TkoCanal> AbrirDispositivo(const std::string& caminho)
{
    const int fd = ::open(caminho.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        FalharErrno(errno);
    }
    return std::make_unique<TkoCanalFd>(fd, false);
}

} // namespace tecoro::plataforma

namespace tecoro::plataforma {

namespace {

bool ComecaCom(const std::string& s, const char* prefixo)
{
    return s.rfind(prefixo, 0) == 0;
}

// "COM12" -> 12; 0 when the text is not a prefix followed by a positive number.
int NumeroDaPorta(const std::string& porta, const char* prefixo)
{
    const std::size_t n = std::strlen(prefixo);
    // The number must follow the prefix directly and be all digits: "COM", "COM1a" and "com1" give
    // 0.
    if (porta.size() <= n || porta.compare(0, n, prefixo) != 0) {
        return 0;
    }
    int numero = 0;
    for (std::size_t i = n; i < porta.size(); ++i) {
        // The check comes before each digit, so at most five digits pass: "COM99999" gives 99999,
        // "COM100000" gives 0.
        if (porta[i] < '0' || porta[i] > '9' || numero > 9999) {
            return 0;
        }
        numero = numero * 10 + (porta[i] - '0');
    }
    return numero;
}

} // namespace

TkoCaminhoDeDispositivo ClassificarCaminho(const std::string& porta)
{
    // Order matters: device prefixes are tested before the generic slash, so "/dev/ttyUSB0" is
    // Serial, "/dev/usb/lp0" is USB, "/tmp/cupom.txt" is Arquivo and "RAW:impressora" is Nenhum.
    if (ComecaCom(porta, "/dev/tty") || ComecaCom(porta, "/dev/pts/") || ComecaCom(porta, "/dev/rfcomm")) {
        return TkoCaminhoDeDispositivo::Serial;
    }
    if (ComecaCom(porta, "/dev/lp")) {
        return TkoCaminhoDeDispositivo::Paralela;
    }
    if (ComecaCom(porta, "/dev/usb/")) {
        return TkoCaminhoDeDispositivo::USB;
    }
    if (porta.find('/') != std::string::npos) {
        return TkoCaminhoDeDispositivo::Arquivo;
    }
    return TkoCaminhoDeDispositivo::Nenhum;
}

std::string CaminhoDaSerial(const std::string& porta)
{
    const int n = NumeroDaPorta(porta, "COM");
    // COM numbers count from one and ttyS from zero: "COM1" becomes "/dev/ttyS0"; text that is not
    // a COM number, including "COM0", is returned unchanged.
    return n > 0 ? "/dev/ttyS" + std::to_string(n - 1) : porta;
}

std::string CaminhoDaParalela(const std::string& porta)
{
    const int n = NumeroDaPorta(porta, "LPT");
    // Same rule for parallel ports: "LPT2" becomes "/dev/lp1".
    return n > 0 ? "/dev/lp" + std::to_string(n - 1) : porta;
}

} // namespace tecoro::plataforma
