/*
 * Carries bytes between callers and a printer through one port object per port kind, all built in
 * the constructor and kept in FPortas for the device's whole life. SetPorta trims and normalises
 * the port string, then Deduzir picks the kind; the system's print queues are fetched only if no
 * prefix decides it. Ativar connects the port object of the current kind, EnviaString and LeString
 * go to that object, and Desativar disconnects it while ignoring its errors. The port string and
 * the replacement of port objects are refused while the device is active. The remaining methods
 * list serial lines, queues, USB and Bluetooth printers for a settings screen and match the port
 * string against the USB device list.
 */
#include "printing/TDevice.h"

#include "domain/TkoUtil.h"
#include "printing/TDevicePortas.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>

namespace tecoro {

namespace {

// Case-sensitive prefix test; callers upper- or lower-case the string first when case must not
// matter.
bool Comeca(const std::string& s, std::string_view prefixo)
{
    return s.size() >= prefixo.size() && std::string_view(s).substr(0, prefixo.size()) == prefixo;
}

// Strips spaces, tabs, CR and LF at both ends, so "  COM3\r\n" gives "COM3"; an all-blank string
// gives empty.
std::string Aparar(const std::string& s)
{
    const auto i = s.find_first_not_of(" \t\r\n");
    if (i == std::string::npos) {
        return {};
    }
    // find_last_not_of cannot fail here, because the search from the left already found a
    // non-blank character.
    return s.substr(i, s.find_last_not_of(" \t\r\n") - i + 1);
}

// A serial line named in parentheses inside a device name ("(COM3)", "(/dev/ttyACM0)") becomes "(VCOM)",
// so that a name typed before the line was known still matches.
std::string SemSerial(const std::string& nome)
{
    // Only the first '(' and the first ')' after it count, so "Printer (COM3) X" gives "Printer
    // (VCOM) X". When there is no closing parenthesis, the name comes back unchanged.
    const auto abre = nome.find('(');
    const auto fecha = abre == std::string::npos ? std::string::npos : nome.find(')', abre);
    if (fecha == std::string::npos) {
        return nome;
    }
    const std::string dentro = nome.substr(abre + 1, fecha - abre - 1);
    // Only text starting with COM, in any case, or with '/' is replaced; "(USB001)" stays as it
    // is.
    if (!Comeca(Maiusculas(dentro), "COM") && !Comeca(dentro, "/")) {
        return nome;
    }
    return nome.substr(0, abre + 1) + "VCOM" + nome.substr(fecha);
}

template <typename Filas> TDeviceType Deduzir(const std::string& p, Filas&& filas)
{
    using plataforma::TkoCaminhoDeDispositivo;
    const std::string u = Maiusculas(p);
    const auto caminho = plataforma::ClassificarCaminho(p);
    if (p == "*") {
        return TDeviceType::dtRawPrinter;
    }
    if (Comeca(u, "NULL")) {
        return TDeviceType::dtNenhum;
    }
    if (Comeca(u, "TCP:")) {
        return TDeviceType::dtTCP;
    }
    if (Comeca(u, "RAW:")) {
        return TDeviceType::dtRawPrinter;
    }
    if (Comeca(u, "BTH:")) {
        return TDeviceType::dtBlueTooth;
    }
    // The suffix is tested on the upper-cased copy, so ".txt" also counts.
    if ((u.size() >= 4 && u.compare(u.size() - 4, 4, ".TXT") == 0) || Comeca(u, "FILE:")) {
        return TDeviceType::dtFile;
    }
    if (Comeca(u, "LPT") || caminho == TkoCaminhoDeDispositivo::Paralela) {
        return TDeviceType::dtParallel;
    }
    if (Comeca(u, "COM") || Comeca(p, "\\\\.\\") || caminho == TkoCaminhoDeDispositivo::Serial) {
        return TDeviceType::dtSerial;
    }
    if (Comeca(u, "DLL")) {
        return TDeviceType::dtHook;
    }
    if (Comeca(u, "USB") || Comeca(Minusculas(p), "\\\\?\\usb") || caminho == TkoCaminhoDeDispositivo::USB) {
        return TDeviceType::dtUSB;
    }
    // An empty string never asks for the queue list and ends as dtNenhum.
    if (!p.empty()) {
        const std::vector<std::string>& nomes = filas();
        if (std::find(nomes.begin(), nomes.end(), p) != nomes.end()) {
            return TDeviceType::dtRawPrinter;
        }
    }
    if (p.find('\\') != std::string::npos || caminho == TkoCaminhoDeDispositivo::Arquivo) {
        return TDeviceType::dtFile;
    }
    return TDeviceType::dtNenhum;
}

} // namespace

TDeviceClass::TDeviceClass(TDevice* dono)
    : FDevice(*[dono] {
          if (dono == nullptr) {
              throw EDeviceException("Dono de TDeviceClass deve ser TDevice");
          }
          return dono;
      }())
{
}

void TDeviceClass::Conectar(const std::string& porta, int timeoutMs)
{
    // The null port only records the string and time-out; it opens nothing, so connecting it
    // cannot fail.
    FPorta = porta;
    FTimeOut = timeoutMs;
}

void TDeviceClass::EnviaString(std::string_view) {}

std::string TDeviceClass::LeString(int, std::size_t, std::string_view)
{
    return {};
}

void TDeviceClass::Limpar()
{
    // Stops at the first empty read and after 1000 reads at most, so a device that keeps talking
    // cannot hold the loop for ever. With the base LeString, which always returns empty, it stops
    // at once.
    for (int i = 0; i < 1000 && !LeString(100, 0, {}).empty(); ++i) {
    }
}

// Both seams default to the real system: the platform queue listing and a real sleep.
TDevice::TDevice()
    : ListarFilas(plataforma::ListarFilas),
      Dormir([](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); })
{
    FPortas[static_cast<std::size_t>(TDeviceType::dtNenhum)] = std::make_unique<TDeviceClass>(this);
    // dtFile and dtParallel get separate TDeviceLPT objects; each tells which it is from the
    // owner's DeviceType. Every slot is indexed by the enum's value, so the enum order and
    // kTiposDePorta (9) must stay in step with these nine assignments.
    FPortas[static_cast<std::size_t>(TDeviceType::dtFile)] = std::make_unique<TDeviceLPT>(this);
    FPortas[static_cast<std::size_t>(TDeviceType::dtParallel)] = std::make_unique<TDeviceLPT>(this);
    FPortas[static_cast<std::size_t>(TDeviceType::dtSerial)] = std::make_unique<TDeviceSerial>(this);
    FPortas[static_cast<std::size_t>(TDeviceType::dtTCP)] = std::make_unique<TDeviceTCP>(this);
    FPortas[static_cast<std::size_t>(TDeviceType::dtRawPrinter)] = std::make_unique<TDeviceRaw>(this);
    FPortas[static_cast<std::size_t>(TDeviceType::dtHook)] = std::make_unique<TDeviceHook>(this);
    FPortas[static_cast<std::size_t>(TDeviceType::dtUSB)] = std::make_unique<TDeviceWinUSB>(this);
    FPortas[static_cast<std::size_t>(TDeviceType::dtBlueTooth)] = std::make_unique<TDeviceBlueTooth>(this);
}

TDevice::~TDevice()
{
    // Closes the port if it is active.
    Desativar();
}

TDeviceType TDevice::DeduzirTipo(const std::string& porta, const std::vector<std::string>& filas)
{
    // Deduces the kind from a given queue list, without asking the system.
    return Deduzir(porta, [&]() -> const std::vector<std::string>& { return filas; });
}

void TDevice::SetPorta(const std::string& porta)
{
    std::string p = Aparar(porta);
    const std::string u = Maiusculas(p);
    // Only COM and LPT names are upper-cased, so " com3 " becomes "COM3", while file paths keep
    // their case.
    if (Comeca(u, "LPT") || Comeca(u, "COM")) {
        p = u;
    }
    // The comparison uses the normalised string, so setting the same port again while active is a
    // no-op rather than an error.
    if (p == FPorta) {
        return;
    }
    if (FAtivo) {
        throw EDeviceException("Não é possível mudar a Porta com o Dispositivo Ativo");
    }
    // The queues are listed at most once per call, and only if Deduzir reaches the queue rule;
    // without ListarFilas the list stays empty.
    std::vector<std::string> nomes;
    bool listadas = false;
    FDeviceType = Deduzir(p, [&]() -> const std::vector<std::string>& {
        if (!listadas && ListarFilas) {
            nomes = ListarFilas().Nomes;
            listadas = true;
        }
        return nomes;
    });
    FPorta = p;
}

void TDevice::SetTimeOutMilissegundos(int ms)
{
    FTimeOut = ms;
    // Only the current kind's port gets the value now; any other kind receives FTimeOut when it is
    // connected.
    PortaAtual().SetTimeOutMilissegundos(ms);
}

void TDevice::Ativar()
{
    if (FAtivo) {
        return;
    }
    // dtNenhum is accepted only for an explicit "NULL" port, so an unrecognised string is refused
    // instead of silently discarding output.
    if (FPorta.empty() || (FDeviceType == TDeviceType::dtNenhum && !Comeca(Maiusculas(FPorta), "NULL"))) {
        throw EDeviceException("Porta não definida");
    }
    // If Conectar throws, FAtivo stays false and the port can be set again.
    PortaAtual().Conectar(FPorta, FTimeOut);
    FAtivo = true;
}

void TDevice::Desativar()
{
    if (!FAtivo) {
        return;
    }
    try {
        PortaAtual().Desconectar();
    }
    catch (...) {
        // closing a port that already failed must not hide the failure that led here
    }
    // Cleared even when Desconectar threw, so the device can always be reconfigured afterwards.
    FAtivo = false;
}

void TDevice::EnviaString(std::string_view dados)
{
    PortaAtual().EnviaString(dados);
}

bool TDevice::PodeLer() const
{
    // This method is const, so it indexes FPortas directly instead of calling the non-const
    // PortaAtual.
    return FPortas[static_cast<std::size_t>(FDeviceType)]->PodeLer();
}

std::string TDevice::LeString(int timeoutMs, std::size_t n, std::string_view terminador)
{
    return PortaAtual().LeString(timeoutMs, n, terminador);
}

void TDevice::SubstituirPorta(TDeviceType tipo, std::unique_ptr<TDeviceClass> porta)
{
    // Refused while active, because the slot being replaced may hold the connected port.
    if (FAtivo) {
        throw EDeviceException("Não é possível mudar a Porta com o Dispositivo Ativo");
    }
    FPortas[static_cast<std::size_t>(tipo)] = std::move(porta);
}

void TDevice::SetBluetooth(std::unique_ptr<plataforma::TkoBluetooth> bluetooth)
{
    FBluetooth = std::move(bluetooth);
}

plataforma::TkoBluetooth& TDevice::Bluetooth()
{
    // Created on first use, so the system Bluetooth is not touched unless a Bluetooth port or
    // listing needs it; SetBluetooth before then supplies another.
    if (!FBluetooth) {
        FBluetooth = plataforma::CriarBluetoothDoSistema();
    }
    return *FBluetooth;
}

TDeviceHook& TDevice::Hook()
{
    // Assumes the dtHook slot still holds a TDeviceHook, which SubstituirPorta can change.
    return static_cast<TDeviceHook&>(*FPortas[static_cast<std::size_t>(TDeviceType::dtHook)]);
}

const std::vector<TDispositivoUSB>& TDevice::DispositivosUSB(bool recarregar)
{
    // Assumes the dtUSB slot holds a TDeviceWinUSB.
    auto& usb = static_cast<TDeviceWinUSB&>(*FPortas[static_cast<std::size_t>(TDeviceType::dtUSB)]);
    if (recarregar) {
        usb.Recarregar();
    }
    return usb.Dispositivos();
}

void TDevice::DetectarTipoEProtocoloDispositivoUSB(TTipoHardware& tipo, int& protocolo)
{
    tipo = TTipoHardware::htOutro;
    protocolo = 0;
    if (FDeviceType != TDeviceType::dtSerial && FDeviceType != TDeviceType::dtUSB) {
        return;
    }
    auto& usb = static_cast<TDeviceWinUSB&>(*FPortas[static_cast<std::size_t>(TDeviceType::dtUSB)]);
    const TDispositivoUSB* achado = nullptr;
    std::string nome = FPorta;
    if (FDeviceType == TDeviceType::dtSerial) {
        // Dispositivos() puts a device's serial line in parentheses after its name, so port "COM5"
        // is looked for as "(COM5)" in the cached list, which is not reloaded.
        const std::string alvo = "(" + FPorta + ")";
        for (const auto& d : usb.Dispositivos()) {
            if (d.Nome.find(alvo) != std::string::npos) {
                achado = &d;
                break;
            }
        }
    }
    else {
        // "USB:" is tested before "USB" so that the colon is removed too.
        if (Comeca(Maiusculas(nome), "USB:")) {
            nome = nome.substr(4);
        }
        else if (Comeca(Maiusculas(nome), "USB")) {
            nome = nome.substr(3);
        }
        const bool caminho = Comeca(nome, "\\\\") || Comeca(nome, "/");
        // Both sides go through SemSerial and lower-casing and are compared as a prefix: port
        // "USB:Epson (COM5)" gives "epson (vcom)", which matches a device named "Epson (COM7)".
        const std::string alvo = Minusculas(SemSerial(nome));
        for (const auto& d : usb.Dispositivos()) {
            if (caminho ? Comeca(d.Caminho, nome) : Comeca(Minusculas(SemSerial(d.Nome)), alvo)) {
                achado = &d;
                break;
            }
        }
    }
    if (achado == nullptr) {
        return;
    }
    tipo = static_cast<TTipoHardware>(achado->Tipo);
    protocolo = achado->Protocolo;
    if (FDeviceType == TDeviceType::dtUSB && !achado->Serial.empty()) {
        SetPorta(achado->Serial); // the printer is driven through the serial line it presents
        // Set after SetPorta, whose own deduction from the serial string is overridden here.
        FDeviceType = TDeviceType::dtSerial;
    }
}

void TDevice::AcharPortasSeriais(std::vector<std::string>& lista, int ultimo)
{
    // Listed, never opened: opening a line resets its settings under whatever else uses it (a scale).
    for (auto& nome : plataforma::ListarSeriais(RaizSysfs, RaizDev, ultimo)) {
        lista.push_back(std::move(nome));
    }
}

void TDevice::AcharPortasRAW(std::vector<std::string>& lista)
{
    if (!ListarFilas) {
        return;
    }
    for (const auto& nome : ListarFilas().Nomes) {
        // The "RAW:" prefix makes Deduzir map the entry back to dtRawPrinter.
        lista.push_back("RAW:" + nome);
    }
}

void TDevice::AcharPortasUSB(std::vector<std::string>& lista)
{
    auto& usb = static_cast<TDeviceWinUSB&>(*FPortas[static_cast<std::size_t>(TDeviceType::dtUSB)]);
    // Reloaded on every call, so the settings screen always shows the devices present now.
    usb.Recarregar();
    for (const auto& d : usb.Dispositivos()) {
        // The "USB:" prefix makes Deduzir map the entry back to dtUSB.
        lista.push_back("USB:" + d.Nome);
    }
}

void TDevice::AcharPortasBlueTooth(std::vector<std::string>& lista)
{
    // When access is not allowed, the list is left unchanged.
    if (!Bluetooth().Permitido()) {
        return;
    }
    for (const auto& d : Bluetooth().Pareados()) {
        // The "BTH:" prefix makes Deduzir map the entry back to dtBlueTooth.
        lista.push_back("BTH:" + d.Nome);
    }
}

} // namespace tecoro
