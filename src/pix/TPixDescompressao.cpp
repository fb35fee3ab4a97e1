/*
 * Detects gzip, zlib and ZIP data by their leading bytes and inflates it with zlib. Inflar gets a
 * windowBits value that selects the wrapper, while for ZIP, PrimeiraEntradaZip reads the first
 * local header itself and inflates the raw deflate data. A failure comes back as std::nullopt, and
 * Descomprimir then returns its input unchanged.
 */
#include "pix/TPixDescompressao.h"

#include <cstdint>
#include <optional>
#include <zlib.h>

namespace tecoro {

namespace {

// 64 MiB. Once the output passes it, Inflar fails and the caller gets the input back.
constexpr std::size_t kLimite = 64u << 20;

// windowBits as zlib takes it: 16 + 15 for gzip, 15 for zlib, -15 for raw deflate.
std::optional<std::string> Inflar(const unsigned char* dados, std::size_t tamanho, int janela)
{
    // Zero-initialized, so zalloc, zfree and opaque are null and zlib uses its default allocators.
    z_stream z{};
    if (inflateInit2(&z, janela) != Z_OK) {
        return std::nullopt;
    }
    std::string saida;
    unsigned char buf[16384];
    z.next_in = const_cast<unsigned char*>(dados);
    z.avail_in = static_cast<uInt>(tamanho);
    int r = Z_OK;
    // Output comes out in 16 KiB chunks, appended to saida until the stream ends.
    do {
        z.next_out = buf;
        z.avail_out = sizeof buf;
        r = inflate(&z, Z_NO_FLUSH);
        // A data error or any other zlib failure ends the loop, and the check below turns it into
        // nullopt.
        if (r != Z_OK && r != Z_STREAM_END) {
            break;
        }
        saida.append(reinterpret_cast<char*>(buf), sizeof buf - z.avail_out);
        if (saida.size() > kLimite) {
            r = Z_MEM_ERROR;
            break;
        }
        if (r == Z_OK && z.avail_in == 0 && z.avail_out != 0) {
            break; // truncated stream: keep what came out
        }
    } while (r != Z_STREAM_END);
    // Reached on every path after a successful init, so the stream's memory is always freed.
    inflateEnd(&z);
    // Z_OK here means truncated input, which keeps its partial output. The size cap's Z_MEM_ERROR
    // and zlib errors give nullopt.
    if (r != Z_STREAM_END && r != Z_OK) {
        return std::nullopt;
    }
    return saida;
}

// Little-endian, the byte order of ZIP headers.
unsigned Le16(const unsigned char* p)
{
    return p[0] | (p[1] << 8);
}
std::uint32_t Le32(const unsigned char* p)
{
    // The top byte is widened first, so shifting it by 24 cannot reach an int's sign bit.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::optional<std::string> PrimeiraEntradaZip(const unsigned char* d, std::size_t n)
{
    // Shorter than the fixed 30-byte local header, so it cannot be read.
    if (n < 30) {
        return std::nullopt;
    }
    const unsigned metodo = Le16(d + 8);
    const std::uint32_t comprimido = Le32(d + 18);
    // Data follows the header, the file name and the extra field, whose lengths sit at offsets 26
    // and 28. A name of 8 bytes with no extra field gives 38.
    const std::size_t inicio = 30 + static_cast<std::size_t>(Le16(d + 26)) + Le16(d + 28);
    if (inicio > n) {
        return std::nullopt;
    }
    std::size_t tamanho = n - inicio;
    // A zero size, or one larger than what remains, falls back to the rest of the buffer, and the
    // deflate stream's own end stops inflation.
    if (comprimido != 0 && comprimido < tamanho) {
        tamanho = comprimido; // otherwise (data descriptor) the stream's own end tells
    }
    // Method 0 is stored data copied as is and 8 is raw deflate; any other method gives nullopt.
    if (metodo == 0) {
        return std::string(reinterpret_cast<const char*>(d + inicio), tamanho);
    }
    if (metodo == 8) {
        return Inflar(d + inicio, tamanho, -MAX_WBITS);
    }
    return std::nullopt;
}

} // namespace

std::string Descomprimir(const std::string& dados)
{
    const auto* d = reinterpret_cast<const unsigned char*>(dados.data());
    const std::size_t n = dados.size();
    std::optional<std::string> r;
    // The first matching signature decides. Empty or short input matches none and comes back
    // unchanged.
    if (n >= 3 && d[0] == 0x1F && d[1] == 0x8B && d[2] == 0x08) {
        r = Inflar(d, n, 16 + MAX_WBITS);
    }
    else if (n >= 2 && d[0] == 0x78 && (d[1] == 0x01 || d[1] == 0x5E || d[1] == 0x9C || d[1] == 0xDA)) {
        r = Inflar(d, n, MAX_WBITS);
    }
    else if (n >= 4 && d[0] == 0x50 && d[1] == 0x4B && d[2] == 0x03 && d[3] == 0x04) {
        r = PrimeiraEntradaZip(d, n);
    }
    return r ? *r : dados;
}

} // namespace tecoro
