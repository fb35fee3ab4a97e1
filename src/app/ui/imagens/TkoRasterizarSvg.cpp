// Build tool: draws an SVG picture at the given size into the form the window keeps it in memory (width and height
// as two 32-bit words, then the premultiplied ARGB pixels, one 32-bit word each, row after row). The program ships
// its pictures so, at the sizes it shows them, so its start neither loads the SVG reader, nor lays out the logo's
// lettering, nor decodes an image file.
// Usage: tecoro-rasterizar-svg entrada.svg saida.argb largura altura
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv); // the lettering needs the font database
    if (argc != 5) {
        std::fprintf(stderr, "uso: %s entrada.svg saida.argb largura altura\n", argv[0]);
        return 2;
    }
    QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
    const int largura = std::atoi(argv[3]), altura = std::atoi(argv[4]);
    if (!svg.isValid() || largura <= 0 || altura <= 0) {
        std::fprintf(stderr, "%s: SVG inválido ou tamanho inválido\n", argv[1]);
        return 1;
    }
    // The same image the SVG reader made at run time: premultiplied ARGB on a transparent ground.
    QImage imagem(largura, altura, QImage::Format_ARGB32_Premultiplied);
    imagem.fill(Qt::transparent);
    {
        QPainter p(&imagem);
        svg.render(&p);
    }
    const std::uint32_t tamanho[2] = {static_cast<std::uint32_t>(largura), static_cast<std::uint32_t>(altura)};
    std::ofstream saida(argv[2], std::ios::binary | std::ios::trunc);
    saida.write(reinterpret_cast<const char*>(tamanho), sizeof tamanho);
    for (int y = 0; y < altura; ++y) {
        saida.write(reinterpret_cast<const char*>(imagem.constScanLine(y)), static_cast<std::streamsize>(largura) * 4);
    }
    saida.close();
    if (!saida) {
        std::fprintf(stderr, "%s: não foi possível gravar\n", argv[2]);
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
