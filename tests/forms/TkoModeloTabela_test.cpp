/*
 * Checks the grid model TkoModeloTabela and the field editor TkoEditCampo against tables built by
 * CriaTabela from a field list. The model must follow the table through Qt's row signals, write
 * grid edits back and return the table to browsing, and show lookup columns read-only. The editor
 * must convert masks, force letter case while typing, store unmasked values and stay inert once
 * its table is gone. Widgets receive keystrokes as events sent straight to them, with no window
 * shown, so each check comes right after the call that should cause it.
 */
#include "TkoModeloTabela_test.h"

#include "domain/TkoClients.h"
#include "forms/TkoModeloTabela.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using namespace tecoro;

namespace {

// Types text one character at a time, accented letters included (QTest::keyClicks takes Latin-1 only).
void Digitar(QWidget* w, const QString& texto)
{
    // Each character goes as a press and then a release with key code 0, so the character arrives
    // only as the event's text.
    for (const QChar c : texto) {
        QKeyEvent aperta(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &aperta);
        QKeyEvent solta(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &solta);
    }
}

} // namespace

void TkoModeloTabelaTeste::GradeSegueATabela()
{
    // Two fields, a 10-character text and a number with 2 decimals; the model gets one column per
    // field, headed by the field name.
    auto t = CriaTabela("nome,C,10;valor,N,12,2");
    TkoModeloTabela modelo(*t);
    // The spies are attached before any row exists, so they count only what the appends and the
    // delete below emit.
    QSignalSpy inseridas(&modelo, &QAbstractItemModel::rowsInserted);
    QSignalSpy removidas(&modelo, &QAbstractItemModel::rowsRemoved);
    QSignalSpy alteradas(&modelo, &QAbstractItemModel::dataChanged);
    QCOMPARE(modelo.columnCount(), 2);
    QCOMPARE(modelo.headerData(1, Qt::Horizontal).toString(), QString("valor"));
    for (const char* nome : {"um", "dois"}) {
        t->Append();
        t->FieldByName("nome").SetAsString(nome);
        t->FieldByName("valor").SetAsString("1234,5");
        t->Post();
    }
    // There is one rowsInserted per Append and Post pair. dataChanged is only bounded below, so
    // extra notifications for the posted values still pass.
    QCOMPARE(inseridas.count(), 2);
    QVERIFY(alteradas.count() >= 2);
    QCOMPARE(modelo.rowCount(), 2);
    QCOMPARE(modelo.data(modelo.index(1, 0)).toString(), QString("dois"));
    // The number typed as "1234,5" comes back formatted to the field's 2 decimals, "1234,50", and
    // right-aligned.
    QCOMPARE(modelo.data(modelo.index(1, 1)).toString(), QString("1234,50"));
    QCOMPARE(modelo.data(modelo.index(1, 1), Qt::TextAlignmentRole).toInt() & Qt::AlignRight, int(Qt::AlignRight));
    t->First();
    // Deleting the first row removes one model row and moves "dois" up to row 0.
    t->Delete();
    QCOMPARE(removidas.count(), 1);
    QCOMPARE(modelo.data(modelo.index(0, 0)).toString(), QString("dois"));
    // Emptying the table must leave the model with no rows as well.
    t->EmptyDataSet();
    QCOMPARE(modelo.rowCount(), 0);
}

void TkoModeloTabelaTeste::EdicaoPelaGrade()
{
    // The row is appended and posted before the model is built, so the model starts with that one
    // row.
    auto t = CriaTabela("nome,C,3;qtd,N,4");
    t->Append();
    t->Post();
    TkoModeloTabela modelo(*t);
    struct
    {
        int Coluna;
        const char* Texto;
        bool Aceito;
        const char* Mostrado;
    } casos[] = {{0, "abcdef", true, "abc"}, {1, "12", true, "12"}, {1, "doze", false, "12"}};
    for (const auto& c : casos) {
        QCOMPARE(modelo.setData(modelo.index(0, c.Coluna), QString(c.Texto)), c.Aceito);
        QCOMPARE(modelo.data(modelo.index(0, c.Coluna)).toString(), QString(c.Mostrado));
        QCOMPARE(t->State(), TEstadoTabela::etNavegando);
    }
}

void TkoModeloTabelaTeste::ColunaDeExibicao()
{
    auto status = TkoClients::CriaCliStatus();
    auto t = CriaTabela("status,N,2;status_int,C,20");
    // status_int shows the descricao of the CliStatus row whose codstatus equals status; code 2
    // reads "Recebido".
    DefinirLookup(*t, *status, "status", true, "descricao", "codstatus");
    TkoModeloTabela modelo(*t);
    t->Append();
    t->FieldByName("status").SetAsInteger(2);
    t->Post();
    const int coluna = modelo.ColunaDoCampo("status_int");
    QVERIFY(coluna >= 0);
    QCOMPARE(modelo.data(modelo.index(0, coluna)).toString(), QString("Recebido"));
    // The display column can be changed neither through its flags nor through setData.
    QVERIFY(!(modelo.flags(modelo.index(0, coluna)) & Qt::ItemIsEditable));
    QVERIFY(!modelo.setData(modelo.index(0, coluna), "x"));

    // An editor on the display field is read-only and follows the key while the row is in edit:
    // setting status to 4 shows "Cancelado" before any Post.
    TkoEditCampo exibicao(*t, "status_int");
    QCOMPARE(exibicao.text(), QString("Recebido"));
    QVERIFY(exibicao.isReadOnly());
    t->Edit();
    t->FieldByName("status").SetAsInteger(4);
    QCOMPARE(exibicao.text(), QString("Cancelado"));
}

void TkoModeloTabelaTeste::MascarasViramMascarasQt()
{
    struct
    {
        const char* Delphi;
        const char* Qt;
        bool Literais;
    } casos[] = {
        {"!99/99/9999;1; ", "00/00/0000; ", true},         {"!99:99:99;1; ", "00:00:00; ", true},
        {"(99) 999999999;0; ", "(00) 000000000; ", false}, {"99.999-999;0;_", "00.000-000;_", false},
        {"00.000-000;0;_", "99.999-999;_", false},         {">LLL-0000;1;_", ">AAA-9999;_", true},
    };
    for (const auto& c : casos) {
        // The second part of each mask ('1' or '0') becomes SalvarLiterais, and the last part is
        // kept as the Qt blank character. 9 and 0 swap because Qt's 9 requires a digit and its 0
        // only allows one. L becomes A, a leading ! is dropped and > is kept.
        const TMascaraQt m = ConverterMascara(c.Delphi);
        QCOMPARE(m.Mascara, QString(c.Qt));
        QCOMPARE(m.SalvarLiterais, c.Literais);
    }
    // An empty mask converts to no Qt mask at all.
    QVERIFY(ConverterMascara("").Mascara.isEmpty());
}

void TkoModeloTabelaTeste::CaixaForcadaAoDigitar()
{
    // The row is appended but never posted, so each editor writes into the row being inserted.
    auto t = CriaTabela("nome,C,5");
    t->Append();
    struct
    {
        TkoValidadorCaixa::TCaixaTexto Caixa;
        const char* Digitado;
        const char* Gravado;
    } casos[] = {
        {TkoValidadorCaixa::TCaixaTexto::Maiusculas, "ação", "AÇÃO"},
        {TkoValidadorCaixa::TCaixaTexto::Minusculas, "ÉdItO", "édito"},
        {TkoValidadorCaixa::TCaixaTexto::Normal, "MiStO", "MiStO"},
        {TkoValidadorCaixa::TCaixaTexto::Maiusculas, "abcdefgh", "ABCDE"},
    };
    // Each case gets a new editor, cleared before typing. The last case shows uppercase forcing
    // together with the field's size of 5 cutting "abcdefgh" to "ABCDE".
    for (const auto& c : casos) {
        TkoEditCampo edit(*t, "nome");
        edit.SetCaixa(c.Caixa);
        edit.clear();
        Digitar(&edit, QString::fromUtf8(c.Digitado));
        QCOMPARE(QString::fromStdString(t->FieldByName("nome").AsString()), QString::fromUtf8(c.Gravado));
    }
}

void TkoModeloTabelaTeste::EditorComMascaraGravaNoCampo()
{
    auto t = CriaTabela("fone,C,20;quando,D,0");
    // With ";0;" the mask's literals are not saved: the field holds only the digits while the
    // editor shows them inside the mask.
    t->FieldByName("fone").SetEditMask("(99) 999999999;0; ");
    t->Append();
    t->Post();
    TkoEditCampo fone(*t, "fone");
    TkoEditCampo quando(*t, "quando");
    QTest::keyClicks(&fone, "11987654321");
    QCOMPARE(QString::fromStdString(t->FieldByName("fone").AsString()), QString("11987654321"));
    QCOMPARE(fone.displayText(), QString("(11) 987654321"));
    // Eight digits fill the date as day, month and year, giving 4 March 2026.
    QTest::keyClicks(&quando, "04032026");
    QCOMPARE(t->FieldByName("quando").AsDataHora(), TDataHora::Criar(2026, 3, 4));
    // Clearing the editor and calling Gravar stores null, not an empty date.
    quando.clear();
    quando.Gravar();
    QVERIFY(t->FieldByName("quando").IsNull());
    // Moving to another row shows that row's value.
    t->Append();
    t->FieldByName("fone").SetAsString("2133334444");
    // The new row's 10 digits leave one of the mask's 11 digit positions empty, shown as the
    // trailing space that is the mask's blank.
    QCOMPARE(fone.displayText(), QString("(21) 33334444 "));
}

void TkoModeloTabelaTeste::TabelaDestruidaAntes()
{
    auto t = CriaTabela("nome,C,5");
    TkoModeloTabela modelo(*t);
    TkoEditCampo edit(*t, "nome");
    // Destroying the table while the model and editor still refer to it must leave them empty and
    // inert: no rows or columns, read-only, and Gravar returning false.
    t.reset();
    QCOMPARE(modelo.rowCount(), 0);
    QCOMPARE(modelo.columnCount(), 0);
    QVERIFY(edit.isReadOnly());
    QVERIFY(!edit.Gravar());
}

// QTEST_MAIN creates the application object these widgets need and runs the private slots in
// declaration order.
QTEST_MAIN(TkoModeloTabelaTeste)
