// Build tool: draws an SVG picture into a PNG of the given size. The program ships its pictures as PNGs at the
// sizes it shows them, so its start neither loads the SVG reader nor lays out the logo's lettering.
// Usage: tecoro-rasterizar-svg entrada.svg saida.png largura altura
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv); // the lettering needs the font database
    if (argc != 5) {
        std::fprintf(stderr, "uso: %s entrada.svg saida.png largura altura\n", argv[0]);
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
    if (!imagem.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "%s: não foi possível gravar\n", argv[2]);
        return 1;
    }
    return 0;
}
