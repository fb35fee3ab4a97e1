#include "TFrmInspector_test.h"

#include "forms/TFrmDateTime.h"
#include "forms/TFrmInspector.h"
#include "forms/TkoAlertasNaTela.h"
#include "forms/TkoDialogoTeste.h"
#include "support/TkoTesteAmbiente.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>

using namespace tecoro;
using teste::AoAbrirDialogo;

namespace {

TCampo* Campo(TFrmInspector& f, const char* nome, const char* tipo, int tamanho, const char* titulo,
              bool obrigatorio = false)
{
    TCampo* c = f.Campos.Add();
    c->Nome = nome;
    c->SetTipo(tipo);
    c->Tamanho = tamanho;
    c->Titulo = titulo;
    c->Obrigatorio = obrigatorio;
    return c;
}

QWidget* Focado()
{
    return QApplication::focusWidget();
}

QString NomeFocado()
{
    return Focado() != nullptr ? Focado()->objectName() : QString();
}

void Tecla(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    // After a nested dialog closes the window gets its focus back from the event loop.
    QTRY_VERIFY(Focado() != nullptr);
    QTest::keyClick(Focado(), k, m);
}

// Shows the dialog and runs acao on it once it is up; returns what exec returned.
int Mostrar(TFrmInspector& f, std::function<void(QWidget*)> acao)
{
    AoAbrirDialogo(std::move(acao), "tecoro::TFrmInspector");
    // A failed check leaves the dialog open: close it so the test ends.
    QTimer guarda;
    guarda.setSingleShot(true);
    QObject::connect(&guarda, &QTimer::timeout, &f, &QDialog::reject);
    guarda.start(15000);
    return f.exec();
}

std::string Texto(TFrmInspector& f, const char* coluna)
{
    return f.DataSet()->FieldByName(coluna).AsString();
}

// How the operator confirms: F9, Enter in the last box, or a click on OK.
enum class TConfirmar { F9, Enter, Clique };

void Confirmar(QWidget* dialogo, TConfirmar como)
{
    switch (como) {
    case TConfirmar::F9:
        Tecla(Qt::Key_F9);
        break;
    case TConfirmar::Enter:
        Tecla(Qt::Key_Return);
        break;
    case TConfirmar::Clique:
        QTest::mouseClick(dialogo->findChild<QPushButton*>("BtOK"), Qt::LeftButton);
        break;
    }
}

// Types over what a field's box shows.
void Digitar(QWidget* dialogo, const char* campo, const char* texto)
{
    auto* box = dialogo->findChild<QLineEdit*>(campo);
    box->setFocus();
    QTRY_COMPARE(NomeFocado(), QString(campo));
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, texto);
}

} // namespace

void TFrmInspectorTeste::CabecalhosDasBandas()
{
    struct
    {
        bool ComBanda;
        const char* Titulo;
        const char* Esquerda;
        const char* Direita;
        const char* Objeto;
    } casos[] = {
        {false, "", " Dados básicos", "", "DADOS"},
        {true, "Cartão<*>Dados do cartão", " Cartão", "Dados do cartão", "b1"},
        {true, "Sem divisão", " Sem divisão", "", "b1"},
    };
    for (const auto& c : casos) {
        TFrmInspector f;
        if (c.ComBanda) {
            f.AdicionarBanda("b1", c.Titulo);
        }
        Campo(f, "nome", "C", 10, "Nome");
        QString esquerda, direita;
        Mostrar(f, [&](QWidget* w) {
            esquerda = w->findChild<QLabel*>(QString("TituloBanda_") + c.Objeto)->text();
            direita = w->findChild<QLabel*>(QString("TituloBandaDir_") + c.Objeto)->text();
            Tecla(Qt::Key_Escape);
        });
        QCOMPARE(esquerda, QString(c.Esquerda));
        QCOMPARE(direita, QString(c.Direita));
        QCOMPARE(f.Campos.Count(), c.ComBanda ? 2 : 1);
    }
}

void TFrmInspectorTeste::ObrigatoriosPeloTeclado()
{
    teste::TAvisosGravados avisos;
    TFrmInspector f;
    f.SetTitulo("Cadastro");
    Campo(f, "nome", "C", 20, "Nome", true);
    Campo(f, "cidade", "C", 20, "Cidade", true);
    Campo(f, "obs", "C", 20, "Observação");
    bool abertoAposFalta = false;
    QString focoAposFalta;
    const int r = Mostrar(f, [&](QWidget* w) {
        QCOMPARE(NomeFocado(), QString("nome"));
        QTest::keyClicks(Focado(), "ana");
        Tecla(Qt::Key_Return); // to cidade
        Tecla(Qt::Key_Return); // to obs
        Tecla(Qt::Key_Return); // last editor: OK runs
        abertoAposFalta = w->isVisible();
        focoAposFalta = NomeFocado();
        QTest::keyClicks(Focado(), "rio");
        Tecla(Qt::Key_F9);
    });
    QCOMPARE(r, int(QDialog::Accepted));
    QVERIFY(abertoAposFalta);
    QCOMPARE(focoAposFalta, QString("cidade"));
    QCOMPARE(avisos.Avisos().size(), std::size_t{1});
    QCOMPARE(avisos.Avisos()[0].Texto, std::string("Campo(s) Obrigatório(s):\r\nCidade"));
    QCOMPARE(avisos.Avisos()[0].Opcoes, std::string("OK"));
    QCOMPARE(avisos.Avisos()[0].Parametros, std::string("cor=VERMELHO"));
    QCOMPARE(f.windowTitle(), QStringLiteral("Tecoro — Cadastro"));
    QCOMPARE(Texto(f, "nome"), std::string("ANA"));
    QCOMPARE(Texto(f, "cidade"), std::string("RIO"));
}

void TFrmInspectorTeste::ObrigatorioNumericoESomenteLeitura()
{
    struct
    {
        const char* Tipo;
        bool Leitura;
        TkoValor Padrao;
        bool Falta;
    } casos[] = {
        {"N", false, std::int64_t{0}, true}, {"N", false, std::int64_t{3}, false},
        {"N", true, std::int64_t{0}, false}, {"W", false, TDataHora(), true},
        {"C", true, std::string(), false},   {"C", false, std::string("  "), true},
    };
    for (const auto& c : casos) {
        teste::TAvisosGravados avisos;
        TFrmInspector f;
        TCampo* campo = Campo(f, "x", c.Tipo, 5, "Campo X", true);
        campo->Leitura = c.Leitura;
        campo->SetValor(c.Padrao);
        Campo(f, "y", "C", 5, "Campo Y");
        bool aceito = false;
        Mostrar(f, [&](QWidget* w) {
            aceito = static_cast<TFrmInspector*>(w)->Confirmar();
            if (!aceito) {
                w->close();
            }
        });
        QCOMPARE(aceito, !c.Falta);
        QCOMPARE(avisos.Avisos().size(), std::size_t{c.Falta ? 1u : 0u});
    }
}

void TFrmInspectorTeste::TabelaComColunasDeExibicao()
{
    TFrmInspector f;
    TCampo* lista = Campo(f, "meio", "C", 6, "Meio");
    lista->IntTipo = TIntTipo::IntLookUpList;
    lista->IntListAdd("BB", "Banco do Brasil");
    lista->IntListAdd("ITAU", "Itau");
    lista->SetValor(std::string("BB"));
    TCampo* arvore = Campo(f, "conta", "C", 6, "Conta");
    arvore->IntTipo = TIntTipo::IntTree;
    arvore->IntListAddTree("01", "Ativo", false, "");
    arvore->IntListAddTree("0101", "Caixa", true, "01");
    arvore->SetValor(std::string("0101"));
    TCampo* popup = Campo(f, "cli", "C", 6, "Cliente");
    popup->IntTipo = TIntTipo::IntPopUp;
    popup->IntPopUp_CampoDescricao = "Nome,nome;Cidade,cidade";
    TCampo* oculto = Campo(f, "id", "N", 4, "Id");
    oculto->Oculto = true;
    QString mostrado;
    bool linhaOculta = true;
    Mostrar(f, [&](QWidget* w) {
        auto* combo = w->findChild<QComboBox*>("meio");
        mostrado = combo->currentText();
        linhaOculta = w->findChild<QWidget*>("id") == nullptr;
        combo->setFocus();
        Tecla(Qt::Key_Down, Qt::AltModifier);
        QTRY_VERIFY(combo->view()->isVisible());
        QTest::keyClick(combo->view(), Qt::Key_Down);
        QTest::keyClick(combo->view(), Qt::Key_Return);
        Tecla(Qt::Key_F9);
    });
    QCOMPARE(mostrado, QString("Banco do Brasil"));
    QVERIFY(linhaOculta);
    std::vector<std::string> nomes;
    for (int i = 0; i < f.DataSet()->FieldCount(); ++i) {
        nomes.push_back(f.DataSet()->Field(i).FieldName());
    }
    QCOMPARE(nomes, (std::vector<std::string>{"meio", "meio_int", "conta", "conta_int", "cli", "cli_int_nome",
                                              "cli_int_cidade", "id"}));
    QCOMPARE(Texto(f, "meio"), std::string("ITAU"));
    QCOMPARE(Texto(f, "meio_int"), std::string("Itau"));
    QCOMPARE(Texto(f, "conta_int"), std::string("Caixa"));
}

void TFrmInspectorTeste::ReexibirMantemValores()
{
    TFrmInspector f;
    TCampo* ro = Campo(f, "cod", "C", 5, "Código");
    ro->Leitura = true;
    ro->SetValor(std::string("X1"));
    Campo(f, "nome", "C", 10, "Nome");
    for (int vez = 0; vez < 2; ++vez) {
        QString foco;
        Mostrar(f, [&](QWidget*) {
            foco = NomeFocado();
            if (vez == 0) {
                QTest::keyClicks(Focado(), "primeiro");
            }
            Tecla(Qt::Key_F9);
        });
        QCOMPARE(foco, QString("nome"));
        QCOMPARE(Texto(f, "nome"), std::string("PRIMEIRO"));
        QCOMPARE(Texto(f, "cod"), std::string("X1"));
    }
    // LimparCampos brings the defaults back.
    f.LimparCampos();
    QCOMPARE(Texto(f, "nome"), std::string());
    QCOMPARE(Texto(f, "cod"), std::string("X1"));
}

void TFrmInspectorTeste::NavegacaoPorTeclas()
{
    TFrmInspector f;
    f.AdicionarBanda("b1", "Primeira");
    Campo(f, "a", "C", 5, "A");
    Campo(f, "b", "C", 5, "B");
    f.AdicionarBanda("b2", "Segunda");
    Campo(f, "c", "C", 5, "C");
    struct
    {
        Qt::Key Tecla;
        Qt::KeyboardModifiers Mod;
        const char* Esperado;
    } passos[] = {
        {Qt::Key_Down, Qt::NoModifier, "b"},          {Qt::Key_PageDown, Qt::ControlModifier, "c"},
        {Qt::Key_PageUp, Qt::ControlModifier, "a"},   {Qt::Key_PageDown, Qt::NoModifier, "BtOK"},
        {Qt::Key_PageUp, Qt::NoModifier, "c"},        {Qt::Key_Up, Qt::NoModifier, "b"},
        {Qt::Key_PageDown, Qt::ControlModifier, "c"}, {Qt::Key_PageDown, Qt::ControlModifier, "BtOK"},
    };
    QStringList caminho, esperado;
    const int r = Mostrar(f, [&](QWidget*) {
        for (const auto& p : passos) {
            Tecla(p.Tecla, p.Mod);
            caminho << NomeFocado();
            esperado << p.Esperado;
        }
        Tecla(Qt::Key_Escape);
    });
    QCOMPARE(caminho, esperado);
    QCOMPARE(r, int(QDialog::Rejected));
}

void TFrmInspectorTeste::AlturaDaJanela()
{
    struct
    {
        int Linhas;
        bool Rola;
    } casos[] = {{1, false}, {30, true}};
    for (const auto& c : casos) {
        TFrmInspector f;
        for (int i = 0; i < c.Linhas; ++i) {
            Campo(f, QString("c%1").arg(i).toUtf8().constData(), "C", 5, "Linha");
        }
        int altura = 0, maximo = 0;
        Mostrar(f, [&](QWidget* w) {
            altura = w->height();
            maximo = w->findChild<QScrollArea*>("Rolagem")->verticalScrollBar()->maximum();
            Tecla(Qt::Key_Escape);
        });
        const int h = 21 + c.Linhas * 20 + 2;
        QCOMPARE(altura, c.Rola ? 550 : h + 157);
        QCOMPARE(maximo > 0, c.Rola);
    }
}

void TFrmInspectorTeste::DataHoraComBrancosECalendario()
{
    teste::TRelogioFalso relogio(TDataHora::Criar(2026, 12, 13, 10, 0, 0));
    TFrmInspector f;
    Campo(f, "quando", "W", 0, "Quando");
    Campo(f, "dia", "D", 0, "Dia");
    QString hoje;
    Mostrar(f, [&](QWidget*) {
        QTest::keyClicks(Focado(), "131220261");
        Tecla(Qt::Key_Return);
        AoAbrirDialogo(
            [&](QWidget* cal) {
                hoje = cal->findChild<QLabel*>("LbHoje")->text();
                cal->findChild<QCalendarWidget*>("Calendario")->setSelectedDate(QDate(2027, 1, 31));
                QTest::mouseClick(cal->findChild<QPushButton*>("BtOK"), Qt::LeftButton);
            },
            "tecoro::TFrmDateTime");
        Tecla(Qt::Key_Down, Qt::AltModifier);
        Tecla(Qt::Key_F9);
    });
    QCOMPARE(f.DataSet()->FieldByName("quando").AsDataHora(), TDataHora::Criar(2026, 12, 13, 10, 0, 0));
    QCOMPARE(f.DataSet()->FieldByName("dia").AsDataHora(), TDataHora::Criar(2027, 1, 31));
    QCOMPARE(hoje, QString("Hoje: 13/12/2026"));
}

void TFrmInspectorTeste::FocoAjudaECaixa()
{
    TFrmInspector f;
    TCampo* a = Campo(f, "a", "C", 10, "Apelido");
    a->Hint = "Como é chamado";
    TCampo* s = Campo(f, "s", "C", 10, "Senha");
    s->SetSenha(true);
    TCampo* ro = Campo(f, "r", "C", 10, "Somente");
    ro->Leitura = true;
    QString ajudaA, ajudaS;
    QColor fundoFocado, fundoSaiu, corLeitura;
    bool negrito = false, italico = false;
    QLineEdit::EchoMode eco = QLineEdit::Normal;
    Mostrar(f, [&](QWidget* w) {
        auto* ajuda = w->findChild<QLabel*>("LinhaAjuda");
        ajudaA = ajuda->text();
        fundoFocado = Focado()->palette().color(QPalette::Base);
        negrito = w->findChild<QLabel*>("Legenda_a")->font().bold();
        QTest::keyClicks(Focado(), "abc");
        Tecla(Qt::Key_Down);
        ajudaS = ajuda->text();
        fundoSaiu = w->findChild<QWidget*>("a")->palette().color(QPalette::Base);
        eco = static_cast<QLineEdit*>(Focado())->echoMode();
        QTest::keyClicks(Focado(), "MiXo");
        auto* legendaR = w->findChild<QLabel*>("Legenda_r");
        italico = legendaR->font().italic();
        corLeitura = legendaR->palette().color(QPalette::WindowText);
        Tecla(Qt::Key_F9);
    });
    QCOMPARE(ajudaA, QString(" Como é chamado"));
    QCOMPARE(ajudaS, QString(" Senha"));
    QCOMPARE(fundoFocado, QColor(0xFF, 0xFF, 0xBF));
    QCOMPARE(fundoSaiu, QColor(Qt::white));
    QVERIFY(negrito && italico);
    QCOMPARE(corLeitura, QColor(0x75, 0x75, 0x75));
    QCOMPARE(eco, QLineEdit::Password);
    QCOMPARE(Texto(f, "a"), std::string("ABC"));
    QCOMPARE(Texto(f, "s"), std::string("MiXo"));
}

void TFrmInspectorTeste::ChecagemRecusaValor()
{
    teste::TAvisosGravados avisos;
    TFrmInspector f;
    TCampo* a = Campo(f, "a", "C", 10, "A");
    a->ValidObj = [](TkoCampo& c) {
        if (c.AsString() == "RUIM") {
            throw ETecoro("Valor não aceito");
        }
    };
    TCampo* arvore = Campo(f, "t", "C", 6, "Conta");
    arvore->IntTipo = TIntTipo::IntTree;
    arvore->IntListAddTree("01", "Ativo", true, "");
    bool validChamado = false;
    f.Valid = [&](TkoTabela& t) { validChamado = t.FieldByName("a").AsString() == "BOM"; };
    QStringList focos;
    Mostrar(f, [&](QWidget*) {
        QTest::keyClicks(Focado(), "ruim");
        Tecla(Qt::Key_Down);
        QTest::qWait(20);
        focos << NomeFocado();
        QTest::keyClicks(Focado(), "bom");
        Tecla(Qt::Key_Down);
        QTest::keyClicks(Focado(), "99");
        Tecla(Qt::Key_Up);
        QTest::qWait(20);
        focos << NomeFocado();
        QTest::keyClicks(Focado(), "01");
        Tecla(Qt::Key_Up);
        QTest::qWait(20);
        focos << NomeFocado();
        Tecla(Qt::Key_F9);
    });
    QCOMPARE(focos, QStringList({"a", "t", "a"}));
    std::vector<std::string> textos;
    for (const auto& aviso : avisos.Avisos()) {
        textos.push_back(aviso.Texto);
    }
    QCOMPARE(textos, (std::vector<std::string>{"Valor não aceito", "Valor [99] do campo [Conta] não encontrado."}));
    QCOMPARE(Texto(f, "a"), std::string("BOM"));
    QCOMPARE(Texto(f, "t"), std::string("01"));
    QCOMPARE(Texto(f, "t_int"), std::string("Ativo"));
    QVERIFY(validChamado);
}

void TFrmInspectorTeste::BandasAbremEFecham()
{
    for (bool flex : {false, true}) {
        TFrmInspector f;
        f.BandaFlex = flex;
        f.AdicionarBanda("b1", "Primeira");
        Campo(f, "a", "C", 5, "A");
        f.AdicionarBanda("b2", "Segunda");
        Campo(f, "c", "C", 5, "C");
        QStringList estados; // visibility of a and c after each step
        auto registrar = [&](QWidget* w) {
            estados << QString("%1%2")
                           .arg(w->findChild<QWidget*>("a")->isVisible() ? "A" : "-")
                           .arg(w->findChild<QWidget*>("c")->isVisible() ? "C" : "-");
        };
        QString sinal;
        Mostrar(f, [&](QWidget* w) {
            registrar(w);
            Tecla(Qt::Key_PageDown, Qt::ControlModifier);
            registrar(w);
            auto* alternar = w->findChild<QToolButton*>("Alternar_b2");
            QTest::mouseClick(alternar, Qt::LeftButton);
            sinal = alternar->text();
            registrar(w);
            Tecla(Qt::Key_Escape);
        });
        QCOMPARE(estados, flex ? QStringList({"A-", "-C", "--"}) : QStringList({"AC", "AC", "A-"}));
        QCOMPARE(sinal, QString("+"));
    }
}

void TFrmInspectorTeste::TeclasQueLimpamOuPreenchem()
{
    teste::TRelogioFalso relogio(TDataHora::Criar(2026, 12, 13, 11, 12, 13));
    struct
    {
        const char* Nome;
        const char* Tipo;
        TIntTipo Kind;
        Qt::Key Tecla;
        Qt::KeyboardModifiers Mod;
        const char* Esperado;
    } casos[] = {
        {"texto", "C", TIntTipo::IntNormal, Qt::Key_Y, Qt::ControlModifier, ""},
        {"lista", "C", TIntTipo::IntLookUpList, Qt::Key_Delete, Qt::NoModifier, ""},
        {"lista", "C", TIntTipo::IntLookUpList, Qt::Key_Y, Qt::ControlModifier, ""},
        {"marca", "L", TIntTipo::IntCheck, Qt::Key_Backspace, Qt::NoModifier, ""},
        {"quando", "W", TIntTipo::IntNormal, Qt::Key_D, Qt::ControlModifier, "13/12/2026 11:12:13"},
    };
    for (const auto& c : casos) {
        TFrmInspector f;
        TCampo* campo = Campo(f, c.Nome, c.Tipo, 5, "Campo");
        campo->IntTipo = c.Kind;
        campo->IntListAdd("X", "Xis");
        if (std::string(c.Tipo) == "L") {
            campo->SetValor(true);
        }
        else if (std::string(c.Tipo) == "C") {
            campo->SetValor(std::string("X"));
        }
        Mostrar(f, [&](QWidget*) {
            Tecla(c.Tecla, c.Mod);
            Tecla(Qt::Key_F9);
        });
        QVERIFY2(Texto(f, c.Nome) == c.Esperado, c.Nome);
        if (*c.Esperado == '\0') {
            QVERIFY2(f.DataSet()->FieldByName(c.Nome).IsNull(), c.Nome);
        }
    }
}

void TFrmInspectorTeste::TextoInvalidoRecusadoNoOK()
{
    const TDataHora padrao = TDataHora::Criar(2026, 12, 13);
    struct
    {
        const char* Tipo;
        int Tamanho, Decimal;
        const char* Titulo;
        const char* Digitado;
        TConfirmar Como;
        const char* Mostrado;
        const char* Esperado;
    } casos[] = {
        {"W", 0, 0, "Data Inicial", "01132026", TConfirmar::F9, "01/13/2026", "uma data válida"},
        {"W", 0, 0, "Data Inicial", "31/02/2026", TConfirmar::Enter, "31/02/2026", "uma data válida"},
        {"W", 0, 0, "Data Inicial", "0110", TConfirmar::Clique, "01/10/", "uma data válida"},
        {"D", 0, 0, "Vencimento", "31022026", TConfirmar::F9, "31/02/2026", "uma data válida"},
        {"T", 0, 0, "Horário", "126100", TConfirmar::Enter, "12:61:00", "uma hora válida"},
        // Amounts in reais fill from the cents and take no other key; other decimals are typed as text.
        {"N", 12, 3, "Peso", "1,000,000.00", TConfirmar::F9, "1,000,000.00", "um valor válido"},
        {"N", 12, 3, "Peso", "1O0", TConfirmar::Enter, "1O0", "um valor válido"},
        {"N", 12, 3, "Peso", "12abc", TConfirmar::Clique, "12abc", "um valor válido"},
        {"N", 12, 3, "Peso", "1,5555", TConfirmar::F9, "1,5555", "um valor válido"},
        {"N", 9, 0, "Quantidade", "1,5", TConfirmar::F9, "1,5", "um número inteiro válido"},
    };
    for (const auto& c : casos) {
        teste::TAvisosGravados avisos;
        TFrmInspector f;
        TCampo* campo = Campo(f, "x", c.Tipo, c.Tamanho, c.Titulo);
        campo->Decimal = c.Decimal;
        const bool data = std::string(c.Tipo) == "W" || std::string(c.Tipo) == "D";
        if (data) {
            campo->SetValor(padrao);
        }
        bool aberto = false;
        QString foco;
        TkoValor antes;
        const int r = Mostrar(f, [&](QWidget* w) {
            antes = f.DataSet()->FieldByName("x").Valor();
            Digitar(w, "x", c.Digitado);
            Confirmar(w, c.Como);
            QTRY_COMPARE(avisos.Avisos().size(), std::size_t{1});
            QTRY_COMPARE(NomeFocado(), QString("x"));
            aberto = w->isVisible();
            foco = NomeFocado();
            Tecla(Qt::Key_Escape);
        });
        const std::string contexto = std::string(c.Titulo) + " <- " + c.Digitado;
        QVERIFY2(r == QDialog::Rejected, contexto.c_str());
        QVERIFY2(aberto, contexto.c_str());
        QCOMPARE(foco, QString("x"));
        QCOMPARE(avisos.Avisos().size(), std::size_t{1});
        QCOMPARE(avisos.Avisos()[0].Texto, "Valor inválido para o campo " + std::string(c.Titulo) + ": '" + c.Mostrado +
                                               "' não é " + c.Esperado + ".");
        QCOMPARE(avisos.Avisos()[0].Parametros, std::string("cor=VERMELHO"));
        // Nothing that was typed is returned: the field holds what the dialog was shown with.
        QVERIFY2(f.DataSet()->FieldByName("x").Valor() == antes, contexto.c_str());
        if (data) {
            QVERIFY2(f.DataSet()->FieldByName("x").AsDataHora() == padrao, contexto.c_str());
        }
    }
}

void TFrmInspectorTeste::NumerosEDatasValidosDevolvidos()
{
    TFrmInspector f;
    Campo(f, "valor", "N", 12, "Valor")->Decimal = 2;
    Campo(f, "peso", "N", 12, "Peso")->Decimal = 3;
    Campo(f, "qtd", "N", 9, "Quantidade");
    Campo(f, "quando", "W", 0, "Quando");
    Campo(f, "dia", "D", 0, "Dia");
    const int r = Mostrar(f, [&](QWidget* w) {
        Digitar(w, "valor", "1.500,50"); // digits only: 150050 from the cents
        Digitar(w, "peso", "1.500,5");
        Digitar(w, "qtd", "1.500");
        Digitar(w, "quando", "251220261030");
        Digitar(w, "dia", "01/03/2026");
        Tecla(Qt::Key_F9);
    });
    QCOMPARE(r, int(QDialog::Accepted));
    const TkoTabela& d = *f.DataSet();
    QCOMPARE(d.FieldByName("valor").AsMoeda(), TkoMoeda::DeCentavos(150050));
    QCOMPARE(d.FieldByName("peso").AsMoeda(), TkoMoeda::DeCentavos(150050));
    QCOMPARE(d.FieldByName("qtd").AsInteger(), std::int64_t{1500});
    QCOMPARE(d.FieldByName("quando").AsDataHora(), TDataHora::Criar(2026, 12, 25, 10, 30, 0));
    QCOMPARE(d.FieldByName("dia").AsDataHora(), TDataHora::Criar(2026, 3, 1));
}

void TFrmInspectorTeste::ChecagemDoCampoAntesDoOK()
{
    for (TConfirmar como : {TConfirmar::F9, TConfirmar::Enter, TConfirmar::Clique}) {
        teste::TAvisosGravados avisos;
        TFrmInspector f;
        TCampo* a = Campo(f, "a", "C", 10, "A");
        a->ValidObj = [](TkoCampo& c) {
            if (c.AsString() == "RUIM") {
                throw ETecoro("Valor não aceito");
            }
        };
        std::vector<std::string> vistos;
        f.Valid = [&](TkoTabela& t) {
            vistos.push_back(t.FieldByName("a").AsString());
            if (vistos.size() == 1) {
                throw ETecoro("Período inválido");
            }
        };
        QStringList focos;
        const int r = Mostrar(f, [&](QWidget* w) {
            QTest::keyClicks(Focado(), "ruim");
            Confirmar(w, como);
            QTRY_COMPARE(avisos.Avisos().size(), std::size_t{1});
            QTRY_COMPARE(NomeFocado(), QString("a"));
            focos << NomeFocado();
            QTest::keyClicks(Focado(), "bom");
            Tecla(Qt::Key_F9); // the form's own check refuses once
            focos << (w->isVisible() ? NomeFocado() : QString());
            Tecla(Qt::Key_F9);
        });
        QCOMPARE(r, int(QDialog::Accepted));
        QCOMPARE(focos, QStringList({"a", "a"}));
        std::vector<std::string> textos, parametros;
        for (const auto& aviso : avisos.Avisos()) {
            textos.push_back(aviso.Texto);
            parametros.push_back(aviso.Parametros);
        }
        QCOMPARE(textos, (std::vector<std::string>{"Valor não aceito", "Período inválido"}));
        QCOMPARE(parametros, (std::vector<std::string>{"cor=VERMELHO", "cor=VERMELHO"}));
        QCOMPARE(vistos, (std::vector<std::string>{"BOM", "BOM"}));
        QCOMPARE(Texto(f, "a"), std::string("BOM"));
    }
}

void TFrmInspectorTeste::CancelarNaoConfereNemDevolve()
{
    const TDataHora padrao = TDataHora::Criar(2026, 12, 13);
    struct
    {
        const char* Campo;
        const char* Digitado;
    } casos[] = {{"dataini", "0113"}, {"valor", "1O0"}, {"a", "ruim"}};
    for (const auto& c : casos) {
        teste::TAvisosGravados avisos;
        TFrmInspector f;
        Campo(f, "dataini", "W", 0, "Data Inicial")->SetValor(padrao);
        TCampo* valor = Campo(f, "valor", "N", 12, "Valor");
        valor->Decimal = 2;
        valor->SetValor(TkoMoeda::DeReais(10));
        TCampo* a = Campo(f, "a", "C", 10, "A");
        a->SetValor(std::string("X"));
        a->ValidObj = [](TkoCampo& coluna) {
            if (coluna.AsString() == "RUIM") {
                throw ETecoro("Valor não aceito");
            }
        };
        const int r = Mostrar(f, [&](QWidget* w) {
            Digitar(w, c.Campo, c.Digitado);
            Tecla(Qt::Key_Escape);
        });
        QTest::qWait(50);
        QCOMPARE(r, int(QDialog::Rejected));
        QVERIFY2(avisos.Avisos().empty(), c.Campo);
        // The next show offers what the first one was shown with, and OK returns it.
        const int denovo = Mostrar(f, [&](QWidget*) { Tecla(Qt::Key_F9); });
        QCOMPARE(denovo, int(QDialog::Accepted));
        QVERIFY2(f.DataSet()->FieldByName("dataini").AsDataHora() == padrao, c.Campo);
        QVERIFY2(f.DataSet()->FieldByName("valor").AsMoeda() == TkoMoeda::DeReais(10), c.Campo);
        QVERIFY2(Texto(f, "a") == "X", c.Campo);
    }
}

// With the real message dialog, which takes the focus from the box: each way of confirming tells the refusal
// once, and the box keeps the focus.
void TFrmInspectorTeste::RecusaNaTelaApareceUmaVez()
{
    for (TConfirmar como : {TConfirmar::F9, TConfirmar::Enter, TConfirmar::Clique}) {
        teste::TAlertasNaTela alertas;
        TFrmInspector f;
        Campo(f, "nome", "C", 10, "Nome");
        Campo(f, "x", "N", 12, "Peso")->Decimal = 3;
        QString foco;
        Mostrar(f, [&](QWidget* w) {
            Digitar(w, "x", "12abc");
            Confirmar(w, como);
            QTRY_COMPARE(alertas.Alertas().size(), std::size_t{1});
            QTest::qWait(300); // a second dialog would be up by now
            foco = f.focusWidget() != nullptr ? f.focusWidget()->objectName() : QString();
            QTest::keyClick(w, Qt::Key_Escape);
        });
        QCOMPARE(alertas.Alertas().size(), std::size_t{1});
        QCOMPARE(alertas.Alertas()[0].Icone, QStringLiteral("Erro"));
        QCOMPARE(foco, QString("x"));
    }
}

QTEST_MAIN(TFrmInspectorTeste)
