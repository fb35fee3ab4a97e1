#include "platform/TkoPortas.h"
#include "platform/linux/TkoSysfs.h"

#include <algorithm>
#include <filesystem>

namespace tecoro::plataforma {

namespace {

namespace fs = std::filesystem;

// Number after the prefix ("ttyS12" -> 12); -1 when the name is not the prefix followed by digits.
int NumeroDoNome(const std::string& nome, const std::string& prefixo)
{
    if (nome.size() <= prefixo.size() || nome.compare(0, prefixo.size(), prefixo) != 0 || nome.size() > 12) {
        return -1;
    }
    int n = 0;
    for (std::size_t i = prefixo.size(); i < nome.size(); ++i) {
        if (nome[i] < '0' || nome[i] > '9') {
            return -1;
        }
        n = n * 10 + (nome[i] - '0');
    }
    return n;
}

} // namespace

std::vector<std::string> ListarSeriais(const std::string& raizSysfs, const std::string& raizDev, int ultimoCOM)
{
    std::vector<std::pair<int, std::string>> com;
    std::vector<std::string> outras;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(fs::path(raizSysfs) / "class/tty", ec)) {
        const std::string nome = e.path().filename().string();
        std::error_code ec2;
        // Virtual terminals and pseudo-terminals have no device behind them.
        if (!fs::exists(e.path() / "device", ec2)) {
            continue;
        }
        // The serial core reports type 0 for a slot probed without a UART in it.
        if (fs::exists(e.path() / "type", ec2) && LerLinhaSysfs(e.path() / "type") == "0") {
            continue;
        }
        const fs::path no = fs::path(raizDev) / nome;
        if (!fs::exists(fs::symlink_status(no, ec2))) {
            continue;
        }
        if (const int n = NumeroDoNome(nome, "ttyS"); n >= 0 && n < ultimoCOM) {
            com.emplace_back(n + 1, "COM" + std::to_string(n + 1));
        }
        else {
            outras.push_back(no.string());
        }
    }
    std::sort(com.begin(), com.end());
    std::sort(outras.begin(), outras.end());
    std::vector<std::string> lista;
    lista.reserve(com.size() + outras.size());
    for (auto& c : com) {
        lista.push_back(std::move(c.second));
    }
    lista.insert(lista.end(), outras.begin(), outras.end());
    return lista;
}

std::vector<std::string> ExemplosDePortas()
{
    // A USB printer node, the parallel port, a print queue by its name, a text file and a network printer.
    return {"/dev/usb/lp0", "/dev/lp0", "RAW:impressora", "/tmp/cupom.txt", "TCP:192.168.0.31:9100"};
}

} // namespace tecoro::plataforma
