/*
 * Lists the USB devices the kernel shows in sysfs with their ids and names, and finds the printer
 * and serial nodes their interfaces created. Both the sysfs and the /dev roots are taken as
 * parameters rather than fixed.
 */
#include "platform/TkoPortas.h"
#include "platform/linux/TkoSysfs.h"

#include <algorithm>
#include <filesystem>

namespace tecoro::plataforma {

namespace {

namespace fs = std::filesystem;

// First entry of pasta whose name starts with prefixo, searched in the device's interfaces.
std::string AcharNo(const fs::path& dispositivo, const std::string& sub, const std::string& prefixo)
{
    std::error_code ec;
    for (const auto& itf : fs::directory_iterator(dispositivo, ec)) {
        if (itf.path().filename().string().find(':') == std::string::npos) {
            continue; // interfaces are named "<device>:<config>.<interface>"
        }
        // An empty sub searches the interface folder itself, which is where ttyUSB entries are
        // looked for.
        const fs::path pasta = sub.empty() ? itf.path() : itf.path() / sub;
        std::error_code ec2;
        for (const auto& no : fs::directory_iterator(pasta, ec2)) {
            std::string nome = no.path().filename().string();
            if (nome.rfind(prefixo, 0) == 0) {
                return nome;
            }
        }
    }
    return {};
}

} // namespace

std::vector<TkoDispositivoUSB> ListarDispositivosUSB(const std::string& raizSysfs, const std::string& raizDev)
{
    std::vector<TkoDispositivoUSB> lista;
    std::error_code ec;
    std::vector<fs::path> dispositivos;
    for (const auto& e : fs::directory_iterator(fs::path(raizSysfs) / "bus/usb/devices", ec)) {
        dispositivos.push_back(e.path());
    }
    // Sorting by path keeps the order the same from run to run.
    std::sort(dispositivos.begin(), dispositivos.end());
    for (const auto& caminho : dispositivos) {
        std::error_code ec2;
        if (!fs::exists(caminho / "idVendor", ec2)) {
            continue; // interfaces and hubs' ports have no ids of their own
        }
        TkoDispositivoUSB d;
        d.VendorId = LerLinhaSysfs(caminho / "idVendor");
        d.ProductId = LerLinhaSysfs(caminho / "idProduct");
        d.Fabricante = LerLinhaSysfs(caminho / "manufacturer");
        d.Produto = LerLinhaSysfs(caminho / "product");
        if (const auto lp = AcharNo(caminho, "usbmisc", "lp"); !lp.empty()) {
            // A printer interface's "lp0" under usbmisc becomes "<raizDev>/usb/lp0".
            d.Caminho = (fs::path(raizDev) / "usb" / lp).string();
        }
        // ttyACM nodes are looked for in the interface's tty folder; ttyUSB is tried only when no
        // ttyACM is found.
        auto tty = AcharNo(caminho, "tty", "ttyACM");
        if (tty.empty()) {
            tty = AcharNo(caminho, "", "ttyUSB");
        }
        if (!tty.empty()) {
            d.Serial = (fs::path(raizDev) / tty).string();
        }
        // Devices with neither node are still listed, with empty paths.
        lista.push_back(std::move(d));
    }
    return lista;
}

} // namespace tecoro::plataforma
