/*
 * Exercises TDevice over each kind of port: how the type is deduced from the port text, how the
 * port is normalized and locked while active, and how file, serial, TCP, print-queue, Bluetooth
 * and vendor-library outputs send bytes or fail with a given message. Real endpoints stand in
 * where the system allows: files in a temporary folder, pseudo-terminals for serial lines and a
 * loopback listener for TCP. Bluetooth, the queue list and the waits are replaced through
 * SetBluetooth, ListarFilas and Dormir.
 */
#include "printing/TDevice.h"
#include "printing/TDevicePortas.h"
#include "printing/TPosPrinter.h"
#include "printing/TUSBIdentificacao.h"
#include "support/TkoTesteAmbiente.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace tecoro {
namespace {

namespace fs = std::filesystem;
using D = TDeviceType;

// Runs f and returns the message of the EDeviceException it throws ("" when it throws none).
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

TEST(TDevice, DeduzOTipoDaPorta)
{
    const std::vector<std::string> filas = {"Balcao", "\\\\servidor\\Termica"};
    // A bare name is a raw printer only when it equals a queue name, case included, so 'Balcao' is
    // one and 'balcao' is nothing. A UNC path that is not a queue is a file. /dev/usb/lp0 is USB
    // even though /dev/lp0 is parallel.
    const std::pair<const char*, D> casos[] = {
        {"*", D::dtRawPrinter},
        {"NULL", D::dtNenhum},
        {"null:x", D::dtNenhum},
        {"tcp:192.168.0.31:9100", D::dtTCP},
        {"RAW:Balcao", D::dtRawPrinter},
        {"bth:MPT-II", D::dtBlueTooth},
        {"C:\\temp\\arquivo.TXT", D::dtFile},
        {"/tmp/saida.txt", D::dtFile},
        {"FILE:/tmp/x.bin", D::dtFile},
        {"LPT1", D::dtParallel},
        {"/dev/lp0", D::dtParallel},
        {"COM3", D::dtSerial},
        {"\\\\.\\COM12", D::dtSerial},
        {"/dev/ttyUSB0", D::dtSerial},
        {"/dev/ttyACM0", D::dtSerial},
        {"/dev/pts/3", D::dtSerial},
        {"DLL", D::dtHook},
        {"DLL:Elgin", D::dtHook},
        {"USB", D::dtUSB},
        {"USB:Epson, TM-T20", D::dtUSB},
        {"\\\\?\\USB#VID_04B8", D::dtUSB},
        {"/dev/usb/lp0", D::dtUSB},
        {"Balcao", D::dtRawPrinter},
        {"balcao", D::dtNenhum},
        {"\\\\localhost\\impressora", D::dtFile},
        {"/tmp/saida.bin", D::dtFile},
        {"impressora", D::dtNenhum},
        {"", D::dtNenhum},
    };
    for (const auto& [porta, tipo] : casos) {
        EXPECT_EQ(TDevice::DeduzirTipo(porta, filas), tipo) << porta;
    }
}

TEST(TDevice, NormalizaAPortaESoMudaInativo)
{
    TDevice d;
    // An empty queue list keeps the machine's own printers out of the deduction.
    d.ListarFilas = [] { return plataforma::TkoFilas{}; };
    // Blanks are trimmed and COM and LPT names are upper-cased, while paths and TCP addresses keep
    // their case.
    const std::pair<const char*, const char*> casos[] = {
        {"  com3 ", "COM3"}, {"lpt1", "LPT1"}, {" /Tmp/Saida.TXT ", "/Tmp/Saida.TXT"}, {"tcp:host", "tcp:host"}};
    for (const auto& [entrada, guardada] : casos) {
        d.SetPorta(entrada);
        EXPECT_EQ(d.Porta(), guardada);
    }
    d.SetPorta("NULL");
    // A NULL port activates and silently discards what is sent.
    d.Ativar();
    d.EnviaString("descartado");
    EXPECT_EQ(Falha([&] { d.SetPorta("COM1"); }), "Não é possível mudar a Porta com o Dispositivo Ativo");
    d.SetPorta("NULL"); // the same value again changes nothing
    EXPECT_EQ(Falha([] { TDeviceClass semDono(nullptr); }), "Dono de TDeviceClass deve ser TDevice");
}

TEST(TDevice, PortaIndefinida)
{
    for (const char* porta : {"", "   ", "impressora"}) {
        TDevice d;
        // 'impressora' is not in the queue list, so it counts as no port, just as the blank texts
        // do.
        d.ListarFilas = [] { return plataforma::TkoFilas{{"Balcao"}, ""}; };
        d.SetPorta(porta);
        EXPECT_EQ(Falha([&] { d.Ativar(); }), "Porta não definida") << porta;
        EXPECT_FALSE(d.Ativo());
    }
}

std::string LerArquivo(const std::string& caminho)
{
    std::ifstream in(caminho, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(TDevice, ArquivoNovoRecebeTodasAsImpressoesEmSequencia)
{
    teste::TPastaTemporaria pasta;
    for (const std::string prefixo : {"", "FILE:"}) {
        // prefix.size() gives the names saida0.txt and saida5.txt, one file per prefix.
        const std::string caminho = pasta.Impressao("saida" + std::to_string(prefixo.size()) + ".txt");
        {
            TDevice d;
            d.SetPorta(prefixo + caminho);
            ASSERT_EQ(d.DeviceType(), D::dtFile);
            // Activation creates the file empty. A small SendBytesCount must not change the bytes
            // that end up in it.
            d.Ativar();
            EXPECT_EQ(LerArquivo(caminho), "");
            d.SendBytesCount = 2;
            d.EnviaString(std::string("\x1B\x40um", 4));
            d.EnviaString("dois");
        }
        // The next activation, through a link too, goes on after what Tecoro wrote before.
        const std::string link = caminho + ".link";
        fs::create_symlink(caminho, link);
        TDevice d;
        d.SetPorta("FILE:" + link);
        d.Ativar();
        d.EnviaString("tres");
        // The link itself must survive as a link, not be replaced by a regular file.
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(LerArquivo(caminho), std::string("\x1B\x40umdoistres", 12)) << prefixo;
    }
}

TEST(TDevice, ArquivoQueNaoEhImpressaoDoTecoroNuncaEAlterado)
{
    teste::TPastaTemporaria pasta;
    const std::string alheio = pasta.Impressao("notas.txt");
    {
        std::ofstream(alheio, std::ios::binary) << "notas do caixa";
    }
    const std::string link = pasta.Impressao("impressora");
    fs::create_symlink(alheio, link);
    const std::string nosso = pasta.Impressao("cupons.txt");
    {
        TDevice d;
        d.SetPorta("FILE:" + nosso);
        d.Ativar();
        d.EnviaString("cupom");
    }
    {
        // Bytes added after Tecoro's write make even its own file count as foreign.
        std::ofstream(nosso, std::ios::binary | std::ios::app) << " e uma anotação depois"; // changed by someone else
    }
    pasta.Escrever("database.sqlite", "SQLite format 3");
    // A path through 'impressoes/..' is still recognized as inside the Tecoro folder.
    const std::string emOutraGrafia = (pasta.Caminho() / "impressoes" / ".." / "config.ini").string();
    const struct
    {
        std::string Porta;
        std::string Arquivo; // whose bytes must stay as they were; empty: must not come to exist
        const char* Motivo;
    } casos[] = {
        {alheio, alheio, "já existe e não é uma impressão do Tecoro"},
        {"FILE:" + link, alheio, "já existe e não é uma impressão do Tecoro"},
        {nosso, nosso, "já existe e não é uma impressão do Tecoro"},
        {"FILE:" + pasta.Arquivo("database.sqlite"), pasta.Arquivo("database.sqlite"), "fica na pasta do Tecoro"},
        {"FILE:" + emOutraGrafia, "", "fica na pasta do Tecoro"},
        {pasta.Arquivo("cupom.txt"), "", "fica na pasta do Tecoro"},
        {"FILE:" + (pasta.Caminho() / "impressoes").string(), "", "é uma pasta"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Porta);
        // Paths that must not come to exist have nothing to compare; for the others, the file's
        // bytes before activation are kept for the check below.
        const std::string antes = c.Arquivo.empty() ? std::string() : LerArquivo(c.Arquivo);
        TDevice d;
        d.SetPorta(c.Porta);
        ASSERT_EQ(d.DeviceType(), D::dtFile);
        const std::string falha = Falha([&] { d.Ativar(); });
        EXPECT_NE(falha.find(c.Motivo), std::string::npos) << falha;
        EXPECT_FALSE(d.Ativo());
        if (c.Arquivo.empty()) {
            // A refused path must not have been created as a file, with or without the FILE:
            // prefix.
            EXPECT_FALSE(fs::is_regular_file(fs::path(c.Porta.starts_with("FILE:") ? c.Porta.substr(5) : c.Porta)));
        }
        else {
            EXPECT_EQ(LerArquivo(c.Arquivo), antes);
        }
    }
}

TEST(TDevice, ArquivoTrocadoDepoisDeAtivarNaoRecebeAImpressao)
{
    teste::TPastaTemporaria pasta;
    const std::string caminho = pasta.Impressao("saida.txt");
    TDevice d;
    d.SetPorta(caminho);
    d.Ativar();
    // Replacing the file after activation is caught at the next send, which refuses to write into
    // the new file.
    fs::remove(caminho);
    {
        std::ofstream(caminho, std::ios::binary) << "planilha";
    }
    EXPECT_NE(Falha([&] { d.EnviaString("cupom"); }).find("não é uma impressão do Tecoro"), std::string::npos);
    EXPECT_EQ(LerArquivo(caminho), "planilha");
}

TEST(TDevice, FalhasDeArquivoEParalela)
{
    TDevice arquivo;
    arquivo.SetPorta("/nao/existe/saida.txt");
    EXPECT_EQ(Falha([&] { arquivo.Ativar(); }), "Arquivo ou dispositivo não encontrado");
    TDevice paralela;
    paralela.SetPorta("LPT9");
    EXPECT_EQ(Falha([&] { paralela.Ativar(); }), "Porta LPT9 não acessível");
    // LPT9 maps to /dev/lp8, and the failed open must not leave a regular file there.
    EXPECT_FALSE(fs::exists("/dev/lp8") && fs::is_regular_file("/dev/lp8")); // no plain file left in /dev
}

// A pseudo-terminal pair: the device writes to the slave, the test reads the master.
struct TPseudoTerminal
{
    int Mestre = -1;
    int Escravo = -1;
    std::string Caminho;
    TPseudoTerminal()
    {
        char nome[256] = {};
        // When openpty fails, Caminho stays empty, which each test asserts against before use.
        if (openpty(&Mestre, &Escravo, nome, nullptr, nullptr) == 0) {
            Caminho = nome;
        }
    }
    ~TPseudoTerminal()
    {
        ::close(Mestre);
        ::close(Escravo);
    }
    TPseudoTerminal(const TPseudoTerminal&) = delete;
    TPseudoTerminal& operator=(const TPseudoTerminal&) = delete;
    // Reads until n bytes have arrived. It gives up when no data comes for 2 s or the read ends,
    // and returns what it has, so a short read shows up in the comparison.
    std::string Ler(std::size_t n)
    {
        std::string r;
        while (r.size() < n) {
            pollfd p{Mestre, POLLIN, 0};
            if (::poll(&p, 1, 2000) <= 0) {
                break;
            }
            char buf[4096];
            const ssize_t k = ::read(Mestre, buf, sizeof buf);
            if (k <= 0) {
                break;
            }
            r.append(buf, static_cast<std::size_t>(k));
        }
        return r;
    }
};

TEST(TDevice, SerialPorPseudoTerminal)
{
    TPseudoTerminal pty;
    ASSERT_FALSE(pty.Caminho.empty()) << "openpty falhou";
    TDevice d;
    d.SetPorta(pty.Caminho);
    ASSERT_EQ(d.DeviceType(), D::dtSerial);
    d.Ativar();
    // The bytes include control values, a NUL and 0xFF; the length is passed explicitly because
    // the literal contains a NUL.
    const std::string bytes = std::string("\x1B\x40\x00\x0A\x0D\xFF", 6) + "PIX\n";
    d.SendBytesCount = 3;
    d.EnviaString(bytes);
    EXPECT_EQ(pty.Ler(bytes.size()), bytes); // raw line: no newline translation, nothing dropped
    termios t{};
    ASSERT_EQ(tcgetattr(pty.Escravo, &t), 0);
    // The line is left at 9600 baud, eight data bits, no parity and one stop bit.
    EXPECT_EQ(cfgetospeed(&t), B9600);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB), 0u);
}

TEST(TDevice, SerialDesisteAposDezEscritasSemEnvio)
{
    TPseudoTerminal pty;
    ASSERT_FALSE(pty.Caminho.empty());
    TDevice d;
    d.SetPorta(pty.Caminho);
    // A 5 ms timeout keeps the stalled write from holding the test for long.
    d.SetTimeOutMilissegundos(5);
    d.Ativar();
    // nobody reads the master: the line fills up and stops accepting bytes
    EXPECT_EQ(Falha([&] { d.EnviaString(std::string(1 << 20, 'x')); }),
              "Erro ao enviar dados para a porta: " + pty.Caminho);
}

TEST(TDevice, SerialInexistente)
{
    for (const std::string porta : {"COM99", "/dev/ttyNaoExiste7"}) {
        TDevice d;
        d.SetPorta(porta);
        // The message repeats the port as typed, COM99, not its device path.
        EXPECT_EQ(Falha([&] { d.Ativar(); }), "Porta " + porta + " não encontrada");
        EXPECT_FALSE(d.Ativo());
    }
}

// A loopback TCP listener that keeps everything one client sends.
struct TOuvinteTCP
{
    int Fd = -1;
    int Porta = 0;
    std::string Recebido;
    std::thread Linha;
    TOuvinteTCP()
    {
        // Binding port 0 lets the system pick a free port, which getsockname reads back.
        Fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t tam = sizeof a;
        ::bind(Fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(Fd, 1);
        ::getsockname(Fd, reinterpret_cast<sockaddr*>(&a), &tam);
        Porta = ntohs(a.sin_port);
        // Accepts one client and keeps reading until it closes. Recebido is only read after join,
        // which orders the thread's writes before that read.
        Linha = std::thread([this] {
            const int c = ::accept(Fd, nullptr, nullptr);
            char buf[4096];
            for (ssize_t k; c >= 0 && (k = ::read(c, buf, sizeof buf)) > 0;) {
                Recebido.append(buf, static_cast<std::size_t>(k));
            }
            ::close(c);
        });
    }
    std::string Esperar()
    {
        Linha.join();
        return Recebido;
    }
    ~TOuvinteTCP()
    {
        // When Esperar was not called, the thread may still be waiting in accept. Shutting the
        // listening socket down lets accept return, so join can finish.
        if (Linha.joinable()) {
            ::shutdown(Fd, SHUT_RDWR);
            Linha.join();
        }
        ::close(Fd);
    }
    TOuvinteTCP(const TOuvinteTCP&) = delete;
    TOuvinteTCP& operator=(const TOuvinteTCP&) = delete;
};

TEST(TDevice, EnderecoTCP)
{
    // The prefix matches in any case. The port defaults to 9100 when absent or empty, and a longer
    // port keeps only its first five characters.
    const std::tuple<const char*, const char*, const char*> casos[] = {
        {"TCP:192.168.0.31", "192.168.0.31", "9100"},
        {"tcp:impressora:", "impressora", "9100"},
        {"TCP:192.168.0.31:9101", "192.168.0.31", "9101"},
        {"Tcp:host:1234567", "host", "12345"},
    };
    for (const auto& [porta, host, numero] : casos) {
        EXPECT_EQ(TDeviceTCP::Endereco(porta), std::make_pair(std::string(host), std::string(numero))) << porta;
    }
}

TEST(TDevice, ImpressoraDeRedeRecebeOsBytes)
{
    TOuvinteTCP ouvinte;
    TPosPrinter p;
    p.SetModelo(TPosPrinterModelo::ppEscPosEpson);
    p.SetPorta("tcp:127.0.0.1:" + std::to_string(ouvinte.Porta));
    ASSERT_EQ(p.Device.DeviceType(), D::dtTCP);
    p.Ativar();
    p.SetBufferTexto("</zera><n>PIX</n>");
    p.Imprimir();
    p.Desativar();
    // The length is passed explicitly because the expected bytes contain a NUL.
    EXPECT_EQ(ouvinte.Esperar(), std::string("\x1B\x40\x1B\x32\x1B\x74\x02\x1B\x21\x08PIX\x1B\x21\x00", 16));
}

TEST(TDevice, ImpressoraDeRedeRecusada)
{
    int porta = 0;
    {
        TOuvinteTCP fechado; // a port that was free a moment ago and has no listener now
        porta = fechado.Porta;
    }
    TDevice d;
    d.SetPorta("TCP:127.0.0.1:" + std::to_string(porta));
    EXPECT_EQ(Falha([&] { d.Ativar(); }), "Conexão recusada [127.0.0.1:" + std::to_string(porta) + "]");
    EXPECT_FALSE(d.Ativo());
}

TEST(TDevice, ResolveFilasDeImpressao)
{
    const plataforma::TkoFilas filas{{"Termica", "\\\\servidor\\Balcao", "balcao"}, "Termica"};
    const plataforma::TkoFilas semPadrao{{"Primeira", "Segunda"}, ""};
    // '*' takes the default queue, or the first one when there is no default. An exact name wins.
    // Failing that, the match ignores case and may hit the name after a server's backslash, so
    // 'BALCAO' resolves to the earlier \\servidor\Balcao instead of to 'balcao'.
    const std::tuple<std::string, plataforma::TkoFilas, std::string> casos[] = {
        {"*", filas, "Termica"},
        {"*", semPadrao, "Primeira"},
        {"balcao", filas, "balcao"}, // an exact local name comes first
        {"BALCAO", filas, "\\\\servidor\\Balcao"},
        {"*", plataforma::TkoFilas{}, "Erro Nenhuma impressora Padrão foi detectada"},
        {"Outra", filas, "Impressora não encontrada [Outra]"},
    };
    for (const auto& [nome, lista, esperado] : casos) {
        std::string obtido;
        const std::string erro = Falha([&] { obtido = TDeviceRaw::ResolverFila(nome, lista); });
        EXPECT_EQ(erro.empty() ? obtido : erro, esperado) << nome;
    }
}

TEST(TDevice, FilaPadraoAusenteNaAtivacao)
{
    TDevice d;
    d.ListarFilas = [] { return plataforma::TkoFilas{}; };
    d.SetPorta("*");
    EXPECT_EQ(Falha([&] { d.Ativar(); }), "Erro Nenhuma impressora Padrão foi detectada");
}

// A Bluetooth stack with one paired printer whose link records the bytes and can drop.
class TBluetoothFalso final : public plataforma::TkoBluetooth
{
public:
    struct TEstado
    {
        // Permitido answers the permission check, Conexoes counts Conectar calls, and Recebido
        // keeps every byte written over any connection.
        bool Permitido = true;
        int Quedas = 0; // writes that fail as a lost link before one succeeds
        int Conexoes = 0;
        std::string Recebido;
    };
    explicit TBluetoothFalso(TEstado& e) : FEstado(e) {}
    bool Permitido() override { return FEstado.Permitido; }
    std::vector<plataforma::TkoDispositivoBluetooth> Pareados() override
    {
        // Two paired devices, so the lookup must pick the printer by its name and skip the first
        // entry.
        return {{"Fone XYZ", "00:11:22:33:44:55"}, {"MPT-II Térmica", "66:77:88:99:AA:BB"}};
    }
    std::unique_ptr<plataforma::TkoCanal> Conectar(const plataforma::TkoDispositivoBluetooth& d, int) override
    {
        // Only the printer's address may be asked for.
        EXPECT_EQ(d.Endereco, "66:77:88:99:AA:BB");
        ++FEstado.Conexoes;
        return std::make_unique<TCanal>(FEstado);
    }

private:
    struct TCanal final : plataforma::TkoCanal
    {
        explicit TCanal(TEstado& e) : E(e) {}
        std::size_t Escrever(std::string_view dados, int) override
        {
            // Each pending drop consumes one write and throws EPIPE as a closed link, and the
            // bytes of that write are not kept.
            if (E.Quedas > 0) {
                --E.Quedas;
                throw plataforma::EPlataforma(EPIPE, "Conexão encerrada");
            }
            E.Recebido.append(dados);
            return dados.size();
        }
        std::string Ler(int, std::size_t) override { return {}; }
        TEstado& E;
    };
    TEstado& FEstado;
};

struct TBluetoothTeste
{
    TBluetoothFalso::TEstado Estado;
    std::vector<int> Esperas;
    TDevice Device;
    TBluetoothTeste()
    {
        Device.SetBluetooth(std::make_unique<TBluetoothFalso>(Estado));
        // Waits are recorded instead of slept, so their lengths can be checked and the test runs
        // without delay.
        Device.Dormir = [this](int ms) { Esperas.push_back(ms); };
    }
};

TEST(TDevice, BluetoothEnviaOsBytesSemConversaoEEspera)
{
    TBluetoothTeste t;
    // 'mpt' is enough to find 'MPT-II Térmica' among the paired devices.
    t.Device.SetPorta("bth:mpt");
    ASSERT_EQ(t.Device.DeviceType(), D::dtBlueTooth);
    t.Device.Ativar();
    std::string bytes(48, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(0x80 + i); // command and code-page bytes above 7F
    }
    t.Device.EnviaString(bytes);
    t.Device.EnviaString(std::string(2400, 'x'));
    EXPECT_EQ(t.Estado.Recebido, bytes + std::string(2400, 'x'));
    // One wait follows each send, and the wait is longer after the 2400-byte send than after the
    // 48-byte one.
    EXPECT_EQ(t.Esperas, (std::vector<int>{100, 250}));
}

TEST(TDevice, BluetoothReconectaQuandoOEnlaceCai)
{
    TBluetoothTeste t;
    t.Device.SetPorta("BTH:MPT-II");
    t.Device.Ativar();
    // Four drops in a row: each failed write reconnects and retries. One first connection plus
    // four reconnections makes five, and 'abc' arrives exactly once.
    t.Estado.Quedas = 4;
    t.Device.EnviaString("abc");
    EXPECT_EQ(t.Estado.Recebido, "abc");
    EXPECT_EQ(t.Estado.Conexoes, 5);
    t.Estado.Quedas = 5; // the fifth failure in a row is given up
    // When the retries run out, the channel's own message reaches the caller.
    EXPECT_EQ(Falha([&] { t.Device.EnviaString("d"); }), "Conexão encerrada");
}

TEST(TDevice, FalhasDeBluetooth)
{
    // Each failure uses a fresh device: no permission, then a name no paired device matches. The
    // listing then prefixes each paired name with 'BTH:'.
    TBluetoothTeste semPermissao;
    semPermissao.Estado.Permitido = false;
    semPermissao.Device.SetPorta("BTH:MPT");
    EXPECT_EQ(Falha([&] { semPermissao.Device.Ativar(); }), "Sem Permissão para acesso a Dispositivos BlueTooth");
    TBluetoothTeste ausente;
    ausente.Device.SetPorta("BTH:Termica");
    EXPECT_EQ(Falha([&] { ausente.Device.Ativar(); }), "Dispositivo [Termica] não encontrado ou não pareado");
    std::vector<std::string> lista;
    TBluetoothTeste listagem;
    listagem.Device.AcharPortasBlueTooth(lista);
    EXPECT_EQ(lista, (std::vector<std::string>{"BTH:Fone XYZ", "BTH:MPT-II Térmica"}));
}

TEST(TDevice, BibliotecaDoFabricanteSemImpressoraUSB)
{
    teste::TPastaTemporaria pasta;
    // The sysfs root is empty, so there is no USB printer. The brand is trimmed and upper-cased in
    // the messages, and 'DLL' alone finds no library.
    const std::pair<const char*, const char*> casos[] = {
        {"DLL", "Nenhuma biblioteca de modo USB encontrada"},
        {"DLL:Acme", "Marca ACME, não tem suporte em modo USB"},
        {"DLL: elgin", "Erro ao Abrir porta USB da impressora ELGIN"},
    };
    for (const auto& [porta, mensagem] : casos) {
        TPosPrinter p;
        p.Device.RaizSysfs = pasta.Caminho().string();
        p.SetPorta(porta);
        EXPECT_EQ(Falha([&] { p.Ativar(); }), mensagem) << porta;
        EXPECT_FALSE(p.Ativo());
    }
}

} // namespace
} // namespace tecoro
