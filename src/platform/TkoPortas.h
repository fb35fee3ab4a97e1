// Operating-system ports that carry bytes to a receipt printer: serial lines, TCP sockets, print queues
// taking raw jobs, USB printer devices and Bluetooth serial links. Not thread-safe: one owner per object.
#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tecoro::plataforma {

// A failed system call: the error number (errno, or 0 when the failure has none) and a Portuguese text.
class EPlataforma : public std::runtime_error
{
public:
    EPlataforma(int codigo, const std::string& mensagem) : std::runtime_error(mensagem), FCodigo(codigo) {}
    int Codigo() const { return FCodigo; }

private:
    int FCodigo;
};

// Portuguese text of an errno value (the system's own text for the uncommon ones).
std::string MensagemDoSistema(int codigo);

// An open byte channel; closed by its destructor.
class TkoCanal
{
public:
    virtual ~TkoCanal() = default;
    // Writes what the channel accepts within timeoutMs and returns that count (0 when nothing was
    // accepted in time). Throws EPlataforma on a channel error.
    virtual std::size_t Escrever(std::string_view dados, int timeoutMs) = 0;
    // Returns the bytes that arrive within timeoutMs, at most maximo; empty when none arrived.
    virtual std::string Ler(int timeoutMs, std::size_t maximo) = 0;
    // Drops output still queued in the system (after a write time-out).
    virtual void DescartarSaida() {}
};

enum class TkoHandShake { hsNenhum, hsXON_XOFF, hsRTS_CTS, hsDTR_DSR };

struct TkoConfigSerial
{
    int Baud = 9600;
    int Data = 8;
    char Parity = 'N'; // N, E, O
    int Stop = 1;      // 1 or 2
    TkoHandShake HandShake = TkoHandShake::hsNenhum;
    bool HardFlow = false;
    bool SoftFlow = false;
};

// Opens a serial line (a tty device path) in raw mode with the given settings and drains its input.
// Throws EPlataforma (Codigo ENOENT when the device does not exist).
std::unique_ptr<TkoCanal> AbrirSerial(const std::string& caminho, const TkoConfigSerial& config);

// Connects to host:porta within timeoutMs. Throws EPlataforma on resolution, refusal or time-out.
std::unique_ptr<TkoCanal> ConectarTCP(const std::string& host, const std::string& porta, int timeoutMs);

// Opens a character device (a USB printer node) for reading and writing. Throws EPlataforma.
std::unique_ptr<TkoCanal> AbrirDispositivo(const std::string& caminho);

// Device-path conventions of the system for printer port strings.
enum class TkoCaminhoDeDispositivo {
    Nenhum,
    Serial,   // /dev/tty*, /dev/pts/*, /dev/rfcomm*
    Paralela, // /dev/lp*
    USB,      // /dev/usb/*
    Arquivo   // any other path with a folder separator
};
TkoCaminhoDeDispositivo ClassificarCaminho(const std::string& porta);
// "COMn" names the system's n-th on-board serial line, /dev/ttyS(n-1); other strings are paths already.
std::string CaminhoDaSerial(const std::string& porta);
// "LPTn" names /dev/lp(n-1); other strings are paths already.
std::string CaminhoDaParalela(const std::string& porta);
// Serial lines of the system, listed from raizSysfs (normally "/sys": the tty class entries with a device
// behind them, less the on-board slots where the kernel found no UART) whose node exists under raizDev
// (normally "/dev"). Nothing is opened, so a line in use keeps its settings. The on-board line ttyS(n-1) is
// named "COMn" for n up to ultimoCOM, every other line by its node path; "COM" names first, in number order.
std::vector<std::string> ListarSeriais(const std::string& raizSysfs, const std::string& raizDev, int ultimoCOM);
// Port strings offered as examples of this system's forms by the printer settings screen, in its order.
std::vector<std::string> ExemplosDePortas();

// Print queues of the system's print service (CUPS; the server comes from CUPS_SERVER when set).
struct TkoFilas
{
    std::vector<std::string> Nomes;
    std::string Padrao; // empty when there is no default queue
};
TkoFilas ListarFilas();
// Directs the print-queue calls of this process to servidor ("host:port"); empty restores the default.
void DefinirServidorDeFilas(const std::string& servidor);
// One raw print job with all the bytes. Throws EPlataforma; Codigo ENOENT when the queue does not exist.
void ImprimirRaw(const std::string& fila, const std::string& documento, std::string_view dados);

// A USB device as the kernel describes it under sysfs.
struct TkoDispositivoUSB
{
    std::string VendorId;  // as read, normally 4 lower-case hexadecimal digits
    std::string ProductId; // the same
    std::string Fabricante, Produto;
    std::string Caminho; // /dev/usb/lpN for a printer-class device, empty when it has none
    std::string Serial;  // /dev/ttyACMN or /dev/ttyUSBN when the device presents a serial line
};
// Lists the USB devices under raizSysfs (normally "/sys") with their printer and serial nodes;
// device nodes are reported under raizDev (normally "/dev"). An unreadable tree gives an empty list.
std::vector<TkoDispositivoUSB> ListarDispositivosUSB(const std::string& raizSysfs, const std::string& raizDev);

// Paired Bluetooth devices and their serial-profile links; a fake replaces it in tests.
struct TkoDispositivoBluetooth
{
    std::string Nome, Endereco; // Endereco as "AA:BB:CC:DD:EE:FF"
};
class TkoBluetooth
{
public:
    virtual ~TkoBluetooth() = default;
    // False when the process may not use Bluetooth devices.
    virtual bool Permitido() = 0;
    virtual std::vector<TkoDispositivoBluetooth> Pareados() = 0;
    // Opens a serial-profile (RFCOMM) link. Throws EPlataforma.
    virtual std::unique_ptr<TkoCanal> Conectar(const TkoDispositivoBluetooth& dispositivo, int timeoutMs) = 0;
};
// The system's Bluetooth stack (BlueZ).
std::unique_ptr<TkoBluetooth> CriarBluetoothDoSistema();

} // namespace tecoro::plataforma
