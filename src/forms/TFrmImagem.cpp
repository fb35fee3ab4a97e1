/*
 * Holds a picture in FImagem and shows it scaled in a label under a toolbar whose actions open a
 * JPEG file or clear the picture. Every change to FImagem is followed by Mostrar, so the label
 * always matches it. Closing by Escape does not close at once: it asks whether to save, close or
 * stay.
 */
#include "forms/TFrmImagem.h"

#include "domain/TkoAvisos.h"

#include <QFileDialog>
#include <QLabel>
#include <QToolBar>

namespace tecoro {

TFrmImagem::TFrmImagem(const QImage& imagem, QWidget* parent)
    : TkoJanelaPicker("Editor de Imagem", parent), FImagem(imagem)
{
    setObjectName("FrmImagem");
    setFixedSize(480, 400);
    auto* barra = new QToolBar(this);
    barra->setObjectName("Ferramentas");
    barra->setGeometry(0, kAlturaFaixa, width(), 30);
    // The action runs only when the file dialog returns a path; cancelling the dialog leaves the
    // current picture untouched.
    QAction* abrir = barra->addAction("Abrir", this, [this] {
        const QString arquivo =
            QFileDialog::getOpenFileName(this, "Abrir imagem", QString(), "Imagens JPEG (*.jpg *.jpeg)");
        if (!arquivo.isEmpty()) {
            Abrir(arquivo);
        }
    });
    abrir->setObjectName("AcaoAbrir");
    QAction* limpar = barra->addAction("Limpar", this, &TFrmImagem::Limpar);
    limpar->setObjectName("AcaoLimpar");
    FFoto = new QLabel(this);
    FFoto->setObjectName("Foto");
    FFoto->setAlignment(Qt::AlignCenter);
    FFoto->setGeometry(8, kAlturaFaixa + 36, width() - 16, height() - kAlturaFaixa - 44);
    Mostrar();
}

bool TFrmImagem::Abrir(const QString& arquivo)
{
    QImage nova;
    // Tries the file as JPEG first, then lets Qt detect the format from its content; when both
    // fail the current picture is kept.
    if (!nova.load(arquivo, "JPG") && !nova.load(arquivo)) {
        Avisar("Não foi possível abrir a imagem " + arquivo.toStdString(), "&OK", "cor=VERMELHO");
        return false;
    }
    FImagem = nova;
    Mostrar();
    return true;
}

void TFrmImagem::Limpar()
{
    FImagem = QImage();
    Mostrar();
}

void TFrmImagem::Mostrar()
{
    // A null picture (after Limpar or at start with an empty image) empties the label instead of
    // scaling nothing.
    if (FImagem.isNull()) {
        FFoto->clear();
        return;
    }
    // Only the shown copy is scaled, to the label's size with the aspect ratio kept; FImagem keeps
    // its full size for Imagem().
    FFoto->setPixmap(QPixmap::fromImage(FImagem).scaled(FFoto->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TFrmImagem::reject()
{
    // The answer is the chosen button counted from 1 in the order given, so 1 saves and 2 closes;
    // btEsc=3 makes Escape pick Cancelar, which falls to default and keeps the editor open.
    switch (Avisar("O que deseja fazer?", "Salvar e Fechar;Fechar;Cancelar", "btEsc=3")) {
    case 1:
        accept();
        break;
    case 2:
        // The base reject is called directly, so this override is not entered again.
        TkoJanelaPicker::reject();
        break;
    default:
        break;
    }
}

} // namespace tecoro
