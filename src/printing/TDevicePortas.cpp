/*
 * Implements each port kind that TDevice keeps. Each Conectar first calls the base to record the
 * port string and time-out, then opens the kind's channel or target. EnviaString splits the data
 * into pieces of the owner's SendBytesCount through EmPedacos and waits SendBytesInterval through
 * the owner's Dormir where the kind applies it. Platform errors are turned into EDeviceException.
 * Files and parallel ports are reopened for each write; file output is checked with
 * AbrirArquivoDeImpressao and recorded with RegistrarArquivoDeImpressao after each write. Ports
 * that keep an open FCanal write and read through it.
 */
#include "printing/TDevicePortas.h"

#include "domain/TkoUtil.h"
#include "printing/TArquivoDeImpressao.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace tecoro {

namespace {

bool ComecaSemCaixa(std::string_view s, std::string_view prefixo)
{
    // Prefix test that ignores case.
    return s.size() >= prefixo.size() && IgualSemCaixa(s.substr(0, prefixo.size()), prefixo);
}

// The text after a prefix such as "TCP:" when the string carries it (in any case).
std::string SemPrefixo(const std::string& s, std::string_view prefixo)
{
    return ComecaSemCaixa(s, prefixo) ? s.substr(prefixo.size()) : s;
}

// Pieces of SendBytesCount bytes, all at once when 0.
template <typename F> void EmPedacos(std::string_view dados, int tamanho, F&& enviar)
{
    // Ten bytes with tamanho 4 go out as 4, 4 and 2. When tamanho is 0 or less, everything goes in
    // one piece. Empty data calls enviar zero times, even when passo is 0.
    const std::size_t passo = tamanho > 0 ? static_cast<std::size_t>(tamanho) : dados.size();
    for (std::size_t i = 0; i < dados.size(); i += passo) {
        enviar(dados.substr(i, passo));
    }
}

} // namespace

// ---- files and parallel ports

std::string TDeviceLPT::Caminho() const
{
    // "FILE:" is stripped in any case; otherwise a file path is used as it is, and a parallel name
    // is mapped to its device path by the platform.
    if (ComecaSemCaixa(FPorta, "FILE:")) {
        return FPorta.substr(5);
    }
    return Arquivo() ? FPorta : plataforma::CaminhoDaParalela(FPorta);
}

bool TDeviceLPT::Arquivo() const
{
    // One class serves both the dtFile and the dtParallel slots, so the owner's current kind
    // decides which behaviour applies.
    return FDevice.DeviceType() == TDeviceType::dtFile;
}

void TDeviceLPT::Conectar(const std::string& porta, int timeoutMs)
{
    TDeviceClass::Conectar(porta, timeoutMs);
    const std::string caminho = Caminho();
    if (Arquivo()) {
        // Proves the file can be written; a file that is not Tecoro's own print output is refused untouched.
        std::fclose(AbrirArquivoDeImpressao(caminho));
        RegistrarArquivoDeImpressao(caminho);
        return;
    }
    // A device node must exist already: opening it must never create a plain file in its place.
    std::FILE* f = std::fopen(caminho.c_str(), "r+b");
    if (f == nullptr) {
        throw EDeviceException("Porta " + FPorta + " não acessível");
    }
    std::fclose(f);
}

void TDeviceLPT::EnviaString(std::string_view dados)
{
    const std::string caminho = Caminho();
    // Checked again at each write: the file may have been replaced since the port was connected.
    std::FILE* f = Arquivo() ? AbrirArquivoDeImpressao(caminho) : std::fopen(caminho.c_str(), "r+b");
    if (f == nullptr) {
        throw EDeviceException(plataforma::MensagemDoSistema(errno));
    }
    try {
        // The pause falls only between pieces, never before the first.
        bool primeiro = true;
        EmPedacos(dados, FDevice.SendBytesCount, [&](std::string_view pedaco) {
            if (!primeiro && FDevice.SendBytesInterval > 0) {
                FDevice.Dormir(FDevice.SendBytesInterval);
            }
            primeiro = false;
            // Flushing after each piece makes the piece reach the device before any pause.
            if (std::fwrite(pedaco.data(), 1, pedaco.size(), f) != pedaco.size() || std::fflush(f) != 0) {
                throw EDeviceException(plataforma::MensagemDoSistema(errno));
            }
        });
    }
    catch (...) {
        // The file is closed before it is recorded, so the recorded size and time include the
        // bytes that were written.
        std::fclose(f);
        if (Arquivo()) {
            RegistrarArquivoDeImpressao(caminho); // what was written stays Tecoro's, to be appended to
        }
        throw;
    }
    if (std::fclose(f) != 0) {
        throw EDeviceException(plataforma::MensagemDoSistema(errno));
    }
    if (Arquivo()) {
        // The file is recorded only after a successful close, for the same reason.
        RegistrarArquivoDeImpressao(caminho);
    }
}

// ---- ports that answer on their channel

std::string TDeviceComResposta::LeString(int timeoutMs, std::size_t n, std::string_view terminador)
{
    // Reads until an empty read, the terminator or n bytes. With n == 0 each read asks for up to
    // 4096 bytes; otherwise it asks for what is still missing, so n = 10 after 6 bytes asks for 4.
    // Bytes after the terminator in the same read stay in the result. Each read may wait
    // timeoutMs, so the total time can be longer. Without a channel, the result is empty.
    std::string lido;
    while (FCanal && (n == 0 || lido.size() < n)) {
        const std::string parte = FCanal->Ler(timeoutMs, n == 0 ? 4096 : n - lido.size());
        if (parte.empty()) {
            break;
        }
        lido += parte;
        if (!terminador.empty() && lido.find(terminador) != std::string::npos) {
            break;
        }
    }
    return lido;
}

// ---- serial lines

void TDeviceSerial::Conectar(const std::string& porta, int timeoutMs)
{
    // The old channel is dropped first, so a failed connect leaves no channel and EnviaString
    // throws.
    FCanal.reset();
    TDeviceClass::Conectar(porta, timeoutMs);
    try {
        FCanal = plataforma::AbrirSerial(plataforma::CaminhoDaSerial(porta), FDevice.ConfigSerial);
    }
    catch (const plataforma::EPlataforma& e) {
        // A missing device node gets a "não encontrada" message; every other error keeps the
        // platform's text.
        if (e.Codigo() == ENOENT) {
            throw EDeviceException("Porta " + porta + " não encontrada");
        }
        throw EDeviceException(e.what());
    }
}

void TDeviceSerial::EnviaString(std::string_view dados)
{
    if (!FCanal) {
        throw EDeviceException("Erro ao enviar dados para a porta: " + FPorta);
    }
    EmPedacos(dados, FDevice.SendBytesCount, [&](std::string_view pedaco) {
        // Up to 10 zero-byte writes in a row are tolerated for each piece; any progress resets the
        // count.
        int semEnvio = 0;
        while (!pedaco.empty()) {
            std::size_t n = 0;
            try {
                n = FCanal->Escrever(pedaco, FTimeOut);
            }
            catch (const plataforma::EPlataforma& e) {
                throw EDeviceException(e.what());
            }
            if (n == 0) {
                if (++semEnvio >= 10) {
                    throw EDeviceException("Erro ao enviar dados para a porta: " + FPorta);
                }
                continue;
            }
            semEnvio = 0;
            pedaco.remove_prefix(n);
        }
    });
}

// ---- network printers

std::pair<std::string, std::string> TDeviceTCP::Endereco(const std::string& porta)
{
    const std::string resto = SemPrefixo(porta, "TCP:");
    const auto dois = resto.rfind(':');
    std::string host = resto.substr(0, dois);
    std::string numero = dois == std::string::npos ? std::string() : resto.substr(dois + 1, 5);
    if (numero.empty()) {
        numero = "9100";
    }
    return {host, numero};
}

void TDeviceTCP::Conectar(const std::string& porta, int timeoutMs)
{
    FCanal.reset();
    TDeviceClass::Conectar(porta, timeoutMs);
    const auto [host, numero] = Endereco(porta);
    try {
        FCanal = plataforma::ConectarTCP(host, numero, timeoutMs);
    }
    catch (const plataforma::EPlataforma& e) {
        throw EDeviceException(e.what());
    }
    // Reads with a zero time-out until nothing is left, discarding whatever the printer sent on
    // connection before any command goes out.
    while (!FCanal->Ler(0, 4096).empty()) {
    }
}

void TDeviceTCP::EnviaString(std::string_view dados)
{
    if (!FCanal) {
        throw EDeviceException(plataforma::MensagemDoSistema(ENOTCONN));
    }
    EmPedacos(dados, FDevice.SendBytesCount, [&](std::string_view pedaco) {
        while (!pedaco.empty()) {
            std::size_t n = 0;
            try {
                n = FCanal->Escrever(pedaco, FTimeOut);
            }
            catch (const plataforma::EPlataforma& e) {
                throw EDeviceException(e.what());
            }
            // A single zero-byte write ends the send with a time-out error at once.
            if (n == 0) {
                throw EDeviceException(plataforma::MensagemDoSistema(ETIMEDOUT) + " [" + FPorta + "]");
            }
            pedaco.remove_prefix(n);
        }
        // Here the pause also follows the last piece.
        if (FDevice.SendBytesInterval > 0) {
            FDevice.Dormir(FDevice.SendBytesInterval);
        }
    });
}

// ---- print queues

std::string TDeviceRaw::ResolverFila(const std::string& nome, const plataforma::TkoFilas& filas)
{
    // "*" takes the default queue, then the first listed one, and fails only when no queue exists.
    if (nome == "*") {
        if (!filas.Padrao.empty()) {
            return filas.Padrao;
        }
        if (!filas.Nomes.empty()) {
            return filas.Nomes.front();
        }
        throw EDeviceException("Erro Nenhuma impressora Padrão foi detectada");
    }
    if (std::find(filas.Nomes.begin(), filas.Nomes.end(), nome) != filas.Nomes.end()) {
        return nome;
    }
    // For network queues such as "\\srv\Caixa", the part after the server is compared ignoring
    // case, so "caixa" finds that queue.
    for (const auto& fila : filas.Nomes) {
        if (fila.rfind("\\\\", 0) != 0) {
            continue;
        }
        const auto barra = fila.find('\\', 2);
        if (barra != std::string::npos && IgualSemCaixa(std::string_view(fila).substr(barra + 1), nome)) {
            return fila;
        }
    }
    throw EDeviceException("Impressora não encontrada [" + nome + "]");
}

void TDeviceRaw::Conectar(const std::string& porta, int timeoutMs)
{
    TDeviceClass::Conectar(porta, timeoutMs);
    // Without ListarFilas the lists are empty, and every name then fails to resolve.
    const plataforma::TkoFilas filas = FDevice.ListarFilas ? FDevice.ListarFilas() : plataforma::TkoFilas{};
    FFila = ResolverFila(SemPrefixo(porta, "RAW:"), filas);
}

void TDeviceRaw::EnviaString(std::string_view dados)
{
    // An empty job name is replaced by "TDevice".
    const std::string documento = FDevice.NomeDocumento.empty() ? "TDevice" : FDevice.NomeDocumento;
    try {
        plataforma::ImprimirRaw(FFila, documento, dados);
    }
    catch (const plataforma::EPlataforma& e) {
        if (e.Codigo() == ENOENT) {
            throw EDeviceException("Impressora não encontrada [" + FFila + "]");
        }
        throw EDeviceException(e.what());
    }
}

// ---- vendor library

void TDeviceHook::Conectar(const std::string& porta, int timeoutMs)
{
    TDeviceClass::Conectar(porta, timeoutMs);
    if (Abrir) {
        const auto& c = FDevice.ConfigSerial;
        // The settings are passed as "baud,data,parity,stop"; for example, 9600 baud, 8 data bits,
        // parity N and 1 stop bit give "9600,8,N,1".
        Abrir(porta,
              std::to_string(c.Baud) + "," + std::to_string(c.Data) + "," + c.Parity + "," + std::to_string(c.Stop));
    }
}

void TDeviceHook::Desconectar()
{
    // Each callback is optional; a missing one makes its operation do nothing.
    if (Fechar) {
        Fechar();
    }
}

void TDeviceHook::EnviaString(std::string_view dados)
{
    if (Escrever) {
        Escrever(dados);
    }
}

std::string TDeviceHook::LeString(int timeoutMs, std::size_t n, std::string_view)
{
    // The terminator is not passed on; Ler receives only the time-out and the byte count.
    return Ler ? Ler(timeoutMs, n) : std::string();
}

// ---- USB printers

const std::vector<TDispositivoUSB>& TDeviceWinUSB::Dispositivos()
{
    // Built on the first call and served from FLista afterwards.
    if (FLista) {
        return *FLista;
    }
    FLista.emplace();
    const TUSBIdentificacao tabela = TUSBIdentificacao::Carregar();
    for (const auto& d : plataforma::ListarDispositivosUSB(FDevice.RaizSysfs, FDevice.RaizDev)) {
        const TUSBProduto* produto = nullptr;
        try {
            produto = tabela.Produto(d.VendorId, d.ProductId);
        }
        catch (const EDeviceException&) {
            // Devices whose ids make Produto throw are left out of the list.
            continue; // a device whose ids cannot be read is no printer we can name
        }
        // A device without a path is kept only when the table marks it as a POS printer; its
        // Caminho then falls back to its serial line.
        if (d.Caminho.empty() &&
            (produto == nullptr || produto->Tipo != static_cast<int>(TTipoHardware::htPOSPrinter))) {
            continue;
        }
        TDispositivoUSB u;
        u.Nome = tabela.Nome(d.VendorId, d.ProductId);
        std::string proprio = d.Fabricante;
        if (!d.Produto.empty()) {
            proprio += (proprio.empty() ? "" : " ") + d.Produto;
        }
        // The table's name gives way to the device's own manufacturer and product only when the
        // table does not know the product; "Acme", "TP-80" and serial "COM4" give "Acme TP-80
        // (COM4)".
        if (produto == nullptr && !proprio.empty()) {
            u.Nome = proprio;
        }
        if (!d.Serial.empty()) {
            u.Nome += " (" + d.Serial + ")";
        }
        u.Caminho = d.Caminho.empty() ? d.Serial : d.Caminho;
        u.Serial = d.Serial;
        if (produto != nullptr) {
            u.Tipo = produto->Tipo;
            u.Protocolo = produto->Protocolo;
        }
        FLista->push_back(std::move(u));
    }
    return *FLista;
}

void TDeviceWinUSB::Conectar(const std::string& porta, int timeoutMs)
{
    FCanal.reset();
    TDeviceClass::Conectar(porta, timeoutMs);
    // "USB:" is tested before "USB" so that the colon goes too; a bare "USB" leaves an empty name,
    // which picks the first device found.
    std::string nome = ComecaSemCaixa(porta, "USB:") ? porta.substr(4) : SemPrefixo(porta, "USB");
    std::string caminho;
    if (nome.empty()) {
        Recarregar();
        if (Dispositivos().empty()) {
            throw EDeviceException("Nenhum dispositivo USB encontrado");
        }
        caminho = Dispositivos().front().Caminho;
    }
    else if (nome.rfind("\\\\", 0) == 0 || nome.rfind('/', 0) == 0) {
        caminho = nome;
    }
    else {
        Recarregar();
        const TDispositivoUSB* achado = nullptr;
        // An exact name wins; otherwise the first name that is equal ignoring case is taken.
        for (const auto& d : Dispositivos()) {
            if (d.Nome == nome) {
                achado = &d;
                break;
            }
        }
        for (const auto& d : Dispositivos()) {
            if (achado == nullptr && IgualSemCaixa(d.Nome, nome)) {
                achado = &d;
            }
        }
        if (achado == nullptr) {
            throw EDeviceException("Erro, dispositivo [" + nome + "] não encontrado");
        }
        caminho = achado->Caminho;
    }
    try {
        if (caminho.empty()) {
            // An empty path is thrown as a platform error, so it gets the same message as any
            // other failure to open.
            throw plataforma::EPlataforma(ENODEV, plataforma::MensagemDoSistema(ENODEV));
        }
        // A path the platform classifies as a serial line is opened with the owner's ConfigSerial.
        FCanal = plataforma::ClassificarCaminho(caminho) == plataforma::TkoCaminhoDeDispositivo::Serial
                     ? plataforma::AbrirSerial(caminho, FDevice.ConfigSerial)
                     : plataforma::AbrirDispositivo(caminho);
    }
    catch (const plataforma::EPlataforma& e) {
        throw EDeviceException(std::string("Erro ") + e.what() + " ao abrir o Porta USB " + porta);
    }
}

void TDeviceWinUSB::EnviaString(std::string_view dados)
{
    if (!FCanal) {
        throw EDeviceException("Dispositivo USB não está aberto");
    }
    EmPedacos(dados, FDevice.SendBytesCount, [&](std::string_view pedaco) {
        const std::string tamanho = std::to_string(pedaco.size());
        while (!pedaco.empty()) {
            std::size_t n = 0;
            try {
                n = FCanal->Escrever(pedaco, FTimeOut);
            }
            catch (const plataforma::EPlataforma& e) {
                throw EDeviceException(std::string("Erro ") + e.what() + ", ao enviar " + tamanho + " bytes para USB");
            }
            if (n == 0) {
                // Pending output is discarded before failing, so a stalled piece does not stay
                // queued for the next send.
                FCanal->DescartarSaida();
                throw EDeviceException("Erro TimeOut, ao enviar " + tamanho + " bytes para USB");
            }
            pedaco.remove_prefix(n);
        }
        if (FDevice.SendBytesInterval > 0) {
            FDevice.Dormir(FDevice.SendBytesInterval);
        }
    });
}

// ---- Bluetooth printers

int TDeviceBlueTooth::TempoDeEnvio(std::size_t n)
{
    // Estimates the transmission time in ms at 9600 bytes per second, never below 100: 4800 bytes
    // give 500 ms, and 500 bytes give 52, raised to 100.
    return std::max(100, static_cast<int>(static_cast<double>(n) / 9600.0 * 1000.0));
}

void TDeviceBlueTooth::Conectar(const std::string& porta, int timeoutMs)
{
    FCanal.reset();
    TDeviceClass::Conectar(porta, timeoutMs);
    const std::string nome = SemPrefixo(porta, "BTH:");
    auto& bt = FDevice.Bluetooth();
    if (!bt.Permitido()) {
        throw EDeviceException("Sem Permissão para acesso a Dispositivos BlueTooth");
    }
    const auto pareados = bt.Pareados();
    const auto alvo = std::find_if(pareados.begin(), pareados.end(), [&](const plataforma::TkoDispositivoBluetooth& d) {
        // The first paired device whose name starts with the given name, ignoring case, is taken.
        return ComecaSemCaixa(d.Nome, nome);
    });
    if (alvo == pareados.end()) {
        throw EDeviceException("Dispositivo [" + nome + "] não encontrado ou não pareado");
    }
    // Kept so that Abrir can reconnect to the same device during a send.
    FAlvo = *alvo;
    Abrir();
}

void TDeviceBlueTooth::Abrir()
{
    try {
        FCanal = FDevice.Bluetooth().Conectar(FAlvo, FTimeOut);
    }
    catch (const plataforma::EPlataforma& e) {
        throw EDeviceException(e.what());
    }
}

void TDeviceBlueTooth::EnviaString(std::string_view dados)
{
    // The bytes go out as they are: they are printer commands, not text in some encoding.
    constexpr int kTentativas = 5;
    // Up to 5 attempts, and each one sends the whole data from the start. A failed reconnect
    // throws EDeviceException from Abrir, which this catch does not take, so the retries end
    // there.
    for (int tentativa = 1;; ++tentativa) {
        try {
            if (!FCanal) {
                throw plataforma::EPlataforma(ENOTCONN, plataforma::MensagemDoSistema(ENOTCONN));
            }
            std::string_view resto = dados;
            while (!resto.empty()) {
                const std::size_t n = FCanal->Escrever(resto, FTimeOut);
                if (n == 0) {
                    throw plataforma::EPlataforma(ETIMEDOUT, plataforma::MensagemDoSistema(ETIMEDOUT));
                }
                resto.remove_prefix(n);
            }
            // Waits for the estimated time the bytes need to leave, at least 100 ms.
            FDevice.Dormir(TempoDeEnvio(dados.size()));
            return;
        }
        catch (const plataforma::EPlataforma& e) {
            const int c = e.Codigo();
            // Only these codes, or a message containing IOEXCEPTION, count as a lost link; any
            // other error fails at once.
            const bool perdida = c == EPIPE || c == ECONNRESET || c == ENOTCONN || c == EIO ||
                                 Maiusculas(e.what()).find("IOEXCEPTION") != std::string::npos;
            if (!perdida || tentativa >= kTentativas) {
                throw EDeviceException(e.what());
            }
            FCanal.reset();
            Abrir(); // the link dropped: reconnect and send everything again
        }
    }
}

} // namespace tecoro
