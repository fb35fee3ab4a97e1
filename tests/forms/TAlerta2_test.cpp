/*
 * Drives the alert dialog shown by MostrarAlerta and checks what the user sees and what the call
 * returns. Each test registers a callback with AoAbrirDialogo, calls MostrarAlerta, and asserts
 * afterwards. The callback runs while the dialog is open, before MostrarAlerta returns. It reads
 * widgets by object name (Bt1, Bt2…, PnBotao, PnTextoExterno, pnHint, MTexto, Chk, Img, Foto),
 * stores what it needs in captured locals, and ends the dialog with a click, a key or close(). The
 * parameter string ("cor=", "btDefault=", "btEsc=", "Timer=", "Chk=", sizes, "Foto=") is the main
 * input under test.
 */
#include "domain/TkoAvisos.h"
#include "forms/TAlerta2.h"
#include "forms/TkoAlertasNaTela.h"
#include "forms/TkoDialogoTeste.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTextEdit>

using namespace tecoro;
using teste::AoAbrirDialogo;

namespace {

enum class TAcao { Clicar, Escape, EscapeEFechar, Fechar, Enter, Tecla, AltTecla };

struct TCasoEscolha
{
    const char* Nome;
    const char* Botoes;
    const char* Parametros;
    TAcao Acao;
    // For Tecla and AltTecla this field holds the Qt key code and is cast to Qt::Key. For the
    // other actions it is ignored.
    int Botao; // button clicked, or the key for Tecla/AltTecla
    int Esperado;
    QColor Externa, Interna;
};

// Reads the window background color from the palette, which is how the tests tell the outer and
// inner panel colors apart.
QColor Cor(QWidget* w)
{
    return w->palette().color(QPalette::Window);
}

} // namespace

class TAlerta2Teste : public QObject
{
    Q_OBJECT
private slots:
    void EscolhaPorMouseTecladoEFechamento();
    void BotaoPadraoRecebeFoco();
    void ContagemEscolheOPadrao();
    void CaixaObrigatoriaSeguraAOpcao();
    void LinhaDeAjudaMostraOHint();
    void PosicaoDosBotoes();
    void ErroDeParametroVaiParaCaixaDoSistema();
    void AvisosPassamPeloDialogo();
    void FotoTiraAlturaDoTexto();
    void TituloDizOProgramaEOProposito();
    void IconeDizOTipoEPadraoEMarcado();
    void AvisoTemOTamanhoDoTexto();
};

void TAlerta2Teste::EscolhaPorMouseTecladoEFechamento()
{
    const QColor azulE(119, 182, 234), azulI(209, 227, 248), verdeE(55, 182, 52), verdeI(192, 220, 192);
    const QColor vermE(255, 60, 60), vermI(255, 204, 204), amarE(206, 206, 0), amarI(255, 255, 234);
    // Expected colors: a single OK button defaults to green and several buttons default to blue.
    // Color names match in any case, and an unknown name falls back to the green default. "azul"
    // on a single button gives an outer color that differs from the multi-button blue default.
    const TCasoEscolha casos[] = {
        {"ok clicado", "&OK", "", TAcao::Clicar, 1, 1, verdeE, verdeI},
        {"ok escape", "&OK", "", TAcao::Escape, 0, 1, verdeE, verdeI},
        {"ok fechado", "&OK", "", TAcao::Fechar, 0, 1, verdeE, verdeI},
        {"sim nao escape", "&Sim;&Não", "btDefault=2", TAcao::Escape, 0, 2, azulE, azulI},
        {"sim clicado", "&Sim;&Não", "btDefault=2", TAcao::Clicar, 1, 1, azulE, azulI},
        {"enter no padrao", "&Sim;&Não", "btDefault=2", TAcao::Enter, 0, 2, azulE, azulI},
        {"btEsc 3", "&Salvar;Restaurar;Cancelar", "btEsc=3", TAcao::Escape, 0, 3, azulE, azulI},
        {"btEsc vazio usa ultimo", "&Salvar;Restaurar;Cancelar", "btEsc=", TAcao::Escape, 0, 3, azulE, azulI},
        {"btEsc 0 escape nada, fechar 0", "Sim;Não", "btEsc=0", TAcao::EscapeEFechar, 0, 0, azulE, azulI},
        {"vermelho minusculo", "Sim;Não", "cor=VERMELHO", TAcao::Clicar, 2, 2, vermE, vermI},
        {"verde minusculo", "Sim;Não", "Cor=verde", TAcao::Clicar, 1, 1, verdeE, verdeI},
        {"azul", "OK", "COR=azul", TAcao::Clicar, 1, 1, QColor(166, 202, 240), azulI},
        {"amarelo", "Sim;Não", "cor=Amarelo", TAcao::Clicar, 1, 1, amarE, amarI},
        {"cor desconhecida", "OK", "cor=ROXO", TAcao::Clicar, 1, 1, verdeE, verdeI},
        {"acelerador letra", "&Sim;&Não", "", TAcao::Tecla, Qt::Key_N, 2, azulE, azulI},
        {"acelerador alt", "&Sim;&Não", "btDefault=2", TAcao::AltTecla, Qt::Key_S, 1, azulE, azulI},
    };
    for (const TCasoEscolha& c : casos) {
        QColor externa, interna, hint;
        bool aberto = false;
        AoAbrirDialogo([&](QWidget* w) {
            externa = Cor(w->findChild<QWidget*>("PnBotao"));
            interna = Cor(w->findChild<QWidget*>("PnTextoExterno"));
            hint = Cor(w->findChild<QWidget*>("pnHint"));
            switch (c.Acao) {
            case TAcao::Clicar:
                QTest::mouseClick(w->findChild<QPushButton*>(QString("Bt%1").arg(c.Botao)), Qt::LeftButton);
                break;
            case TAcao::Escape:
                QTest::keyClick(w, Qt::Key_Escape);
                break;
            case TAcao::EscapeEFechar:
                QTest::keyClick(w, Qt::Key_Escape);
                // Visibility is read right after Escape and before close(), so it shows whether
                // Escape alone closed the dialog.
                aberto = w->isVisible();
                w->close();
                break;
            case TAcao::Fechar:
                w->close();
                break;
            case TAcao::Enter:
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                break;
            case TAcao::Tecla:
                QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(c.Botao));
                break;
            case TAcao::AltTecla:
                QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(c.Botao), Qt::AltModifier);
                break;
            }
        });
        const int r = MostrarAlerta("Texto de teste", c.Botoes, c.Parametros);
        QVERIFY2(r == c.Esperado, c.Nome);
        QVERIFY2(externa == c.Externa, c.Nome);
        QVERIFY2(interna == c.Interna, c.Nome);
        // The hint line must share the outer panel color.
        QVERIFY2(hint == c.Externa, c.Nome);
        if (c.Acao == TAcao::EscapeEFechar) {
            QVERIFY2(aberto, "Escape com btEsc=0 não deve fechar");
        }
    }
}

void TAlerta2Teste::BotaoPadraoRecebeFoco()
{
    QString focado;
    AoAbrirDialogo([&](QWidget* w) {
        // The focus widget is read as soon as the dialog opens, so the default button (Bt2 for
        // btDefault=2) must already have focus.
        focado = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        w->close();
    });
    MostrarAlerta("Confirma?", "&Sim;&Não", "btDefault=2");
    QCOMPARE(focado, QString("Bt2"));
}

void TAlerta2Teste::ContagemEscolheOPadrao()
{
    QStringList legendas;
    bool escapeFechou = false;
    AoAbrirDialogo([&](QWidget* w) {
        auto* bt2 = w->findChild<QPushButton*>("Bt2");
        auto* bt1 = w->findChild<QPushButton*>("Bt1");
        // The timer is parented to the dialog, so it is destroyed with it. Polling every 20 ms
        // records each new caption of button 2 once as the countdown changes it.
        auto* registro = new QTimer(w);
        QObject::connect(registro, &QTimer::timeout, w, [&, bt1, bt2, w] {
            if (legendas.isEmpty() || legendas.last() != bt2->text()) {
                legendas << bt2->text();
                if (bt2->text() == "Não(2)") {
                    // During the countdown both buttons are disabled, and Escape must not close
                    // the dialog. When the count runs out, the default button answers, so the
                    // result is 2.
                    QVERIFY(!bt1->isEnabled() && !bt2->isEnabled());
                    QTest::keyClick(w, Qt::Key_Escape);
                    escapeFechou = !w->isVisible();
                }
            }
        });
        registro->start(20);
    });
    const int r = MostrarAlerta("Fechando", "Sim;Não", "Timer=3;btDefault=2");
    QCOMPARE(r, 2);
    QVERIFY(!escapeFechou);
    // Only the first three captions are compared, because more entries may be recorded before the
    // dialog closes.
    QCOMPARE(legendas.mid(0, 3), QStringList({"Não(3)", "Não(2)", "Não(1)"}));
}

void TAlerta2Teste::CaixaObrigatoriaSeguraAOpcao()
{
    struct
    {
        int Botao;
        bool Marcar;
        int Esperado;
    } casos[] = {{2, true, 2}, {1, false, 1}};
    for (const auto& c : casos) {
        bool ficouAberto = false;
        QString legenda;
        AoAbrirDialogo([&](QWidget* w) {
            auto* chk = w->findChild<QCheckBox*>("Chk");
            legenda = chk->isVisible() ? chk->text() : QString();
            auto* bt = w->findChild<QPushButton*>(QString("Bt%1").arg(c.Botao));
            if (c.Marcar) {
                QTest::mouseClick(bt, Qt::LeftButton);
                ficouAberto = w->isVisible();
                chk->setChecked(true);
            }
            // In the unchecked case this is the only click, and it must close the dialog.
            QTest::mouseClick(bt, Qt::LeftButton);
        });
        QCOMPARE(MostrarAlerta("Aceita?", "Sim;Não", "Chk=Li e concordo|2"), c.Esperado);
        QCOMPARE(legenda, QString("Li e concordo"));
        QCOMPARE(ficouAberto, c.Marcar);
    }
}

void TAlerta2Teste::LinhaDeAjudaMostraOHint()
{
    QString comHint, semHint, legenda;
    AoAbrirDialogo([&](QWidget* w) {
        auto* hint = w->findChild<QLabel*>("pnHint");
        auto* bt1 = w->findChild<QPushButton*>("Bt1");
        legenda = bt1->text();
        bt1->setFocus();
        comHint = hint->text();
        w->findChild<QPushButton*>("Bt2")->setFocus();
        semHint = hint->text();
        w->close();
    });
    // The text after "|" in a button definition is its hint, shown as "caption -> hint" while that
    // button has focus and cleared when a button without a hint gets focus. The caption itself
    // drops the hint.
    MostrarAlerta("Confirma?", "Sim|Confirma a operação;Não", "btDefault=2");
    QCOMPARE(legenda, QString("Sim"));
    QCOMPARE(comHint, QString("Sim -> Confirma a operação"));
    QCOMPARE(semHint, QString());
}

void TAlerta2Teste::PosicaoDosBotoes()
{
    struct
    {
        const char* Parametros;
        int Largura, Tam, Topo;
    } casos[] = {{"", 685, 125, 108}, {"TamanhoBotao=90;Largura=100;Altura=40", 785, 90, 148}};
    for (const auto& c : casos) {
        QList<QRect> geometrias;
        QSize tamanho;
        AoAbrirDialogo([&](QWidget* w) {
            tamanho = w->size();
            for (int i = 1; i <= 3; ++i) {
                geometrias << w->findChild<QPushButton*>(QString("Bt%1").arg(i))->geometry();
            }
            w->close();
        });
        MostrarAlerta("Posições", "Um;Dois;Três", c.Parametros);
        QCOMPARE(tamanho.width(), c.Largura);
        const int inicio = (c.Largura - 3 * (c.Tam + 7)) / 2 + 3;
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(geometrias[i], QRect(inicio + i * (c.Tam + 7), c.Topo, c.Tam, 30));
        }
    }
}

void TAlerta2Teste::ErroDeParametroVaiParaCaixaDoSistema()
{
    struct
    {
        const char* Parametros;
        const char* Trecho;
    } casos[] = {
        {"TamanhoBotao=largo", "largo"},
        {"Altura=1,5", "1,5"},
        {"Horizontal=esquerda", "esquerda"},
        {"Foto=/nao/existe/foto.jpg", "/nao/existe/foto.jpg"},
    };
    for (const auto& c : casos) {
        QString texto;
        // The second argument makes the callback fire for a QMessageBox instead of the alert,
        // since a bad parameter value is reported through the system message box.
        AoAbrirDialogo(
            [&](QWidget* w) {
                texto = static_cast<QMessageBox*>(w)->text();
                w->close();
            },
            "QMessageBox");
        // A rejected parameter answers 0, and the message must quote the offending value.
        QCOMPARE(MostrarAlerta("x", "OK", c.Parametros), 0);
        QVERIFY2(texto.contains(c.Trecho), c.Parametros);
    }
}

void TAlerta2Teste::AvisosPassamPeloDialogo()
{
    // InstalarAvisosAlerta routes Avisar through the alert dialog. The CRLF in the text must reach
    // the text box as a single newline.
    InstalarAvisosAlerta();
    QString texto;
    AoAbrirDialogo([&](QWidget* w) {
        texto = w->findChild<QTextEdit*>("MTexto")->toPlainText();
        QTest::mouseClick(w->findChild<QPushButton*>("Bt2"), Qt::LeftButton);
    });
    const int r = Avisar("Linha 1\r\nLinha 2", "Sim;Não", "cor=VERMELHO");
    // The handler is reset before the assertions, because a failing QCOMPARE returns from the test
    // at once and would otherwise leave the dialog handler installed.
    DefinirAvisos(nullptr);
    QCOMPARE(r, 2);
    QCOMPARE(texto, QString("Linha 1\nLinha 2"));
}

void TAlerta2Teste::FotoTiraAlturaDoTexto()
{
    const QString arquivo = QDir::temp().filePath("tecoro_alerta_foto.png");
    QImage foto(40, 20, QImage::Format_RGB32);
    foto.fill(Qt::blue);
    QVERIFY(foto.save(arquivo));
    QRect texto, imagem;
    QSize janela;
    AoAbrirDialogo([&](QWidget* w) {
        janela = w->size();
        texto = w->findChild<QWidget*>("MTexto")->geometry();
        auto* f = w->findChild<QLabel*>("Foto");
        imagem = f->isVisible() ? f->geometry() : QRect();
        w->close();
    });
    MostrarAlerta("Com foto", "OK", "Foto=" + arquivo + ";Altura=300;Alinhamento=left");
    QFile::remove(arquivo);
    // With Altura=300 and a picture, the text box gets 71 + 300 - 250 = 121 pixels. The picture
    // takes the remaining 250, starts 5 + 121 = 126 pixels down, and is 583 wide at x 80.
    QCOMPARE(janela, QSize(685, 454));
    QCOMPARE(texto.height(), 71 + 300 - 250);
    QCOMPARE(imagem, QRect(80, 5 + 121, 583, 250));
}

void TAlerta2Teste::TituloDizOProgramaEOProposito()
{
    const struct
    {
        const char* Botoes;
        const char* Parametros;
        const char* Titulo;
    } casos[] = {
        {"&OK", "", "Tecoro — Aviso"},
        {"&Sim;&Não", "", "Tecoro — Pergunta"},
        {"&OK", "cor=VERMELHO", "Tecoro — Erro"},
        {"Sim;Não", "cor=vermelho", "Tecoro — Erro"},
    };
    for (const auto& c : casos) {
        QString titulo;
        AoAbrirDialogo([&](QWidget* w) {
            titulo = w->windowTitle();
            w->close();
        });
        MostrarAlerta("Texto de teste", c.Botoes, c.Parametros);
        QCOMPARE(titulo, QString::fromUtf8(c.Titulo));
    }
}

void TAlerta2Teste::IconeDizOTipoEPadraoEMarcado()
{
    struct
    {
        const char* Botoes;
        const char* Parametros;
        const char* Icone;
        QStyle::StandardPixmap Figura;
        int Padrao;
    } casos[] = {
        {"&OK", "cor=VERMELHO", "Erro", QStyle::SP_MessageBoxCritical, 1},
        {"&OK", "", "Informação", QStyle::SP_MessageBoxInformation, 1},
        {"&Sim;&Não", "btDefault=2", "Pergunta", QStyle::SP_MessageBoxQuestion, 2},
        {"&Sim;&Não", "", "Pergunta", QStyle::SP_MessageBoxQuestion, 1},
        {"&Sim;&Não", "cor=VERMELHO;btDefault=2", "Erro", QStyle::SP_MessageBoxCritical, 2},
        {"OK", "cor=amarelo", "Atenção", QStyle::SP_MessageBoxWarning, 1},
        // The check box takes the keyboard: the answer Enter gives must stay marked all the same.
        {"&Sim;&Não", "btDefault=2;Chk=Não perguntar de novo", "Pergunta", QStyle::SP_MessageBoxQuestion, 2},
    };
    for (const auto& c : casos) {
        QImage figura, esperada;
        QList<bool> padroes;
        QStringList descricoes;
        AoAbrirDialogo([&](QWidget* w) {
            figura = w->findChild<QLabel*>("Img")->pixmap().toImage();
            // The expected image is the style's standard icon at the same pixmap size, so the
            // comparison checks which icon kind was chosen.
            esperada = w->style()->standardIcon(c.Figura).pixmap(64, 63).toImage();
            for (auto* bt : w->findChildren<QPushButton*>()) {
                padroes << bt->isDefault();
                descricoes << bt->accessibleDescription();
            }
            w->close();
        });
        MostrarAlerta("Texto", c.Botoes, c.Parametros);
        const QString nome = QString("%1 %2").arg(c.Botoes, c.Parametros);
        QVERIFY2(figura == esperada, qPrintable(nome));
        // Exactly one button may be marked as default, and it must be the one named by btDefault,
        // or button 1 without it.
        QCOMPARE(padroes.count(true), 1);
        QVERIFY2(padroes.indexOf(true) == c.Padrao - 1, qPrintable(nome));
        // A screen reader tells which answer Enter gives, as the look does.
        QVERIFY2(descricoes.filter(QStringLiteral("padrão")) == QStringList{descricoes[c.Padrao - 1]},
                 qPrintable(nome));
    }
}

void TAlerta2Teste::AvisoTemOTamanhoDoTexto()
{
    const QString longo = QStringLiteral(
        "A cobrança não foi confirmada pelo serviço de demonstração (o serviço não respondeu em 10 s). Ela ficou "
        "registrada como \"Não confirmado\" e será conferida em seguida. Clique em \"Criar QRCode\" de novo para "
        "conferir agora: nenhuma segunda cobrança será criada.\nSe o problema continuar, confira se o serviço está "
        "aberto e se o endereço nas configurações está certo.");
    struct
    {
        QString Texto;
        bool Cresce;
    } casos[] = {{QStringLiteral("Curto"), false}, {longo, true}};
    for (const auto& c : casos) {
        // TAlertasNaTela records each alert as it is shown, so MostrarAlerta returns without a
        // callback. One entry is expected per call.
        teste::TAlertasNaTela alertas;
        MostrarAlerta(c.Texto, "&OK", "cor=VERMELHO");
        QCOMPARE(alertas.Alertas().size(), std::size_t{1});
        const auto& a = alertas.Alertas()[0];
        QVERIFY2(!a.Rolagem, qPrintable(c.Texto));
        // The long text must grow the window beyond 154 pixels instead of scrolling, while a short
        // one stays at or under that height.
        QCOMPARE(a.Tamanho.height() > 154, c.Cresce);
        // The buttons stay under the text.
        QVERIFY(a.TopoBotoes > a.BaseTexto);
    }
}

QTEST_MAIN(TAlerta2Teste)
#include "TAlerta2_test.moc"
