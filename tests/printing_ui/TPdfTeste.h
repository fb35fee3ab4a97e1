// Reads back what a report wrote to PDF, through poppler's command-line tools.
#pragma once

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace tecoro::teste {

inline QString ExecutarFerramenta(const QString& programa, const QStringList& argumentos)
{
    QProcess processo;
    processo.start(programa, argumentos);
    if (!processo.waitForFinished(60000) || processo.exitCode() != 0) {
        return QStringLiteral("<falha ao executar %1>").arg(programa);
    }
    return QString::fromUtf8(processo.readAllStandardOutput());
}

// The PDF's text in reading order, laid out as on the page.
inline QString TextoDoPdf(const QString& arquivo)
{
    return ExecutarFerramenta(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
}

// The page count reported by pdfinfo; -1 when it cannot be read.
inline int PaginasDoPdf(const QString& arquivo)
{
    const QString info = ExecutarFerramenta(QStringLiteral("pdfinfo"), {arquivo});
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The pictures embedded in the PDF as pdfimages lists them: "widthxheight encoding" each ("jpeg" is lossy;
// "image" and "ccitt" keep every pixel).
inline QStringList ImagensDoPdf(const QString& arquivo)
{
    const QString lista = ExecutarFerramenta(QStringLiteral("pdfimages"), {QStringLiteral("-list"), arquivo});
    QStringList imagens;
    const QStringList linhas = lista.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (qsizetype i = 2; i < linhas.size(); ++i) { // two lines of heading
        const QStringList c = linhas[i].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (c.size() > 8) {
            imagens << c[3] + QLatin1Char('x') + c[4] + QLatin1Char(' ') + c[8];
        }
    }
    return imagens;
}

// One page (from 1) rasterised at 96 dots per inch, so a pixel is one report unit.
inline QImage PaginaComoImagem(const QString& arquivo, int pagina)
{
    QTemporaryDir pasta;
    const QString prefixo = pasta.filePath(QStringLiteral("p"));
    ExecutarFerramenta(QStringLiteral("pdftoppm"),
                       {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"),
                        QStringLiteral("-singlefile"), QStringLiteral("-f"), QString::number(pagina),
                        QStringLiteral("-l"), QString::number(pagina), arquivo, prefixo});
    return QImage(prefixo + QStringLiteral(".png"));
}

} // namespace tecoro::teste
