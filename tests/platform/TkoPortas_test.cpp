/*
 * Checks the port helpers on paths, fake sysfs trees and failing opens. It covers how a path is
 * classified, how COM and LPT names map to device paths, how USB devices and serial lines are
 * listed from sysfs without being opened, and which errno and message each channel failure
 * carries.
 */
#include "platform/TkoPortas.h"
#include "support/TkoSeriaisFalsas.h"
#include "support/TkoTesteAmbiente.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

namespace tecoro::plataforma {
namespace {

namespace fs = std::filesystem;

TEST(TkoPortas, CaminhosDeDispositivo)
{
    using C = TkoCaminhoDeDispositivo;
    // Paths under /dev are classified by their device prefix, any other absolute path is a file,
    // and a bare name is nothing.
    const std::pair<const char*, C> casos[] = {
        {"/dev/ttyS0", C::Serial},         {"/dev/ttyUSB1", C::Serial}, {"/dev/pts/4", C::Serial},
        {"/dev/rfcomm0", C::Serial},       {"/dev/lp0", C::Paralela},   {"/dev/usb/lp1", C::USB},
        {"/home/caixa/x.prn", C::Arquivo}, {"COM1", C::Nenhum},         {"impressora", C::Nenhum},
    };
    for (const auto& [porta, tipo] : casos) {
        EXPECT_EQ(ClassificarCaminho(porta), tipo) << porta;
    }
    // COMn maps to /dev/ttyS(n-1) and LPTn to /dev/lp(n-1), so COM12 is ttyS11. A name the mapping
    // does not handle, such as COMX or an LPT name given to the serial mapping, passes through
    // unchanged.
    const std::tuple<const char*, const char*, const char*> nomes[] = {
        {"COM1", "/dev/ttyS0", "COM1"},
        {"COM12", "/dev/ttyS11", "COM12"},
        {"LPT2", "LPT2", "/dev/lp1"},
        {"COMX", "COMX", "COMX"},
        {"/dev/ttyACM0", "/dev/ttyACM0", "/dev/ttyACM0"},
    };
    for (const auto& [porta, serial, paralela] : nomes) {
        EXPECT_EQ(CaminhoDaSerial(porta), serial) << porta;
        EXPECT_EQ(CaminhoDaParalela(porta), paralela) << porta;
    }
}

TEST(TkoPortas, DispositivosUSBDoSysfs)
{
    teste::TPastaTemporaria pasta;
    const fs::path dispositivos = pasta.Caminho() / "bus/usb/devices";
    auto escrever = [](const fs::path& arquivo, const std::string& texto) {
        fs::create_directories(arquivo.parent_path());
        std::ofstream(arquivo) << texto << "\n";
    };
    // Attribute files end in a newline, as sysfs writes them.
    escrever(dispositivos / "2-1/idVendor", "04b8");
    escrever(dispositivos / "2-1/idProduct", "0e03");
    escrever(dispositivos / "2-1/manufacturer", "EPSON");
    escrever(dispositivos / "2-1/product", "TM-T20");
    fs::create_directories(dispositivos / "2-1/2-1:1.0/usbmisc/lp3");
    escrever(dispositivos / "1-4/idVendor", "20d1");
    escrever(dispositivos / "1-4/idProduct", "7008");
    fs::create_directories(dispositivos / "1-4/1-4:1.0/ttyUSB2");
    fs::create_directories(dispositivos / "1-4:1.0"); // an interface listed beside the devices has no ids

    // Entries come ordered by folder name, so 1-4 comes before 2-1. A printer node under usbmisc
    // gives Caminho /dev/usb/lpN, a tty child gives Serial, and the interface folder without ids
    // is skipped.
    const auto lista = ListarDispositivosUSB(pasta.Caminho().string(), "/dev");
    ASSERT_EQ(lista.size(), 2u);
    EXPECT_EQ(lista[0].VendorId, "20d1");
    EXPECT_EQ(lista[0].Caminho, "");
    EXPECT_EQ(lista[0].Serial, "/dev/ttyUSB2");
    EXPECT_EQ(lista[1].VendorId, "04b8");
    EXPECT_EQ(lista[1].ProductId, "0e03");
    EXPECT_EQ(lista[1].Fabricante + " " + lista[1].Produto, "EPSON TM-T20");
    EXPECT_EQ(lista[1].Caminho, "/dev/usb/lp3");
    EXPECT_TRUE(ListarDispositivosUSB((pasta.Caminho() / "nada").string(), "/dev").empty());
}

TEST(TkoPortas, SeriaisListadasSemAbrir)
{
    teste::TPastaTemporaria pasta;
    const teste::TSeriaisFalsas seriais(pasta.Caminho());
    // With up to 64 COM names, the on-board ttyS0 is listed as COM1 and the other lines by path,
    // all in order.
    EXPECT_EQ(ListarSeriais(seriais.Sys(), seriais.Dev(), 64),
              (std::vector<std::string>{"COM1", seriais.No("ttyACM0"), seriais.No("ttyUSB0")}));
    // Past the last "COM" number an on-board line goes by its path.
    EXPECT_EQ(ListarSeriais(seriais.Sys(), seriais.Dev(), 0),
              (std::vector<std::string>{seriais.No("ttyACM0"), seriais.No("ttyS0"), seriais.No("ttyUSB0")}));
    // Listing opened no device node.
    EXPECT_EQ(seriais.Tocados(), std::vector<std::string>{});
    EXPECT_TRUE(ListarSeriais((pasta.Caminho() / "nada").string(), seriais.Dev(), 64).empty());
}

TEST(TkoPortas, FalhasDosCanais)
{
    // Yields the code and message of an EPlataforma, or 0 and an empty message when nothing is
    // thrown. A 0 code therefore reads the same for an error without an errno as for no error.
    const auto codigo = [](auto&& f) {
        try {
            f();
        }
        catch (const EPlataforma& e) {
            return std::make_pair(e.Codigo(), std::string(e.what()));
        }
        return std::make_pair(0, std::string());
    };
    EXPECT_EQ(codigo([] { AbrirSerial("/dev/naoexiste-tty", {}); }),
              std::make_pair(ENOENT, std::string("Arquivo ou dispositivo não encontrado")));
    EXPECT_EQ(codigo([] { AbrirDispositivo("/naoexiste/lp0"); }).first, ENOENT);
    // A name under .invalid cannot resolve; the check only asks that no errno comes with the
    // outcome.
    EXPECT_EQ(codigo([] { ConectarTCP("host.invalido.", "9100", 300); }).first, 0);
    EXPECT_EQ(MensagemDoSistema(ECONNREFUSED), "Conexão recusada");
    // The stack's own reader, loaded at the first connection, refuses what is not an address before any
    // socket is opened.
    EXPECT_EQ(codigo([] {
                  CriarBluetoothDoSistema()->Conectar({"Impressora", "00:11:22:33:44"}, 300);
              }),
              std::make_pair(EINVAL, std::string("Endereço Bluetooth inválido [00:11:22:33:44]")));
}

} // namespace
} // namespace tecoro::plataforma
