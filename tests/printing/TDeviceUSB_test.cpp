/*
 * Drives TDevice, TPosPrinter and the USB id table against a fake sysfs tree and /dev built in a
 * temporary folder, so device lookup, naming, printing and failure messages run without hardware.
 * Each test points the device at the fake roots through Preparar before SetPorta and Ativar.
 * Printer nodes are plain files whose bytes are read back to compare, and pseudo-terminals stand
 * in where a line must block or act as a serial port.
 */
#include "printing/TDevice.h"
#include "printing/TDevicePortas.h"
#include "printing/TPosPrinter.h"
#include "printing/TUSBIdentificacao.h"
#include "support/TkoTesteAmbiente.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <pty.h>
#include <unistd.h>

namespace tecoro {
namespace {

namespace fs = std::filesystem;

// Returns the message of the ETecoro that f throws, or an empty string when it throws none.
template <typename F> std::string Falha(F&& f)
{
    try {
        f();
    }
    catch (const ETecoro& e) {
        return e.what();
    }
    return {};
}

void Escrever(const fs::path& arquivo, const std::string& texto)
{
    // Creates the parent folders first, then writes the text and a newline, the way sysfs
    // attribute files read.
    fs::create_directories(arquivo.parent_path());
    std::ofstream(arquivo) << texto << "\n";
}

std::string Ler(const fs::path& arquivo)
{
    std::ifstream in(arquivo, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A sysfs tree as the kernel lays it out for USB devices, with the device nodes as files of a fake /dev.
class USBFalso : public ::testing::Test
{
protected:
    struct TDisp
    {
        const char* Pasta;
        const char* Vendor;
        const char* Produto;
        const char* Fabricante;
        const char* Descricao;
        const char* No; // "usbmisc/lpN", "tty/ttyACMN" or ""
    };
    // Each device gets its four attribute files. A non-empty node becomes a folder under the
    // interface folder '<Pasta>:1.0', and only usbmisc nodes also get an empty file in dev/usb to
    // write to, so tty nodes exist in sysfs alone.
    void Criar(std::initializer_list<TDisp> dispositivos)
    {
        for (const auto& d : dispositivos) {
            const fs::path base = Sys() / "bus/usb/devices" / d.Pasta;
            Escrever(base / "idVendor", d.Vendor);
            Escrever(base / "idProduct", d.Produto);
            Escrever(base / "manufacturer", d.Fabricante);
            Escrever(base / "product", d.Descricao);
            const std::string no = d.No;
            if (!no.empty()) {
                fs::create_directories(base / (std::string(d.Pasta) + ":1.0") / no);
                const std::string nome = fs::path(no).filename().string();
                if (no.rfind("usbmisc", 0) == 0) {
                    Escrever(Dev() / "usb" / nome, "");
                }
            }
        }
    }
    fs::path Sys() const { return FPasta.Caminho() / "sys"; }
    fs::path Dev() const { return FPasta.Caminho() / "dev"; }
    void Preparar(TDevice& d) const
    {
        d.RaizSysfs = Sys().string();
        d.RaizDev = Dev().string();
    }
    void SetUp() override
    {
        // The root hub, which has no node, and 1-6, whose vendor id is not hex, are left out of
        // the listings below.
        Criar({
            {"1-1", "04b8", "0e03", "EPSON", "TM-T20", "usbmisc/lp0"},
            {"1-2", "1234", "5678", "ACME", "Termica 80", "usbmisc/lp1"},
            {"1-3", "20d1", "7008", "Dascom", "I9", "tty/ttyACM0"},
            {"1-4", "0a5f", "00d3", "Zebra", "GC420t", "usbmisc/lp2"},
            {"1-5", "1d6b", "0002", "Linux", "root hub", ""},
            {"1-6", "xyz", "0001", "Estranho", "sem id", "usbmisc/lp3"},
        });
    }
    teste::TPastaTemporaria FPasta;
};

TEST_F(USBFalso, ListaAsImpressorasComNomesDaTabela)
{
    TDevice d;
    Preparar(d);
    std::vector<std::string> lista;
    d.AcharPortasUSB(lista);
    // Known ids take the name from the table. An unknown pair joins manufacturer and product, as
    // in 'ACME Termica 80'. A printer seen as a serial line carries its path in parentheses.
    EXPECT_EQ(lista,
              (std::vector<std::string>{"USB:Epson, TM-T20", "USB:ACME Termica 80",
                                        "USB:Elgin, I9 (" + (Dev() / "ttyACM0").string() + ")", "USB:Zebra, GC420t"}));
}

TEST_F(USBFalso, TabelaDoArquivoSubstituiAEmbutida)
{
    // The ini lists vendor names under [Vendors] and products under the vendor's id as
    // 'name;type;protocol'.
    Escrever(FPasta.Caminho() / "USBID.ini", "[Vendors]\n1234=Acme Ltda\n[1234]\n5678=Bobina 80;1;12\n");
    TDevice d;
    Preparar(d);
    std::vector<std::string> lista;
    d.AcharPortasUSB(lista);
    // the file replaces the whole table: the Epson and Zebra devices are known no more
    EXPECT_EQ(lista, (std::vector<std::string>{"USB:EPSON TM-T20", "USB:Acme Ltda, Bobina 80", "USB:Zebra GC420t"}));
}

TEST_F(USBFalso, ImprimeNoDispositivoPeloNomeOuOPrimeiro)
{
    const std::pair<const char*, const char*> casos[] = {
        {"USB:ACME Termica 80", "lp1"}, {"USB:", "lp0"}, {"usb", "lp0"}};
    for (const auto& [porta, no] : casos) {
        TDevice d;
        Preparar(d);
        d.SetPorta(porta);
        ASSERT_EQ(d.DeviceType(), TDeviceType::dtUSB);
        d.Ativar();
        d.EnviaString(std::string("\x1B\x40OK", 4));
        d.Desativar();
        EXPECT_EQ(Ler(Dev() / "usb" / no), std::string("\x1B\x40OK", 4)) << porta;
        // Empties the node again so the next case reads only its own bytes.
        Escrever(Dev() / "usb" / no, "");
        fs::resize_file(Dev() / "usb" / no, 0);
    }
}

TEST_F(USBFalso, IdentificaModeloETipoNaAtivacao)
{
    TPosPrinter epson;
    Preparar(epson.Device);
    epson.SetPorta("USB:Epson, TM-T20");
    epson.Ativar();
    EXPECT_EQ(epson.Modelo(), TPosPrinterModelo::ppEscPosEpson);

    TPosPrinter zebra;
    Preparar(zebra.Device);
    // The lowercase name still finds the Zebra device, so matching ignores case. Activation then
    // fails because the table does not class that device as a printer.
    zebra.SetPorta("USB:zebra, gc420T");
    EXPECT_EQ(Falha([&] { zebra.Ativar(); }), "Porta: USB:zebra, gc420T não está conectada a uma Impressora");
    EXPECT_FALSE(zebra.Ativo());
}

TEST_F(USBFalso, ImpressoraQueSeApresentaComoSerialUsaASerial)
{
    int mestre = -1;
    int escravo = -1;
    char nome[256] = {};
    // The pseudo-terminal's slave is linked as dev/ttyACM0, so the device found through sysfs can
    // be opened and written as a serial line.
    ASSERT_EQ(openpty(&mestre, &escravo, nome, nullptr, nullptr), 0);
    fs::create_symlink(nome, Dev() / "ttyACM0");
    TDevice d;
    Preparar(d);
    d.SetPorta("USB:Elgin, I9 (COM7)"); // typed when the printer was on another line
    TTipoHardware tipo = TTipoHardware::htOutro;
    int protocolo = 0;
    // Detection finds the device by the name before the parentheses and ignores the stale COM7. It
    // then rewrites the port to the current line and the device type to serial.
    d.DetectarTipoEProtocoloDispositivoUSB(tipo, protocolo);
    EXPECT_EQ(tipo, TTipoHardware::htPOSPrinter);
    EXPECT_EQ(protocolo, 1);
    EXPECT_EQ(d.Porta(), (Dev() / "ttyACM0").string());
    EXPECT_EQ(d.DeviceType(), TDeviceType::dtSerial);
    d.Ativar();
    d.EnviaString("ok");
    char buf[8] = {};
    EXPECT_EQ(::read(mestre, buf, sizeof buf), 2);
    EXPECT_EQ(std::string(buf, 2), "ok");
    d.Desativar();

    // a serial port string finds the same device through the name in parentheses
    TDevice serial;
    Preparar(serial);
    serial.RaizDev = "/dev"; // names the line as the system does, so that the string reads as a serial port
    serial.SetPorta("/dev/ttyACM0");
    serial.DetectarTipoEProtocoloDispositivoUSB(tipo, protocolo);
    EXPECT_EQ(protocolo, 1);
    ::close(mestre);
    ::close(escravo);
}

TEST_F(USBFalso, PortaDeBibliotecaUsaAImpressoraUSBDaMarca)
{
    TPosPrinter p;
    Preparar(p.Device);
    // A DLL port names a brand, and the first USB printer of that brand is used, lp0 here.
    p.SetPorta("DLL:Epson");
    p.Ativar();
    EXPECT_EQ(p.Modelo(), TPosPrinterModelo::ppEscPosEpson);
    p.SetBufferTexto("</zera>ok");
    p.Imprimir();
    p.Desativar();
    EXPECT_EQ(Ler(Dev() / "usb/lp0"), std::string("\x1B\x40\x1B\x32\x1B\x74\x02ok", 9));
}

TEST_F(USBFalso, MensagensDeFalha)
{
    TDevice ausente;
    Preparar(ausente);
    ausente.SetPorta("USB:Nada");
    EXPECT_EQ(Falha([&] { ausente.Ativar(); }), "Erro, dispositivo [Nada] não encontrado");

    // With the node gone the device is still listed in sysfs, so the failure comes from opening it
    // and carries the system's error text.
    fs::remove(Dev() / "usb/lp2");
    TDevice semNo;
    Preparar(semNo);
    semNo.SetPorta("USB:Zebra, GC420t");
    EXPECT_EQ(Falha([&] { semNo.Ativar(); }),
              "Erro Arquivo ou dispositivo não encontrado ao abrir o Porta USB USB:Zebra, GC420t");

    TDevice fechado;
    Preparar(fechado);
    fechado.SetPorta("USB:Epson, TM-T20");
    EXPECT_EQ(Falha([&] { fechado.EnviaString("x"); }), "Dispositivo USB não está aberto");

    teste::TPastaTemporaria vazia;
    TDevice nenhum;
    nenhum.RaizSysfs = vazia.Caminho().string();
    nenhum.SetPorta("USB");
    EXPECT_EQ(Falha([&] { nenhum.Ativar(); }), "Nenhum dispositivo USB encontrado");
}

TEST_F(USBFalso, EscritaQueNaoAndaEsgotaOTempo)
{
    int mestre = -1;
    int escravo = -1;
    char nome[256] = {};
    ASSERT_EQ(openpty(&mestre, &escravo, nome, nullptr, nullptr), 0);
    fs::remove(Dev() / "usb/lp0");
    // lp0 now leads to a pseudo-terminal nobody reads, so writes stop once its buffer fills. The
    // message names the 65536 bytes set by SendBytesCount, not the 1 MiB total.
    fs::create_symlink(nome, Dev() / "usb/lp0");
    TDevice d;
    Preparar(d);
    d.SetPorta("USB:Epson, TM-T20");
    d.SetTimeOutMilissegundos(20);
    d.SendBytesCount = 65536;
    d.Ativar();
    EXPECT_EQ(Falha([&] { d.EnviaString(std::string(1 << 20, 'x')); }), "Erro TimeOut, ao enviar 65536 bytes para USB");
    ::close(mestre);
    ::close(escravo);
}

TEST(TUSBIdentificacao, TabelaEmbutida)
{
    const auto t = TUSBIdentificacao::Embutida();
    // The rows mix upper- and lower-case hex ids, and both are found.
    const std::tuple<const char*, const char*, const char*, int, int> casos[] = {
        {"0483", "5743", "Tanca,TP-550", 1, 10},  {"04B8", "0E27", "Epson, TM-T20X", 1, 1},
        {"0525", "a4a7", "Tanca, TS-1000", 3, 2}, {"067b", "2303", "Prolific, USB-to-Serial Comm Port", 0, 0},
        {"1753", "0b00", "Gertec, G250", 0, 0},   {"23b8", "0005", "Daruma, DR800", 1, 3},
        {"324f", "00d2", "Sunmi, NT312", 1, 12},
    };
    for (const auto& [vid, pid, nome, tipo, protocolo] : casos) {
        const TUSBProduto* p = t.Produto(vid, pid);
        ASSERT_NE(p, nullptr) << vid << ":" << pid;
        EXPECT_EQ(t.Nome(vid, pid), nome);
        EXPECT_EQ(p->Tipo, tipo) << nome;
        EXPECT_EQ(p->Protocolo, protocolo) << nome;
    }
    // A known vendor with an unknown product gives nullptr, and an unknown pair is named 'vid,
    // pid'. Ids must be four hex digits, or the lookup throws.
    EXPECT_EQ(t.Produto("04b8", "ffff"), nullptr);
    EXPECT_EQ(t.Nome("abcd", "0001"), "abcd, 0001");
    EXPECT_EQ(Falha([&] { t.Produto("4b8", "0e03"); }), "VendorID inválido [4b8]");
    EXPECT_EQ(Falha([&] { t.Produto("04b8", "0g03"); }), "ProductID inválido [0g03]");
}

} // namespace
} // namespace tecoro
