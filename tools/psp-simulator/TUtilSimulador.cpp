/*
 * Formats and parses the UTC times, EMV fields and CRC of a charge's BR Code, random identifiers,
 * compressed bodies, Base64, query strings and JSON members used by the simulator's request
 * handling. Everything here is free functions with no shared state; the anonymous helpers (UTC,
 * TLV, CRC16, URL decoding, ZIP framing) serve only the public functions declared in
 * TUtilSimulador.h. Comprimir builds a ZIP archive by running raw deflate first and then wrapping
 * its output with Zip.
 */
#include "TUtilSimulador.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <openssl/evp.h>
#include <regex>
#include <stdexcept>
#include <zlib.h>

namespace tecoro::simulador {

namespace {

std::tm UTC(TRelogio::time_point t)
{
    // gmtime_r fills a caller-owned tm, so concurrent server threads do not share a static buffer.
    const std::time_t s = TRelogio::to_time_t(t);
    std::tm tm{};
    gmtime_r(&s, &tm);
    return tm;
}

std::string TLV(int tag, const std::string& valor)
{
    char cabeca[5];
    // Two digits of tag and two of length, so a value must stay within 99 characters for the
    // header to fit the 5-byte buffer; e.g. TLV(58, "BR") gives "5802BR".
    std::snprintf(cabeca, sizeof cabeca, "%02d%02zu", tag, valor.size());
    return cabeca + valor;
}

// CRC-16/CCITT-FALSE, as the BR Code closes its payload.
unsigned CRC16(const std::string& dados)
{
    unsigned crc = 0xFFFF;
    for (unsigned char c : dados) {
        crc ^= static_cast<unsigned>(c) << 8;
        for (int i = 0; i < 8; ++i) {
            // Shifts the most significant bit first with polynomial 0x1021; the mask drops bit 16
            // pushed out by each shift.
            crc = (crc & 0x8000) ? ((crc << 1) ^ 0x1021) : (crc << 1);
            crc &= 0xFFFF;
        }
    }
    return crc;
}

int ValorHex(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Any character that is not a hex digit gives -1, which DecodificarURL treats as a malformed
    // escape.
    return (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
}

std::string DecodificarURL(const std::string& s)
{
    std::string r;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            r += ' ';
        }
        else if (s[i] == '%' && i + 2 < s.size() && ValorHex(s[i + 1]) >= 0 && ValorHex(s[i + 2]) >= 0) {
            r += static_cast<char>(ValorHex(s[i + 1]) * 16 + ValorHex(s[i + 2]));
            i += 2;
        }
        else {
            r += s[i];
        }
    }
    return r;
}

} // namespace

std::string HorarioISO(TRelogio::time_point t)
{
    const std::tm tm = UTC(t);
    // Only the sub-second part is taken from the epoch count; e.g. 1700000000123 ms gives ".123".
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count() % 1000;
    char texto[96];
    std::snprintf(texto, sizeof texto, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
    return texto;
}

std::string HorarioCompacto(TRelogio::time_point t)
{
    const std::tm tm = UTC(t);
    char texto[64];
    std::snprintf(texto, sizeof texto, "%04d%02d%02d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                  tm.tm_min);
    return texto;
}

std::string TextoAleatorio(std::mt19937_64& gerador, size_t tamanho, bool soMaiusculas)
{
    static const std::string todos = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static const std::string maiusculas = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const std::string& alfabeto = soMaiusculas ? maiusculas : todos;
    // Each character is drawn uniformly from the chosen alphabet; a size of 0 yields an empty
    // text.
    std::uniform_int_distribution<size_t> d(0, alfabeto.size() - 1);
    std::string s(tamanho, ' ');
    for (auto& c : s) {
        c = alfabeto[d(gerador)];
    }
    return s;
}

std::string BRCodeDinamico(const std::string& location, const std::string& valor)
{
    std::string payload = TLV(0, "01") + TLV(1, "12") + TLV(26, TLV(0, "br.gov.bcb.pix") + TLV(25, location)) +
                          TLV(52, "0000") + TLV(53, "986") + TLV(54, valor) + TLV(58, "BR") + TLV(59, "SIMULADOR PSP") +
                          TLV(60, "SAO PAULO") + TLV(62, TLV(5, "***")) + "6304";
    char crc[5];
    std::snprintf(crc, sizeof crc, "%04X", CRC16(payload));
    return payload + crc;
}

namespace {

void Anexar16(std::string& s, unsigned v)
{
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}

void Anexar32(std::string& s, unsigned long v)
{
    Anexar16(s, static_cast<unsigned>(v & 0xFFFF));
    Anexar16(s, static_cast<unsigned>((v >> 16) & 0xFFFF));
}

// A ZIP archive (PKWARE APPNOTE) with one deflated entry named "resposta.json".
std::string Zip(const std::string& dados, const std::string& deflacionado)
{
    const std::string nome = "resposta.json";
    // The ZIP CRC is taken over the uncompressed bytes, while the sizes below record both forms.
    const unsigned long crc = crc32(0L, reinterpret_cast<const Bytef*>(dados.data()), static_cast<uInt>(dados.size()));
    auto cabecalho = [&](bool central) {
        std::string h;
        Anexar32(h, central ? 0x02014b50UL : 0x04034b50UL);
        if (central) {
            Anexar16(h, 20); // made by
        }
        Anexar16(h, 20);   // version needed
        Anexar16(h, 0);    // flags
        Anexar16(h, 8);    // deflate
        Anexar16(h, 0);    // time
        Anexar16(h, 0x21); // date: 1980-01-01
        Anexar32(h, crc);
        Anexar32(h, deflacionado.size());
        Anexar32(h, dados.size());
        Anexar16(h, static_cast<unsigned>(nome.size()));
        Anexar16(h, 0); // extra
        if (central) {
            Anexar16(h, 0); // comment
            Anexar16(h, 0); // disk
            Anexar16(h, 0); // internal attributes
            Anexar32(h, 0); // external attributes
            // The local header starts the archive, so its offset is 0.
            Anexar32(h, 0); // offset of the local header
        }
        return h + nome;
    };
    std::string zip = cabecalho(false) + deflacionado;
    const size_t inicioCentral = zip.size();
    const std::string central = cabecalho(true);
    zip += central;
    // The end record declares one entry on this disk and in total, then the central directory's
    // size and its offset, which is where the local header and data end.
    Anexar32(zip, 0x06054b50UL);
    Anexar16(zip, 0);
    Anexar16(zip, 0);
    Anexar16(zip, 1);
    Anexar16(zip, 1);
    Anexar32(zip, central.size());
    Anexar32(zip, inicioCentral);
    Anexar16(zip, 0);
    return zip;
}

} // namespace

std::string Comprimir(const std::string& dados, const std::string& tipo)
{
    int janela = 0;
    if (tipo == "gzip") {
        // Adding 16 to the window bits makes zlib write a gzip wrapper; 15 alone gives a zlib
        // stream, and -15 gives the raw deflate that a ZIP entry holds.
        janela = 15 + 16;
    }
    else if (tipo == "deflate") {
        janela = 15;
    }
    else if (tipo == "zip") {
        janela = -15;
    }
    else {
        throw std::runtime_error("compressão desconhecida: " + tipo);
    }
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, janela, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("zlib: deflateInit2 falhou");
    }
    // The buffer exceeds deflateBound so that a single Z_FINISH call can complete the stream.
    std::string saida(deflateBound(&z, static_cast<uLong>(dados.size())) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.data()));
    z.avail_in = static_cast<uInt>(dados.size());
    z.next_out = reinterpret_cast<Bytef*>(saida.data());
    z.avail_out = static_cast<uInt>(saida.size());
    const int r = deflate(&z, Z_FINISH);
    // total_out is read before deflateEnd releases the stream.
    saida.resize(z.total_out);
    deflateEnd(&z);
    if (r != Z_STREAM_END) {
        throw std::runtime_error("zlib: deflate falhou");
    }
    return tipo == "zip" ? Zip(dados, saida) : saida;
}

std::optional<std::string> DecodificarBase64(const std::string& texto)
{
    if (texto.empty()) {
        return std::string();
    }
    if (texto.size() % 4 != 0) {
        return std::nullopt;
    }
    std::string saida(texto.size() / 4 * 3, '\0');
    // EVP_DecodeBlock counts each '=' as a zero byte in its result, so the padding is counted
    // below and trimmed.
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(saida.data()),
                                  reinterpret_cast<const unsigned char*>(texto.data()), static_cast<int>(texto.size()));
    if (n < 0) {
        return std::nullopt;
    }
    size_t preenchimento = 0;
    for (auto it = texto.rbegin(); it != texto.rend() && *it == '='; ++it) {
        ++preenchimento;
    }
    // E.g. a four-character text ending in one '=' decodes to 3 bytes, cut to 2.
    saida.resize(static_cast<size_t>(n) - preenchimento);
    return saida;
}

std::string CodificacaoDoConteudo(const std::string& tipo)
{
    // Nothing standard names a ZIP body; "compress" is what makes a client look at the bytes' own signature.
    return tipo == "zip" ? "compress" : tipo;
}

bool CompressaoConhecida(const std::string& tipo)
{
    return tipo == "gzip" || tipo == "deflate" || tipo == "zip";
}

bool TxIdValido(const std::string& txid)
{
    // regex_match must match the whole text, so a 36-character id or one containing '-' fails.
    static const std::regex padrao("[A-Za-z0-9]{26,35}");
    return std::regex_match(txid, padrao);
}

bool ValorValido(const std::string& valor)
{
    // "25.50" passes; "25.5", "25" and "1e3" fail.
    static const std::regex padrao("[0-9]{1,10}\\.[0-9]{2}");
    return std::regex_match(valor, padrao);
}

std::optional<TRelogio::time_point> LerHorario(const std::string& texto)
{
    std::tm tm{};
    int lidos = 0;
    // %n stores how many characters the date-time consumed, so parsing continues at the fraction
    // or zone.
    if (std::sscanf(texto.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
                    &tm.tm_min, &tm.tm_sec, &lidos) != 6) {
        return std::nullopt;
    }
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    size_t i = static_cast<size_t>(lidos);
    long ms = 0;
    if (i < texto.size() && texto[i] == '.') {
        long fator = 100;
        // Fraction digits are scaled 100, 10, 1; once the factor reaches 0 later digits add
        // nothing, so ".5" gives 500 ms and ".123456" gives 123 ms.
        for (++i; i < texto.size() && std::isdigit(static_cast<unsigned char>(texto[i])); ++i, fator /= 10) {
            ms += (texto[i] - '0') * fator;
        }
    }
    long deslocamento = 0; // seconds east of UTC
    if (i < texto.size() && (texto[i] == '+' || texto[i] == '-')) {
        int h = 0, m = 0;
        if (std::sscanf(texto.c_str() + i + 1, "%2d:%2d", &h, &m) != 2) {
            return std::nullopt;
        }
        // Local time equals UTC plus the offset, so it is subtracted later: "10:00:00-03:00" gives
        // -10800 s and thus 13:00 UTC.
        deslocamento = (texto[i] == '-' ? -1 : 1) * (h * 3600L + m * 60L);
    }
    else if (i >= texto.size() || (texto[i] != 'Z' && texto[i] != 'z')) {
        return std::nullopt;
    }
    return TRelogio::from_time_t(timegm(&tm) - deslocamento) + std::chrono::milliseconds(ms);
}

std::string Minusculas(std::string s)
{
    // The cast to unsigned char keeps bytes above 127 out of tolower's undefined range.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool ComecaCom(const std::string& s, const std::string& prefixo)
{
    // compare clamps the length to s, so an s shorter than the prefix never matches.
    return s.compare(0, prefixo.size(), prefixo) == 0;
}

std::map<std::string, std::string> LerFormulario(const std::string& texto)
{
    std::map<std::string, std::string> campos;
    size_t inicio = 0;
    // The <= bound also processes the segment after a trailing '&'; empty segments such as in
    // "a=1&&b=2" are skipped.
    while (inicio <= texto.size()) {
        size_t fim = texto.find('&', inicio);
        if (fim == std::string::npos) {
            fim = texto.size();
        }
        const std::string par = texto.substr(inicio, fim - inicio);
        if (!par.empty()) {
            const size_t igual = par.find('=');
            // emplace leaves an existing name untouched, so "a=1&a=2" keeps "1"; a name without
            // '=' maps to an empty value.
            campos.emplace(DecodificarURL(par.substr(0, igual)),
                           igual == std::string::npos ? std::string() : DecodificarURL(par.substr(igual + 1)));
        }
        inicio = fim + 1;
    }
    return campos;
}

std::string Campo(const std::map<std::string, std::string>& campos, const std::string& nome)
{
    auto it = campos.find(nome);
    return it == campos.end() ? std::string() : it->second;
}

std::optional<TJson> ObjetoJson(const std::string& texto)
{
    // Parsing without exceptions returns a discarded value on malformed text instead of throwing.
    TJson j = TJson::parse(texto, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        return std::nullopt;
    }
    return j;
}

std::string TextoJson(const TJson& j, const char* membro, const std::string& padrao)
{
    auto it = j.find(membro);
    // A member that exists with a non-string type, such as a number, also yields padrao.
    return (it != j.end() && it->is_string()) ? it->get<std::string>() : padrao;
}

void ResponderJson(httplib::Response& res, int status, const TJson& j)
{
    res.status = status;
    // The replace handler substitutes invalid UTF-8 in strings so that dump does not throw.
    res.set_content(j.dump(-1, ' ', false, TJson::error_handler_t::replace), "application/json");
}

} // namespace tecoro::simulador
