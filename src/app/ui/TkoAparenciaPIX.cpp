#include "app/ui/TkoAparenciaPIX.h"

#include <QFontInfo>
#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QResource>

#include <cstdint>
#include <cstring>
#include <map>
#include <utility>

namespace tecoro::aparencia {

namespace {

// The family the window's text asks for, or, where it is not installed, the one the system shows in its place:
// found once, so each size after the first asks for an installed family instead of having the missing name
// substituted again.
const QString& FamiliaDaJanela()
{
    static const QString familia = [] {
        QFont pedida(QStringLiteral("Verdana"));
        pedida.setPixelSize(12);
        return QFontInfo(pedida).family();
    }();
    return familia;
}

} // namespace

// One font object per size and weight, shared by every widget that shows it. Window thread only; kept for the
// process's life, as the application's own font cache keeps what they hold.
const QFont& Verdana(int pixels, bool negrito)
{
    static auto& fontes = *new std::map<std::pair<int, bool>, QFont>();
    auto it = fontes.find({pixels, negrito});
    if (it == fontes.end()) {
        QFont f(FamiliaDaJanela());
        f.setPixelSize(pixels);
        f.setBold(negrito);
        it = fontes.emplace(std::make_pair(pixels, negrito), f).first;
    }
    return it->second;
}

QLabel* Rotulo(QWidget* pai, const QString& texto, const QRect& geo, int pixels, const QColor& cor, bool negrito)
{
    auto* l = new QLabel(texto, pai);
    l->setGeometry(geo);
    l->setFont(Verdana(pixels, negrito));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, cor);
    l->setPalette(p);
    return l;
}

QFrame* Painel(QWidget* pai, const QRect& geo, const QColor& fundo)
{
    auto* f = new QFrame(pai);
    f->setGeometry(geo);
    f->setAutoFillBackground(true);
    QPalette p = f->palette();
    p.setColor(QPalette::Window, fundo);
    f->setPalette(p);
    return f;
}

QImage Figura(const QString& nome)
{
    // Kept as the window holds it in memory: width and height, then premultiplied ARGB pixels, one 32-bit word
    // each, row after row. Showing it decodes nothing.
    const QResource arquivo(QStringLiteral(":/tecoro/imagens/") + nome + QStringLiteral(".argb"));
    std::uint32_t tamanho[2] = {0, 0};
    if (!arquivo.isValid() || arquivo.compressionAlgorithm() != QResource::NoCompression ||
        arquivo.size() < static_cast<qint64>(sizeof tamanho)) {
        return {};
    }
    std::memcpy(tamanho, arquivo.data(), sizeof tamanho);
    if (tamanho[0] == 0 || tamanho[1] == 0 || tamanho[0] > 4096 || tamanho[1] > 4096) {
        return {};
    }
    QImage imagem(static_cast<int>(tamanho[0]), static_cast<int>(tamanho[1]), QImage::Format_ARGB32_Premultiplied);
    if (imagem.isNull() || arquivo.size() != static_cast<qint64>(sizeof tamanho) + imagem.sizeInBytes()) {
        return {};
    }
    std::memcpy(imagem.bits(), arquivo.data() + sizeof tamanho, static_cast<std::size_t>(imagem.sizeInBytes()));
    if (nome.endsWith(QLatin1String("@2x"))) {
        imagem.setDevicePixelRatio(2);
    }
    return imagem;
}

} // namespace tecoro::aparencia
