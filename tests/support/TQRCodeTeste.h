// QR images read back by an independent decoder (zbar's command-line tool), as a payer's phone would read
// them, and a long BR Code to read. Header-only and Qt-based: for the Qt test executables.
#pragma once

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QString>
#include <QStringList>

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
