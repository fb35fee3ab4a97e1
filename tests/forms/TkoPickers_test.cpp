/*
 * Runs each picker dialog through a real exec() while AoAbrirDialogo drives it from inside the
 * event loop with keys and mouse clicks. Afterwards each test checks the exec result, the value
 * the dialog hands back and the notices it raised. Notices are caught by TAvisosGravados, whose
 * Responder queues numbered answers before the question comes; in the tree test they are instead
 * shown on screen by TAlertasNaTela and answered by key. Whatever the driving lambda observes is
 * captured by reference and compared only after exec returns.
 */
#include "TkoPickers_test.h"

#include "domain/TkoExcecao.h"
#include "forms/TEditor.h"
#include "forms/TFrmDateTime.h"
#include "forms/TFrmImagem.h"
#include "forms/TFrmInspector.h"
#include "forms/TFrmccchoise.h"
#include "forms/TIntTree.h"
#include "forms/TkoAlertasNaTela.h"
#include "forms/TkoDialogoTeste.h"
#include "support/TkoTesteAmbiente.h"

#include <QCalendarWidget>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>
#include <QTreeWidget>

using namespace tecoro;
using teste::AoAbrirDialogo;

namespace {

// Types text one character at a time, accented letters included (QTest::keyClicks takes Latin-1 only).
void Digitar(QWidget* w, const QString& texto)
{
    // Only presses are sent, each with key code 0 and one character as its text.
    for (const QChar c : texto) {
        QKeyEvent aperta(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &aperta);
    }
}

// Keeps only the text of each recorded notice, in order, so a whole sequence compares in one
// QCOMPARE.
std::vector<std::string> Textos(const teste::TAvisosGravados& avisos)
{
    std::vector<std::string> r;
    for (const auto& a : avisos.Avisos()) {
        r.push_back(a.Texto);
    }
    return r;
}

} // namespace

void TkoPickersTeste::CalendarioDevolveDataOuDataHora()
{
    // The fake clock fixes today at 13 December 2026 09:08:07. The double click on LbHoje sets
    // that date, while the time chosen in Hora, 14:30, stays.
    teste::TRelogioFalso relogio(TDataHora::Criar(2026, 12, 13, 9, 8, 7));
    struct
    {
        const char* Tipo;
        bool HojeDuploClique;
        Qt::Key Tecla; // F9 confirms, Escape cancels
        TDataHora Esperado;
        int Resultado;
    } casos[] = {
        {"D", false, Qt::Key_F9, TDataHora::Criar(2027, 2, 3), QDialog::Accepted},
        {"W", false, Qt::Key_F9, TDataHora::Criar(2027, 2, 3, 14, 30, 0), QDialog::Accepted},
        {"W", true, Qt::Key_F9, TDataHora::Criar(2026, 12, 13, 14, 30, 0), QDialog::Accepted},
        {"D", false, Qt::Key_Escape, TDataHora::Criar(2027, 2, 3), QDialog::Rejected},
    };
    // Type "D" returns only the date, and "W" the date with the time from Hora, which the lambda
    // sets only when that widget exists. A rejected run leaves the value unchecked.
    for (const auto& c : casos) {
        // The starting value of 1 January 2026 01:01:01 never reaches the results, because every
        // case selects a new date.
        TFrmDateTime cal(c.Tipo, TDataHora::Criar(2026, 1, 1, 1, 1, 1));
        QString focado;
        AoAbrirDialogo([&](QWidget* w) {
            // Focus is read before anything is touched, so it shows where the dialog itself puts
            // it: inside the calendar, possibly on one of its child widgets.
            focado = w->findChild<QCalendarWidget*>("Calendario")->isAncestorOf(QApplication::focusWidget())
                         ? QString("Calendario")
                         : QApplication::focusWidget()->objectName();
            w->findChild<QCalendarWidget*>("Calendario")->setSelectedDate(QDate(2027, 2, 3));
            if (auto* hora = w->findChild<QTimeEdit*>("Hora")) {
                hora->setTime(QTime(14, 30, 0));
            }
            if (c.HojeDuploClique) {
                QTest::mouseDClick(w->findChild<QLabel*>("LbHoje"), Qt::LeftButton);
            }
            // The key goes to whatever holds focus, as the operator's key would.
            QTest::keyClick(QApplication::focusWidget(), c.Tecla);
        });
        QCOMPARE(cal.exec(), c.Resultado);
        QCOMPARE(focado, QString("Calendario"));
        if (c.Resultado == QDialog::Accepted) {
            QCOMPARE(cal.GetDateTime(), c.Esperado);
        }
    }
}

void TkoPickersTeste::EditorDeTexto()
{
    struct
    {
        bool Obrigatorio;
        const char* Digitado;
        Qt::Key Tecla;
        int Resposta; // answer to "O que deseja fazer ?"
        int Resultado;
        const char* Texto;
        std::vector<std::string> Avisos;
    } casos[] = {
        {true, "", Qt::Key_F9, 0, QDialog::Rejected, "antes", {"Preenchimento obrigatório!"}},
        {false, "ação", Qt::Key_F9, 0, QDialog::Accepted, "AÇÃO", {}},
        {false, "x", Qt::Key_Escape, 2, QDialog::Rejected, "antes", {"O que deseja fazer ?"}},
        {false, "x", Qt::Key_Escape, 1, QDialog::Accepted, "X", {"O que deseja fazer ?"}},
        {false, "", Qt::Key_Escape, 0, QDialog::Rejected, "antes", {}},
    };
    // Resposta 0 queues no answer. A mandatory editor emptied and confirmed warns and stays open,
    // and typed text comes back uppercased. Escape after a change asks "O que deseja fazer ?",
    // where 2 discards the change and 1 keeps it; Escape with nothing typed asks nothing.
    for (const auto& c : casos) {
        teste::TAvisosGravados avisos;
        if (c.Resposta > 0) {
            avisos.Responder(c.Resposta);
        }
        TEditor editor("antes");
        editor.Obrigatorio = c.Obrigatorio;
        bool ficouAberto = false;
        AoAbrirDialogo([&](QWidget* w) {
            auto* texto = w->findChild<QPlainTextEdit*>("Texto");
            // Everything is selected first, so the typed text or the Delete replaces "antes"
            // instead of adding to it.
            texto->selectAll();
            if (c.Obrigatorio) {
                QTest::keyClick(texto, Qt::Key_Delete);
            }
            else if (*c.Digitado != '\0') {
                Digitar(texto, QString::fromUtf8(c.Digitado));
            }
            QTest::keyClick(texto, c.Tecla);
            // Only the mandatory case leaves the window up after its key.
            ficouAberto = w->isVisible();
            if (ficouAberto) {
                // The qualified call closes through TkoJanelaPicker's reject rather than any
                // TEditor override, so no notice joins the one already recorded.
                static_cast<TEditor*>(w)->TkoJanelaPicker::reject();
            }
        });
        editor.exec();
        QCOMPARE(editor.result(), c.Resultado);
        QCOMPARE(editor.Texto(), QString::fromUtf8(c.Texto));
        QCOMPARE(Textos(avisos), c.Avisos);
        QCOMPARE(ficouAberto, c.Obrigatorio);
    }
}

void TkoPickersTeste::EscolhaEmGrade()
{
    // Lines are "<tag>=value" settings or "key=columns" options whose columns are split by ';'.
    // The <*> after b marks it as chosen when the dialog opens.
    const QStringList base = {"<titulo>=Cores", "<colunas>=Código;Nome", "a=A;Azul", "b<*>=B;Branco", "c=C;Cinza"};
    struct
    {
        bool Multi, Obrigatorio;
        std::vector<Qt::Key> Teclas;
        const char* Pesquisa; // typed into the grid (filters)
        QStringList Esperado;
        bool Aceito;
    } casos[] = {
        {true, false, {Qt::Key_Space}, "", {"a=A;Azul", "b=B;Branco"}, true},
        {true, false, {Qt::Key_Minus, Qt::Key_Down, Qt::Key_Down, Qt::Key_Space}, "", {"c=C;Cinza"}, true},
        {true, false, {Qt::Key_Asterisk}, "", {"a=A;Azul", "c=C;Cinza"}, true},
        {true, true, {Qt::Key_Minus}, "", {}, false},
        {false, false, {Qt::Key_Up}, "", {"c=C;Cinza"}, true},
        {false, false, {}, "ci", {"c=C;Cinza"}, true},
    };
    // From the start, with b chosen and the current row on a: Space adds a; Minus clears
    // everything before Down, Down and Space choose c; Asterisk inverts to a and c; Minus under
    // <obrigatorio> leaves nothing, so the confirm is refused. In single choice, Up and then Space
    // returns c. Typing "ci" fills EdPesquisa as "CI" and filters the grid to Cinza.
    for (const auto& c : casos) {
        teste::TAvisosGravados avisos;
        QStringList linhas = base;
        if (c.Multi) {
            linhas << "<multescolha>=*";
        }
        if (c.Obrigatorio) {
            linhas << "<obrigatorio>=*";
        }
        TFrmccchoise escolha(linhas);
        QString pesquisa;
        AoAbrirDialogo([&](QWidget* w) {
            auto* grade = w->findChild<QTableView*>("Grade");
            QTest::keyClicks(grade, c.Pesquisa);
            pesquisa = w->findChild<QLineEdit*>("EdPesquisa")->text();
            for (Qt::Key k : c.Teclas) {
                QTest::keyClick(grade, k);
            }
            // F9 confirms a multiple choice and Space a single one. If the dialog refused and
            // stayed up, Escape closes it.
            QTest::keyClick(grade, c.Multi ? Qt::Key_F9 : Qt::Key_Space);
            if (w->isVisible()) {
                QTest::keyClick(grade, Qt::Key_Escape);
            }
        });
        const int r = escolha.exec();
        QCOMPARE(r == QDialog::Accepted, c.Aceito);
        QCOMPARE(pesquisa, QString(c.Pesquisa).toUpper());
        if (c.Aceito) {
            // On acceptance the caller's list is rewritten in place to just the chosen option
            // lines, without tags or the <*> mark.
            QCOMPARE(linhas, c.Esperado);
            QVERIFY(avisos.Avisos().empty());
        }
        else {
            QCOMPARE(Textos(avisos),
                     (std::vector<std::string>{"Nenhuma opção foi selecionada, selecione uma ou mais opções.\r\n"
                                               "Para isto utilize da Barra de Espaços ou o Duplo Click do mouse."}));
        }
    }
}

void TkoPickersTeste::EscolhaEmGradeSemDadosESalvarTela()
{
    // ArquivoDeLayout must resolve inside this temporary folder as Telas/<nome>.ccc. The one
    // recorder collects the notices of both dialogs below.
    teste::TPastaTemporaria pasta;
    teste::TAvisosGravados avisos;
    QStringList vazia = {"<titulo>=Nada"};
    TFrmccchoise semDados(vazia);
    // With no option lines, exec returns Rejected on its own, without being driven, after the
    // "Dados não encontrados" notice in red.
    QCOMPARE(semDados.exec(), int(QDialog::Rejected));
    QCOMPARE(avisos.Avisos().at(0).Texto, std::string("Dados não encontrados"));
    QCOMPARE(avisos.Avisos().at(0).Parametros, std::string("cor=VERMELHO"));

    QStringList linhas = {"<nome>=cores", "1=Um", "2=Dois"};
    TFrmccchoise escolha(linhas);
    const QString arquivo = QString::fromStdString(pasta.Arquivo("Telas/cores.ccc"));
    QCOMPARE(escolha.ArquivoDeLayout(), arquivo);
    bool salvo = false;
    AoAbrirDialogo([&](QWidget* w) {
        auto* grade = w->findChild<QTableView*>("Grade");
        // Each answer is queued just before the Ctrl+Shift+F8 that asks the question. Answer 1
        // saves the layout file; answer 2 restores the default, and the file is gone after exec.
        avisos.Responder(1); // "Ajuste de Tela": Salvar
        QTest::keyClick(grade, Qt::Key_F8, Qt::ControlModifier | Qt::ShiftModifier);
        salvo = QFile::exists(arquivo);
        avisos.Responder(2); // Restaurar
        QTest::keyClick(grade, Qt::Key_F8, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(grade, Qt::Key_Escape);
    });
    escolha.exec();
    QVERIFY(salvo);
    QVERIFY(!QFile::exists(arquivo));
    const auto textos = Textos(avisos);
    QCOMPARE(
        std::vector<std::string>(textos.begin() + 1, textos.end()),
        (std::vector<std::string>{"Ajuste de Tela. \r\nO que deseja fazer?", "Colunas salvas com sucesso.",
                                  "Ajuste de Tela. \r\nO que deseja fazer?", "Padrão restaurado. Reabra esta tela."}));
}

void TkoPickersTeste::ArvoreDeEscolha()
{
    TkoTrees repetida;
    repetida.Add("", "01", false, "Ativo");
    // A second item with code 01 under the same parent is refused with ETecoro.
    QVERIFY_THROWS_EXCEPTION(ETecoro, repetida.Add("", "01", true, "Outro"));

    // The real question, answered with a reflexive Enter: the window stays.
    teste::TAlertasNaTela alertas;
    TIntTree arvore("Contas");
    // The boolean marks which items can be picked. The groups 01 and 02 cannot, as the checks
    // below show: Enter on 01 leaves the window open, and GetInterroga returns nothing for it.
    arvore.Arvore.Itens.Add("", "01", false, "Ativo");
    arvore.Arvore.Itens.Add("01", "0101", true, "Caixa");
    arvore.Arvore.Itens.Add("01", "0102", true, "Bancos");
    arvore.Arvore.Itens.Add("", "02", false, "Passivo");
    // A preset Resultado makes 0102 the current item when the tree opens.
    arvore.Resultado = "0102";
    QStringList ordem;
    bool abertoComRaiz = false;
    QString inicial;
    AoAbrirDialogo([&](QWidget* w) {
        auto* t = w->findChild<QTreeWidget*>("Arvore");
        inicial = t->currentItem()->data(0, Qt::UserRole).toString();
        // The iterator walks depth-first, so the expected order lists each group before its
        // children.
        for (QTreeWidgetItemIterator it(t); *it; ++it) {
            ordem << (*it)->data(0, Qt::UserRole).toString();
        }
        t->clearSelection();
        t->topLevelItem(0)->setSelected(true);
        QTest::keyClick(t, Qt::Key_Return);
        abertoComRaiz = w->isVisible();
        // Escape asks "Fechar janela?". TAlertasNaTela answers it with Enter, which presses the
        // focused "Não", so the dialog stays open for F9 to accept 0101.
        QTest::keyClick(t, Qt::Key_Escape);
        t->topLevelItem(0)->child(0)->setSelected(true);
        QTest::keyClick(t, Qt::Key_F9);
    });
    QCOMPARE(arvore.exec(), int(QDialog::Accepted));
    QCOMPARE(inicial, QString("0102"));
    QCOMPARE(ordem, QStringList({"01", "0101", "0102", "02"}));
    QVERIFY(abertoComRaiz);
    QCOMPARE(alertas.Alertas().size(), std::size_t{1});
    QCOMPARE(alertas.Alertas()[0].Texto, QStringLiteral("Fechar janela?"));
    QCOMPARE(alertas.Alertas()[0].Resposta, QStringLiteral("Não"));
    QCOMPARE(arvore.Resultado, QString("0101"));
    QCOMPARE(arvore.GetInterroga("0101"), QString("Caixa"));
    QCOMPARE(arvore.GetInterroga("01"), QString());
}

void TkoPickersTeste::EditorDeImagem()
{
    teste::TPastaTemporaria pasta;
    const QString arquivo = QString::fromStdString(pasta.Arquivo("foto.jpg"));
    // A 20×10 red JPEG in the temporary folder gives Abrir a real file to load into an editor that
    // starts with no image.
    QImage foto(20, 10, QImage::Format_RGB32);
    foto.fill(Qt::red);
    QVERIFY(foto.save(arquivo, "JPG"));
    struct
    {
        std::vector<int> Respostas;
        bool Limpar;
        int Resultado;
        bool ComImagem;
    } casos[] = {{{3, 1}, false, QDialog::Accepted, true},
                 {{2}, false, QDialog::Rejected, true},
                 {{1}, true, QDialog::Accepted, false}};
    // Each Escape asks "O que deseja fazer?": answer 3 keeps the window open for a second Escape,
    // 2 rejects and 1 accepts. After Limpar, the accepted image is null.
    for (const auto& c : casos) {
        teste::TAvisosGravados avisos;
        for (int r : c.Respostas) {
            avisos.Responder(r);
        }
        TFrmImagem editor{QImage()};
        int vezes = 0;
        AoAbrirDialogo([&](QWidget* w) {
            auto* e = static_cast<TFrmImagem*>(w);
            QVERIFY(e->Abrir(arquivo));
            if (c.Limpar) {
                e->Limpar();
            }
            // The loop stops once the window closes. vezes equal to the number of answers proves
            // the dialog closed on the last answer and not before.
            for (std::size_t i = 0; i < c.Respostas.size() && w->isVisible(); ++i) {
                QTest::keyClick(w, Qt::Key_Escape);
                ++vezes;
            }
        });
        QCOMPARE(editor.exec(), c.Resultado);
        QCOMPARE(vezes, static_cast<int>(c.Respostas.size()));
        QCOMPARE(!editor.Imagem().isNull(), c.ComImagem);
        QCOMPARE(Textos(avisos).at(0), std::string("O que deseja fazer?"));
    }
}

void TkoPickersTeste::CampoDeMultiplaEscolhaNoInspector()
{
    TFrmInspector f;
    TCampo* c = f.Campos.Add();
    c->Nome = "cores";
    c->SetTipo("C");
    c->Tamanho = 20;
    c->Titulo = "Cores";
    c->IntTipo = TIntTipo::IntCat;
    c->IntListAdd("a", "Azul");
    c->IntListAdd("b", "Branco");
    c->IntListAdd("c", "Cinza");
    // The IntCat field with three listed values opens the grid choice from the inspector, and its
    // value b arrives already chosen.
    c->SetValor(std::string("b"));
    AoAbrirDialogo(
        [&](QWidget*) {
            // This handler is registered while the inspector is the modal window, so the class
            // filter keeps it from matching the inspector itself. It fires once Alt+Down opens
            // TFrmccchoise.
            AoAbrirDialogo(
                [&](QWidget* w) {
                    auto* grade = w->findChild<QTableView*>("Grade");
                    // Down twice reaches c, and Space adds it to the preselected b.
                    QTest::keyClick(grade, Qt::Key_Down);
                    QTest::keyClick(grade, Qt::Key_Down);
                    QTest::keyClick(grade, Qt::Key_Space);
                    QTest::keyClick(grade, Qt::Key_F9);
                },
                "tecoro::TFrmccchoise");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::AltModifier);
            // Waits, processing events, until a widget holds focus again before F9 confirms the
            // inspector.
            QTRY_VERIFY(QApplication::focusWidget() != nullptr);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
        },
        "tecoro::TFrmInspector");
    QCOMPARE(f.exec(), int(QDialog::Accepted));
    // The chosen keys are stored joined by ';' in list order.
    QCOMPARE(f.DataSet()->FieldByName("cores").AsString(), std::string("b;c"));
}

// QTEST_MAIN creates the QApplication these dialogs need and runs the private slots in declaration
// order.
QTEST_MAIN(TkoPickersTeste)
