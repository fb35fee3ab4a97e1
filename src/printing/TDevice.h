// Byte pipe between the printer component and a printer. The port string says where the bytes go; the
// device deduces the port kind from it and keeps one port object per kind for its whole life.
// Not thread-safe: used from the window's thread only.
#pragma once

#include "domain/TkoExcecao.h"
#include "platform/TkoPortas.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tecoro {

// Every failure of a port: a Portuguese message, the system's own text where no other is given.
class EDeviceException : public ETecoro
{
public:
    using ETecoro::ETecoro;
};

enum class TDeviceType { dtNenhum, dtFile, dtSerial, dtParallel, dtTCP, dtRawPrinter, dtHook, dtUSB, dtBlueTooth };
inline constexpr std::size_t kTiposDePorta = 9;

// Kind of hardware behind a USB port, as the identification table says.
enum class TTipoHardware { htOutro = 0, htPOSPrinter = 1, htEtiqueta = 2, htFiscal = 3 };

class TDevice;

// A port kind. Its base form is the null port: it remembers the port string and discards every write.
class TDeviceClass
{
public:
    // Throws EDeviceException("Dono de TDeviceClass deve ser TDevice") without an owner.
    explicit TDeviceClass(TDevice* dono);
    virtual ~TDeviceClass() = default;
    TDeviceClass(const TDeviceClass&) = delete;
    TDeviceClass& operator=(const TDeviceClass&) = delete;

    virtual int GetTimeOutMilissegundos() const { return 100; }
    virtual void SetTimeOutMilissegundos(int ms) { FTimeOut = ms; }
    // Opens the port; throws EDeviceException and leaves it closed on failure.
    virtual void Conectar(const std::string& porta, int timeoutMs);
    // Closes the port; never throws.
    virtual void Desconectar() {}
    virtual void EnviaString(std::string_view dados);
    void EnviaByte(unsigned char b) { EnviaString(std::string_view(reinterpret_cast<const char*>(&b), 1)); }
    // Whether LeString can receive an answer from the printer.
    virtual bool PodeLer() const { return false; }
    // Bytes received within timeoutMs, up to n bytes (0: as many as come) or up to the terminator.
    virtual std::string LeString(int timeoutMs, std::size_t n, std::string_view terminador);
    // Reads with a 100 ms time-out until nothing arrives.
    void Limpar();

protected:
    TDevice& FDevice;
    std::string FPorta;
    int FTimeOut = 3000;
};

class TDeviceHook;
struct TDispositivoUSB;

class TDevice
{
public:
    TDevice();
    ~TDevice();
    TDevice(const TDevice&) = delete;
    TDevice& operator=(const TDevice&) = delete;

    const std::string& Porta() const { return FPorta; }
    // Trims; "COM"/"LPT" names are upper-cased; deduces DeviceType.
    // Throws EDeviceException("Não é possível mudar a Porta com o Dispositivo Ativo") while active.
    void SetPorta(const std::string& porta);
    TDeviceType DeviceType() const { return FDeviceType; }
    bool Ativo() const { return FAtivo; }
    int TimeOutMilissegundos() const { return FTimeOut; }
    void SetTimeOutMilissegundos(int ms);

    int SendBytesCount = 0;    // bytes per write; 0 writes everything at once
    int SendBytesInterval = 0; // pause in ms after each piece
    std::string Nome = "Device";
    // Job name of raw print-queue jobs; empty reads as "TDevice".
    std::string NomeDocumento;
    plataforma::TkoConfigSerial ConfigSerial;

    // Throws EDeviceException("Porta não definida") for an empty or unknown port string.
    void Ativar();
    // Closes the port, ignoring errors.
    void Desativar();
    void EnviaString(std::string_view dados);
    bool PodeLer() const;
    std::string LeString(int timeoutMs, std::size_t n = 0, std::string_view terminador = {});

    // Identifies a USB device behind a serial or USB port; for a USB printer that presents itself as a
    // serial line the port string becomes that line. Kind htOutro and protocol 0 when nothing matches.
    void DetectarTipoEProtocoloDispositivoUSB(TTipoHardware& tipo, int& protocolo);

    // Listings for the settings screen; they open nothing. Serial lines come from RaizSysfs and RaizDev,
    // the on-board ones as "COM1" to "COM<ultimo>".
    void AcharPortasSeriais(std::vector<std::string>& lista, int ultimo);
    void AcharPortasRAW(std::vector<std::string>& lista);
    void AcharPortasUSB(std::vector<std::string>& lista);
    void AcharPortasBlueTooth(std::vector<std::string>& lista);

    static TDeviceType DeduzirTipo(const std::string& porta, const std::vector<std::string>& filas);

    // Seams of the system, replaced in tests.
    std::function<plataforma::TkoFilas()> ListarFilas;
    std::function<void(int ms)> Dormir;
    std::string RaizSysfs = "/sys";
    std::string RaizDev = "/dev";
    void SetBluetooth(std::unique_ptr<plataforma::TkoBluetooth> bluetooth);
    plataforma::TkoBluetooth& Bluetooth();

    TDeviceHook& Hook();
    // The USB printers found (listed again when recarregar is true).
    const std::vector<TDispositivoUSB>& DispositivosUSB(bool recarregar);
    // Puts another port object in place of a kind's own (a recording port in tests).
    void SubstituirPorta(TDeviceType tipo, std::unique_ptr<TDeviceClass> porta);
    TDeviceClass& PortaAtual() { return *FPortas[static_cast<std::size_t>(FDeviceType)]; }

private:
    std::string FPorta;
    TDeviceType FDeviceType = TDeviceType::dtNenhum;
    bool FAtivo = false;
    int FTimeOut = 3000;
    std::unique_ptr<plataforma::TkoBluetooth> FBluetooth;
    std::array<std::unique_ptr<TDeviceClass>, kTiposDePorta> FPortas;
};

} // namespace tecoro
