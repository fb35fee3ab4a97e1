// A fake serial-line world for listing tests: a sysfs tree and a device folder whose nodes are FIFOs, and a
// watcher that tells whether anything opened or touched those nodes. Linux only (inotify).
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tecoro::teste {

class TSeriaisFalsas
{
public:
    // Lines: ttyS0 (a UART), ttyS1 (an empty on-board slot), ttyUSB0 and ttyACM0 (adapters), tty1 (a virtual
    // terminal, no device), ttyUSB1 (in sysfs, but without a node).
    explicit TSeriaisFalsas(const std::filesystem::path& raiz) : FSys(raiz / "sys"), FDev(raiz / "dev")
    {
        namespace fs = std::filesystem;
        const fs::path tty = FSys / "class/tty";
        auto linha = [&](const std::string& nome, bool dispositivo, const char* tipo, bool no) {
            fs::create_directories(tty / nome);
            if (dispositivo) {
                fs::create_directories(tty / nome / "device");
            }
            if (tipo != nullptr) {
                std::ofstream(tty / nome / "type") << tipo << "\n";
            }
            if (no) {
                fs::create_directories(FDev);
                ::mkfifo((FDev / nome).c_str(), 0600);
            }
        };
        linha("ttyS0", true, "4", true);
        linha("ttyS1", true, "0", true);
        linha("ttyUSB0", true, nullptr, true);
        linha("ttyACM0", true, nullptr, true);
        linha("tty1", false, nullptr, true);
        linha("ttyUSB1", true, nullptr, false);
        FObservador = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ::inotify_add_watch(FObservador, FDev.c_str(), IN_OPEN | IN_ATTRIB | IN_MODIFY | IN_ACCESS);
    }
    ~TSeriaisFalsas() { ::close(FObservador); }
    TSeriaisFalsas(const TSeriaisFalsas&) = delete;
    TSeriaisFalsas& operator=(const TSeriaisFalsas&) = delete;

    std::string Sys() const { return FSys.string(); }
    std::string Dev() const { return FDev.string(); }
    std::string No(const std::string& nome) const { return (FDev / nome).string(); }

    // Names of the nodes opened, read, written or changed since the watch began (the folder itself left out).
    std::vector<std::string> Tocados() const
    {
        std::vector<std::string> nomes;
        alignas(inotify_event) char buf[4096];
        for (ssize_t n; (n = ::read(FObservador, buf, sizeof buf)) > 0;) {
            for (char* p = buf; p < buf + n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(p);
                if (e->len > 0) {
                    nomes.emplace_back(e->name);
                }
                p += sizeof(inotify_event) + e->len;
            }
        }
        return nomes;
    }

private:
    std::filesystem::path FSys, FDev;
    int FObservador = -1;
};

} // namespace tecoro::teste
