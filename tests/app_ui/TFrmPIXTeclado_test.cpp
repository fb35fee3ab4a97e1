// The cashier's keyboard and the message dialogs of the main window, seen as the cashier sees them: the real
// message dialog answered with Enter, the menus opened with Alt and their letters, the refusals in red.
// moc cannot read the standard library headers these pull in; it does not need them.
#ifndef Q_MOC_RUN
#include "TJanelaTeste.h"

#include "app/ui/TFrmDevolucao.h"
#include "app/ui/TFrmPIX.h"
#include "app/ui/TkoAplicacao.h"
#include "app/ui/TkoAvisosPrograma.h"
#include "app/ui/TkoInstanciaPrograma.h"
#include "app/ui/TkoTamanhoTexto.h"
#include "app/ui/TkoTraducoes.h"
#include "domain/TkoRelogio.h"
#include "domain/TkoTransacao.h"
#include "forms/TAlerta2.h"
#include "forms/TkoAlertasNaTela.h"
#include "forms/TkoDialogoTeste.h"
#include "printing/ui/TkoConfigurarImpressora.h"
#include "settings/TkoConfiguracao.h"
#include "storage/TkoSQLite.h"
#include "support/TPortaLoopback.h"
#include "support/TkoTesteAmbiente.h"
#endif

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSet>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <memory>

namespace tecoro {

using teste::Controle;

namespace {

int StatusGravado(const std::string& pk)
{
    TkoTransacoes lista;
    const auto filtro = FiltroPorPK(pk);
    TkoSQLite().CarregarTransacoes(lista, filtro.Texto, filtro.Parametros);
    return lista.GetCount() == 1 ? lista.GetIndice(0)->Status : -1;
}

// The letter after "&" in a caption, upper-cased; empty when it has none.
QString Mnemonico(const QString& texto)
{
    const qsizetype e = texto.indexOf(u'&');
    return e >= 0 && e + 1 < texto.size() ? texto.mid(e + 1, 1).toUpper() : QString();
}

// After a dialog closes the window gets the keyboard back, as the window system gives it.
void Reativar(QWidget& janela)
{
    janela.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&janela));
}

QMenu* MenuDe(TFrmPIX& f, const QString& titulo)
{
    for (QAction* a : f.menuBar()->actions()) {
        if (a->menu() != nullptr && QString(a->text()).remove(u'&') == titulo) {
            return a->menu();
        }
    }
    qFatal("menu %s não encontrado", qPrintable(titulo));
}

// The controls under raiz that a keyboard or a pointer can use and that a screen reader cannot name (their
// object names). The parts item views and combo boxes make of themselves are theirs to name.
QStringList SemNome(QWidget& raiz)
{
    QStringList faltam;
    for (QWidget* w : raiz.findChildren<QWidget*>()) {
        const bool interativo =
            qobject_cast<QAbstractButton*>(w) != nullptr || qobject_cast<QLineEdit*>(w) != nullptr ||
            qobject_cast<QComboBox*>(w) != nullptr ||
            (qobject_cast<QAbstractItemView*>(w) != nullptr && qobject_cast<QHeaderView*>(w) == nullptr);
        bool parte = false;
        for (QWidget* p = w->parentWidget(); p != nullptr && p != &raiz; p = p->parentWidget()) {
            parte = parte || qobject_cast<QAbstractItemView*>(p) != nullptr || qobject_cast<QComboBox*>(p) != nullptr;
        }
        if (!interativo || parte || w->objectName().startsWith(QStringLiteral("qt_")) || !w->isVisibleTo(&raiz)) {
            continue;
        }
        QAccessibleInterface* i = QAccessible::queryAccessibleInterface(w);
        if (i == nullptr || i->text(QAccessible::Name).trimmed().isEmpty()) {
            faltam << (w->objectName().isEmpty() ? QString(w->metaObject()->className()) : w->objectName());
        }
    }
    return faltam;
}

// Shows the window, starts a charge with Alt+N and types valor in its amount box. The caller checks
// QTest::currentTestFailed() after it.
void NovaCobrancaPeloTeclado(TFrmPIX& f, const char* valor)
{
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QTest::keyClick(&f, Qt::Key_N, Qt::AltModifier);
    QTRY_COMPARE(f.Situacao(), TkoSituacao::kotNovo);
    QTest::keyClicks(Controle<QLineEdit>(f, "dbValor"), valor);
}

} // namespace

class TFrmPIXTecladoTeste : public QObject
{
    Q_OBJECT

private slots:
    void init() { FPasta = std::make_unique<teste::TPastaTemporaria>(); }

    void cleanup() { FPasta.reset(); }

    // A reflexive Enter on a question whose "Sim" undoes something answers "Não", and the dialog shows it.
    void enterNaPerguntaDeCancelarNaoCancela()
    {
        teste::GravarMeioJanela("m1", "Banco Um");
        teste::GravarTransacaoJanela("p1", kStatusPendente, Agora().IncMinutos(20), "copia-p1");
        teste::TAlertasNaTela alertas;
        TFrmPIX f;
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QTest::keyClick(&f, Qt::Key_E, Qt::AltModifier); // "Canc&elar"
        QTRY_COMPARE(alertas.Alertas().size(), std::size_t{1});
        const auto& pergunta = alertas.Alertas()[0];
        QCOMPARE(pergunta.Texto, QStringLiteral("Deseja cancelar a cobrança?"));
        QCOMPARE(pergunta.Botoes, (QStringList{"Sim", "Não"}));
        QCOMPARE(pergunta.Padrao, 2);
        QCOMPARE(pergunta.Resposta, QStringLiteral("Não"));
        QCOMPARE(pergunta.Icone, QStringLiteral("Pergunta"));
        QCOMPARE(StatusGravado("p1"), kStatusPendente);
        QCOMPARE(teste::TextoBanner(f), QStringLiteral("Aguardando Pagamento"));

        // Leaving: Enter stays.
        Reativar(f);
        QTest::keyClick(&f, Qt::Key_S, Qt::AltModifier);
        QTRY_COMPARE(alertas.Alertas().size(), std::size_t{2});
        QCOMPARE(alertas.Alertas()[1].Padrao, 2);
        QCOMPARE(alertas.Alertas()[1].Resposta, QStringLiteral("Não"));
        QVERIFY(f.isVisible());
    }

    // Every menu and entry has a letter of its own, and Alt with the menu's letter then the entry's letter runs
    // the entry: the lists, the printer settings and the master password need no mouse.
    void menusAbremPeloTeclado()
    {
        int impressora = 0, senha = 0, lista = 0;
        TkoTelasPrincipal telas;
        telas.ConfigurarImpressora = [&impressora] { ++impressora; };
        telas.TrocarSenha = [&senha] { ++senha; };
        teste::TAvisosGravados avisos;
        TFrmPIX f(telas);
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));

        // Letters taken by the window's buttons count too: Alt+letter must reach one thing only.
        QSet<QString> letrasDaBarra{"N", "C", "I", "E"};
        for (QAction* a : f.menuBar()->actions()) {
            const QString letra = Mnemonico(a->text());
            QVERIFY2(!letra.isEmpty(), qPrintable(a->text()));
            QVERIFY2(!letrasDaBarra.contains(letra) || letra == "S", qPrintable(a->text()));
            letrasDaBarra.insert(letra);
            if (a->menu() == nullptr) {
                continue;
            }
            QSet<QString> letras;
            for (QAction* entrada : a->menu()->actions()) {
                if (entrada->isSeparator()) {
                    continue;
                }
                const QString l = Mnemonico(entrada->text());
                QVERIFY2(!l.isEmpty() && !letras.contains(l), qPrintable(entrada->text()));
                letras.insert(l);
            }
        }
        for (QAction* a : Controle<QWidget>(f, "dbGridTransacoes")->actions()) {
            QVERIFY2(!Mnemonico(a->text()).isEmpty(), qPrintable(a->text()));
        }

        struct
        {
            Qt::Key Menu;
            const char* Titulo;
            Qt::Key Entrada;
            int* Contador;
        } casos[] = {{Qt::Key_O, "Configuração", Qt::Key_I, &impressora},
                     {Qt::Key_O, "Configuração", Qt::Key_S, &senha},
                     {Qt::Key_R, "Relatórios", Qt::Key_L, &lista}};
        for (const auto& c : casos) {
            const int antes = *c.Contador;
            if (c.Contador == &lista) {
                teste::AoAbrirDialogo([&lista](QWidget* w) {
                    ++lista;
                    QTest::keyClick(w, Qt::Key_Escape);
                });
            }
            QTest::keyClick(&f, c.Menu, Qt::AltModifier);
            QMenu* menu = MenuDe(f, c.Titulo);
            QTRY_VERIFY2(menu->isVisible(), c.Titulo);
            QTest::keyClick(menu, c.Entrada);
            QTRY_COMPARE(*c.Contador, antes + 1);
            QTRY_VERIFY(!menu->isVisible());
            Reativar(f);
        }
        QTest::keyClick(&f, Qt::Key_U, Qt::AltModifier);
        QTRY_VERIFY(MenuDe(f, "Utilitários")->isVisible());
        QTest::keyClick(MenuDe(f, "Utilitários"), Qt::Key_Escape);
    }

    // Alt with a letter is a command even where it cannot run now: it never becomes text in the boxes.
    void altComLetraNaoEscreveNasCaixas()
    {
        teste::GravarMeioJanela("m1", "Banco Um");
        teste::TAvisosGravados avisos;
        TFrmPIX f;
        NovaCobrancaPeloTeclado(f, "1250");
        if (QTest::currentTestFailed()) {
            return;
        }
        auto* valor = Controle<QLineEdit>(f, "dbValor");
        auto* comentario = Controle<QLineEdit>(f, "dbMensagem");
        comentario->setFocus();
        QTest::keyClicks(comentario, "Cafe");
        for (QLineEdit* caixa : {comentario, valor}) {
            caixa->setFocus();
            const QString antes = caixa->text();
            for (Qt::Key k : {Qt::Key_N, Qt::Key_U, Qt::Key_1}) {
                QTest::keyClick(caixa, k, Qt::AltModifier);
            }
            QCOMPARE(caixa->text(), antes);
        }
        QCOMPARE(comentario->text(), QStringLiteral("Cafe"));
        QCOMPARE(valor->text(), QStringLiteral("12,50"));
        QCOMPARE(f.Situacao(), TkoSituacao::kotNovo);
    }

    // A refusal is an error: red, with the error icon, whatever the command.
    void recusasEmVermelhoComIconeDeErro()
    {
        teste::GravarMeioJanela("m1", "Banco Um");
        teste::GravarTransacaoJanela("e1", kStatusExpirado, Agora().IncMinutos(-5), "copia-e1");
        teste::TAlertasNaTela alertas;
        TFrmPIX f;
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        struct
        {
            const char* Texto;
            std::function<void()> Acao;
        } casos[] = {
            {"Impressão não permitida.", [&f] { QTest::keyClick(&f, Qt::Key_I, Qt::AltModifier); }},
            {"Só um PIX recebido pode ser devolvido.", [&f] { QTest::keyClick(&f, Qt::Key_F8); }},
            {"Valor inválido",
             [&f] {
                 QTest::mouseClick(Controle<QPushButton>(f, "btNovo"), Qt::LeftButton);
                 QTest::keyClick(Controle<QLineEdit>(f, "dbValor"), Qt::Key_Return);
                 QTest::keyClick(Controle<QLineEdit>(f, "dbMensagem"), Qt::Key_Return);
             }},
            {"Ação não permitida", [&f] { f.btNovoClick(); }},
            {"Para selecionar outro meio de pagamento não pode estar no meio de uma transação",
             [&f] { QTest::keyClick(&f, Qt::Key_F10); }},
        };
        for (const auto& c : casos) {
            const std::size_t antes = alertas.Alertas().size();
            Reativar(f);
            c.Acao();
            QTRY_VERIFY2(alertas.Alertas().size() == antes + 1, c.Texto);
            const auto& a = alertas.Alertas().back();
            QCOMPARE(a.Texto, QString::fromUtf8(c.Texto));
            QVERIFY2(a.Icone == QStringLiteral("Erro"), c.Texto);
            QVERIFY2(a.Externa == QColor(255, 60, 60), c.Texto);
        }
    }

    // The payment method chosen last is the one of the next start.
    void meioEscolhidoVoltaNoProximoInicio()
    {
        teste::GravarMeioJanela("m1", "Banco Um");
        teste::GravarMeioJanela("m2", "Banco Dois");
        teste::TAvisosGravados avisos;
        {
            TFrmPIX f;
            QVERIFY(f.CodMeio().empty());
            f.show();
            QVERIFY(QTest::qWaitForWindowActive(&f));
            teste::EscolherNoFormularioAoAbrir("codmeio", QStringLiteral("Banco Dois"));
            QTest::keyClick(&f, Qt::Key_F10);
            QTRY_COMPARE(f.CodMeio(), std::string("m2"));
        }
        TFrmPIX denovo;
        QCOMPARE(denovo.CodMeio(), std::string("m2"));
        QCOMPARE(Controle<QLabel>(denovo, "LbDescrMeio")->text(), QStringLiteral("Banco Dois"));
        // Alt+N goes straight to the amount: no question about the method.
        int perguntas = 0;
        QTimer vigia;
        connect(&vigia, &QTimer::timeout, &vigia, [&perguntas] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                ++perguntas;
                w->close();
            }
        });
        vigia.start(10);
        denovo.show();
        QVERIFY(QTest::qWaitForWindowActive(&denovo));
        QTest::keyClick(&denovo, Qt::Key_N, Qt::AltModifier);
        QTRY_COMPARE(denovo.Situacao(), TkoSituacao::kotNovo);
        QCOMPARE(perguntas, 0);
    }

    // A service that never answers: the window says whom it awaits and for how long, keeps running its events,
    // and the clicks and keys of the wait run no second command.
    void esperaPeloServicoMostraOsSegundosSemTravar()
    {
        teste::TPortaLoopback mudo(teste::TPortaLoopback::TModo::Mudo);
        const std::string url = "http://127.0.0.1:" + std::to_string(mudo.Porta());
        FPasta->Escrever("config.ini", "[config]\r\nwDemo=SIM\r\n[Demonstracao]\r\nwServico=" + url +
                                           "\r\nwPagina=" + url +
                                           "/demonstracao/\r\nwTempoConexao=2500\r\n"
                                           "wTempoLimite=2500\r\n");
        teste::TAvisosGravados avisos;
        TFrmPIX f;
        NovaCobrancaPeloTeclado(f, "1000");
        if (QTest::currentTestFailed()) {
            return;
        }
        QString durante;
        bool visivel = false;
        QElapsedTimer relogio;
        qint64 quando = -1;
        QTimer::singleShot(1300, &f, [&] {
            quando = relogio.elapsed();
            if (auto* espera = f.findChild<QWidget*>("AguardandoResposta")) {
                visivel = espera->isVisible() && espera->windowOpacity() > 0.5;
                durante = Controle<QLabel>(*espera, "LbAguardando")->text();
            }
            // What a hurried cashier does while nothing seems to happen.
            QTest::mouseClick(Controle<QPushButton>(f, "btCancelar"), Qt::LeftButton);
            // Through the window system, as a keyboard sends them (a blocked window gets none).
            QTest::keyClick(f.windowHandle(), Qt::Key_E, Qt::AltModifier);
            QTest::mouseClick(Controle<QPushButton>(f, "btCriar"), Qt::LeftButton);
        });
        relogio.start();
        QTest::mouseClick(Controle<QPushButton>(f, "btCriar"), Qt::LeftButton);
        const qint64 total = relogio.elapsed();
        QVERIFY2(quando >= 0 && quando < total, qPrintable(QString("%1 de %2 ms").arg(quando).arg(total)));
        QVERIFY(visivel);
        QCOMPARE(durante, QStringLiteral("Aguardando a resposta do serviço de demonstração... 1 s"));
        QTest::qWait(200);
        QCOMPARE(f.Situacao(), TkoSituacao::kotNovo);
        QCOMPARE(avisos.Avisos().size(), std::size_t{1});
        QCOMPARE(avisos.Avisos()[0].Parametros, std::string("cor=VERMELHO"));
        QVERIFY(f.findChild<QWidget*>("AguardandoResposta") == nullptr);
    }

    // Closing counts what this counter follows at its next start: its payable pending charges and the ones the
    // bank has not confirmed; not one already shown expired, nor another counter's.
    void fechamentoContaOQueEsteCaixaSegue()
    {
        const TDataHora agora = Agora();
        teste::Gravar(teste::Transacao("p-futuro", kStatusPendente, agora, agora.IncMinutos(20)));
        teste::Gravar(teste::Transacao("p-vencido", kStatusPendente, agora.IncMinutos(-40), agora.IncMinutos(-10)));
        teste::Gravar(teste::Transacao("n1", kStatusNaoConfirmado, agora, agora.IncMinutos(20)));
        TkoTransacao outro = teste::Transacao("outro", kStatusPendente, agora, agora.IncMinutos(20));
        outro.Caixa = "OUTRO-CAIXA";
        teste::Gravar(outro);
        teste::TAvisosGravados avisos;
        avisos.Responder(2);
        TFrmPIX f;
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        f.close();
        QCOMPARE(avisos.Avisos().size(), std::size_t{1});
        QCOMPARE(avisos.Avisos()[0].Texto, std::string("Há 2 cobranças pendentes. Elas serão acompanhadas quando o "
                                                       "Tecoro for aberto novamente.\r\nEncerrar o Tecoro?"));
        QVERIFY(f.isVisible());
        avisos.Responder(1);
    }

    void inicioMostraACobrancaAindaPagavelOuNenhuma_data()
    {
        QTest::addColumn<QStringList>("linhas"); // pk:status:minutes to expiry
        QTest::addColumn<QString>("atual");      // the pk on screen, empty for none
        QTest::addColumn<QString>("banner");
        QTest::newRow("a pagável mais nova")
            << QStringList{"velha:3:-300", "p-antiga:1:5", "p-vencida:1:-1"} << "p-antiga"
            << "Aguardando Pagamento";
        QTest::newRow("nenhuma pagável") << QStringList{"p-vencida:1:-2", "r1:2:-100", "e1:3:-200"} << ""
                                         << "";
        // A payment already told is not news at the next start.
        QTest::newRow("recebida por último") << QStringList{"r-velha:2:-300", "r1:2:-100"} << ""
                                             << "";
        // A create the PSP has not answered yet stays in view until settled.
        QTest::newRow("não confirmada") << QStringList{"r1:2:-100", "nc:5:10"} << "nc"
                                        << "Não confirmado";
    }

    // After a restart the first banner is about a charge the customer may still pay, or there is none: never an
    // old charge's red "Expirado". A row the operator picks is shown as before.
    void inicioMostraACobrancaAindaPagavelOuNenhuma()
    {
        QFETCH(QStringList, linhas);
        QFETCH(QString, atual);
        QFETCH(QString, banner);
        const TDataHora agora = Agora();
        int i = 0;
        for (const QString& l : linhas) {
            const QStringList p = l.split(u':');
            teste::Gravar(teste::Transacao(p[0].toStdString(), p[1].toInt(), agora.IncMinutos(-60 + i++),
                                           agora.IncMinutos(p[2].toInt())));
        }
        teste::TAlertasNaTela alertas;
        TFrmPIX f;
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QTRY_VERIFY(f.Monitor() != nullptr);
        QCOMPARE(teste::TextoBanner(f), banner);
        auto* grade = Controle<QTableView>(f, "dbGridTransacoes");
        QCOMPARE(grade->currentIndex().isValid(), !atual.isEmpty());
        if (!atual.isEmpty()) {
            QCOMPARE(QString::fromStdString(f.CliTransacoes().FieldByName("pk").AsString()), atual);
            return;
        }
        // With no row on screen the commands have nothing to act on.
        QTest::keyClick(&f, Qt::Key_I, Qt::AltModifier);
        QTRY_COMPARE(alertas.Alertas().size(), std::size_t{1});
        QCOMPARE(alertas.Alertas()[0].Texto, QStringLiteral("Impressão não permitida."));
        QCOMPARE(Controle<QLineEdit>(f, "dbValor")->text(), QStringLiteral("0,00"));
        // Picked with the mouse, a row shows as always.
        const QRect celula = grade->visualRect(grade->model()->index(1, 0));
        QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, celula.center());
        QTRY_VERIFY(teste::TextoBanner(f).startsWith(QStringLiteral("PIX Recebido com sucesso")));
    }

    // A screen reader names every control the cashier can reach: the main window, its questions and the
    // screens it opens.
    void controlesTemNomeParaLeitorDeTela()
    {
        teste::GravarMeioJanela("m1", "Banco Um");
        teste::GravarMeioJanela("m2", "Banco Dois");
        teste::TAvisosGravados avisos;
        TFrmPIX f;
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QVERIFY2(SemNome(f).isEmpty(), qPrintable(SemNome(f).join(", ")));
        QStringList dialogo;
        teste::AoAbrirDialogo(
            [&dialogo](QWidget* w) {
                dialogo = SemNome(*w);
                QTest::keyClick(w, Qt::Key_Escape);
            },
            "tecoro::TFrmInspector");
        QTest::keyClick(&f, Qt::Key_F10);
        QTRY_VERIFY(!dialogo.isEmpty() || QApplication::activeModalWidget() == nullptr);
        QVERIFY2(dialogo.isEmpty(), qPrintable(dialogo.join(", ")));
        TFrmDevolucao devolucao(TkoMoeda::DeCentavos(1000), TkoMoeda::DeCentavos(1000), "Pão", &f);
        QVERIFY2(SemNome(devolucao).isEmpty(), qPrintable(SemNome(devolucao).join(", ")));
        TkoConfiguracao configuracao(&f);
        QVERIFY2(SemNome(configuracao).isEmpty(), qPrintable(SemNome(configuracao).join(", ")));
        TkoConfigurarImpressora impressora(&f);
        QVERIFY2(SemNome(impressora).isEmpty(), qPrintable(SemNome(impressora).join(", ")));
        QStringList alerta;
        teste::AoAbrirDialogo([&alerta](QWidget* w) {
            alerta = SemNome(*w);
            QTest::keyClick(w, Qt::Key_Escape);
        });
        MostrarAlerta(QStringLiteral("Deseja cancelar a cobrança?"), QStringLiteral("&Sim;&Não"),
                      QStringLiteral("btDefault=2"));
        QVERIFY2(alerta.isEmpty(), qPrintable(alerta.join(", ")));
    }

    // Qt's own dialogs speak Portuguese too.
    void dialogosDoQtEmPortugues()
    {
        QVERIFY(InstalarTraducoesQt());
        QFileDialog dialogo(nullptr, QStringLiteral("Salvar lista"));
        dialogo.setOption(QFileDialog::DontUseNativeDialog);
        dialogo.setAcceptMode(QFileDialog::AcceptSave);
        auto* botoes = dialogo.findChild<QDialogButtonBox*>();
        QVERIFY(botoes != nullptr);
        QCOMPARE(botoes->button(QDialogButtonBox::Cancel)->text().remove(u'&'), QStringLiteral("Cancelar"));
        QCOMPARE(botoes->button(QDialogButtonBox::Save)->text().remove(u'&'), QStringLiteral("Salvar"));
        QVERIFY(dialogo.findChild<QLabel*>("lookInLabel")->text() != QStringLiteral("Look in:"));
    }

    void tamanhoDoTextoDaConfiguracao_data()
    {
        QTest::addColumn<QString>("valor");
        QTest::addColumn<double>("fator");
        QTest::newRow("padrão") << "" << 1.0;
        QTest::newRow("150") << "150" << 1.5;
        QTest::newRow("acima do máximo") << "300" << 2.0;
        QTest::newRow("abaixo do mínimo") << "50" << 1.0;
        QTest::newRow("não numérico") << "grande" << 1.0;
    }

    // The setting of the text size becomes the toolkit's scale at the next start, unless the environment
    // already sets one.
    void tamanhoDoTextoDaConfiguracao()
    {
        QFETCH(QString, valor);
        QFETCH(double, fator);
        if (!valor.isEmpty()) {
            FPasta->Escrever("config.ini", "[config]\r\nwTamanhoTexto=" + valor.toStdString() + "\r\n");
        }
        QCOMPARE(FatorTamanhoTexto(), fator);
        const QByteArray antes = qgetenv("QT_SCALE_FACTOR");
        qunsetenv("QT_SCALE_FACTOR");
        AplicarTamanhoTexto();
        const QByteArray aplicado = qgetenv("QT_SCALE_FACTOR");
        qputenv("QT_SCALE_FACTOR", "1.75");
        AplicarTamanhoTexto();
        const QByteArray mantido = qgetenv("QT_SCALE_FACTOR");
        if (antes.isEmpty()) {
            qunsetenv("QT_SCALE_FACTOR");
        }
        else {
            qputenv("QT_SCALE_FACTOR", antes);
        }
        QCOMPARE(aplicado, fator == 1.0 ? QByteArray() : QByteArray::number(fator, 'f', 2));
        QCOMPARE(mantido, QByteArray("1.75"));
    }

    // The menu's "Tamanho do texto", by keyboard, keeps the choice as the scale of the next start.
    void tamanhoDoTextoPeloMenu()
    {
        teste::TAvisosGravados avisos;
        TFrmPIX f;
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        teste::EscolherNoFormularioAoAbrir("tamanho", QStringLiteral("150%"));
        QTest::keyClick(&f, Qt::Key_O, Qt::AltModifier);
        QMenu* menu = MenuDe(f, "Configuração");
        QTRY_VERIFY(menu->isVisible());
        QTest::keyClick(menu, Qt::Key_T);
        QTRY_COMPARE(FatorTamanhoTexto(), 1.5);
        QCOMPARE(avisos.Avisos().size(), std::size_t{1});
        QCOMPARE(avisos.Avisos()[0].Texto,
                 std::string("O novo tamanho do texto vale a partir da próxima abertura do Tecoro."));
    }

    // The database engine's English reaches the cashier as a Portuguese cause naming the file and what to
    // do; the original goes to the log.
    void erroDoBancoEmPortuguesComOArquivo()
    {
        teste::GravarTransacaoJanela("p1", kStatusPendente, Agora().IncMinutos(20), "copia-p1");
        teste::TAlertasNaTela alertas;
        InstalarAvisosDoPrograma();
        TFrmPIX f;
        FPasta->Escrever("database.sqlite", std::string(8192, 'x'));
        f.findChild<QAction*>("actAtualizar")->trigger(); // "Atualizar" (F5)
        QTRY_COMPARE(alertas.Alertas().size(), std::size_t{1});
        const QString texto = alertas.Alertas()[0].Texto;
        QVERIFY2(texto.contains(QStringLiteral("está danificado")), qPrintable(texto));
        QVERIFY2(texto.contains(QString::fromStdString(FPasta->Arquivo("database.sqlite"))), qPrintable(texto));
        QVERIFY2(!texto.contains(QStringLiteral("not a database")) && !texto.contains(QStringLiteral("malformed")),
                 qPrintable(texto));
        QCOMPARE(alertas.Alertas()[0].Icone, QStringLiteral("Erro"));
        const std::string log = FPasta->Ler("LogErros.txt");
        QVERIFY2(log.find("not a database") != std::string::npos || log.find("malformed") != std::string::npos,
                 log.c_str());
    }

    void inicioSemBancoAvisaEmPortugues_data()
    {
        QTest::addColumn<QString>("config");
        QTest::addColumn<bool>("danificado"); // the SQLite file holds no database
        QTest::addColumn<QString>("causa");
        QTest::addColumn<QString>("ingles");
        QTest::newRow("arquivo danificado") << "" << true << "está danificado"
                                            << "not a database";
        // Port 9 (discard) takes no connection on loopback.
        QTest::newRow("servidor recusa") << "[Banco]\r\nwTipo=PostgreSQL\r\nhost=127.0.0.1\r\nport=9\r\n"
                                         << false << "recusou a conexão"
                                         << "Connection refused";
    }

    // A start that cannot open the store tells why in Portuguese, naming the file or the server; the original
    // goes to the log.
    void inicioSemBancoAvisaEmPortugues()
    {
        QFETCH(QString, config);
        QFETCH(bool, danificado);
        QFETCH(QString, causa);
        QFETCH(QString, ingles);
        if (!config.isEmpty()) {
            FPasta->Escrever("config.ini", config.toStdString());
        }
        if (danificado) {
            FPasta->Escrever("database.sqlite", std::string(8192, 'x'));
        }
        teste::TAlertasNaTela alertas;
        InstalarAvisosDoPrograma();
        const std::unique_ptr<TFrmPIX> janela(AbrirJanelaPrincipal({}));
        QVERIFY(janela == nullptr);
        QCOMPARE(alertas.Alertas().size(), std::size_t{1});
        const QString texto = alertas.Alertas()[0].Texto;
        QVERIFY2(texto.contains(causa), qPrintable(texto));
        QVERIFY2(texto.contains(danificado ? QString::fromStdString(FPasta->Arquivo("database.sqlite"))
                                           : QStringLiteral("127.0.0.1")),
                 qPrintable(texto));
        QVERIFY2(!texto.contains(ingles, Qt::CaseInsensitive), qPrintable(texto));
        QCOMPARE(alertas.Alertas()[0].Icone, QStringLiteral("Erro"));
        const std::string log = FPasta->Ler("LogErros.txt");
        QVERIFY2(QString::fromStdString(log).contains(ingles, Qt::CaseInsensitive), log.c_str());
    }

    // The transfer library's English reaches the cashier as Portuguese advice naming the server; the original
    // goes to the log.
    void erroDaConexaoEmPortuguesComOServidor()
    {
        FPasta->Escrever("config.ini", "[config]\r\nwDemo=SIM\r\n[Demonstracao]\r\nwServico=http://127.0.0.1:9\r\n"
                                       "wPagina=http://127.0.0.1:9/demonstracao/\r\n");
        teste::TAlertasNaTela alertas; // Enter answers: no contingency QR
        InstalarAvisosDoPrograma();
        TFrmPIX f;
        NovaCobrancaPeloTeclado(f, "1000");
        if (QTest::currentTestFailed()) {
            return;
        }
        QTest::mouseClick(Controle<QPushButton>(f, "btCriar"), Qt::LeftButton);
        QTRY_VERIFY(!alertas.Alertas().empty() && alertas.Alertas().back().Icone == QStringLiteral("Erro"));
        const QString texto = alertas.Alertas().back().Texto;
        QVERIFY2(texto.contains(QStringLiteral("127.0.0.1:9")), qPrintable(texto));
        for (const char* ingles : {"Failed to connect", "Couldn't connect", "Connection refused"}) {
            QVERIFY2(!texto.contains(QLatin1String(ingles), Qt::CaseInsensitive), qPrintable(texto));
        }
        const std::string log = FPasta->Ler("LogErros.txt");
        QVERIFY2(log.find("Failed to connect") != std::string::npos ||
                     log.find("Couldn't connect") != std::string::npos,
                 log.c_str());
    }

    // A second start brings the running window forward and says so, then ends.
    void segundoInicioTrazAJanelaEAvisa()
    {
        teste::TAvisosGravados avisos;
        const std::string nome = "TecoroTeste" + std::to_string(QRandomGenerator::global()->generate());
        TkoInstanciaPrograma primeira(nome);
        QVERIFY(primeira.Registrar());
        TFrmPIX f;
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        primeira.DefinirJanela(&f);
        f.showMinimized();
        QTRY_VERIFY(f.isMinimized());
        TkoInstanciaPrograma segunda(nome);
        QVERIFY(!segunda.Registrar());
        QCOMPARE(avisos.Avisos().size(), std::size_t{1});
        QCOMPARE(avisos.Avisos()[0].Texto,
                 std::string("O Tecoro já está aberto neste computador: a janela dele foi trazida para a frente."));
        QTRY_VERIFY(!f.isMinimized());
        QTRY_VERIFY(f.isActiveWindow());
    }

private:
    std::unique_ptr<teste::TPastaTemporaria> FPasta;
};

} // namespace tecoro

QTEST_MAIN(tecoro::TFrmPIXTecladoTeste)
#include "TFrmPIXTeclado_test.moc"
