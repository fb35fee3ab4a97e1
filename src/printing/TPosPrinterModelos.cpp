/*
 * Builds the table of model profiles and turns a profile into a model object. Each row may name a
 * Base row and list only what differs. ResolverPerfil resolves the base chain first and then
 * overwrites with the row's own values, and CriarModelo hands the result to TPosPrinterPerfilado.
 * Daruma gets its own subclass, which queries the printer once the port is open and adapts columns
 * and condensed ratio to the answer. ppExterno yields no object, so the caller's own one is used.
 */
#include "printing/TPosPrinterModelos.h"

#include "printing/TPosPrinter.h"

#include <array>
#include <charconv>
#include <stdexcept>

namespace tecoro {

namespace {

using M = TPosPrinterModelo;
using T = TTagId;
using F = TPosTipoFonte;
using C = TPosComandos;

// A literal holding a \x00 byte must be built with its length, since the const char* constructor
// would stop at the first zero byte.
std::string Z(const char* s, std::size_t n)
{
    return std::string(s, n);
}

// The page-mode tags, listed as unsupported by the rows that empty their page-mode commands.
const TConjuntoTags kTagsModoPagina =
    ConjuntoDeTags({T::tgModoPaginaLiga, T::tgModoPaginaDesliga, T::tgModoPaginaImprimir, T::tgModoPaginaDirecao,
                    T::tgModoPaginaEsquerda, T::tgModoPaginaTopo, T::tgModoPaginaLargura, T::tgModoPaginaAltura,
                    T::tgModoPaginaEspaco, T::tgModoPaginaConfigurar});

const std::vector<F> kFontesCombinadasEpson = {F::ftCondensado, F::ftExpandido, F::ftNegrito, F::ftSublinhado,
                                               F::ftAlturaDupla};

// The Epson combinable fonts followed by the given extras, for rows that add to that list.
std::vector<F> CombinadasMais(std::initializer_list<F> extras)
{
    std::vector<F> r = kFontesCombinadasEpson;
    r.insert(r.end(), extras);
    return r;
}

// One row a model, in the order of the enumeration; ppExterno has none.
std::array<TPerfilModelo, 13> CriarPerfis()
{
    // Row i must describe the model whose enumeration value is i, since PerfilDoModelo indexes by
    // that value; p[0], the plain-text model, sets nothing but Modelo and so resolves to all
    // defaults.
    std::array<TPerfilModelo, 13> p;

    p[0].Modelo = M::ppTexto;

    auto& epson = p[1];
    epson.Modelo = M::ppEscPosEpson;
    epson.Nome = "EscPosEpson";
    epson.Razao = TPosRazaoColunaFonte{};
    epson.Comandos = {
        {&C::Zera, "\x1B\x40"},
        {&C::EspacoEntreLinhasPadrao, "\x1B\x32"},
        {&C::EspacoEntreLinhas, "\x1B\x33"},
        {&C::FonteNormal, Z("\x1B\x21\x00", 3)},
        {&C::FonteA, Z("\x1B\x4D\x00", 3)},
        {&C::FonteB, "\x1B\x4D\x01"},
        {&C::LigaNegrito, "\x1B\x45\x01"},
        {&C::DesligaNegrito, Z("\x1B\x45\x00", 3)},
        {&C::LigaExpandido, "\x1D\x21\x10"},
        {&C::DesligaExpandido, Z("\x1D\x21\x00", 3)},
        {&C::LigaAlturaDupla, "\x1D\x21\x01"},
        {&C::DesligaAlturaDupla, Z("\x1D\x21\x00", 3)},
        {&C::LigaSublinhado, "\x1B\x2D\x01"},
        {&C::DesligaSublinhado, Z("\x1B\x2D\x00", 3)},
        {&C::LigaInvertido, "\x1D\x42\x01"},
        {&C::DesligaInvertido, Z("\x1D\x42\x00", 3)},
        {&C::LigaCondensado, "\x0F"},
        {&C::DesligaCondensado, "\x12"},
        {&C::AlinhadoEsquerda, Z("\x1B\x61\x00", 3)},
        {&C::AlinhadoCentro, "\x1B\x61\x01"},
        {&C::AlinhadoDireita, "\x1B\x61\x02"},
        {&C::CorteTotal, Z("\x1D\x56\x00", 3)},
        {&C::CorteParcial, "\x1D\x56\x01"},
        {&C::Beep, Z("\x1B\x28\x41\x05\x00\x61\x64\x01\x32\x32", 10)},
        {&C::LigaModoPagina, "\x1B\x4C"},
        {&C::DesligaModoPagina, "\x1B\x53"},
        {&C::ImprimePagina, "\x1B\x0C"},
    };
    epson.TagsNaoSuportadas = ConjuntoDeTags({T::tgMSI, T::tgItalicoLiga, T::tgItalicoDesliga});
    epson.Qr = TQrDoModelo::Epson;
    epson.Gaveta = TGavetaDoModelo::Epson;
    epson.Logo = TLogoDoModelo::Epson;
    epson.PaginaCodigo = TPaginaCodigoDoModelo::Epson;
    epson.Barras = TBarrasDoModelo::EscPos;
    epson.Fonte = TFonteDoModelo{kFontesCombinadasEpson, 0, false};
    epson.ComandosEscPos = true;

    auto& bematech = p[2];
    bematech.Modelo = M::ppEscBematech;
    bematech.Nome = "EscBematech";
    bematech.Razao = TPosRazaoColunaFonte{};
    bematech.Comandos = {
        {&C::Zera, "\x1B\x40"},
        {&C::EspacoEntreLinhasPadrao, "\x1B\x32"},
        {&C::EspacoEntreLinhas, "\x1B\x33"},
        {&C::FonteNormal, Z("\x1B\x21\x00\x1B\x48\x1B\x35", 7)},
        {&C::FonteA, "\x1B\x48"},
        {&C::FonteB, "\x1B\x0F"},
        {&C::LigaNegrito, "\x1B\x45"},
        {&C::DesligaNegrito, "\x1B\x46"},
        {&C::LigaExpandido, "\x1B\x57\x01"},
        {&C::DesligaExpandido, Z("\x1B\x57\x00", 3)},
        {&C::LigaAlturaDupla, "\x1B\x64\x01"},
        {&C::DesligaAlturaDupla, Z("\x1B\x64\x00", 3)},
        {&C::LigaSublinhado, "\x1B\x2D\x01"},
        {&C::DesligaSublinhado, Z("\x1B\x2D\x00", 3)},
        {&C::LigaItalico, "\x1B\x34"},
        {&C::DesligaItalico, "\x1B\x35"},
        {&C::LigaCondensado, "\x1B\x0F"},
        {&C::DesligaCondensado, "\x1B\x48"},
        {&C::AlinhadoEsquerda, Z("\x1B\x61\x00", 3)},
        {&C::AlinhadoCentro, "\x1B\x61\x01"},
        {&C::AlinhadoDireita, "\x1B\x61\x02"},
        {&C::CorteTotal, "\x1B\x77"},
        {&C::CorteParcial, "\x1B\x6D"},
        {&C::Beep, Z("\x1B\x28\x41\x04\x00\x01\x02\x01\x00", 9)},
    };
    bematech.TagsNaoSuportadas = ConjuntoDeTags({T::tgMSI, T::tgCode128c, T::tgModoPaginaLiga});
    bematech.Qr = TQrDoModelo::Bematech;
    bematech.Gaveta = TGavetaDoModelo::Bematech;
    bematech.Logo = TLogoDoModelo::Bematech;
    bematech.PaginaCodigo = TPaginaCodigoDoModelo::Bematech;
    bematech.Barras = TBarrasDoModelo::EscPos;
    // Only the Bematech row sets an initialization prefix; Elgin inherits it through its Base.
    bematech.PrefixoInicializa = Z("\x1D\xF9\x20\x00", 4);

    auto& daruma = p[3];
    daruma.Modelo = M::ppEscDaruma;
    daruma.Nome = "EscDaruma";
    // Configurar may overwrite the condensed ratio on the model object after asking the printer.
    daruma.Razao = TPosRazaoColunaFonte{0.8421, 2.0};
    daruma.Comandos = {
        {&C::Zera, "\x1B\x40"},
        {&C::EspacoEntreLinhasPadrao, "\x1B\x32"},
        {&C::EspacoEntreLinhas, "\x1B\x33"},
        {&C::FonteNormal, Z("\x1B\x21\x00\x12", 4)},
        {&C::FonteA, "\x14"},
        {&C::FonteB, "\x1B\x0F"},
        {&C::LigaNegrito, "\x1B\x45"},
        {&C::DesligaNegrito, "\x1B\x46"},
        {&C::LigaExpandido, "\x1B\x57\x01"},
        {&C::DesligaExpandido, Z("\x1B\x57\x00", 3)},
        {&C::LigaAlturaDupla, "\x1B\x77\x01"},
        {&C::DesligaAlturaDupla, Z("\x1B\x77\x00", 3)},
        {&C::LigaSublinhado, "\x1B\x2D\x01"},
        {&C::DesligaSublinhado, Z("\x1B\x2D\x00", 3)},
        {&C::LigaItalico, "\x1B\x34\x01"},
        {&C::DesligaItalico, Z("\x1B\x34\x00", 3)},
        {&C::LigaCondensado, "\x1B\x0F"},
        {&C::DesligaCondensado, "\x12"},
        {&C::AlinhadoEsquerda, Z("\x1B\x6A\x00", 3)},
        {&C::AlinhadoCentro, "\x1B\x6A\x01"},
        {&C::AlinhadoDireita, "\x1B\x6A\x02"},
        {&C::CorteTotal, "\x1B\x6D"},
        {&C::CorteParcial, "\x1B\x6D"},
        {&C::Beep, "\x07"},
    };
    daruma.TagsNaoSuportadas = ConjuntoDeTags({T::tgCode128c, T::tgModoPaginaLiga});
    daruma.Qr = TQrDoModelo::Daruma;
    daruma.Gaveta = TGavetaDoModelo::Daruma;
    daruma.Logo = TLogoDoModelo::Daruma;
    daruma.Barras = TBarrasDoModelo::EscPos;

    // Inherits every Bematech command, the prefix and the unsupported tags; only the QR code and
    // drawer handling differ.
    auto& elgin = p[4];
    elgin.Modelo = M::ppEscVox;
    elgin.Nome = "EscElgin";
    elgin.Base = M::ppEscBematech;
    elgin.Qr = TQrDoModelo::Elgin;
    elgin.Gaveta = TGavetaDoModelo::Elgin;

    auto& diebold = p[5];
    diebold.Modelo = M::ppEscDiebold;
    diebold.Nome = "EscDiebold";
    diebold.Base = M::ppEscPosEpson;
    // Only three commands change over Epson; every other command comes from the base.
    diebold.Comandos = {
        {&C::DesligaExpandido, Z("\x1B\x21\x00", 3)},
        {&C::LigaItalico, "\x1B\x34"},
        {&C::DesligaItalico, "\x1B\x35"},
    };
    // This replaces Epson's set whole rather than adding to it, so the italic tags, unsupported on
    // Epson, count as supported here, matching the italic commands added above.
    diebold.TagsNaoSuportadas = ConjuntoDeTags({T::tgMSI, T::tgCode128c});
    diebold.Qr = TQrDoModelo::Diebold;
    diebold.Logo = TLogoDoModelo::Diebold;

    auto& epsonP2 = p[6];
    epsonP2.Modelo = M::ppEscEpsonP2;
    epsonP2.Nome = "EscEpsonP2";
    epsonP2.Razao = TPosRazaoColunaFonte{};
    epsonP2.Comandos = {
        {&C::Zera, "\x1B\x40\x0F"},
        {&C::EspacoEntreLinhasPadrao, "\x1B\x32"},
        {&C::EspacoEntreLinhas, "\x1B\x30"},
        {&C::FonteNormal, "\x0F"},
        {&C::FonteA, "\x12"},
        {&C::FonteB, "\x0F"},
        {&C::LigaNegrito, "\x1B\x47"},
        {&C::DesligaNegrito, "\x1B\x48"},
        {&C::LigaExpandido, "\x1B\x57\x31"},
        {&C::DesligaExpandido, "\x1B\x57\x30"},
        {&C::LigaSublinhado, "\x1B\x2D\x01"},
        {&C::DesligaSublinhado, Z("\x1B\x2D\x00", 3)},
        {&C::LigaItalico, "\x1B\x34"},
        {&C::DesligaItalico, "\x1B\x35"},
        {&C::LigaCondensado, "\x0F"},
        {&C::DesligaCondensado, "\x12"},
    };
    // A dot-matrix printer: no barcodes, QR, alignment, cutter, drawer, logo or beep.
    epsonP2.TagsNaoSuportadas = ConjuntoDeTags({T::tgEAN8,          T::tgEAN13,           T::tgStd,
                                                T::tgInter,         T::tgCode11,          T::tgCode39,
                                                T::tgCode93,        T::tgCode128,         T::tgUPCA,
                                                T::tgUPCE,          T::tgCodaBar,         T::tgMSI,
                                                T::tgCode128a,      T::tgCode128b,        T::tgCode128c,
                                                T::tgQRCode,        T::tgBlocoDireita,    T::tgBlocoEsquerda,
                                                T::tgBlocoCentro,   T::tgInvertidoLiga,   T::tgInvertidoDesliga,
                                                T::tgCorteParcial,  T::tgCorteTotal,      T::tgLogoImprimir,
                                                T::tgAbreGaveta,    T::tgAbreGavetaBloco, T::tgBeep,
                                                T::tgModoPaginaLiga});

    auto& custom = p[7];
    custom.Modelo = M::ppCustomPos;
    custom.Nome = "EscCustomPos";
    custom.Base = M::ppEscPosEpson;
    // An empty string replaces the inherited command with an empty one, which then adds nothing to
    // the output instead of falling back to the base's bytes.
    custom.Comandos = {
        {&C::CorteTotal, "\x1B\x69"}, {&C::CorteParcial, "\x1B\x6D"}, {&C::Beep, ""},        {&C::LigaModoPagina, ""},
        {&C::DesligaModoPagina, ""},  {&C::ImprimePagina, ""},        {&C::LigaItalico, ""}, {&C::DesligaItalico, ""},
        {&C::LigaCondensado, ""},     {&C::DesligaCondensado, ""},
    };
    // Built by union, so both the page-mode set and the row's own tags are listed.
    custom.TagsNaoSuportadas = kTagsModoPagina | ConjuntoDeTags({T::tgMSI, T::tgBeep});
    custom.Qr = TQrDoModelo::Custom;
    custom.Logo = TLogoDoModelo::Unico;
    // Messages use this name instead of Nome; rows that leave it null fall back to Nome in
    // ResolverPerfil.
    custom.NomeNasMensagens = "Custom";
    custom.Fonte = TFonteDoModelo{CombinadasMais({F::ftItalico}), 0x40, false};

    auto& star = p[8];
    star.Modelo = M::ppEscPosStar;
    star.Nome = "EscPosStar";
    star.Base = M::ppEscPosEpson;
    // Only the beep, code page and drawer handling differ from Epson.
    star.Comandos = {{&C::Beep, "\x1B\x1D\x07\x01\x02\x05"}};
    star.PaginaCodigo = TPaginaCodigoDoModelo::EpsonComPrefixo;
    star.Gaveta = TGavetaDoModelo::Star;

    auto& zjiang = p[9];
    zjiang.Modelo = M::ppEscZJiang;
    zjiang.Nome = "EscZJiang";
    zjiang.Base = M::ppEscPosEpson;
    zjiang.Comandos = {
        {&C::CorteTotal, "\x1D\x56\x01"}, {&C::Beep, "\x1B\x42\x01\x03"}, {&C::LigaModoPagina, ""},
        {&C::DesligaModoPagina, ""},      {&C::ImprimePagina, ""},
    };
    zjiang.TagsNaoSuportadas = kTagsModoPagina | ConjuntoDeTags({T::tgMSI, T::tgItalicoLiga, T::tgItalicoDesliga});
    zjiang.Qr = TQrDoModelo::ZJiang;
    zjiang.Logo = TLogoDoModelo::Unico;

    auto& gprinter = p[10];
    gprinter.Modelo = M::ppEscGPrinter;
    gprinter.Nome = "EscGPrinter";
    gprinter.Base = M::ppEscPosEpson;
    // Identical to Epson apart from the beep command.
    gprinter.Comandos = {{&C::Beep, "\x1B\x42\x01\x03"}};

    auto& datecs = p[11];
    datecs.Modelo = M::ppEscDatecs;
    datecs.Nome = "EscDatecs";
    datecs.Base = M::ppEscPosEpson;
    datecs.Comandos = {{&C::Beep, "\x07"}};
    datecs.Qr = TQrDoModelo::Datecs;
    datecs.Logo = TLogoDoModelo::Unico;

    auto& sunmi = p[12];
    sunmi.Modelo = M::ppEscSunmi;
    sunmi.Nome = "EscSunmi";
    sunmi.Base = M::ppEscPosEpson;
    // Zera here is Epson's reset followed by the same bytes as Epson's FonteA, and the condensed
    // commands are emptied.
    sunmi.Comandos = {
        {&C::Zera, Z("\x1B\x40\x1B\x4D\x00", 5)},
        {&C::Beep, "\x1B\x1D\x07\x31\x02\x05"},
        {&C::LigaCondensado, ""},
        {&C::DesligaCondensado, ""},
    };
    sunmi.TagsNaoSuportadas = ConjuntoDeTags({T::tgMSI, T::tgItalicoLiga, T::tgItalicoDesliga, T::tgLogo, T::tgLogoKC1,
                                              T::tgLogoKC2, T::tgLogoFatorX, T::tgLogoFatorY});
    sunmi.Qr = TQrDoModelo::EpsonModeloZero;
    sunmi.PaginaCodigo = TPaginaCodigoDoModelo::EpsonComPrefixo;
    sunmi.Fonte = TFonteDoModelo{CombinadasMais({F::ftItalico, F::ftFonteB}), 0x40, true};
    return p;
}

const std::array<TPerfilModelo, 13>& Perfis()
{
    // Built once, on the first call, and shared by every later lookup.
    static const std::array<TPerfilModelo, 13> kPerfis = CriarPerfis();
    return kPerfis;
}

// Only a present optional overwrites, so a row's unset fields keep the base value.
template <typename V> void Aplicar(const std::optional<V>& valor, V& destino)
{
    if (valor) {
        destino = *valor;
    }
}

} // namespace

const TPerfilModelo& PerfilDoModelo(TPosPrinterModelo modelo)
{
    // A value past the last row throws instead of indexing beyond the table.
    const auto i = static_cast<std::size_t>(modelo);
    if (i >= Perfis().size()) {
        throw std::logic_error("modelo sem perfil");
    }
    return Perfis()[i];
}

TPerfilResolvido ResolverPerfil(TPosPrinterModelo modelo)
{
    const TPerfilModelo& linha = PerfilDoModelo(modelo);
    // Recursion resolves the base chain first, and a row with no Base starts from default values,
    // so the row's own entries overwrite the base's.
    TPerfilResolvido r = linha.Base ? ResolverPerfil(*linha.Base) : TPerfilResolvido{};
    r.Nome = linha.Nome;
    // Each entry is a pointer to a TPosComandos member and its bytes, so only the listed commands
    // change; Diebold, for instance, keeps every Epson command except three.
    for (const auto& [campo, valor] : linha.Comandos) {
        r.Cmd.*campo = valor;
    }
    Aplicar(linha.Razao, r.Razao);
    Aplicar(linha.TagsNaoSuportadas, r.TagsNaoSuportadas);
    Aplicar(linha.Qr, r.Qr);
    Aplicar(linha.Gaveta, r.Gaveta);
    Aplicar(linha.Logo, r.Logo);
    Aplicar(linha.PaginaCodigo, r.PaginaCodigo);
    Aplicar(linha.Barras, r.Barras);
    Aplicar(linha.Fonte, r.Fonte);
    Aplicar(linha.PrefixoInicializa, r.PrefixoInicializa);
    Aplicar(linha.ComandosEscPos, r.ComandosEscPos);
    r.NomeNasMensagens = linha.NomeNasMensagens != nullptr ? linha.NomeNasMensagens : linha.Nome;
    return r;
}

// ---- Daruma's information exchange

TEscDaruma::TEscDaruma(TPosPrinter& dono) : TPosPrinterPerfilado(dono, ResolverPerfil(M::ppEscDaruma)) {}

std::string TEscDaruma::ComandoLerInfo()
{
    return "\x1B\xE5";
}

std::string TEscDaruma::ComandoConfiguracao(char modo)
{
    // The mode character sits between 30 and 9 filler bytes after the prefix; Configurar sends '1'
    // or '0' depending on the model number.
    return "\x1B\xC6" + std::string(30, 'X') + std::string(1, modo) + std::string(9, 'X');
}

// Info is cleared before the request, so a read that returns nothing leaves it empty. The answer
// is split at each CR or LF, and a line is kept only if it has '=', split at the first one:
// "Colunas=48\r\n" gives ("Colunas", "48"), and the empty piece between CR and LF is skipped.
void TEscDaruma::LerInfo()
{
    Info.clear();
    auto& d = FPosPrinter.Device;
    d.EnviaString(ComandoLerInfo());
    const std::string resposta = d.LeString(d.TimeOutMilissegundos());
    std::size_t pos = 0;
    while (pos < resposta.size()) {
        auto fim = resposta.find_first_of("\r\n", pos);
        if (fim == std::string::npos) {
            fim = resposta.size();
        }
        const std::string linha = resposta.substr(pos, fim - pos);
        if (const auto igual = linha.find('='); igual != std::string::npos) {
            Info.emplace_back(linha.substr(0, igual), linha.substr(igual + 1));
        }
        pos = fim + 1;
    }
}

void TEscDaruma::Configurar()
{
    // Starting false means a port that cannot be queried, or a printer that does not answer, makes
    // ComandoInicializa prepend the mode '1' configuration.
    FConfigurada = false;
    auto& d = FPosPrinter.Device;
    const auto tipo = d.DeviceType();
    // Only serial, TCP and hook ports that can read are queried; any other type returns before
    // sending anything.
    if ((tipo != TDeviceType::dtSerial && tipo != TDeviceType::dtTCP && tipo != TDeviceType::dtHook) || !d.PodeLer()) {
        return; // a port that cannot answer leaves the settings as configured
    }
    LerInfo();
    // Returns the first value with that name, or empty when the answer lacks it.
    auto valor = [this](const char* nome) -> std::string {
        for (const auto& [n, v] : Info) {
            if (n == nome) {
                return v;
            }
        }
        return {};
    };
    const std::string colunas = valor("Colunas");
    const std::string modelo = valor("Modelo");
    if (colunas.empty() && modelo.empty()) {
        return; // no answer
    }
    int n = 0;
    // A column count that is not a positive number leaves ColunasFonteNormal as it was.
    if (std::from_chars(colunas.data(), colunas.data() + colunas.size(), n).ec == std::errc() && n > 0) {
        FPosPrinter.ColunasFonteNormal = n;
    }
    int numero = 0;
    // A leading number up to 20000 counts as small, e.g. "2000" or even "2100abc", since
    // from_chars stops at the first non-digit. An empty or non-numeric Modelo counts as large,
    // giving ratio 0.75 and mode '0'.
    const bool pequena =
        std::from_chars(modelo.data(), modelo.data() + modelo.size(), numero).ec == std::errc() && numero <= 20000;
    RazaoColunaFonte.Condensada = pequena ? 0.8421 : 0.75;
    d.EnviaString(ComandoConfiguracao(pequena ? '1' : '0'));
    // Set last, so if sending throws, the model stays unconfigured.
    FConfigurada = true;
}

// An unconfigured printer gets the mode '1' configuration ahead of the usual initialization.
std::string TEscDaruma::ComandoInicializa()
{
    const std::string base = TPosPrinterPerfilado::ComandoInicializa();
    return FConfigurada ? base : ComandoConfiguracao('1') + base;
}

// ppExterno returns null because the caller supplies that object through SetModeloExterno; every
// other model is built from its resolved profile, Daruma through its own subclass.
std::unique_ptr<TPosPrinterClass> CriarModelo(TPosPrinterModelo modelo, TPosPrinter& dono)
{
    switch (modelo) {
    case M::ppExterno:
        return nullptr;
    case M::ppEscDaruma:
        return std::make_unique<TEscDaruma>(dono);
    default:
        return std::make_unique<TPosPrinterPerfilado>(dono, ResolverPerfil(modelo));
    }
}

} // namespace tecoro
