#include "TkoJanelaBase.h"

#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>

namespace tecoro::medida {

std::unique_ptr<QMainWindow> CriarJanelaBase()
{
    auto janela = std::make_unique<QMainWindow>();
    janela->setWindowTitle(QStringLiteral("Janela de referência"));
    // The main window asks for the same family; two fonts, as a plain program would use them.
    QFont normal(QStringLiteral("Verdana"));
    normal.setStyleHint(QFont::SansSerif);
    normal.setPixelSize(14);
    QFont destaque = normal;
    destaque.setPixelSize(16);
    destaque.setBold(true);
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
    }
    for (int i = 0; i < 2; ++i) {
        auto* caixa = new QLineEdit(centro);
        caixa->setGeometry(210, 100 + 40 * i, 300, 26);
        caixa->setFont(destaque);
    }
    const char* botoes[] = {"&Novo", "&Criar QRCode", "&Imprimir", "Canc&elar"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(botoes[i]), centro);
        b->setGeometry(4 + 143 * i, 323, 136, 34);
        b->setFont(destaque);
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

    auto* tabela = new QTableWidget(200, 8, centro);
    tabela->setGeometry(0, 361, 894, 169);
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
