#include "TkoJanelaBase.h"

#include <QFontInfo>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>

namespace tecoro::medida {

namespace {

QFont Fonte(int pixels, bool negrito = false)
{
    QFont f(QStringLiteral("Verdana"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixels);
    f.setBold(negrito);
    return f;
}

// As the main window makes its fonts: the family that shows in Verdana's place found once, then each size asked of
// it by name.
QFont FonteDaJanela(int pixels, bool negrito = false)
{
    static const QString familia = [] {
        QFont pedida(QStringLiteral("Verdana"));
        pedida.setPixelSize(12);
        return QFontInfo(pedida).family();
    }();
    QFont f(familia);
    f.setPixelSize(pixels);
    f.setBold(negrito);
    return f;
}

} // namespace

std::unique_ptr<QMainWindow> CriarJanelaBase(bool fontesDaJanela)
{
    auto janela = std::make_unique<QMainWindow>();
    janela->setWindowTitle(QStringLiteral("Janela de referência"));
    // The main window asks for the same family; two fonts, as a plain program would use them, or the main
    // window's own: 12 px for the window, 16 px bold for the title, 14 px for the labels and 11 px for the
    // contact, 15 px bold and 13 px for the boxes, 14 px bold for the buttons, 16 px for the table and 17 px for
    // its header.
    const auto fonte = fontesDaJanela ? FonteDaJanela : Fonte;
    const QFont normal = fonte(fontesDaJanela ? 12 : 14, false);
    const QFont destaque = fonte(16, true);
    const QFont rotulo = fontesDaJanela ? fonte(14, false) : normal;
    const QFont contato = fontesDaJanela ? fonte(11, false) : normal;
    const QFont caixas[] = {fontesDaJanela ? fonte(15, true) : destaque, fontesDaJanela ? fonte(13, false) : destaque};
    const QFont botao = fontesDaJanela ? fonte(14, true) : destaque;
    janela->setFont(normal);

    for (const char* nome : {"Utilitários", "Relatórios", "Configuração"}) {
        QMenu* menu = janela->menuBar()->addMenu(QString::fromUtf8(nome));
        for (int i = 1; i <= 3; ++i) {
            menu->addAction(QStringLiteral("Ação %1").arg(i));
        }
    }
    janela->menuBar()->addAction(QStringLiteral("&Sair"));

    auto* centro = new QWidget(janela.get());
    centro->setFixedSize(894, 530);
    janela->setCentralWidget(centro);

    auto* titulo = new QLabel(QStringLiteral("Situação da cobrança"), centro);
    titulo->setGeometry(8, 0, 560, 39);
    titulo->setFont(destaque);
    const char* rotulos[] = {"Meio de pagamento", "Valor:", "Comentário:", "contato@exemplo.com.br"};
    for (int i = 0; i < 4; ++i) {
        auto* l = new QLabel(QString::fromUtf8(rotulos[i]), centro);
        l->setGeometry(8, 60 + 40 * i, 200, 24);
        l->setFont(i == 3 ? contato : rotulo);
    }
    for (int i = 0; i < 2; ++i) {
        auto* caixa = new QLineEdit(centro);
        caixa->setGeometry(210, 100 + 40 * i, 300, 26);
        caixa->setFont(caixas[i]);
    }
    const char* botoes[] = {"&Novo", "&Criar QRCode", "&Imprimir", "Canc&elar"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(botoes[i]), centro);
        b->setGeometry(4 + 143 * i, 323, 136, 34);
        b->setFont(botao);
    }

    QImage imagem(300, 300, QImage::Format_RGB32);
    imagem.fill(Qt::white);
    {
        QPainter p(&imagem);
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 30; ++x) {
                if ((x * 7 + y * 13) % 3 == 0) {
                    p.fillRect(x * 10, y * 10, 10, 10, Qt::black);
                }
            }
        }
    }
    auto* figura = new QLabel(centro);
    figura->setGeometry(584, 45, 300, 300);
    figura->setPixmap(QPixmap::fromImage(imagem));

    // In the window's fonts the rows and columns come once the fonts are set, as the main window fills its grid: the
    // headers measure no font the window does not show.
    auto* tabela = new QTableWidget(fontesDaJanela ? 0 : 200, fontesDaJanela ? 0 : 8, centro);
    tabela->setGeometry(0, 361, 894, 169);
    if (fontesDaJanela) {
        tabela->setFont(fonte(16, false));
        tabela->horizontalHeader()->setFont(fonte(17, false));
        tabela->verticalHeader()->setFont(fonte(16, false));
        tabela->setColumnCount(8);
        tabela->setRowCount(200);
    }
    tabela->verticalHeader()->setDefaultSectionSize(22);
    for (int c = 0; c < 8; ++c) {
        tabela->setHorizontalHeaderItem(c, new QTableWidgetItem(QStringLiteral("Coluna %1").arg(c + 1)));
    }
    for (int l = 0; l < 200; ++l) {
        for (int c = 0; c < 8; ++c) {
            tabela->setItem(l, c, new QTableWidgetItem(QStringLiteral("%1,%2").arg(l * 37 + c).arg(l % 100)));
        }
    }
    janela->adjustSize();
    return janela;
}

} // namespace tecoro::medida
