/*
 * Implements the PIX text rules with small stateless helpers. Byte-level character tests and a
 * UTF-8 decoder feed the accent folder and the key, txid, e-mail, CPF and CNPJ checks. Each
 * Conferir function returns an empty string or a message built by FormatarMensagem.
 * DecimalParaMoeda is the one parser behind both amount readers, which differ only in how they
 * clean the text first. Date-times use the yyyy-mm-ddThh:nn:ss.zzz form with a zone offset in
 * minutes behind UTC, and the CRC-16 uses a lookup table built at compile time.
 */
#include "pix/TPixUtil.h"

#include "domain/TkoUtil.h"
#include "pix/TPixExcecoes.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <limits>

namespace tecoro {

// Each "%s" or "%d" takes the next argument verbatim, whatever its content, and both markers
// behave the same; once the arguments run out, further markers stay as literal text, and "%%" is
// not an escape.
std::string FormatarMensagem(std::string_view padrao, std::initializer_list<std::string_view> argumentos)
{
    std::string r;
    r.reserve(padrao.size() + 32);
    auto arg = argumentos.begin();
    for (std::size_t i = 0; i < padrao.size(); ++i) {
        if (padrao[i] == '%' && i + 1 < padrao.size() && (padrao[i + 1] == 's' || padrao[i + 1] == 'd') &&
            arg != argumentos.end()) {
            r += *arg++;
            ++i;
        }
        else {
            r += padrao[i];
        }
    }
    return r;
}

namespace {

bool Digito(char c)
{
    return c >= '0' && c <= '9';
}
bool LetraOuDigito(char c)
{
    return Digito(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool SoLetrasEDigitos(std::string_view t)
{
    return std::all_of(t.begin(), t.end(), LetraOuDigito);
}
bool SoDigitos(std::string_view t)
{
    return !t.empty() && std::all_of(t.begin(), t.end(), Digito);
}

// Decodes one UTF-8 sequence at i; an invalid byte gives -1 and advances one byte.
long ProximoCodigo(std::string_view t, std::size_t& i)
{
    const auto b0 = static_cast<unsigned char>(t[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int extra = 0;
    long cp = 0;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
    }
    else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
    }
    else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
    }
    else {
        ++i;
        return -1;
    }
    // The lead byte needs that many bytes after it; a sequence cut off by the end of the text
    // counts as one invalid byte.
    if (i + static_cast<std::size_t>(extra) >= t.size()) {
        ++i;
        return -1;
    }
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(t[i + k]);
        // A byte that is not a continuation (10xxxxxx) aborts the sequence after consuming only
        // the lead byte, so the next call restarts at that byte.
        if ((b & 0xC0) != 0x80) {
            ++i;
            return -1;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    i += extra + 1;
    return cp;
}

// Code points that Windows-1252 places in 0x80-0x9F: all fold to a blank in the end.
bool EmCp1252Alto(long cp)
{
    static constexpr std::array<long, 27> kPontos = {
        0x20AC, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x017D, 0x2018,
        0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x017E, 0x0178};
    return std::find(kPontos.begin(), kPontos.end(), cp) != kPontos.end();
}

// One replacement character per code point U+00C0..U+00FF, indexed by cp - 0xC0 (64 entries).
constexpr std::string_view kDobrasC0 = "AAAAAAACEEEEIIIIDNOOOOOx0UUUUYbBaaaaaaaceeeeiiiionooooo/0uuuuyby";

bool DigitosCPFValidos(std::string_view d)
{
    if (d.size() != 11 || !SoDigitos(d)) {
        return false;
    }
    // Two check digits: the tenth uses the first nine digits weighted 10 down to 2, the eleventh
    // the first ten weighted 11 down to 2; a result of 10 counts as 0.
    for (int k = 9; k <= 10; ++k) {
        int soma = 0;
        for (int i = 0; i < k; ++i) {
            soma += (d[i] - '0') * (k + 1 - i);
        }
        int dv = (soma * 10) % 11;
        if (dv == 10) {
            dv = 0;
        }
        if (dv != d[k] - '0') {
            return false;
        }
    }
    return true;
}

// Fourteen characters: twelve digits or upper-case letters, then two digits.
bool FormaCNPJAlfanumerico(std::string_view t)
{
    if (t.size() != 14 || !Digito(t[12]) || !Digito(t[13])) {
        return false;
    }
    // Only upper-case letters pass, so a lower-case CNPJ must go through SomenteCaracteresCNPJ to
    // match.
    return std::all_of(t.begin(), t.begin() + 12, [](char c) { return Digito(c) || (c >= 'A' && c <= 'Z'); });
}

bool EmailValido(std::string_view e)
{
    const auto arroba = e.find('@');
    // Exactly one "@" and at most 77 characters overall, checked before splitting.
    if (arroba == std::string_view::npos || e.find('@', arroba + 1) != std::string_view::npos || e.size() > 77) {
        return false;
    }
    const std::string_view local = e.substr(0, arroba);
    const std::string_view dominio = e.substr(arroba + 1);
    constexpr std::string_view kLocais = ".!#$%&'*+/=?^_`{|}~-";
    // Local part: 1..64 characters from letters, digits and the listed symbols, with no dot at
    // either end and no two dots in a row.
    if (local.empty() || local.size() > 64 || local.front() == '.' || local.back() == '.' ||
        local.find("..") != std::string_view::npos) {
        return false;
    }
    for (char c : local) {
        if (!LetraOuDigito(c) && kLocais.find(c) == std::string_view::npos) {
            return false;
        }
    }
    // Walks the domain label by label; an empty domain, or a leading, trailing or doubled dot,
    // yields an empty label and fails.
    std::size_t rotulos = 0, inicio = 0;
    while (true) {
        const auto ponto = dominio.find('.', inicio);
        const std::string_view rotulo =
            dominio.substr(inicio, ponto == std::string_view::npos ? ponto : ponto - inicio);
        if (rotulo.empty() || rotulo.size() > 63 || rotulo.front() == '-' || rotulo.back() == '-') {
            return false;
        }
        for (char c : rotulo) {
            if (!LetraOuDigito(c) && c != '-') {
                return false;
            }
        }
        ++rotulos;
        if (ponto == std::string_view::npos) {
            return rotulos >= 2 && rotulo.size() >= 2 &&
                   std::none_of(rotulo.begin(), rotulo.end(), [](char c) { return Digito(c); });
        }
        inicio = ponto + 1;
    }
}

} // namespace

std::string SomenteDigitos(std::string_view t)
{
    std::string r;
    std::copy_if(t.begin(), t.end(), std::back_inserter(r), Digito);
    return r;
}

std::string SomenteCaracteresCNPJ(std::string_view t)
{
    std::string r;
    for (char c : t) {
        if (LetraOuDigito(c)) {
            r += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        }
    }
    return r;
}

std::string RemoverAcentos(std::string_view texto)
{
    std::string r;
    r.reserve(texto.size());
    std::size_t i = 0;
    while (i < texto.size()) {
        const long cp = ProximoCodigo(texto, i);
        // A letter typed as base plus combining accent ("a" + U+0303) is the same letter as the composed one:
        // its base was already folded, the accent goes. "ß" has no one-letter base.
        if (cp >= 0x0300 && cp <= 0x036F) {
            continue;
        }
        if (cp == 0xDF) {
            r += "ss";
            continue;
        }
        char c;
        // Invalid bytes (-1) and code points above Latin-1 that are not in the list end as "?";
        // listed ones end as a blank.
        if (cp < 0 || cp > 0xFF) {
            c = EmCp1252Alto(cp) ? ' ' : '?';
        }
        else if (cp >= 0xC0) {
            // cp is 0xC0..0xFF here, so the index stays within the 64-entry table; 0xDF never
            // reaches it.
            c = kDobrasC0[static_cast<std::size_t>(cp - 0xC0)];
        }
        else {
            c = static_cast<char>(cp);
        }
        const auto b = static_cast<unsigned char>(c);
        // Latin-1 controls and symbols 0x80..0xBF, and ASCII controls other than backspace, line
        // feed and carriage return, become blanks here.
        if (!(b == 8 || b == 10 || b == 13 || (b >= 32 && b <= 126))) {
            c = ' ';
        }
        r += c;
    }
    return r;
}

TPIXTipoChave IdentificarTipoChave(std::string_view chaveBruta)
{
    const std::string chave = Aparar(chaveBruta);
    // All-digit keys are settled here: only 11 (CPF) or 14 (CNPJ) digits with valid check digits
    // count, so a bare number never reaches the phone or UUID tests.
    if (SoDigitos(chave)) {
        if (chave.size() == 11) {
            return DigitosCPFValidos(chave) ? TPIXTipoChave::tchCPF : TPIXTipoChave::tchNenhuma;
        }
        if (chave.size() == 14) {
            return ValidarCNPJ(chave) ? TPIXTipoChave::tchCNPJ : TPIXTipoChave::tchNenhuma;
        }
        return TPIXTipoChave::tchNenhuma;
    }
    if (FormaCNPJAlfanumerico(chave)) {
        return ValidarCNPJ(chave) ? TPIXTipoChave::tchCNPJ : TPIXTipoChave::tchNenhuma;
    }
    // "+55" followed by exactly eleven digits.
    if (chave.size() == 14 && chave.starts_with("+55") && SoDigitos(std::string_view(chave).substr(3))) {
        return TPIXTipoChave::tchCelular;
    }
    // Any "@" commits to e-mail: an invalid address gives tchNenhuma rather than trying the
    // random-key form.
    if (chave.find('@') != std::string::npos) {
        return EmailValido(chave) ? TPIXTipoChave::tchEmail : TPIXTipoChave::tchNenhuma;
    }
    // UUID layout: 36 characters with dashes at offsets 8, 13, 18 and 23; the other 32 may be any
    // ASCII letters or digits, not only hex.
    if (chave.size() == 36 && chave[8] == '-' && chave[13] == '-' && chave[18] == '-' && chave[23] == '-') {
        std::string semTracos;
        std::copy_if(chave.begin(), chave.end(), std::back_inserter(semTracos), [](char c) { return c != '-'; });
        if (SoLetrasEDigitos(semTracos)) {
            return TPIXTipoChave::tchAleatoria;
        }
    }
    return TPIXTipoChave::tchNenhuma;
}

std::string ConferirTxId(std::string_view txIdBruto, int maximo, int minimo)
{
    const std::string txId = Aparar(txIdBruto);
    const auto n = static_cast<long long>(txId.size());
    // Length is checked before content, minimum first, so an empty txid with minimo 1 gets the
    // too-short message.
    if (n < minimo) {
        return FormatarMensagem("Chave TxId inferior a %d Caracteres", {std::to_string(minimo)});
    }
    if (n > maximo) {
        return FormatarMensagem("Chave TxId excede %d Caracteres", {std::to_string(maximo)});
    }
    if (!SoLetrasEDigitos(txId)) {
        return "Caracteres inválidos no TxId";
    }
    return {};
}

std::string ConferirEndToEndId(std::string_view e2eId)
{
    if (e2eId.empty() || (e2eId.size() == 32 && SoLetrasEDigitos(e2eId))) {
        return {};
    }
    return "EndToEndIdentification deve ser 32 caracteres alfanuméricos";
}

std::string ConferirCPF(std::string_view cpf)
{
    return DigitosCPFValidos(cpf) ? std::string() : FormatarMensagem("CPF inválido: %s", {cpf});
}

std::string ConferirCNPJ(std::string_view cnpj)
{
    // The shape test runs before ValidarCNPJ, and the text is neither trimmed nor upper-cased
    // here.
    const bool forma = SoDigitos(cnpj) || FormaCNPJAlfanumerico(cnpj);
    return forma && ValidarCNPJ(std::string(cnpj)) ? std::string() : FormatarMensagem("CNPJ inválido: %s", {cnpj});
}

std::string ConferirEmail(std::string_view email)
{
    return EmailValido(email) ? std::string() : FormatarMensagem("E-mail inválido: %s", {email});
}

std::string ConferirUF(std::string_view uf)
{
    static constexpr std::array<std::string_view, 27> kUFs = {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO",
                                                              "MA", "MT", "MS", "MG", "PA", "PB", "PR", "PE", "PI",
                                                              "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"};
    return std::find(kUFs.begin(), kUFs.end(), uf) != kUFs.end() ? std::string()
                                                                 : FormatarMensagem("UF inválida: %s", {uf});
}

namespace {

// Decimal text ("-12.345") to ten-thousandths, rounding half away from zero. False when malformed.
bool DecimalParaMoeda(std::string_view t, TkoMoeda& valor)
{
    std::size_t i = 0;
    bool negativo = false;
    // The sign is applied only at the end, to the scaled magnitude, so rounding goes half away
    // from zero for negatives too.
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) {
        negativo = t[i] == '-';
        ++i;
    }
    std::int64_t inteiro = 0;
    int digitos = 0;
    for (; i < t.size() && Digito(t[i]); ++i) {
        // Refuses a further digit when the whole part is already too large for ten times it to be
        // scaled within int64.
        if (inteiro > (std::numeric_limits<std::int64_t>::max() / TkoMoeda::kEscala) / 10) {
            return false;
        }
        inteiro = inteiro * 10 + (t[i] - '0');
        ++digitos;
    }
    std::int64_t fracao = 0;
    int casas = 0;
    bool arredondar = false;
    if (i < t.size() && t[i] == '.') {
        for (++i; i < t.size() && Digito(t[i]); ++i) {
            // Only four decimals are kept; the fifth decides rounding and later digits are
            // consumed but ignored: "12.34567" gives 12.3457, "0.00004999" gives 0.
            if (casas < 4) {
                fracao = fracao * 10 + (t[i] - '0');
            }
            else if (casas == 4) {
                arredondar = t[i] >= '5';
            }
            ++casas;
            ++digitos;
        }
    }
    // Rejects trailing characters and texts with no digit at all ("", "-", "."); "5." and ".5" are
    // accepted.
    if (i != t.size() || digitos == 0) {
        return false;
    }
    for (int c = std::min(casas, 4); c < 4; ++c) {
        fracao *= 10;
    }
    // The digit loop only keeps the whole part itself in range; scaled, it must fit as well.
    constexpr std::int64_t kMaximo = std::numeric_limits<std::int64_t>::max();
    if (inteiro > (kMaximo - fracao - (arredondar ? 1 : 0)) / TkoMoeda::kEscala) {
        return false;
    }
    std::int64_t total = inteiro * TkoMoeda::kEscala + fracao + (arredondar ? 1 : 0);
    valor = TkoMoeda::DeDecimosMilesimos(negativo ? -total : total);
    return true;
}

// Only ever sets ok to false, so several reads can share one flag and any failure sticks.
int DoisDigitos(std::string_view t, std::size_t pos, bool& ok)
{
    if (pos + 2 > t.size() || !Digito(t[pos]) || !Digito(t[pos + 1])) {
        ok = false;
        return 0;
    }
    return (t[pos] - '0') * 10 + (t[pos + 1] - '0');
}

} // namespace

TkoMoeda LerValorPIX(std::string_view texto)
{
    TkoMoeda v;
    const std::string t = Aparar(texto);
    // Blank text is not an error here: it gives the default-constructed amount.
    if (t.empty()) {
        return v;
    }
    if (!DecimalParaMoeda(t, v)) {
        throw EPixException(FormatarMensagem("\"%s\" não é um valor válido", {t}));
    }
    return v;
}

TkoMoeda LerValorPIXTolerante(std::string_view texto)
{
    std::string t = Aparar(texto);
    // The last "." or "," becomes the decimal point and every other one is dropped as grouping:
    // "1.234,56" reads as 1234.56.
    const auto sep = t.find_last_of(".,");
    if (sep != std::string::npos) {
        std::string limpo;
        for (std::size_t i = 0; i < t.size(); ++i) {
            if (i == sep) {
                limpo += '.';
            }
            else if (t[i] != '.' && t[i] != ',') {
                limpo += t[i];
            }
        }
        t = std::move(limpo);
    }
    TkoMoeda v;
    // Any text still malformed, overflow included, yields the default amount instead of throwing.
    return DecimalParaMoeda(t, v) ? v : TkoMoeda();
}

std::string FormatarDataHoraPIX(TDataHora valor, int offset)
{
    char buf[48];
    const int ano = valor.Ano();
    int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", ano, valor.Mes(), valor.Dia(),
                          valor.Hora(), valor.Minuto(), valor.Segundo(), valor.Milissegundo());
    std::string r(buf, static_cast<std::size_t>(std::max(n, 0)));
    if (offset == 0) {
        r += 'Z';
    }
    else if (offset != -1) {
        const int a = offset < 0 ? -offset : offset;
        n = std::snprintf(buf, sizeof buf, "%c%02d:%02d", offset > 0 ? '-' : '+', a / 60, a % 60);
        r.append(buf, static_cast<std::size_t>(std::max(n, 0)));
    }
    return r;
}

TDataHora LerDataHoraPIX(std::string_view bruto, int& offset)
{
    const std::string t = Aparar(bruto);
    offset = 0;
    if (t.empty()) {
        return TDataHora();
    }
    bool ok = true;
    // The year comes from the first four characters; month and day are read at fixed positions 5
    // and 8, whatever the separators are.
    const int ano = t.size() >= 4 && SoDigitos(std::string_view(t).substr(0, 4)) ? std::stoi(t.substr(0, 4)) : -1;
    const int mes = DoisDigitos(t, 5, ok);
    const int dia = DoisDigitos(t, 8, ok);
    if (ano < 0 || !ok) {
        throw EPixException(FormatarMensagem("\"%s\" não é uma data e hora válida", {t}));
    }
    // Each time field has its own flag, so a missing or garbled hour, minute or second becomes 0
    // instead of failing the whole text.
    bool h = true, n = true, s = true;
    const int hora = DoisDigitos(t, 11, h);
    const int minuto = DoisDigitos(t, 14, n);
    const int segundo = DoisDigitos(t, 17, s);
    int ms = 0;
    // Fraction digits scale to milliseconds: ".5" gives 500, ".1234" gives 123 (extra digits are
    // cut, not rounded).
    if (t.size() > 19 && t[19] == '.') {
        int casas = 0;
        for (std::size_t i = 20; i < t.size() && Digito(t[i]); ++i, ++casas) {
            if (casas < 3) {
                ms = ms * 10 + (t[i] - '0');
            }
        }
        for (int c = std::min(casas, 3); c < 3 && casas > 0; ++c) {
            ms *= 10;
        }
    }
    const char ultimo = t.back();
    if (ultimo == 'Z' || ultimo == 'z') {
        offset = 0;
    }
    else if (t.size() > 16 && (t[t.size() - 6] == '+' || t[t.size() - 6] == '-') && t[t.size() - 3] == ':') {
        bool zok = true;
        const int zh = DoisDigitos(t, t.size() - 5, zok);
        const int zm = DoisDigitos(t, t.size() - 2, zok);
        if (zok) {
            const int minutos = zh * 60 + zm;
            offset = t[t.size() - 6] == '+' ? -minutos : minutos;
        }
        else {
            offset = -1;
        }
    }
    else {
        // No "Z" and no parsable suffix means the zone is unknown, -1.
        offset = -1;
    }
    try {
        return TDataHora::Criar(ano, mes, dia, h ? hora : 0, n ? minuto : 0, s ? segundo : 0, ms);
    }
    catch (const std::invalid_argument&) {
        throw EPixException(FormatarMensagem("\"%s\" não é uma data e hora válida", {t}));
    }
}

namespace {

constexpr std::array<std::uint16_t, 256> TabelaCRC16()
{
    std::array<std::uint16_t, 256> t{};
    for (unsigned i = 0; i < 256; ++i) {
        // Each table entry is the CRC register after feeding one byte through eight MSB-first
        // shift-and-XOR steps with the polynomial.
        unsigned crc = i << 8;
        for (int b = 0; b < 8; ++b) {
            crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
        }
        t[i] = static_cast<std::uint16_t>(crc);
    }
    return t;
}

constexpr auto kTabelaCRC16 = TabelaCRC16();

} // namespace

std::uint16_t CalcularCRC16(std::string_view dados)
{
    unsigned crc = 0xFFFF;
    for (char ch : dados) {
        // Table-driven step: the register's high byte XOR the data byte picks the entry; bits
        // shifted above 16 never reach the index (masked to a byte) or the result (cast).
        crc = (crc << 8) ^ kTabelaCRC16[((crc >> 8) ^ static_cast<unsigned char>(ch)) & 0xFF];
    }
    return static_cast<std::uint16_t>(crc);
}

int OffsetLocalMinutos()
{
    std::tm tm{};
    const std::time_t agora = std::time(nullptr);
    localtime_r(&agora, &tm);
    // tm_gmtoff holds seconds east of UTC; negated and divided by 60 it gives minutes behind UTC,
    // so -10800 becomes 180.
    return static_cast<int>(-tm.tm_gmtoff / 60);
}

} // namespace tecoro
