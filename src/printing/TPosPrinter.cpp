/*
 * Drives a receipt printer through Device using a model object that supplies commands, status and
 * tag handling. Lines gathered in Buffer plus the string given to Imprimir are joined with the
 * model's line break and converted to the code page (QR code data excepted). Line breaks are then
 * normalised, the text is tag-decoded and it is sent once per copy. FModeloObj points either at
 * FProprio, which this object owns, or at FExterno, and SetModelo deactivates before swapping
 * them. Unless ControlePorta is set, Ativar must precede printing; with it, Imprimir activates on
 * demand and Enviar closes the port after each send.
 */
#include "printing/TPosPrinter.h"

#include "domain/TkoUtil.h"
#include "printing/TDevicePortas.h"
#include "printing/TPaginaDeCodigo.h"
#include "printing/TPosPrinterModelos.h"

#include <algorithm>
#include <cctype>

namespace tecoro {

namespace {

// Scans left to right and never rescans inserted text, so a replacement that contains de is not
// expanded again. Example: replacing "\n" with "\r\n" in "a\nb" gives "a\r\nb".
void SubstituirTodos(std::string& texto, std::string_view de, std::string_view para)
{
    std::string r;
    r.reserve(texto.size());
    std::size_t pos = 0;
    for (auto i = texto.find(de); i != std::string::npos; i = texto.find(de, pos)) {
        r.append(texto, pos, i - pos);
        r.append(para);
        pos = i + de.size();
    }
    r.append(texto, pos, std::string::npos);
    texto = std::move(r);
}

} // namespace

// FTags is bound to this object before the body runs. The object starts on the plain text model,
// which it owns, with a 300 ms port timeout.
TPosPrinter::TPosPrinter() : FTags(*this)
{
    FProprio = CriarModelo(TPosPrinterModelo::ppTexto, *this);
    FModeloObj = FProprio.get();
    Device.SetTimeOutMilissegundos(300);
    RegistrarTags();
}

TPosPrinter::~TPosPrinter()
{
    try {
        Desativar();
    }
    catch (...) {
        // freeing the component closes the port; nothing is left to report to
    }
}

// The port is deactivated first because it was configured for the old model. FProprio is released
// before the new one is made, while an external model is only pointed to.
void TPosPrinter::SetModelo(TPosPrinterModelo modelo)
{
    if (modelo == FModelo) {
        return;
    }
    if (modelo == TPosPrinterModelo::ppExterno && FExterno == nullptr) {
        throw EPosPrinterException("Nenhum Modelo Externo atribuído");
    }
    Desativar();
    FProprio.reset();
    if (modelo == TPosPrinterModelo::ppExterno) {
        FModeloObj = FExterno;
    }
    else {
        FProprio = CriarModelo(modelo, *this);
        FModeloObj = FProprio.get();
    }
    FModelo = modelo;
}

// Splits on CR LF, lone CR or lone LF. "a\r\nb\n" gives {"a", "b"}, "a\n\nb" gives {"a", "", "b"},
// and empty text gives one empty line.
void TPosPrinter::SetBufferTexto(std::string_view texto)
{
    Buffer.clear();
    std::size_t pos = 0;
    while (pos <= texto.size()) {
        auto fim = texto.find_first_of("\r\n", pos);
        if (fim == std::string_view::npos) {
            Buffer.emplace_back(texto.substr(pos));
            break;
        }
        Buffer.emplace_back(texto.substr(pos, fim - pos));
        pos = fim + (texto[fim] == '\r' && fim + 1 < texto.size() && texto[fim + 1] == '\n' ? 2 : 1);
        if (pos == texto.size()) {
            break; // a final line break ends the last line; it does not start an empty one
        }
    }
}

// When LinhasBuffer is positive, the line that takes Buffer past it flushes everything through
// Imprimir().
void TPosPrinter::AdicionarLinha(std::string linha)
{
    Buffer.push_back(std::move(linha));
    if (LinhasBuffer > 0 && static_cast<int>(Buffer.size()) > LinhasBuffer) {
        Imprimir();
    }
}

// Condensed is checked before expanded, so with both set the condensed count wins. For example, 48
// normal columns with a ratio of 0.75 give 64.
int TPosPrinter::ColunasFonte() const
{
    if (FonteStatus.Tem(TPosTipoFonte::ftCondensado)) {
        return static_cast<int>(ColunasFonteNormal / FModeloObj->RazaoColunaFonte.Condensada);
    }
    if (FonteStatus.Tem(TPosTipoFonte::ftExpandido)) {
        return static_cast<int>(ColunasFonteNormal / FModeloObj->RazaoColunaFonte.Expandida);
    }
    return ColunasFonteNormal;
}

void TPosPrinter::VincularBiblioteca()
{
    // The makers' libraries exist for another system only; here a USB printer of that brand stands in.
    const std::string& porta = Device.Porta();
    // The brand is the text after the first ':' of the port, trimmed and upper-cased. With no
    // brand, the first USB device listed is used; otherwise the first whose upper-cased name
    // contains the brand.
    std::string marca;
    if (const auto dois = porta.find(':'); dois != std::string::npos) {
        marca = std::string(Aparar(std::string_view(porta).substr(dois + 1)));
        std::transform(marca.begin(), marca.end(), marca.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    }
    if (!marca.empty() && marca != "ELGIN" && marca != "EPSON") {
        throw EPosPrinterException("Marca " + marca + ", não tem suporte em modo USB");
    }
    const auto& lista = Device.DispositivosUSB(true);
    const TDispositivoUSB* achado = nullptr;
    for (const auto& d : lista) {
        std::string nome = d.Nome;
        std::transform(nome.begin(), nome.end(), nome.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        if (marca.empty() || nome.find(marca) != std::string::npos) {
            achado = &d;
            break;
        }
    }
    if (achado == nullptr) {
        if (marca.empty()) {
            throw EPosPrinterException("Nenhuma biblioteca de modo USB encontrada");
        }
        throw EPosPrinterException("Erro ao Abrir porta USB da impressora " + marca);
    }
    SetModelo(TPosPrinterModelo::ppEscPosEpson);
    const std::string impressora = marca.empty() ? achado->Nome : marca;
    const std::string caminho = achado->Caminho;
    // The channel lives in a shared holder that every hook captures, so Abrir, Fechar, Escrever
    // and Ler all act on one channel after this method returns.
    auto canal = std::make_shared<std::unique_ptr<plataforma::TkoCanal>>();
    auto& hook = Device.Hook();
    // A path classified as serial opens as a serial line with Device.ConfigSerial. Any platform
    // failure is reported with the printer's name.
    hook.Abrir = [canal, caminho, impressora, this](const std::string&, const std::string&) {
        try {
            *canal = plataforma::ClassificarCaminho(caminho) == plataforma::TkoCaminhoDeDispositivo::Serial
                         ? plataforma::AbrirSerial(caminho, Device.ConfigSerial)
                         : plataforma::AbrirDispositivo(caminho);
        }
        catch (const plataforma::EPlataforma&) {
            throw EPosPrinterException("Erro ao Abrir porta USB da impressora " + impressora);
        }
    };
    hook.Fechar = [canal] { canal->reset(); };
    // Writes until all data is sent, and a write that sends nothing stops the loop. A platform
    // error leaves dados non-empty so the same error below fires, and any data left unsent means
    // failure.
    hook.Escrever = [canal, impressora, this](std::string_view dados) {
        try {
            while (*canal && !dados.empty()) {
                const std::size_t n = (*canal)->Escrever(dados, Device.TimeOutMilissegundos());
                if (n == 0) {
                    break;
                }
                dados.remove_prefix(n);
            }
        }
        catch (const plataforma::EPlataforma&) {
            dados = "!";
        }
        if (!dados.empty()) {
            throw EPosPrinterException("Erro ao Enviar Dados para porta USB da impressora " + impressora);
        }
    };
    // A request of 0 bytes reads up to 4096. With no open channel the result is an empty string.
    hook.Ler = [canal](int timeoutMs, std::size_t n) {
        return *canal ? (*canal)->Ler(timeoutMs, n == 0 ? 4096 : n) : std::string();
    };
}

void TPosPrinter::Ativar()
{
    if (FAtivo) {
        return;
    }
    if (Device.DeviceType() == TDeviceType::dtHook) {
        VincularBiblioteca();
    }
    TTipoHardware tipo = TTipoHardware::htOutro;
    int protocolo = 0;
    // Label and fiscal devices are refused before the port opens. A protocol value inside the
    // built-in model range is cast straight to that model, so protocol numbers must match the
    // enumerator values.
    Device.DetectarTipoEProtocoloDispositivoUSB(tipo, protocolo);
    if (tipo == TTipoHardware::htEtiqueta || tipo == TTipoHardware::htFiscal) {
        throw EPosPrinterException("Porta: " + Device.Porta() + " não está conectada a uma Impressora");
    }
    if (protocolo > 0 && protocolo < static_cast<int>(TPosPrinterModelo::ppExterno)) {
        SetModelo(static_cast<TPosPrinterModelo>(protocolo));
    }
    Device.Ativar();
    FAtivo = true;
    Inicializada = false;
    // If the model's configuration fails, the port is closed again so a failed Ativar leaves
    // nothing open.
    try {
        FModeloObj->Configurar();
    }
    catch (...) {
        Desativar();
        throw;
    }
}

void TPosPrinter::Desativar()
{
    if (!FAtivo) {
        return;
    }
    Device.Desativar();
    FAtivo = false;
    Inicializada = false;
}

std::string TPosPrinter::ConverterForaDoQRCode(std::string_view entrada) const
{
    // A QR code's data is bytes the payer's app reads, not text for the printer's font: a BR Code's CRC covers
    // its UTF-8 bytes, so they reach the store command unchanged.
    if (FModelo == TPosPrinterModelo::ppTexto ||
        FModeloObj->TagsNaoSuportadas.test(static_cast<std::size_t>(TTagId::tgQRCode))) {
        return ConverterPaginaDeCodigo(entrada, PaginaDeCodigo); // printed as text, like the rest
    }
    // Only text outside "<qrcode>" … "</qrcode>" pairs is converted, with tag names matched
    // regardless of case. An unclosed "<qrcode>" has everything after it converted. Example:
    // "Olá<QRCODE>ç</qrcode>" converts "Olá<QRCODE>" and "</qrcode>" but keeps "ç" as UTF-8.
    static constexpr std::string_view kAbre = "<qrcode>";
    static constexpr std::string_view kFecha = "</qrcode>";
    const auto achar = [&entrada](std::string_view tag, std::size_t de) {
        for (std::size_t i = de; i + tag.size() <= entrada.size(); ++i) {
            const std::string_view trecho = entrada.substr(i, tag.size());
            if (std::equal(trecho.begin(), trecho.end(), tag.begin(), [](char a, char b) {
                    return std::tolower(static_cast<unsigned char>(a)) == static_cast<unsigned char>(b);
                })) {
                return i;
            }
        }
        return std::string_view::npos;
    };
    std::string saida;
    std::size_t pos = 0;
    while (pos < entrada.size()) {
        const std::size_t abre = achar(kAbre, pos);
        const std::size_t fecha = abre == std::string_view::npos ? abre : achar(kFecha, abre + kAbre.size());
        if (fecha == std::string_view::npos) {
            break;
        }
        saida += ConverterPaginaDeCodigo(entrada.substr(pos, abre + kAbre.size() - pos), PaginaDeCodigo);
        saida += entrada.substr(abre + kAbre.size(), fecha - abre - kAbre.size());
        pos = fecha;
    }
    saida += ConverterPaginaDeCodigo(entrada.substr(pos), PaginaDeCodigo);
    return saida;
}

// With LF as the model's break, "a\r\nb\rc" becomes "a\nb\nc". CR LF is replaced before lone CR so
// that it yields one break, not two.
std::string TPosPrinter::Traduzir(std::string_view entrada, bool CodificarPagina)
{
    const std::string& pulo = FModeloObj->Cmd.PuloDeLinha;
    std::string texto = CodificarPagina ? ConverterForaDoQRCode(entrada) : std::string(entrada);
    if (texto.find('\r') != std::string::npos || pulo != "\n") {
        if (pulo != "\r\n") {
            SubstituirTodos(texto, "\r\n", pulo);
        }
        if (pulo != "\r") {
            SubstituirTodos(texto, "\r", pulo);
        }
        if (pulo != "\n") {
            SubstituirTodos(texto, "\n", pulo);
        }
    }
    return texto;
}

void TPosPrinter::Imprimir(const std::string& AString, bool PulaLinha, bool DecodificarTags, bool CodificarPagina,
                           int Copias)
{
    // The moved-from vector is cleared explicitly because its state after a move is unspecified.
    const std::vector<std::string> linhas = std::move(Buffer);
    Buffer.clear(); // emptied whatever happens below
    if (!FAtivo) {
        if (!ControlePorta) {
            throw EPosPrinterException("Não está Ativo");
        }
        Ativar();
    }
    // The first problem found is reported, in the order cover, paper, power, error, and nothing is
    // sent.
    if (VerificarImpressora) {
        const TPosStatus s = FModeloObj->LerStatus();
        const char* problema = s.TampaAberta ? "com Tampa Aberta"
                               : s.SemPapel  ? "Sem Papel"
                               : s.Desligada ? "Desligada"
                               : s.Erro      ? "em Erro"
                                             : nullptr;
        if (problema != nullptr) {
            throw EPosPrinterException(std::string("Impressora ") + problema);
        }
    }
    const std::string& pulo = FModeloObj->Cmd.PuloDeLinha;
    std::string texto;
    // Buffer lines are joined by the model's break, but AString follows the last line directly
    // with no break between them.
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        if (i > 0) {
            texto += pulo;
        }
        texto += linhas[i];
    }
    texto += AString;
    texto = Traduzir(texto, CodificarPagina);
    // The trailing break is appended after translation, so it goes out exactly as the model
    // defines it.
    if (PulaLinha) {
        texto += pulo;
    }
    if (DecodificarTags) {
        FModeloObj->AntesDecodificar(texto);
        texto = FTags.DecodificarTagsFormatacao(texto);
        FModeloObj->DepoisDecodificar(texto);
    }
    // Each copy is a separate Enviar, so with ControlePorta the port opens and closes once per
    // copy. A Copias of 0 or less sends nothing.
    for (int i = 0; i < Copias; ++i) {
        Enviar(texto);
    }
}

void TPosPrinter::Enviar(std::string texto)
{
    // Empty text neither opens the port nor marks the printer initialised.
    if (texto.empty()) {
        return;
    }
    if (!Device.Ativo()) {
        Device.Ativar();
    }
    try {
        // The initialise command is prepended once per activation unless the text already holds
        // it. Text that is only the reset command goes out alone and leaves Inicializada false, so
        // the next text still gets the command.
        if (!Inicializada) {
            const std::string inicio = FModeloObj->ComandoInicializa();
            if (inicio.empty() || texto.find(inicio) != std::string::npos) {
                Inicializada = true;
            }
            else if (texto != FModeloObj->Cmd.Zera) {
                texto.insert(0, inicio);
                Inicializada = true;
            }
        }
        Device.EnviaString(texto);
    }
    catch (...) {
        // With ControlePorta the port is closed on failure as on success, and then the error is
        // rethrown.
        if (ControlePorta) {
            Device.Desativar();
        }
        throw;
    }
    if (ControlePorta) {
        Device.Desativar();
    }
}

} // namespace tecoro
