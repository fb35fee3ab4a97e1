// QR images read back by an independent decoder (zbar's command-line tool), as a payer's phone would read
// them, and a long BR Code to read. Header-only and Qt-based: for the Qt test executables.
#pragma once

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRgb>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace tecoro::teste {

// CRC-16/CCITT-FALSE, the BR Code's check (computed here, apart from the code under test).
inline std::uint16_t CRCBRCode(std::string_view dados)
{
    std::uint16_t crc = 0xFFFF;
    for (const unsigned char c : dados) {
        crc = static_cast<std::uint16_t>(crc ^ (c << 8));
        for (int i = 0; i < 8; ++i) {
            crc = static_cast<std::uint16_t>((crc & 0x8000) != 0 ? (crc << 1) ^ 0x1021 : crc << 1);
        }
    }
    return crc;
}

// True when the payload ends with "6304" and the CRC of everything before it.
inline bool CRCConfere(std::string_view payload)
{
    if (payload.size() < 8 || payload.substr(payload.size() - 8, 4) != "6304") {
        return false;
    }
    char esperado[5];
    std::snprintf(esperado, sizeof esperado, "%04X", CRCBRCode(payload.substr(0, payload.size() - 4)));
    return payload.substr(payload.size() - 4) == esperado;
}

// A dynamic BR Code of exactly 250 characters (a long location, a 25-character name, a 15-character city),
// with its CRC; cidade may carry accents (its length counts in UTF-8 bytes).
inline std::string BRCodeLongo(const std::string& cidade = "SAO JOSE CAMPOS")
{
    const auto tlv = [](const char* id, const std::string& v) {
        char tamanho[3];
        std::snprintf(tamanho, sizeof tamanho, "%02zu", v.size());
        return std::string(id) + tamanho + v;
    };
    const std::string local = "pix.psp-exemplo.com.br/qr/v2/cobv/9d36b84f-c70b-478f-b95c-12729b90ca25-aa0011";
    std::string p = tlv("00", "01") + tlv("01", "12") + tlv("26", tlv("00", "br.gov.bcb.pix") + tlv("25", local)) +
                    tlv("52", "0000") + tlv("53", "986") + tlv("54", "12.34") + tlv("58", "BR") +
                    tlv("59", "PADARIA E CONFEITARIA SOL") + tlv("60", cidade);
    // The additional data fills the rest: 250 characters with its two headers and the CRC.
    p += tlv("62", tlv("05", std::string(250 - p.size() - 4 - 4 - 8, 'X'))) + "6304";
    char crc[5];
    std::snprintf(crc, sizeof crc, "%04X", CRCBRCode(p));
    return p + crc;
}

// A dynamic BR Code of exactly tamanho bytes (from 100 up), with its CRC: the location grows first, then
// unreserved templates fill the rest. cidade may carry accents (its length counts in UTF-8 bytes).
inline std::string BRCodeDeTamanho(std::size_t tamanho, const std::string& cidade = "SAO PAULO")
{
    const auto tlv = [](const std::string& id, const std::string& v) {
        char n[3];
        std::snprintf(n, sizeof n, "%02zu", v.size());
        return id + n + v;
    };
    const auto montar = [&](const std::string& local, const std::string& extra) {
        return tlv("00", "01") + tlv("01", "12") + tlv("26", tlv("00", "br.gov.bcb.pix") + tlv("25", local)) +
               tlv("52", "0000") + tlv("53", "986") + tlv("58", "BR") + tlv("59", "LOJA") + tlv("60", cidade) +
               tlv("62", tlv("05", "***")) + extra + "6304";
    };
    const std::size_t base = montar("", "").size() + 4;
    if (tamanho < base + 1) {
        return {};
    }
    std::size_t resto = tamanho - base;
    std::size_t local = std::min<std::size_t>(resto, 77);
    if (resto - local > 0 && resto - local < 5) {
        local -= 5; // the templates after it need at least 5
    }
    resto -= local;
    std::string extra;
    for (int tag = 80; resto > 0 && tag <= 99; ++tag) {
        // Each template takes 4 bytes of header and 1 to 99 of data; never leave fewer than 5 for the next.
        std::size_t parte = std::min<std::size_t>(resto, 103);
        if (resto - parte > 0 && resto - parte < 5) {
            parte = resto - 5;
        }
        extra += tlv(std::to_string(tag), std::string(parte - 4, static_cast<char>('A' + tag % 26)));
        resto -= parte;
    }
    std::string localTexto = "p.exemplo.com.br/qr/" + std::string(77, 'q');
    localTexto.resize(local);
    std::string p = montar(localTexto, extra);
    char crc[5];
    std::snprintf(crc, sizeof crc, "%04X", CRCBRCode(p));
    return p + crc;
}

// Pixels per module of a QR image as a screen shows it, when its modules all take the same whole number of
// pixels: the black pixels' box, every run of one colour in its rows and columns a multiple of the finder's
// module width, nothing but pure black and white inside it and a white quiet zone of zona modules around it.
// 0 otherwise. Modulos answers the symbol's width in modules.
inline int PixelsPorModulo(const QImage& imagem, int zona, int* modulos = nullptr)
{
    const QImage img = imagem.convertToFormat(QImage::Format_RGB32);
    const auto preto = [&img](int x, int y) { return img.pixel(x, y) == qRgb(0, 0, 0); };
    const auto branco = [&img](int x, int y) { return img.pixel(x, y) == qRgb(255, 255, 255); };
    int x0 = img.width(), y0 = img.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            if (preto(x, y)) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
        }
    }
    if (x1 < 0 || x1 - x0 != y1 - y0) {
        return 0;
    }
    int finder = 0;
    while (x0 + finder <= x1 && preto(x0 + finder, y0)) {
        ++finder;
    }
    const int k = finder / 7;
    const int lado = x1 - x0 + 1;
    if (k == 0 || finder % 7 != 0 || lado % k != 0) {
        return 0;
    }
    for (int y = y0 - zona * k; y <= y1 + zona * k; ++y) {
        for (int x = x0 - zona * k; x <= x1 + zona * k; ++x) {
            const bool dentro = x >= x0 && x <= x1 && y >= y0 && y <= y1;
            if (x < 0 || y < 0 || x >= img.width() || y >= img.height() || (!dentro && !branco(x, y)) ||
                (dentro && !preto(x, y) && !branco(x, y))) {
                return 0;
            }
        }
    }
    for (int linha = 0; linha < lado; ++linha) {
        for (const bool porLinha : {true, false}) {
            int corrida = 0;
            for (int i = 0; i <= lado; ++i) {
                const bool fim = i == lado;
                const auto cor = [&](int j) {
                    return porLinha ? preto(x0 + j, y0 + linha) : preto(x0 + linha, y0 + j);
                };
                if (!fim && (i == 0 || cor(i) == cor(i - 1))) {
                    ++corrida;
                    continue;
                }
                if (corrida % k != 0) {
                    return 0;
                }
                corrida = 1;
            }
        }
    }
    if (modulos != nullptr) {
        *modulos = lado / k;
    }
    return k;
}

// What zbar reads from the image (its trailing line break removed), after a white border is added around it,
// as the window and the paper have: Texto as a reader shows it (zbar drops a byte-order mark), Bytes the
// symbol's data exactly as encoded. "<nada lido>" when zbar finds no QR code.
struct TQRCodeLido
{
    std::string Texto;
    std::string Bytes;
};

inline TQRCodeLido LerQRCode(const QImage& imagem, const QString& pasta)
{
    QImage comBorda(imagem.width() + 80, imagem.height() + 80, QImage::Format_RGB32);
    comBorda.fill(Qt::white);
    QPainter pintor(&comBorda);
    pintor.drawImage(40, 40, imagem.convertToFormat(QImage::Format_RGB32));
    pintor.end();
    const QString arquivo = QDir(pasta).filePath(QStringLiteral("qrcode-lido.png"));
    comBorda.save(arquivo);
    const auto ler = [&arquivo](bool binario) {
        QStringList argumentos = {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sdisable"),
                                  QStringLiteral("-Sqrcode.enable")};
        if (binario) {
            argumentos << QStringLiteral("-Sbinary");
        }
        QProcess zbar;
        zbar.start(QStringLiteral("zbarimg"), argumentos << arquivo);
        if (!zbar.waitForFinished(30000) || zbar.exitCode() != 0) {
            return std::string("<nada lido>");
        }
        std::string texto = zbar.readAllStandardOutput().toStdString();
        if (!texto.empty() && texto.back() == '\n') {
            texto.pop_back();
        }
        return texto;
    };
    return {ler(false), ler(true)};
}

} // namespace tecoro::teste
