#include "printing/TPosPrinter.h"

#include "printing/TDevicePortas.h"
#include "printing/TPaginaDeCodigo.h"
#include "printing/TPosPrinterModelos.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace tecoro {

namespace {

std::string_view Aparar(std::string_view s)
{
    const auto i = s.find_first_not_of(" \t\r\n");
    if (i == std::string_view::npos) {
        return {};
    }
    return s.substr(i, s.find_last_not_of(" \t\r\n") - i + 1);
}

// The content as an integer; false when it is not one.
bool LerInteiro(std::string_view s, int& valor)
{
    s = Aparar(s);
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
    }
    int v = 0;
    const auto [fim, erro] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || erro != std::errc() || fim != s.data() + s.size()) {
        return false;
    }
    valor = v;
    return true;
}

bool LerBooleano(std::string_view s, bool& valor)
{
    int n = 0;
    if (LerInteiro(s, n)) {
        valor = n != 0;
        return true;
    }
    std::string t(Aparar(s));
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (t == "true") {
        valor = true;
        return true;
    }
    if (t == "false") {
        valor = false;
        return true;
    }
    return false;
}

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

std::string SoDigitos(std::string_view s)
{
    std::string r;
    for (const char c : s) {
        if (c >= '0' && c <= '9') {
            r += c;
        }
    }
    return r;
}

std::string SoAceitos(std::string_view s, std::string_view aceitos)
{
    std::string r;
    for (const char c : s) {
        if (aceitos.find(c) != std::string_view::npos) {
            r += c;
        }
    }
    return r;
}

std::string DigitosFixos(std::string_view s, std::size_t n)
{
    std::string d = SoDigitos(s);
    if (d.size() > n) {
        d.resize(n);
    }
    return std::string(n - d.size(), '0') + d;
}

} // namespace

std::string AjustarCodigoBarras(TTagId tag, std::string_view codigo)
{
    std::string r;
    switch (tag) {
    case TTagId::tgUPCA:
        r = DigitosFixos(codigo, 11);
        break;
    case TTagId::tgEAN13:
        r = DigitosFixos(codigo, 12);
        break;
    case TTagId::tgEAN8:
        r = DigitosFixos(codigo, 7);
        break;
    case TTagId::tgUPCE:
    case TTagId::tgCode128c:
    case TTagId::tgStd:
    case TTagId::tgCode11:
    case TTagId::tgMSI:
        r = SoDigitos(codigo);
        break;
    case TTagId::tgInter:
        r = SoDigitos(codigo);
        if (r.size() % 2 != 0) {
            r.insert(r.begin(), '0');
        }
        break;
    case TTagId::tgCode39: {
        std::string maiusculas(codigo);
        std::transform(maiusculas.begin(), maiusculas.end(), maiusculas.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        r = SoAceitos(maiusculas, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ -.$/+%");
        break;
    }
    case TTagId::tgCode93:
        for (const char c : codigo) {
            if (static_cast<unsigned char>(c) < 0x80) {
                r += c;
            }
        }
        break;
    case TTagId::tgCodaBar:
        r = SoAceitos(codigo, "0123456789ABCDabcd$+-./:");
        break;
    default:
        r = std::string(codigo);
        break;
    }
    if (r.size() > 255) {
        r.resize(255);
    }
    return r;
}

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

void TPosPrinter::RegistrarTags()
{
    struct TRegistro
    {
        TTagId Id;
        const char* Nome;
        const char* Ajuda;
        bool Bloco;
    };
    using T = TTagId;
    static const TRegistro kTags[] = {
        {T::tgExpandidoLiga, "<e>", "Liga fonte expandida", false},
        {T::tgExpandidoDesliga, "</e>", "Desliga fonte expandida", false},
        {T::tgAlturaDuplaLiga, "<a>", "Liga altura dupla", false},
        {T::tgAlturaDuplaDesliga, "</a>", "Desliga altura dupla", false},
        {T::tgNegritoLiga, "<n>", "Liga negrito", false},
        {T::tgNegritoDesliga, "</n>", "Desliga negrito", false},
        {T::tgSublinhadoLiga, "<s>", "Liga sublinhado", false},
        {T::tgSublinhadoDesliga, "</s>", "Desliga sublinhado", false},
        {T::tgCondensadoLiga, "<c>", "Liga condensado", false},
        {T::tgCondensadoDesliga, "</c>", "Desliga condensado", false},
        {T::tgItalicoLiga, "<i>", "Liga itálico", false},
        {T::tgItalicoDesliga, "</i>", "Desliga itálico", false},
        {T::tgFonteNormal, "</fn>", "Fonte normal", false},
        {T::tgFonteA, "</fa>", "Fonte A", false},
        {T::tgFonteB, "</fb>", "Fonte B", false},
        {T::tgInvertidoLiga, "<in>", "Liga impressão invertida", false},
        {T::tgInvertidoDesliga, "</in>", "Desliga impressão invertida", false},
        {T::tgAlinhadoEsquerda, "</ae>", "Alinhado à esquerda", false},
        {T::tgAlinhadoCentro, "</ce>", "Centralizado", false},
        {T::tgAlinhadoDireita, "</ad>", "Alinhado à direita", false},
        {T::tgLinhaSimples, "</linha_simples>", "Linha simples", false},
        {T::tgLinhaDupla, "</linha_dupla>", "Linha dupla", false},
        {T::tgPularLinhas, "</pular_linhas>", "Pula linhas entre cupons", false},
        {T::tgLogo, "</logo>", "Imprime o logotipo da impressora", false},
        {T::tgCorte, "</corte>", "Corte do papel", false},
        {T::tgCorteParcial, "</corte_parcial>", "Corte parcial", false},
        {T::tgCorteTotal, "</corte_total>", "Corte total", false},
        {T::tgAbreGaveta, "</abre_gaveta>", "Abre a gaveta", false},
        {T::tgBeep, "</beep>", "Sinal sonoro", false},
        {T::tgZera, "</zera>", "Reinicia a impressora e a configura", false},
        {T::tgLF, "</lf>", "Avanço de linha", false},
        {T::tgCR, "</cr>", "Retorno de carro", false},
        {T::tgReset, "</reset>", "Reinicia a impressora", false},
        {T::tgBlocoDireita, "<ad>", "Texto alinhado à direita", true},
        {T::tgBlocoEsquerda, "<ae>", "Texto alinhado à esquerda", true},
        {T::tgBlocoCentro, "<ce>", "Texto centralizado", true},
        {T::tgEAN8, "<ean8>", "Código de barras EAN 8", true},
        {T::tgEAN13, "<ean13>", "Código de barras EAN 13", true},
        {T::tgStd, "<std>", "Código de barras Standard 2 de 5", true},
        {T::tgInter, "<inter>", "Código de barras Intercalado 2 de 5", true},
        {T::tgCode11, "<code11>", "Código de barras Code 11", true},
        {T::tgCode39, "<code39>", "Código de barras Code 39", true},
        {T::tgCode93, "<code93>", "Código de barras Code 93", true},
        {T::tgCode128, "<code128>", "Código de barras Code 128", true},
        {T::tgUPCA, "<upca>", "Código de barras UPC-A", true},
        {T::tgUPCE, "<upce>", "Código de barras UPC-E", true},
        {T::tgCodaBar, "<codabar>", "Código de barras Codabar", true},
        {T::tgMSI, "<msi>", "Código de barras MSI", true},
        {T::tgCode128a, "<code128a>", "Código de barras Code 128 subconjunto A", true},
        {T::tgCode128b, "<code128b>", "Código de barras Code 128 subconjunto B", true},
        {T::tgCode128c, "<code128c>", "Código de barras Code 128 subconjunto C", true},
        {T::tgQRCode, "<qrcode>", "Código QR", true},
        {T::tgAbreGavetaBloco, "<abre_gaveta>", "Abre a gaveta de número informado", true},
        {T::tgBarraMostrar, "<barra_mostrar>", "Mostra o código abaixo das barras (0 ou 1)", true},
        {T::tgBarraLargura, "<barra_largura>", "Largura das barras (0 a 5)", true},
        {T::tgBarraAltura, "<barra_altura>", "Altura das barras (0 a 255)", true},
        {T::tgQRCode, "<qrcode>", "Código QR", true},
        {T::tgQRCodeTipo, "<qrcode_tipo>", "Tipo do código QR", true},
        {T::tgQRCodeLargura, "<qrcode_largura>", "Largura do módulo do código QR", true},
        {T::tgQRCodeError, "<qrcode_error>", "Nível de correção de erros do código QR", true},
        {T::tgBMP, "<bmp>", "Imagem monocromática", true},
        {T::tgModoPaginaLiga, "<mp>", "Liga o modo página", false},
        {T::tgModoPaginaDesliga, "</mp>", "Imprime a página e desliga o modo página", false},
        {T::tgModoPaginaImprimir, "</mp_imprimir>", "Imprime a página", false},
        {T::tgModoPaginaDirecao, "<mp_direcao>", "Direção do modo página (0 a 3)", true},
        {T::tgModoPaginaEsquerda, "<mp_esquerda>", "Margem esquerda do modo página", true},
        {T::tgModoPaginaTopo, "<mp_topo>", "Margem superior do modo página", true},
        {T::tgModoPaginaLargura, "<mp_largura>", "Largura do modo página", true},
        {T::tgModoPaginaAltura, "<mp_altura>", "Altura do modo página", true},
        {T::tgModoPaginaEspaco, "<mp_espaco>", "Espaço entre linhas do modo página", true},
        {T::tgModoPaginaConfigurar, "</mp_configurar>", "Envia a região do modo página", false},
        {T::tgModoPaginaPosicao, "<mp_pos>", "Posição no modo página (x,y)", true},
        {T::tgLogoImprimir, "<logo_imprimir>", "Imprime o logotipo (0 ou 1)", true},
        {T::tgLogoKC1, "<logo_kc1>", "KeyCode1 do logotipo", true},
        {T::tgLogoKC2, "<logo_kc2>", "KeyCode2 do logotipo", true},
        {T::tgLogoFatorX, "<logo_fatorx>", "Fator X do logotipo (1 a 4)", true},
        {T::tgLogoFatorY, "<logo_fatory>", "Fator Y do logotipo (1 a 4)", true},
        {T::tgIgnorarTags, "<ignorar_tags>", "Conteúdo impresso sem traduzir as tags", true},
    };
    for (const auto& t : kTags) {
        FTags.Tags.Adicionar(t.Id, t.Nome, t.Ajuda, t.Bloco);
    }
}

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

void TPosPrinter::AdicionarLinha(std::string linha)
{
    Buffer.push_back(std::move(linha));
    if (LinhasBuffer > 0 && static_cast<int>(Buffer.size()) > LinhasBuffer) {
        Imprimir();
    }
}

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
    auto canal = std::make_shared<std::unique_ptr<plataforma::TkoCanal>>();
    auto& hook = Device.Hook();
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
    const std::vector<std::string> linhas = std::move(Buffer);
    Buffer.clear(); // emptied whatever happens below
    if (!FAtivo) {
        if (!ControlePorta) {
            throw EPosPrinterException("Não está Ativo");
        }
        Ativar();
    }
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
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        if (i > 0) {
            texto += pulo;
        }
        texto += linhas[i];
    }
    texto += AString;
    texto = Traduzir(texto, CodificarPagina);
    if (PulaLinha) {
        texto += pulo;
    }
    if (DecodificarTags) {
        FModeloObj->AntesDecodificar(texto);
        texto = FTags.DecodificarTagsFormatacao(texto);
        FModeloObj->DepoisDecodificar(texto);
    }
    for (int i = 0; i < Copias; ++i) {
        Enviar(texto);
    }
}

void TPosPrinter::Enviar(std::string texto)
{
    if (texto.empty()) {
        return;
    }
    if (!Device.Ativo()) {
        Device.Ativar();
    }
    try {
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
        if (ControlePorta) {
            Device.Desativar();
        }
        throw;
    }
    if (ControlePorta) {
        Device.Desativar();
    }
}

std::string TPosPrinter::TraduzirTag(const TTag& tag)
{
    if (FTags.IgnorarTags || FModeloObj->TagsNaoSuportadas.test(static_cast<std::size_t>(tag.Id))) {
        return {};
    }
    std::string saida;
    if (!FModeloObj->TraduzirTag(tag, saida)) {
        saida = TraduzirTagGenerica(tag);
    }
    AtualizarEstado(tag.Id);
    return saida;
}

std::string TPosPrinter::TraduzirTagGenerica(const TTag& tag)
{
    using T = TTagId;
    using F = TPosTipoFonte;
    auto& m = *FModeloObj;
    const auto& c = m.Cmd;
    switch (tag.Id) {
    case T::tgExpandidoLiga:
    case T::tgExpandidoDesliga:
        return m.ComandoFonte(F::ftExpandido, tag.Id == T::tgExpandidoLiga);
    case T::tgAlturaDuplaLiga:
    case T::tgAlturaDuplaDesliga:
        return m.ComandoFonte(F::ftAlturaDupla, tag.Id == T::tgAlturaDuplaLiga);
    case T::tgNegritoLiga:
    case T::tgNegritoDesliga:
        return m.ComandoFonte(F::ftNegrito, tag.Id == T::tgNegritoLiga);
    case T::tgSublinhadoLiga:
    case T::tgSublinhadoDesliga:
        return m.ComandoFonte(F::ftSublinhado, tag.Id == T::tgSublinhadoLiga);
    case T::tgCondensadoLiga:
    case T::tgCondensadoDesliga:
        return m.ComandoFonte(F::ftCondensado, tag.Id == T::tgCondensadoLiga);
    case T::tgItalicoLiga:
    case T::tgItalicoDesliga:
        return m.ComandoFonte(F::ftItalico, tag.Id == T::tgItalicoLiga);
    case T::tgInvertidoLiga:
    case T::tgInvertidoDesliga:
        return m.ComandoFonte(F::ftInvertido, tag.Id == T::tgInvertidoLiga);
    case T::tgFonteA:
    case T::tgFonteB:
        return m.ComandoFonte(F::ftFonteB, tag.Id == T::tgFonteB);
    case T::tgAlinhadoEsquerda:
        return c.AlinhadoEsquerda;
    case T::tgAlinhadoDireita:
        return c.AlinhadoDireita;
    case T::tgAlinhadoCentro:
        return c.AlinhadoCentro;
    case T::tgFonteNormal:
        return c.FonteNormal;
    case T::tgZera:
        return c.Zera + m.ComandoInicializa();
    case T::tgReset:
        return c.Zera;
    case T::tgLinhaSimples:
        return std::string(static_cast<std::size_t>(std::max(0, ColunasFonte())), '-');
    case T::tgLinhaDupla:
        return std::string(static_cast<std::size_t>(std::max(0, ColunasFonte())), '=');
    case T::tgPularLinhas:
        return m.ComandoPuloLinhas(LinhasEntreCupons);
    case T::tgCorte:
    case T::tgCorteParcial:
    case T::tgCorteTotal: {
        const bool parcial =
            tag.Id == T::tgCorteParcial || (tag.Id == T::tgCorte && TipoCorte == TPosTipoCorte::ctParcial);
        std::string r = m.ComandoPuloLinhas(LinhasEntreCupons);
        if (CortaPapel) {
            r += parcial ? c.CorteParcial : c.CorteTotal;
        }
        return r;
    }
    case T::tgAbreGaveta:
        return m.ComandoGaveta(1);
    case T::tgBeep:
        return c.Beep;
    case T::tgLogo:
        return ConfigLogo.IgnorarLogo ? std::string() : m.ComandoLogo();
    case T::tgLF:
        return m.ComandoPuloLinhas(1);
    case T::tgCR:
        return "\r";
    case T::tgModoPaginaLiga:
        return c.LigaModoPagina;
    case T::tgModoPaginaDesliga:
        return c.ImprimePagina + c.DesligaModoPagina;
    case T::tgModoPaginaImprimir:
        return c.ImprimePagina;
    case T::tgModoPaginaConfigurar:
        return m.ComandoConfiguraModoPagina();
    default:
        return {};
    }
}

void TPosPrinter::AtualizarEstado(TTagId id)
{
    using T = TTagId;
    using F = TPosTipoFonte;
    switch (id) {
    case T::tgExpandidoLiga:
    case T::tgExpandidoDesliga:
        FonteStatus.Definir(F::ftExpandido, id == T::tgExpandidoLiga);
        break;
    case T::tgAlturaDuplaLiga:
    case T::tgAlturaDuplaDesliga:
        FonteStatus.Definir(F::ftAlturaDupla, id == T::tgAlturaDuplaLiga);
        break;
    case T::tgNegritoLiga:
    case T::tgNegritoDesliga:
        FonteStatus.Definir(F::ftNegrito, id == T::tgNegritoLiga);
        break;
    case T::tgSublinhadoLiga:
    case T::tgSublinhadoDesliga:
        FonteStatus.Definir(F::ftSublinhado, id == T::tgSublinhadoLiga);
        break;
    case T::tgCondensadoLiga:
    case T::tgCondensadoDesliga:
        FonteStatus.Definir(F::ftCondensado, id == T::tgCondensadoLiga);
        break;
    case T::tgItalicoLiga:
    case T::tgItalicoDesliga:
        FonteStatus.Definir(F::ftItalico, id == T::tgItalicoLiga);
        break;
    case T::tgInvertidoLiga:
    case T::tgInvertidoDesliga:
        FonteStatus.Definir(F::ftInvertido, id == T::tgInvertidoLiga);
        break;
    case T::tgFonteA:
    case T::tgFonteB:
        FonteStatus.Definir(F::ftFonteB, id == T::tgFonteB);
        break;
    case T::tgAlinhadoEsquerda:
        TipoAlinhamento = TPosTipoAlinhamento::alEsquerda;
        break;
    case T::tgAlinhadoDireita:
        TipoAlinhamento = TPosTipoAlinhamento::alDireita;
        break;
    case T::tgAlinhadoCentro:
        TipoAlinhamento = TPosTipoAlinhamento::alCentro;
        break;
    case T::tgModoPaginaLiga:
    case T::tgModoPaginaDesliga:
        ModoPaginaLigado = id == T::tgModoPaginaLiga;
        break;
    case T::tgFonteNormal:
        FonteStatus = TPosFonte{};
        break;
    case T::tgZera:
    case T::tgReset: {
        const bool fonteB = FonteStatus.Tem(F::ftFonteB);
        FonteStatus = TPosFonte{};
        FonteStatus.Definir(F::ftFonteB, fonteB);
        Inicializada = id == T::tgZera;
        break;
    }
    default:
        break;
    }
}

std::string TPosPrinter::TraduzirBloco(const TTag& tag, std::string_view conteudo)
{
    if (FTags.IgnorarTags || tag.Id == TTagId::tgIgnorarTags) {
        return std::string(conteudo);
    }
    std::string traduzido = FTags.DecodificarTagsFormatacao(conteudo);
    if (FModeloObj->TagsNaoSuportadas.test(static_cast<std::size_t>(tag.Id))) {
        return traduzido;
    }
    std::string saida;
    if (FModeloObj->TraduzirTagBloco(tag, traduzido, saida)) {
        return saida;
    }
    return TraduzirBlocoGenerico(tag, traduzido);
}

std::string TPosPrinter::TraduzirBlocoGenerico(const TTag& tag, const std::string& conteudo)
{
    using T = TTagId;
    auto& m = *FModeloObj;
    int n = 0;
    bool b = false;
    const auto colunas = static_cast<std::size_t>(std::max(0, ColunasFonte()));
    switch (tag.Id) {
    case T::tgBlocoEsquerda:
        return conteudo.size() >= colunas ? conteudo.substr(0, colunas)
                                          : conteudo + std::string(colunas - conteudo.size(), ' ');
    case T::tgBlocoDireita:
        return conteudo.size() >= colunas ? conteudo.substr(0, colunas)
                                          : std::string(colunas - conteudo.size(), ' ') + conteudo;
    case T::tgBlocoCentro: {
        if (conteudo.size() >= colunas) {
            return conteudo.substr(0, colunas);
        }
        const std::size_t antes = (colunas - conteudo.size()) / 2;
        return std::string(antes, ' ') + conteudo + std::string(colunas - conteudo.size() - antes, ' ');
    }
    case T::tgAbreGavetaBloco:
        return m.ComandoGaveta(LerInteiro(conteudo, n) ? n : 1);
    case T::tgQRCodeTipo:
        if (LerInteiro(conteudo, n)) {
            ConfigQRCode.SetTipo(n);
        }
        return {};
    case T::tgQRCodeLargura:
        if (LerInteiro(conteudo, n)) {
            ConfigQRCode.SetLarguraModulo(n);
        }
        return {};
    case T::tgQRCodeError:
        if (LerInteiro(conteudo, n)) {
            ConfigQRCode.SetErrorLevel(n);
        }
        return {};
    case T::tgQRCode:
        return m.ComandoQrCode(conteudo);
    case T::tgBMP:
        return m.ComandoImprimirImagemRasterStr(LerImagemRaster(conteudo));
    case T::tgModoPaginaDirecao:
        ConfigModoPagina.Direcao = static_cast<TPosDirecao>(LerInteiro(conteudo, n) && n >= 0 && n <= 3 ? n : 0);
        return {};
    case T::tgModoPaginaEsquerda:
        LerInteiro(conteudo, ConfigModoPagina.Esquerda);
        return {};
    case T::tgModoPaginaTopo:
        LerInteiro(conteudo, ConfigModoPagina.Topo);
        return {};
    case T::tgModoPaginaAltura:
        LerInteiro(conteudo, ConfigModoPagina.Altura);
        return {};
    case T::tgModoPaginaLargura:
        LerInteiro(conteudo, ConfigModoPagina.Largura);
        return {};
    case T::tgModoPaginaEspaco:
        LerInteiro(conteudo, ConfigModoPagina.EspacoEntreLinhas);
        return {};
    case T::tgModoPaginaPosicao: {
        const auto virgula = conteudo.find(',');
        int x = 0;
        int y = 0;
        if (!LerInteiro(std::string_view(conteudo).substr(0, virgula), x)) {
            x = 0;
        }
        if (virgula == std::string::npos || !LerInteiro(std::string_view(conteudo).substr(virgula + 1), y)) {
            y = 0;
        }
        return m.ComandoPosicionaModoPagina(x, y);
    }
    case T::tgBarraMostrar:
        if (LerBooleano(conteudo, b)) {
            ConfigBarras.MostrarCodigo = b;
        }
        return {};
    case T::tgBarraLargura:
        LerInteiro(conteudo, ConfigBarras.LarguraLinha);
        return {};
    case T::tgBarraAltura:
        LerInteiro(conteudo, ConfigBarras.Altura);
        return {};
    case T::tgLogoImprimir:
        if (LerBooleano(conteudo, b)) {
            ConfigLogo.IgnorarLogo = !b;
        }
        return {};
    case T::tgLogoKC1:
        LerInteiro(conteudo, ConfigLogo.KeyCode1);
        return {};
    case T::tgLogoKC2:
        LerInteiro(conteudo, ConfigLogo.KeyCode2);
        return {};
    case T::tgLogoFatorX:
        LerInteiro(conteudo, ConfigLogo.FatorX);
        return {};
    case T::tgLogoFatorY:
        LerInteiro(conteudo, ConfigLogo.FatorY);
        return {};
    default:
        if (EhCodigoDeBarras(tag.Id)) {
            return m.ComandoCodBarras(tag.Id, AjustarCodigoBarras(tag.Id, conteudo));
        }
        return conteudo;
    }
}

} // namespace tecoro
