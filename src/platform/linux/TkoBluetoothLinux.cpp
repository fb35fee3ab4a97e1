/*
 * Lists the Bluetooth devices paired in the BlueZ state folder and opens an RFCOMM stream to one
 * of them as a channel. Pairings are read from files without talking to the stack; only Conectar
 * needs the Bluetooth library, whose address parser is bound on demand and whose absence becomes
 * an EPlataforma. The connection is made non-blocking and returned as a TkoCanalFd marked as a
 * socket.
 */
#include "platform/TkoBiblioteca.h"
#include "platform/TkoPortas.h"
#include "platform/linux/TkoCanalFd.h"

#include <bluetooth/bluetooth.h>
#include <bluetooth/rfcomm.h>
#include <filesystem>
#include <fstream>

namespace tecoro::plataforma {

namespace {

namespace fs = std::filesystem;

// BlueZ keeps one folder per adapter and, inside it, one per paired device with an "info" file.
const char* const kPastaBlueZ = "/var/lib/bluetooth";
// Receipt printers offer their serial profile on the first RFCOMM channel.
constexpr std::uint8_t kCanalSerial = 1;

std::string NomeDoInfo(const fs::path& info)
{
    std::ifstream in(info);
    std::string linha;
    while (std::getline(in, linha)) {
        // The name is the text after the first line starting with "Name="; a device without one
        // gets an empty name.
        if (linha.rfind("Name=", 0) == 0) {
            return linha.substr(5);
        }
    }
    return {};
}

// The stack's address reader, bound at the first connection (TkoBiblioteca.h).
decltype(&::str2ba) Str2ba()
{
    decltype(&::str2ba) funcao = nullptr;
    if (!LigarFuncao(funcao, TkoBibliotecaSistema::Bluetooth, "str2ba")) {
        throw EPlataforma(ENOENT, "Biblioteca Bluetooth (libbluetooth.so.3) não encontrada");
    }
    return funcao;
}

class TkoBluetoothBlueZ final : public TkoBluetooth
{
public:
    bool Permitido() override
    {
        std::error_code ec;
        if (!fs::exists(kPastaBlueZ, ec)) {
            return true; // no stack state at all: nothing is paired, which is not a permission matter
        }
        fs::directory_iterator it(kPastaBlueZ, ec);
        // A state folder that exists but cannot be listed, as when only root may read it, is
        // reported as not permitted.
        return !ec;
    }

    std::vector<TkoDispositivoBluetooth> Pareados() override
    {
        std::vector<TkoDispositivoBluetooth> lista;
        std::error_code ec;
        // Unreadable folders leave their error code set and yield nothing, so the list is simply
        // shorter; entries that are not folders or lack an info file are skipped.
        for (const auto& adaptador : fs::directory_iterator(kPastaBlueZ, ec)) {
            std::error_code ec2;
            for (const auto& disp : fs::directory_iterator(adaptador.path(), ec2)) {
                const auto info = disp.path() / "info";
                std::error_code ec3;
                if (!fs::exists(info, ec3)) {
                    continue;
                }
                lista.push_back({NomeDoInfo(info), disp.path().filename().string()});
            }
        }
        return lista;
    }

    std::unique_ptr<TkoCanal> Conectar(const TkoDispositivoBluetooth& dispositivo, int timeoutMs) override
    {
        sockaddr_rc destino{};
        destino.rc_family = AF_BLUETOOTH;
        destino.rc_channel = kCanalSerial;
        if (Str2ba()(dispositivo.Endereco.c_str(), &destino.rc_bdaddr) != 0) {
            throw EPlataforma(EINVAL, "Endereço Bluetooth inválido [" + dispositivo.Endereco + "]");
        }
        const int fd = ::socket(AF_BLUETOOTH, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, BTPROTO_RFCOMM);
        if (fd < 0) {
            FalharErrno(errno);
        }
        // The channel owns the descriptor from here, so every throw below closes it.
        auto canal = std::make_unique<TkoCanalFd>(fd, true);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&destino), sizeof destino) != 0) {
            if (errno != EINPROGRESS) {
                FalharErrno(errno);
            }
            pollfd p{fd, POLLOUT, 0};
            // A poll error and a time-out alike end in ETIMEDOUT; otherwise the outcome of the
            // connect itself is read from SO_ERROR.
            if (::poll(&p, 1, timeoutMs) <= 0) {
                FalharErrno(ETIMEDOUT);
            }
            int erro = 0;
            socklen_t tam = sizeof erro;
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &erro, &tam);
            if (erro != 0) {
                FalharErrno(erro);
            }
        }
        return canal;
    }
};

} // namespace

std::unique_ptr<TkoBluetooth> CriarBluetoothDoSistema()
{
    return std::make_unique<TkoBluetoothBlueZ>();
}

} // namespace tecoro::plataforma
