#include "TFrmPopUpBasico_test.h"

#include "domain/TkoAvisos.h"
#include "forms/TFrmInspector.h"
#include "forms/TFrmPopUpBasico.h"
#include "forms/TkoDialogoTeste.h"
#include "storage/TkoConexao.h"
#include "support/TkoTesteAmbiente.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

using namespace tecoro;
using teste::AoAbrirDialogo;

namespace {

struct TBanco
{
    teste::TPastaTemporaria Pasta;
    TkoConexao Conexao{koTipoConexao::kotcSqlLite};
    TBanco()
    {
        Conexao.Database = Pasta.Arquivo("t.sqlite");
        Conexao.Executar("create table clientes (codigo text, nome text, cidade text);"
                         "insert into clientes values ('C1', 'MARIA', 'RIO'), ('C2', 'MARCOS', 'SAO PAULO'),"
                         "('C3', 'ANA', 'MARINGA');");
    }
};

void Configurar(TFrmPopUpBasico& p)
{
    p.SQL = "select codigo, nome, cidade from clientes";
    p.CamposInicio = "nome";
    p.CamposLike = "cidade";
    p.CamposIgual = "codigo";
    p.CamposGrid = "Nome,nome;Código,codigo";
    p.Ordem = "order by codigo";
}

} // namespace

void TFrmPopUpBasicoTeste::PesquisaPeloTeclado()
{
    TBanco banco;
    teste::TAvisosGravados avisos;
    struct
    {
        const char* Digitado;
        int Linhas;
        int Descer; // rows to go down before choosing
        const char* Codigo;
    } casos[] = {
        {"mar", 3, 1, "C2"},                          // starts-with on nome, contains on cidade
        {"C3", 1, 0, "C3"},                           // equal on codigo
        {"x' or '1'='1", 0, 0, ""},                   // quotes are data
        {"\" or 1=1 --", 0, 0, ""}, {"", 3, 2, "C3"}, // an empty search lists everything
    };
    for (const auto& c : casos) {
        TFrmPopUpBasico popup(&banco.Conexao, "Cliente");
        Configurar(popup);
        int linhas = -1;
        QStringList titulos;
        AoAbrirDialogo([&](QWidget* w) {
            auto* grade = w->findChild<QTableView*>("Grade");
            auto* caixa = w->findChild<QLineEdit*>("EdPesquisa");
            QTest::keyClicks(caixa, c.Digitado);
            QTest::keyClick(caixa, Qt::Key_Return);
            linhas = grade->model()->rowCount();
            for (int i = 0; i < grade->model()->columnCount(); ++i) {
                titulos << grade->model()->headerData(i, Qt::Horizontal).toString();
            }
            for (int i = 0; i < c.Descer; ++i) {
                QTest::keyClick(grade, Qt::Key_Down);
            }
            QTest::keyClick(grade, Qt::Key_Return);
            if (w->isVisible()) {
                QTest::keyClick(caixa, Qt::Key_F4);
                QCOMPARE(caixa->text(), QString());
                QTest::keyClick(caixa, Qt::Key_Escape);
            }
        });
        const int r = popup.exec();
        QCOMPARE(linhas, c.Linhas);
        QCOMPARE(r, int(c.Linhas > 0 ? QDialog::Accepted : QDialog::Rejected));
        QCOMPARE(popup.Valor("codigo"), QString(c.Codigo));
        if (c.Linhas > 0) {
            QCOMPARE(titulos, QStringList({"Nome", "Código"}));
        }
    }
    QVERIFY(avisos.Avisos().empty());
}

void TFrmPopUpBasicoTeste::CampoDoInspectorConsultaEPesquisa()
{
    TBanco banco;
    teste::TAvisosGravados avisos;
    TFrmInspector f;
    TCampo* c = f.Campos.Add();
    c->Nome = "cliente";
    c->SetTipo("C");
    c->Tamanho = 5;
    c->Titulo = "Cliente";
    c->IntTipo = TIntTipo::IntPopUp;
    c->IntPopUp_Conexao = &banco.Conexao;
    c->IntPopUp_TabelaPai = "clientes";
    c->IntPopUp_CampoRetorno = "codigo";
    c->IntPopUp_CampoDescricao = "Nome,nome;Cidade,cidade";
    c->IntPopUp_SQL = "select codigo, nome, cidade from clientes";
    c->IntPopUp_CamposLike = "nome";
    c->SetValor(std::string("C1"));
    QString textoDoPopup;
    AoAbrirDialogo(
        [&](QWidget* w) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(QApplication::focusWidget(), "ana");
            AoAbrirDialogo(
                [&](QWidget* p) {
                    textoDoPopup = p->findChild<QLineEdit*>("EdPesquisa")->text();
                    QTest::keyClick(p->findChild<QTableView*>("Grade"), Qt::Key_Return);
                },
                "tecoro::TFrmPopUpBasico");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTRY_VERIFY(QApplication::focusWidget() != nullptr);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
            if (w->isVisible()) {
                static_cast<QDialog*>(w)->reject();
            }
        },
        "tecoro::TFrmInspector");
    f.exec();
    QCOMPARE(textoDoPopup, QString("ANA"));
    QCOMPARE(f.DataSet()->FieldByName("cliente").AsString(), std::string("C3"));
    QCOMPARE(f.DataSet()->FieldByName("cliente_int_nome").AsString(), std::string("ANA"));
    QCOMPARE(f.DataSet()->FieldByName("cliente_int_cidade").AsString(), std::string("MARINGA"));
}

void TFrmPopUpBasicoTeste::ListaQueBuscaAoDigitar()
{
    TBanco banco;
    TFrmInspector f;
    TCampo* c = f.Campos.Add();
    c->Nome = "nome";
    c->SetTipo("C");
    c->Tamanho = 20;
    c->Titulo = "Nome";
    c->IntTipo = TIntTipo::IntLookUpLow;
    c->IntListSqlAdd("select nome from clientes where nome like <#LOW#> order by nome", &banco.Conexao);
    QStringList itens;
    AoAbrirDialogo(
        [&](QWidget* w) {
            auto* combo = w->findChild<QComboBox*>("nome");
            QTest::keyClicks(combo->lineEdit(), "MAR");
            for (int i = 0; i < combo->count(); ++i) {
                itens << combo->itemText(i);
            }
            // The list dropped down by itself: closed, the typed text is what OK takes.
            QTRY_VERIFY(combo->view()->isVisible());
            QTest::keyClick(combo->view(), Qt::Key_Escape);
            QTRY_VERIFY(!combo->view()->isVisible());
            w->activateWindow();
            QTRY_VERIFY(w->isActiveWindow());
            QTest::keyClick(combo->lineEdit(), Qt::Key_F9);
            if (w->isVisible()) {
                static_cast<QDialog*>(w)->reject();
            }
        },
        "tecoro::TFrmInspector");
    QCOMPARE(f.exec(), int(QDialog::Accepted));
    QCOMPARE(itens, QStringList({"MARCOS", "MARIA"}));
    QCOMPARE(f.DataSet()->FieldByName("nome").AsString(), std::string("MAR"));
}

QTEST_MAIN(TFrmPopUpBasicoTeste)
