#include "printing/TPosPrinterModelos.h"

#include "printing/TPosPrinter.h"

#include <algorithm>
#include <charconv>

namespace tecoro {

namespace {

using T = TTagId;

const TConjuntoTags kTagsModoPagina =
    ConjuntoDeTags({T::tgModoPaginaLiga, T::tgModoPaginaDesliga, T::tgModoPaginaImprimir, T::tgModoPaginaDirecao,
                    T::tgModoPaginaEsquerda, T::tgModoPaginaTopo, T::tgModoPaginaLargura, T::tgModoPaginaAltura,
                    T::tgModoPaginaEspaco, T::tgModoPaginaConfigurar});

void SemModoPagina(TPosComandos& c)
{
    c.LigaModoPagina.clear();
    c.DesligaModoPagina.clear();
    c.ImprimePagina.clear();
}

// "L", "M", "Q", "H" for error levels 0 to 3.
char LetraDoNivel(int nivel)
{
    static const char kLetras[] = {'L', 'M', 'Q', 'H'};
    return kLetras[std::clamp(nivel, 0, 3)];
}

// The number that two key codes write as characters ("0" and "7" write 7); -1 when they write none.
int NumeroDosKeyCodes(const TConfigLogo& l)
{
    const std::string s{static_cast<char>(l.KeyCode1), static_cast<char>(l.KeyCode2)};
    int n = 0;
    const auto [fim, erro] = std::from_chars(s.data(), s.data() + s.size(), n);
    return erro == std::errc() && fim == s.data() + s.size() ? n : -1;
}

std::string LogoPorNumero(const TConfigLogo& l, int k)
{
    return "\x1C\x70" + Byte(k) + Byte((l.FatorX > 1 ? 1 : 0) + (l.FatorY > 1 ? 2 : 0));
}

// Models whose printers keep one logo only, selected as key code 1 with key code 2 at 0.
std::string LogoUnico(const TConfigLogo& l, const std::string& mensagem)
{
    if (ValorKeyCode(l.KeyCode1) != 1 || l.KeyCode2 != 0) {
        throw EPosPrinterException(mensagem + " apenas aceitas KeyCode1=1, KeyCode2=0");
    }
    return LogoPorNumero(l, 1);
}

std::string Z(const char* s, std::size_t n)
{
    return std::string(s, n);
}

} // namespace

// ---- Bematech and Elgin

TEscBematech::TEscBematech(TPosPrinter& dono) : TPosPrinterClass(dono)
{
    ModeloStr = "EscBematech";
    RazaoColunaFonte = TPosRazaoColunaFonte{};
    Cmd.Zera = "\x1B\x40";
    Cmd.EspacoEntreLinhasPadrao = "\x1B\x32";
    Cmd.EspacoEntreLinhas = "\x1B\x33";
    Cmd.FonteNormal = Z("\x1B\x21\x00\x1B\x48\x1B\x35", 7);
    Cmd.FonteA = "\x1B\x48";
    Cmd.FonteB = "\x1B\x0F";
    Cmd.LigaNegrito = "\x1B\x45";
    Cmd.DesligaNegrito = "\x1B\x46";
    Cmd.LigaExpandido = "\x1B\x57\x01";
    Cmd.DesligaExpandido = Z("\x1B\x57\x00", 3);
    Cmd.LigaAlturaDupla = "\x1B\x64\x01";
    Cmd.DesligaAlturaDupla = Z("\x1B\x64\x00", 3);
    Cmd.LigaSublinhado = "\x1B\x2D\x01";
    Cmd.DesligaSublinhado = Z("\x1B\x2D\x00", 3);
    Cmd.LigaItalico = "\x1B\x34";
    Cmd.DesligaItalico = "\x1B\x35";
    Cmd.LigaCondensado = "\x1B\x0F";
    Cmd.DesligaCondensado = "\x1B\x48";
    Cmd.AlinhadoEsquerda = Z("\x1B\x61\x00", 3);
    Cmd.AlinhadoCentro = "\x1B\x61\x01";
    Cmd.AlinhadoDireita = "\x1B\x61\x02";
    Cmd.CorteTotal = "\x1B\x77";
    Cmd.CorteParcial = "\x1B\x6D";
    Cmd.Beep = Z("\x1B\x28\x41\x04\x00\x01\x02\x01\x00", 9);
    TagsNaoSuportadas = ConjuntoDeTags({T::tgMSI, T::tgCode128c, T::tgModoPaginaLiga});
}

std::string TEscBematech::ComandoCodBarras(TTagId tag, const std::string& codigo)
{
    return ComandoCodBarrasEscPos(FPosPrinter, tag, codigo);
}

std::string TEscBematech::ComandoQrCode(std::string_view codigo)
{
    const auto& q = FPosPrinter.ConfigQRCode;
    return "\x1D\x6B\x51" + Byte(q.ErrorLevel()) + Byte(2 * q.LarguraModulo()) + Z("\x00\x01", 2) +
           LE16(static_cast<int>(codigo.size())) + std::string(codigo);
}

std::string TEscBematech::ComandoPaginaCodigo(TPosPaginaCodigo pagina)
{
    switch (pagina) {
    case TPosPaginaCodigo::pc437:
        return "\x1B\x74\x03";
    case TPosPaginaCodigo::pc850:
        return "\x1B\x74\x02";
    case TPosPaginaCodigo::pc860:
        return "\x1B\x74\x04";
    case TPosPaginaCodigo::pcUTF8:
        return "\x1B\x74\x08";
    default:
        return {};
    }
}

std::string TEscBematech::ComandoInicializa()
{
    return Z("\x1D\xF9\x20\x00", 4) + TPosPrinterClass::ComandoInicializa();
}

std::string TEscBematech::ComandoGaveta(int numero)
{
    const auto& g = FPosPrinter.ConfigGaveta;
    return (numero < 2 ? "\x1B\x76" : "\x1B\x80") + Byte(std::max(g.TempoON, g.TempoOFF));
}

std::string TEscBematech::ComandoLogo()
{
    const auto& l = FPosPrinter.ConfigLogo;
    if (l.KeyCode2 == 0) {
        return LogoPorNumero(l, ValorKeyCode(l.KeyCode1));
    }
    const int n = NumeroDosKeyCodes(l);
    return LogoPorNumero(l, n < 0 ? 1 : n);
}

TEscElgin::TEscElgin(TPosPrinter& dono) : TEscBematech(dono)
{
    ModeloStr = "EscElgin";
}

std::string TEscElgin::ComandoQrCode(std::string_view codigo)
{
    const auto& q = FPosPrinter.ConfigQRCode;
    return Z("\x1D\x6F\x00", 3) + Byte(q.LarguraModulo()) + std::string(1, '\0') + Byte(q.Tipo()) + "\x1D\x6B\x0B" +
           std::string(1, LetraDoNivel(q.ErrorLevel())) + "\x41\x2C" + std::string(codigo) + std::string(1, '\0');
}

std::string TEscElgin::ComandoGaveta(int)
{
    const auto& g = FPosPrinter.ConfigGaveta;
    return "\x1B\x76\x6E" + Byte(std::max(g.TempoON, g.TempoOFF));
}

// ---- Daruma

TEscDaruma::TEscDaruma(TPosPrinter& dono) : TPosPrinterClass(dono)
{
    ModeloStr = "EscDaruma";
    RazaoColunaFonte = TPosRazaoColunaFonte{0.8421, 2.0};
    Cmd.Zera = "\x1B\x40";
    Cmd.EspacoEntreLinhasPadrao = "\x1B\x32";
    Cmd.EspacoEntreLinhas = "\x1B\x33";
    Cmd.FonteNormal = Z("\x1B\x21\x00\x12", 4);
    Cmd.FonteA = "\x14";
    Cmd.FonteB = "\x1B\x0F";
    Cmd.LigaNegrito = "\x1B\x45";
    Cmd.DesligaNegrito = "\x1B\x46";
    Cmd.LigaExpandido = "\x1B\x57\x01";
    Cmd.DesligaExpandido = Z("\x1B\x57\x00", 3);
    Cmd.LigaAlturaDupla = "\x1B\x77\x01";
    Cmd.DesligaAlturaDupla = Z("\x1B\x77\x00", 3);
    Cmd.LigaSublinhado = "\x1B\x2D\x01";
    Cmd.DesligaSublinhado = Z("\x1B\x2D\x00", 3);
    Cmd.LigaItalico = "\x1B\x34\x01";
    Cmd.DesligaItalico = Z("\x1B\x34\x00", 3);
    Cmd.LigaCondensado = "\x1B\x0F";
    Cmd.DesligaCondensado = "\x12";
    Cmd.AlinhadoEsquerda = Z("\x1B\x6A\x00", 3);
    Cmd.AlinhadoCentro = "\x1B\x6A\x01";
    Cmd.AlinhadoDireita = "\x1B\x6A\x02";
    Cmd.CorteTotal = "\x1B\x6D";
    Cmd.CorteParcial = "\x1B\x6D";
    Cmd.Beep.assign(1, '\x07'); // a plain assignment trips a false -Wrestrict in GCC 12
    TagsNaoSuportadas = ConjuntoDeTags({T::tgCode128c, T::tgModoPaginaLiga});
}

std::string TEscDaruma::ComandoLerInfo()
{
    return "\x1B\xE5";
}

std::string TEscDaruma::ComandoConfiguracao(char modo)
{
    return "\x1B\xC6" + std::string(30, 'X') + std::string(1, modo) + std::string(9, 'X');
}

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
    FConfigurada = false;
    auto& d = FPosPrinter.Device;
    const auto tipo = d.DeviceType();
    if ((tipo != TDeviceType::dtSerial && tipo != TDeviceType::dtTCP && tipo != TDeviceType::dtHook) || !d.PodeLer()) {
        return; // a port that cannot answer leaves the settings as configured
    }
    LerInfo();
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
    if (std::from_chars(colunas.data(), colunas.data() + colunas.size(), n).ec == std::errc() && n > 0) {
        FPosPrinter.ColunasFonteNormal = n;
    }
    int numero = 0;
    const bool pequena =
        std::from_chars(modelo.data(), modelo.data() + modelo.size(), numero).ec == std::errc() && numero <= 20000;
    RazaoColunaFonte.Condensada = pequena ? 0.8421 : 0.75;
    d.EnviaString(ComandoConfiguracao(pequena ? '1' : '0'));
    FConfigurada = true;
}

std::string TEscDaruma::ComandoCodBarras(TTagId tag, const std::string& codigo)
{
    return ComandoCodBarrasEscPos(FPosPrinter, tag, codigo);
}

std::string TEscDaruma::ComandoQrCode(std::string_view codigo)
{
    auto& q = FPosPrinter.ConfigQRCode;
    const int largura = std::clamp(q.LarguraModulo(), 3, 7);
    int nivel = q.ErrorLevel() == 0 ? 0 : LetraDoNivel(q.ErrorLevel());
    if (codigo.size() > 256) {
        if (nivel == 0) {
            nivel = 'M';
        }
        if (q.LarguraModulo() < 4) {
            q.SetLarguraModulo(4); // large codes need the wider module from here on
        }
    }
    return "\x1B\x81" + LE16(static_cast<int>(codigo.size()) + 2) + Byte(largura) + Byte(nivel) + std::string(codigo);
}

std::string TEscDaruma::ComandoInicializa()
{
    const std::string base = TPosPrinterClass::ComandoInicializa();
    return FConfigurada ? base : ComandoConfiguracao('1') + base;
}

std::string TEscDaruma::ComandoGaveta(int)
{
    return "\x1B\x70";
}

std::string TEscDaruma::ComandoLogo()
{
    return "\x16\x08\x16\x09";
}

// ---- EpsonP2

TEscEpsonP2::TEscEpsonP2(TPosPrinter& dono) : TPosPrinterClass(dono)
{
    ModeloStr = "EscEpsonP2";
    RazaoColunaFonte = TPosRazaoColunaFonte{};
    Cmd.Zera = "\x1B\x40\x0F";
    Cmd.EspacoEntreLinhasPadrao = "\x1B\x32";
    Cmd.EspacoEntreLinhas = "\x1B\x30";
    Cmd.FonteNormal = "\x0F";
    Cmd.FonteA = "\x12";
    Cmd.FonteB = "\x0F";
    Cmd.LigaNegrito = "\x1B\x47";
    Cmd.DesligaNegrito = "\x1B\x48";
    Cmd.LigaExpandido = "\x1B\x57\x31";
    Cmd.DesligaExpandido = "\x1B\x57\x30";
    Cmd.LigaSublinhado = "\x1B\x2D\x01";
    Cmd.DesligaSublinhado = Z("\x1B\x2D\x00", 3);
    Cmd.LigaItalico = "\x1B\x34";
    Cmd.DesligaItalico = "\x1B\x35";
    Cmd.LigaCondensado = "\x0F";
    Cmd.DesligaCondensado = "\x12";
    TagsNaoSuportadas = ConjuntoDeTags({T::tgEAN8,          T::tgEAN13,           T::tgStd,
                                        T::tgInter,         T::tgCode11,          T::tgCode39,
                                        T::tgCode93,        T::tgCode128,         T::tgUPCA,
                                        T::tgUPCE,          T::tgCodaBar,         T::tgMSI,
                                        T::tgCode128a,      T::tgCode128b,        T::tgCode128c,
                                        T::tgQRCode,        T::tgBlocoDireita,    T::tgBlocoEsquerda,
                                        T::tgBlocoCentro,   T::tgInvertidoLiga,   T::tgInvertidoDesliga,
                                        T::tgCorteParcial,  T::tgCorteTotal,      T::tgLogoImprimir,
                                        T::tgAbreGaveta,    T::tgAbreGavetaBloco, T::tgBeep,
                                        T::tgModoPaginaLiga});
}

// ---- Diebold

TEscDiebold::TEscDiebold(TPosPrinter& dono) : TEscPosEpson(dono)
{
    ModeloStr = "EscDiebold";
    Cmd.DesligaExpandido = Z("\x1B\x21\x00", 3);
    Cmd.LigaItalico = "\x1B\x34";
    Cmd.DesligaItalico = "\x1B\x35";
    TagsNaoSuportadas = ConjuntoDeTags({T::tgMSI, T::tgCode128c});
}

std::string TEscDiebold::ComandoQrCode(std::string_view codigo)
{
    const auto& q = FPosPrinter.ConfigQRCode;
    const char alinhamento = FPosPrinter.TipoAlinhamento == TPosTipoAlinhamento::alEsquerda ? '0' : '1';
    return Z("\x1B\x28\x6B\x03\x00\x31\x42", 7) + std::string(1, alinhamento) + Z("\x1B\x28\x6B\x03\x00\x31\x43", 7) +
           Byte(q.LarguraModulo()) + Z("\x1B\x28\x6B\x03\x00\x31\x45", 7) + Byte('0' + q.ErrorLevel()) +
           "\x1B\x28\x6B" + LE16(static_cast<int>(codigo.size()) + 3) + "\x31\x50\x30" + std::string(codigo) +
           Z("\x1B\x28\x6B\x03\x00\x31\x51\x30", 8);
}

std::string TEscDiebold::ComandoLogo()
{
    const int n = NumeroDosKeyCodes(FPosPrinter.ConfigLogo);
    return "\x1D\x30\x39" + Byte(n < 0 ? 0 : std::min(n, 9));
}

// ---- CustomPos

TEscCustomPos::TEscCustomPos(TPosPrinter& dono) : TEscPosEpson(dono)
{
    ModeloStr = "EscCustomPos";
    Cmd.CorteTotal = "\x1B\x69";
    Cmd.CorteParcial = "\x1B\x6D";
    Cmd.Beep.clear();
    SemModoPagina(Cmd);
    Cmd.LigaItalico.clear();
    Cmd.DesligaItalico.clear();
    Cmd.LigaCondensado.clear();
    Cmd.DesligaCondensado.clear();
    TagsNaoSuportadas = kTagsModoPagina | ConjuntoDeTags({T::tgMSI, T::tgBeep});
}

std::string TEscCustomPos::ComandoQrCode(std::string_view codigo)
{
    const auto& q = FPosPrinter.ConfigQRCode;
    return Z("\x1D\x28\x6B\x03\x00\x31\x41", 7) + Byte(q.Tipo() == 2 ? 0 : 1) + Z("\x1D\x28\x6B\x03\x00\x31\x42", 7) +
           Byte(std::max(2, q.LarguraModulo())) + Z("\x1D\x28\x6B\x03\x00\x31\x45", 7) + Byte(q.ErrorLevel()) +
           "\x1D\x28\x6B" + LE16(static_cast<int>(codigo.size()) + 3) + "\x31\x50\x31" + std::string(codigo) +
           Z("\x1D\x28\x6B\x03\x00\x31\x51\x31", 8);
}

std::string TEscCustomPos::ComandoFonte(TPosTipoFonte tipo, bool ligar)
{
    if (tipo == TPosTipoFonte::ftItalico) {
        return ComandoFonteCombinada(tipo, ligar, 0x40, false);
    }
    if (tipo == TPosTipoFonte::ftInvertido || tipo == TPosTipoFonte::ftFonteB || tipo == TPosTipoFonte::ftNormal) {
        return TEscPosEpson::ComandoFonte(tipo, ligar);
    }
    return ComandoFonteCombinada(tipo, ligar, 0x40, false);
}

std::string TEscCustomPos::ComandoLogo()
{
    return LogoUnico(FPosPrinter.ConfigLogo, "Custom");
}

// ---- Star

TEscPosStar::TEscPosStar(TPosPrinter& dono) : TEscPosEpson(dono)
{
    ModeloStr = "EscPosStar";
    Cmd.Beep = "\x1B\x1D\x07\x01\x02\x05";
}

std::string TEscPosStar::ComandoPaginaCodigo(TPosPaginaCodigo pagina)
{
    const std::string epson = TEscPosEpson::ComandoPaginaCodigo(pagina);
    return epson.empty() ? epson : "\x1C\x2E" + epson;
}

std::string TEscPosStar::ComandoGaveta(int)
{
    const auto& g = FPosPrinter.ConfigGaveta;
    return "\x10\x14\x01" + Byte(g.SinalInvertido ? 1 : 0) + Byte(g.TempoOFF / 31);
}

// ---- ZJiang

TEscZJiang::TEscZJiang(TPosPrinter& dono) : TEscPosEpson(dono)
{
    ModeloStr = "EscZJiang";
    Cmd.CorteTotal = "\x1D\x56\x01";
    Cmd.Beep = "\x1B\x42\x01\x03";
    SemModoPagina(Cmd);
    TagsNaoSuportadas = kTagsModoPagina | ConjuntoDeTags({T::tgMSI, T::tgItalicoLiga, T::tgItalicoDesliga});
}

std::string TEscZJiang::ComandoQrCode(std::string_view codigo)
{
    const auto& q = FPosPrinter.ConfigQRCode;
    return Z("\x1B\x5A\x00", 3) + std::string(1, LetraDoNivel(q.ErrorLevel())) + Byte(std::min(q.LarguraModulo(), 8)) +
           LE16(static_cast<int>(codigo.size())) + std::string(codigo);
}

std::string TEscZJiang::ComandoLogo()
{
    return LogoUnico(FPosPrinter.ConfigLogo, ModeloStr);
}

// ---- GPrinter, Datecs, Sunmi

TEscGPrinter::TEscGPrinter(TPosPrinter& dono) : TEscPosEpson(dono)
{
    ModeloStr = "EscGPrinter";
    Cmd.Beep = "\x1B\x42\x01\x03";
}

TEscDatecs::TEscDatecs(TPosPrinter& dono) : TEscPosEpson(dono)
{
    ModeloStr = "EscDatecs";
    Cmd.Beep.assign(1, '\x07'); // a plain assignment trips a false -Wrestrict in GCC 12
}

std::string TEscDatecs::ComandoQrCode(std::string_view codigo)
{
    const auto& q = FPosPrinter.ConfigQRCode;
    return Z("\x1D\x53\x00\x1D\x51\x06", 6) + Byte(std::min(q.LarguraModulo(), 14)) + Byte(q.ErrorLevel() + 1) +
           LE16(static_cast<int>(codigo.size())) + std::string(codigo);
}

std::string TEscDatecs::ComandoLogo()
{
    return LogoUnico(FPosPrinter.ConfigLogo, ModeloStr);
}

TEscSunmi::TEscSunmi(TPosPrinter& dono) : TEscPosEpson(dono)
{
    ModeloStr = "EscSunmi";
    Cmd.Zera = Z("\x1B\x40\x1B\x4D\x00", 5);
    Cmd.Beep = "\x1B\x1D\x07\x31\x02\x05";
    Cmd.LigaCondensado.clear();
    Cmd.DesligaCondensado.clear();
    TagsNaoSuportadas = ConjuntoDeTags({T::tgMSI, T::tgItalicoLiga, T::tgItalicoDesliga, T::tgLogo, T::tgLogoKC1,
                                        T::tgLogoKC2, T::tgLogoFatorX, T::tgLogoFatorY});
}

std::string TEscSunmi::ComandoQrCode(std::string_view codigo)
{
    const std::string epson = TEscPosEpson::ComandoQrCode(codigo);
    return Z("\x1D\x28\x6B\x04\x00\x31\x41\x00\x00", 9) + epson.substr(9); // the model command differs only
}

std::string TEscSunmi::ComandoPaginaCodigo(TPosPaginaCodigo pagina)
{
    const std::string epson = TEscPosEpson::ComandoPaginaCodigo(pagina);
    return epson.empty() ? epson : "\x1C\x2E" + epson;
}

std::string TEscSunmi::ComandoFonte(TPosTipoFonte tipo, bool ligar)
{
    if (tipo == TPosTipoFonte::ftInvertido || tipo == TPosTipoFonte::ftNormal) {
        return TEscPosEpson::ComandoFonte(tipo, ligar);
    }
    return ComandoFonteCombinada(tipo, ligar, 0x40, true);
}

std::unique_ptr<TPosPrinterClass> CriarModelo(TPosPrinterModelo modelo, TPosPrinter& dono)
{
    using M = TPosPrinterModelo;
    switch (modelo) {
    case M::ppEscPosEpson:
        return std::make_unique<TEscPosEpson>(dono);
    case M::ppEscBematech:
        return std::make_unique<TEscBematech>(dono);
    case M::ppEscDaruma:
        return std::make_unique<TEscDaruma>(dono);
    case M::ppEscVox:
        return std::make_unique<TEscElgin>(dono);
    case M::ppEscDiebold:
        return std::make_unique<TEscDiebold>(dono);
    case M::ppEscEpsonP2:
        return std::make_unique<TEscEpsonP2>(dono);
    case M::ppCustomPos:
        return std::make_unique<TEscCustomPos>(dono);
    case M::ppEscPosStar:
        return std::make_unique<TEscPosStar>(dono);
    case M::ppEscZJiang:
        return std::make_unique<TEscZJiang>(dono);
    case M::ppEscGPrinter:
        return std::make_unique<TEscGPrinter>(dono);
    case M::ppEscDatecs:
        return std::make_unique<TEscDatecs>(dono);
    case M::ppEscSunmi:
        return std::make_unique<TEscSunmi>(dono);
    case M::ppExterno:
        return nullptr;
    case M::ppTexto:
        break;
    }
    return std::make_unique<TPosPrinterClass>(dono);
}

} // namespace tecoro
