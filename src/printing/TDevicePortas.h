// The port kinds behind TDevice. Each writes in pieces of SendBytesCount bytes (all at once when 0).
#pragma once

#include "printing/TDevice.h"
#include "printing/TUSBIdentificacao.h"

#include <optional>

namespace tecoro {

// Files and parallel ports: a file is created when the port is connected (or, when it is Tecoro's own print
// output, kept) and appended to by each write; any other existing file is refused (TArquivoDeImpressao.h). A
// parallel port receives each write as one opening of the device.
class TDeviceLPT final : public TDeviceClass
{
public:
    using TDeviceClass::TDeviceClass;
    void Conectar(const std::string& porta, int timeoutMs) override;
    void EnviaString(std::string_view dados) override;

private:
    std::string Caminho() const;
    bool Arquivo() const;
};

// Ports that read the printer's answers on the channel they write to (serial lines, network printers). The
// channel is open while connected.
class TDeviceComResposta : public TDeviceClass
{
public:
    using TDeviceClass::TDeviceClass;
    void Desconectar() override { FCanal.reset(); }
    bool PodeLer() const override { return FCanal != nullptr; }
    std::string LeString(int timeoutMs, std::size_t n, std::string_view terminador) override;

protected:
    std::unique_ptr<plataforma::TkoCanal> FCanal;
};

// Serial lines: "COMn" or a tty device path.
class TDeviceSerial final : public TDeviceComResposta
{
public:
    using TDeviceComResposta::TDeviceComResposta;
    void Conectar(const std::string& porta, int timeoutMs) override;
    void EnviaString(std::string_view dados) override;
};

// Network printers: "TCP:host:port", port 9100 when missing.
class TDeviceTCP final : public TDeviceComResposta
{
public:
    using TDeviceComResposta::TDeviceComResposta;
    // Host and port of a "TCP:" string.
    static std::pair<std::string, std::string> Endereco(const std::string& porta);
    void Conectar(const std::string& porta, int timeoutMs) override;
    void EnviaString(std::string_view dados) override;
};

// Print queues: "RAW:name", or "*" for the default queue. Each write is one raw job.
class TDeviceRaw final : public TDeviceClass
{
public:
    using TDeviceClass::TDeviceClass;
    // The queue that a name selects among the installed ones: "*" the default (or the first), else the
    // exact name, else a network queue ("\\server\name") whose last part matches regardless of case.
    // Throws EDeviceException with the specified messages when there is none.
    static std::string ResolverFila(const std::string& nome, const plataforma::TkoFilas& filas);
    void Conectar(const std::string& porta, int timeoutMs) override;
    void EnviaString(std::string_view dados) override;

private:
    std::string FFila;
};

// A vendor library's operations, bound by the printer component.
class TDeviceHook final : public TDeviceClass
{
public:
    using TDeviceClass::TDeviceClass;
    std::function<void(const std::string& porta, const std::string& parametros)> Abrir;
    std::function<void()> Fechar;
    std::function<void(std::string_view dados)> Escrever;
    std::function<std::string(int timeoutMs, std::size_t n)> Ler;

    void Conectar(const std::string& porta, int timeoutMs) override;
    void Desconectar() override;
    void EnviaString(std::string_view dados) override;
    bool PodeLer() const override { return static_cast<bool>(Ler); }
    std::string LeString(int timeoutMs, std::size_t n, std::string_view terminador) override;
};

// A USB device as the port list shows it.
struct TDispositivoUSB
{
    std::string Nome;    // table name, ids, or the device's own name; " (serial line)" appended if any
    std::string Caminho; // printer node, or the serial line when it has none
    std::string Serial;  // the serial line it presents, if any
    int Tipo = 0;
    int Protocolo = 0;
};

// USB printers: "USB:" followed by a device name (empty: the first one) or a device path.
class TDeviceWinUSB final : public TDeviceClass
{
public:
    using TDeviceClass::TDeviceClass;
    // The operating system's USB printers and the table's receipt printers, each once.
    const std::vector<TDispositivoUSB>& Dispositivos();
    void Recarregar() { FLista.reset(); }
    void Conectar(const std::string& porta, int timeoutMs) override;
    void Desconectar() override { FCanal.reset(); }
    void EnviaString(std::string_view dados) override;

private:
    std::optional<std::vector<TDispositivoUSB>> FLista;
    std::unique_ptr<plataforma::TkoCanal> FCanal;
};

// Paired Bluetooth printers: "BTH:" followed by the start of the device's name.
class TDeviceBlueTooth final : public TDeviceClass
{
public:
    using TDeviceClass::TDeviceClass;
    // How long a write of n bytes keeps the line busy at 9600 bit/s, at least 100 ms.
    static int TempoDeEnvio(std::size_t n);
    void Conectar(const std::string& porta, int timeoutMs) override;
    void Desconectar() override { FCanal.reset(); }
    void EnviaString(std::string_view dados) override;

private:
    void Abrir();
    plataforma::TkoDispositivoBluetooth FAlvo;
    std::unique_ptr<plataforma::TkoCanal> FCanal;
};

} // namespace tecoro
