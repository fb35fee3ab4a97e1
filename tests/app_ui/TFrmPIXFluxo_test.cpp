// The operator's flow through the real main window: payments heard and shown while the next charge is
// typed, the whole charge from the keyboard, settings used at once, the WhatsApp address, the countdown,
// and leaving with charges pending.
// moc cannot read the standard library headers these pull in; it does not need them.
#ifndef Q_MOC_RUN
#include "TJanelaTeste.h"
#include "TServicoDemoTeste.h"

#include "app/TkoConsultaCobranca.h"
#include "app/TkoTecoroCobrancaDemo.h"
#include "app/ui/TFrmPIX.h"
#include "app/ui/TkoTocadorSons.h"
#include "domain/TkoRelogio.h"
#include "forms/TAlerta2.h"
#include "forms/TkoDialogoTeste.h"
#include "support/TkoTesteAmbiente.h"

#include <httplib.h>
#endif

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QSoundEffect>
#include <QTableView>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

#include <memory>
#include <sys/stat.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace tecoro {

using teste::ConfigDemo;
using teste::Controle;
using teste::TextoBanner;

namespace {

const QString kPagamento = QStringLiteral(":/tecoro/sons/pagamento.wav");
const QString kExpiracao = QStringLiteral(":/tecoro/sons/expiracao.wav");
const QString kAlerta = QStringLiteral(":/tecoro/sons/alerta.wav");

int StatusGravado(const std::string& pk)
{
    TkoTransacoes lista;
    const auto filtro = FiltroPorPK(pk);
    TkoSQLite().CarregarTransacoes(lista, filtro.Texto, filtro.Parametros);
    return lista.GetCount() ? lista.GetIndice(0)->Status : 0;
}

// Types the text key by key; letters outside ASCII come as keys with their text, as a keyboard layout sends them.
void Digitar(QWidget* w, const QString& texto)
{
    for (const QChar c : texto) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(w, c.toLatin1());
        }
        else {
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

} // namespace

class TFrmPIXFluxoTeste : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        FPasta = std::make_unique<teste::TPastaTemporaria>();
        FAvisos = std::make_unique<teste::TAvisosGravados>();
        FTocados.clear();
        FSons = std::make_unique<TkoTocadorSons>([this](const QString& recurso) { FTocados << recurso; });
        FSons->Instalar();
    }

    void cleanup()
    {
        FSons.reset();
        FDemo.reset();
        FAvisos.reset();
        FPasta.reset();
    }

    // The audio library's threads are still winding down while the process exits, and the leak checker's
    // tracer can trip over a thread that is halfway gone. Checked here, with them idle, the same memory is
    // covered and the check at exit is skipped.
    void cleanupTestCase()
    {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_do_leak_check();
#endif
    }

    // The charge typed and created from the keyboard; a payment that arrives while the next one is typed
    // chimes and shows a notice that keeps the typing where it was; the grid catches up on return.
    void pagamentoDuranteNovoTocaEAvisaSemPerderODigitado()
    {
        IniciarServicoDemo();
        FPasta->Escrever("config.ini", ConfigDemo(FDemo->Url()));
        TFrmPIX f;
        f.DefinirEsperaMonitor(100, 20);
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QTRY_VERIFY(f.Monitor() != nullptr);

        auto* valor = Controle<QLineEdit>(f, "dbValor");
        QTest::mouseClick(Controle<QPushButton>(f, "btNovo"), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), valor);
        QTest::keyClicks(QApplication::focusWidget(), "25,90");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("dbMensagem"));
        Digitar(QApplication::focusWidget(), QStringLiteral("Pão de queijo"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(f.Situacao(), TkoSituacao::kotBrowse);
        TkoTabela& vista = f.CliTransacoes();
        QCOMPARE(vista.FieldByName("status").AsInteger(), std::int64_t{kStatusPendente});
        QCOMPARE(vista.FieldByName("valor").AsMoeda(), TkoMoeda::DeCentavos(2590));
        QCOMPARE(vista.FieldByName("comentario").AsString(), std::string("Pão de queijo"));
        const std::string pk = vista.FieldByName("pk").AsString();
        const std::string txid = vista.FieldByName("txid").AsString();

        QTest::mouseClick(Controle<QPushButton>(f, "btNovo"), Qt::LeftButton);
        QTest::keyClicks(QApplication::focusWidget(), "12");
        httplib::Client pagina("127.0.0.1", FDemo->Porta());
        const auto r = pagina.Post("/v1/demonstracao/pagamento", "{\"txid\":\"" + txid + "\"}", "application/json");
        QVERIFY(r && r->status == 200);

        QTRY_VERIFY_WITH_TIMEOUT(f.findChild<QWidget*>("AvisoPagamento") != nullptr, 20000);
        auto* aviso = Controle<QWidget>(f, "AvisoPagamento");
        QVERIFY(aviso->isVisible());
        QCOMPARE(Controle<QListWidget>(f, "ListaAvisoPagamento")->item(0)->text(),
                 QStringLiteral("PIX recebido: R$ 25,90 — Pão de queijo"));
        QCOMPARE(FTocados, QStringList{kPagamento});
        QCOMPARE(f.Situacao(), TkoSituacao::kotNovo);
        QVERIFY(f.isActiveWindow());
        QCOMPARE(QApplication::focusWidget(), valor);
        QTest::keyClicks(QApplication::focusWidget(), "34");
        QCOMPARE(valor->text(), QStringLiteral("12,34"));
        // Nothing under the typing moved: the view waits for browse.
        QCOMPARE(vista.FieldByName("status").AsInteger(), std::int64_t{kStatusPendente});

        QTest::mouseClick(Controle<QPushButton>(f, "btCancelar"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(vista.FieldByName("status").AsInteger(), std::int64_t{kStatusRecebido}, 2000);
        QCOMPARE(vista.FieldByName("pk").AsString(), pk);
        QVERIFY(TextoBanner(f).startsWith(QStringLiteral("PIX Recebido com sucesso: R$ 25,90")));
        QCOMPARE(FTocados, QStringList{kPagamento}); // one chime per payment
    }

    // Four payments in a row while the next charge is typed: each stays listed with its amount and comment,
    // under a title that names them as earlier charges, until the cashier marks them seen (Alt+V).
    void pagamentosSeguidosFicamListadosAteVistos()
    {
        IniciarServicoDemo();
        FPasta->Escrever("config.ini", ConfigDemo(FDemo->Url()));
        TFrmPIX f;
        f.DefinirEsperaMonitor(100, 20);
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QTRY_VERIFY(f.Monitor() != nullptr);
        const QStringList valores{"75,50", "1.000,00", "3,20", "12,00"};
        // Near the comment's limit: each payment takes more than one line.
        const QString pedido =
            QStringLiteral(" da mesa 7: dois cafés, um pão de queijo, bolo de fubá, suco de laranja e água");
        std::vector<std::string> txids;
        for (const QString& v : valores) {
            QTest::mouseClick(Controle<QPushButton>(f, "btNovo"), Qt::LeftButton);
            QTest::keyClicks(QApplication::focusWidget(), QString(v).remove(u'.').remove(u','));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            Digitar(QApplication::focusWidget(), "item " + v + pedido);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QVERIFY2(f.Situacao() == TkoSituacao::kotBrowse,
                     FAvisos->Avisos().empty() ? qPrintable(v) : FAvisos->Avisos().back().Texto.c_str());
            txids.push_back(f.CliTransacoes().FieldByName("txid").AsString());
        }
        QTest::mouseClick(Controle<QPushButton>(f, "btNovo"), Qt::LeftButton);
        QTest::keyClicks(QApplication::focusWidget(), "100000");
        httplib::Client pagina("127.0.0.1", FDemo->Porta());
        for (const std::string& txid : txids) {
            const auto r = pagina.Post("/v1/demonstracao/pagamento", "{\"txid\":\"" + txid + "\"}", "application/json");
            QVERIFY(r && r->status == 200);
        }
        QTRY_VERIFY_WITH_TIMEOUT(f.findChild<QListWidget*>("ListaAvisoPagamento") != nullptr, 30000);
        auto* lista = Controle<QListWidget>(f, "ListaAvisoPagamento");
        QTRY_COMPARE_WITH_TIMEOUT(lista->count(), 4, 30000);
        QStringList linhas;
        for (int i = 0; i < lista->count(); ++i) {
            linhas << lista->item(i)->text();
        }
        linhas.sort();
        QStringList esperadas;
        for (const QString& v : valores) {
            esperadas << "PIX recebido: R$ " + v + " — item " + v + pedido;
        }
        esperadas.sort();
        QCOMPARE(linhas, esperadas);
        QCOMPARE(Controle<QLabel>(f, "TituloAvisoPagamento")->text(),
                 QStringLiteral("4 pagamentos recebidos de cobranças anteriores:"));
        auto* aviso = Controle<QWidget>(f, "AvisoPagamento");
        QVERIFY(aviso->isVisible());
        // Nothing of it covers the charge being typed nor the QR code's place.
        QVERIFY(!aviso->geometry().intersects(Controle<QWidget>(f, "PnCobranca")->geometry()));
        QVERIFY(!aviso->geometry().intersects(Controle<QWidget>(f, "PnQRCode")->geometry()));
        QCOMPARE(Controle<QLineEdit>(f, "dbValor")->text(), QStringLiteral("1.000,00"));
        // Each line whole in view, none scrolled out nor cut by the frame.
        for (int i = 0; i < lista->count(); ++i) {
            QVERIFY2(lista->viewport()->rect().contains(lista->visualItemRect(lista->item(i))),
                     qPrintable(lista->item(i)->text()));
        }
        // A busy cashier looks up late, or touches the list by chance: the payments wait for "Visto" all the
        // same, longer than a notice that fades on its own would last.
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, lista->visualItemRect(lista->item(0)).center());
        QTest::qWait(10500);
        QVERIFY(aviso->isVisible());
        QCOMPARE(lista->count(), 4);
        QTest::keyClick(&f, Qt::Key_V, Qt::AltModifier);
        QTRY_VERIFY(!aviso->isVisible());
        QCOMPARE(lista->count(), 0);
        QCOMPARE(f.Situacao(), TkoSituacao::kotNovo);
    }

    void sonsDeCadaDesfecho_data()
    {
        QTest::addColumn<QString>("config");
        QTest::addColumn<QStringList>("esperados");
        QTest::newRow("ligados") << QString() << QStringList{kAlerta, kExpiracao, kPagamento};
        QTest::newRow("desligados") << QStringLiteral("wSom=NAO\r\n") << QStringList{};
    }

    // A payment chimes, an expiry sounds another tone, an error notice sounds the alert through the same
    // player; "wSom=NAO" silences all three.
    void sonsDeCadaDesfecho()
    {
        QFETCH(QString, config);
        QFETCH(QStringList, esperados);
        IniciarServicoDemo();
        FPasta->Escrever("config.ini", ConfigDemo(FDemo->Url(), config.toStdString()));
        for (const char* txid : {"paga", "vencida"}) {
            TkoTecoroCobrancaDemo c;
            c.TxID = txid;
            c.Valor = TkoMoeda::DeCentavos(500);
            QVERIFY2(c.CriarCobranca(), c.Erro.c_str());
            TkoTransacao t;
            t.PK = std::string("pk-") + txid;
            t.TxID = txid;
            t.CodMeio = "sem-meio";
            t.DataHora = Agora();
            t.Valor = c.Valor;
            t.Status = kStatusPendente;
            t.DataExpiracao = Agora().IncMinutos(std::string(txid) == "paga" ? 10 : -1);
            TkoSQLite().GravarTransacao(t);
        }
        httplib::Client pagina("127.0.0.1", FDemo->Porta());
        QVERIFY(pagina.Post("/v1/demonstracao/pagamento", R"({"txid":"paga"})", "application/json"));

        TFrmPIX f;
        f.show();
        QTRY_VERIFY_WITH_TIMEOUT(
            StatusGravado("pk-paga") == kStatusRecebido && StatusGravado("pk-vencida") == kStatusExpirado, 20000);
        // The window has taken both outcomes once its view holds no pending row; one more tick for the last.
        QTRY_VERIFY(f.CliTransacoes().FieldByName("status").AsInteger() != kStatusPendente);
        QTest::qWait(100);
        teste::AoAbrirDialogo([](QWidget* w) { w->close(); }, "tecoro::TAlerta2");
        MostrarAlerta(QStringLiteral("Falha de teste"), QStringLiteral("&OK"), QStringLiteral("cor=VERMELHO"));
        FTocados.sort();
        QCOMPARE(FTocados, esperados);
    }

    // The sounds are WAV resources Qt Multimedia can load, and differ from one another.
    void sonsSaoRecursosWav()
    {
        QSet<QByteArray> conteudos;
        for (const TkoSom som : {TkoSom::Pagamento, TkoSom::Expiracao, TkoSom::Alerta}) {
            QSoundEffect efeito;
            efeito.setSource(QUrl(QStringLiteral("qrc") + TkoTocadorSons::Recurso(som)));
            QTRY_VERIFY(efeito.status() != QSoundEffect::Loading);
            QCOMPARE(efeito.status(), QSoundEffect::Ready);
            QFile arquivo(TkoTocadorSons::Recurso(som));
            QVERIFY(arquivo.open(QIODevice::ReadOnly));
            conteudos.insert(arquivo.readAll());
        }
        QCOMPARE(conteudos.size(), 3);
        // Through the speakers: loads on first use and never blocks without an audio device.
        FSons.reset();
        TkoTocadorSons alto;
        alto.Instalar();
        QVERIFY(!alto.SaidaCarregada()); // nothing of the audio is loaded before the first sound
        TocarSom(TkoSom::Pagamento);
        QVERIFY(alto.SaidaCarregada()); // the module beside the executable
        Bipe();
        QTest::qWait(200);
    }

    // Every button shows where the focus is, even when the focus did not come from the keyboard.
    void botoesMostramOFoco()
    {
        teste::GravarMeioJanela("m1", "Conta");
        teste::GravarTransacaoJanela("p1", kStatusPendente, Agora().IncMinutos(10), "copia-p1");
        TFrmPIX f;
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        auto marca = [&f](const char* nome, QWidget* outro) {
            auto* b = Controle<QPushButton>(f, nome);
            outro->setFocus();
            QTest::qWait(20);
            const QImage sem = b->grab().toImage();
            b->setFocus();
            QTest::qWait(20);
            return b->hasFocus() && b->grab().toImage() != sem;
        };
        auto* grade = Controle<QTableView>(f, "dbGridTransacoes");
        for (const char* nome : {"btNovo", "btImprimir", "btCancelar", "btWhatsApp", "btCopiaECola"}) {
            QVERIFY2(marca(nome, grade), nome);
        }
        QTest::mouseClick(Controle<QPushButton>(f, "btNovo"), Qt::LeftButton);
        QVERIFY(marca("btCriar", Controle<QLineEdit>(f, "dbValor")));
    }

    // Tab goes through the commands and takes the grid as one stop; "Copiar" and "WhatsApp" have keys,
    // named in their tooltips.
    void tabEAtalhos()
    {
        teste::GravarTransacaoJanela("p1", kStatusPendente, Agora().IncMinutos(10), "copia-p1");
        teste::GravarTransacaoJanela("p2", kStatusPendente, Agora().IncMinutos(20), "copia-p2");
        TFrmPIX f;
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        Controle<QPushButton>(f, "btNovo")->setFocus();
        QStringList caminho;
        for (int i = 0; i < 7; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            caminho << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(caminho, (QStringList{"btImprimir", "btCancelar", "btWhatsApp", "btCopiaECola", "dbGridTransacoes",
                                       "btNovo", "btImprimir"}));

        auto* copiar = Controle<QPushButton>(f, "btCopiaECola");
        QVERIFY2(copiar->toolTip().contains(copiar->shortcut().toString()), qPrintable(copiar->toolTip()));
        auto* whatsApp = Controle<QPushButton>(f, "btWhatsApp");
        QVERIFY(!whatsApp->shortcut().isEmpty() && whatsApp->shortcut() != copiar->shortcut());
        QVERIFY2(whatsApp->toolTip().contains(whatsApp->shortcut().toString()), qPrintable(whatsApp->toolTip()));

        QGuiApplication::clipboard()->setText("antes");
        const QKeyCombination tecla = copiar->shortcut()[0];
        QTest::keyClick(&f, tecla.key(), tecla.keyboardModifiers());
        // The newest pending charge is the current row.
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("copia-p2"));
    }

    // The Pix Copia e Cola text travels whole: "#", "&", "+", "%" and accents read back unchanged through a
    // URL parser. The WhatsApp key opens the sender.
    void whatsAppCodificaOTexto()
    {
        const std::string texto = "https://pagina.example/demonstracao/#/tx1/12,34/Caf%C3%A9 & leite+1 100% ção";
        teste::GravarTransacaoJanela("p1", kStatusPendente, Agora().IncMinutos(10), texto);
        const std::string saida = FPasta->Arquivo("endereco.txt");
        FPasta->Escrever("navegador.sh", "#!/bin/sh\nprintf '%s' \"$1\" > '" + saida + "'\n");
        chmod(FPasta->Arquivo("navegador.sh").c_str(), 0700);
        setenv("TECORO_NAVEGADOR", FPasta->Arquivo("navegador.sh").c_str(), 1);
        TFrmPIX f;
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        teste::AoAbrirDialogo(
            [](QWidget* w) {
                QTest::keyClicks(QApplication::focusWidget(), "(11) 98765-4321");
                QTest::keyClick(w, Qt::Key_F9);
            },
            "tecoro::TFrmInspector");
        const QKeyCombination tecla = Controle<QPushButton>(f, "btWhatsApp")->shortcut()[0];
        QTest::keyClick(&f, tecla.key(), tecla.keyboardModifiers());
        QTRY_VERIFY(!FPasta->Ler("endereco.txt").empty());
        unsetenv("TECORO_NAVEGADOR");

        const QString endereco = QString::fromStdString(FPasta->Ler("endereco.txt"));
        QVERIFY2(endereco.startsWith("https://api.whatsapp.com/send/?phone=+5511987654321&text="),
                 qPrintable(endereco));
        for (const char* codigo : {"%23", "%26", "%2B", "%25", "%C3%A7", "%20"}) {
            QVERIFY2(endereco.contains(QLatin1String(codigo)), codigo);
        }
        const QUrl url(endereco, QUrl::StrictMode);
        QVERIFY2(url.isValid(), qPrintable(url.errorString()));
        QVERIFY(!url.hasFragment());
        const QUrlQuery consulta(url);
        QCOMPARE(consulta.queryItemValue("text", QUrl::FullyDecoded), QString::fromStdString(texto));
        QCOMPARE(consulta.queryItemValue("phone", QUrl::FullyDecoded), QStringLiteral("+5511987654321"));
    }

    // No countdown while the next charge is typed; at zero the banner turns at once, before the monitor
    // has recorded anything.
    void contagemSoComPendenteEZeroMudaOBanner()
    {
        teste::TRelogioFalso relogio(TDataHora::Criar(2026, 12, 13, 10, 0, 0));
        teste::GravarMeioJanela("m1", "Conta");
        teste::GravarTransacaoJanela("p1", kStatusPendente, Agora().IncSegundos(5), "copia-p1");
        TFrmPIX f;
        f.show();
        auto* timer = Controle<QLabel>(f, "LbTimer");
        QTRY_VERIFY(timer->isVisible());
        QCOMPARE(timer->text(), QStringLiteral("00:00:05"));

        QTest::mouseClick(Controle<QPushButton>(f, "btNovo"), Qt::LeftButton);
        QCOMPARE(f.Situacao(), TkoSituacao::kotNovo);
        QTRY_VERIFY(timer->isHidden());
        QTest::qWait(120);
        QVERIFY(timer->isHidden());
        QTest::mouseClick(Controle<QPushButton>(f, "btCancelar"), Qt::LeftButton);
        QTRY_VERIFY(timer->isVisible());
        QCOMPARE(TextoBanner(f), QStringLiteral("Aguardando Pagamento"));
        QVERIFY(Controle<QLabel>(f, "imgQrCode")->isVisible());

        relogio.Avancar(std::chrono::seconds(5));
        QTRY_COMPARE(TextoBanner(f), QStringLiteral("Expirado"));
        QCOMPARE(timer->text(), QStringLiteral("00:00:00"));
        QVERIFY(Controle<QLabel>(f, "imgQrCode")->isHidden());
        QCOMPARE(StatusGravado("p1"), kStatusPendente);
        // Nothing of the expired charge reaches a customer any more: no copy, no slip to pay.
        QGuiApplication::clipboard()->setText(QStringLiteral("antes"));
        f.btCopiaEColaClick();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("antes"));
        QVERIFY(FAvisos->Avisos().empty());
        QTest::mouseClick(Controle<QPushButton>(f, "btImprimir"), Qt::LeftButton);
        QCOMPARE(FAvisos->Avisos().size(), std::size_t{1});
        QCOMPARE(FAvisos->Avisos().back().Texto, std::string("Impressão não permitida."));
    }

    // Leaving with charges pending tells how many and lets the operator stay; without any, the title bar
    // closes at once.
    void sairComPendentesDizQuantas()
    {
        {
            TFrmPIX f;
            f.show();
            QVERIFY(f.close());
            QVERIFY(FAvisos->Avisos().empty());
        }
        teste::GravarTransacaoJanela("p1", kStatusPendente, Agora().IncMinutos(10), "c1");
        teste::GravarTransacaoJanela("p2", kStatusPendente, Agora().IncMinutos(10), "c2");
        TFrmPIX f;
        f.show();
        FAvisos->Responder(2); // "Não": stay
        QVERIFY(!f.close());
        QVERIFY(f.isVisible());
        QCOMPARE(FAvisos->Avisos().size(), std::size_t{1});
        QCOMPARE(FAvisos->Avisos().back().Texto,
                 std::string("Há 2 cobranças pendentes. Elas serão acompanhadas quando o Tecoro for aberto "
                             "novamente.\r\nEncerrar o Tecoro?"));
        QCOMPARE(FAvisos->Avisos().back().Opcoes, std::string("&Sim;&Não"));

        FAvisos->Responder(1);
        Controle<QAction>(f, "actSair")->trigger();
        QVERIFY(!f.isVisible());
        QCOMPARE(FAvisos->Avisos().size(), std::size_t{2}); // asked once for this close
    }

    // Payment methods saved on the first-run screen, and later through "Configurar", are used at once.
    void configuracaoValeSemReiniciar()
    {
        int aberturas = 0;
        TkoTelasPrincipal telas;
        telas.ConfigurarMeios = [&aberturas] {
            if (++aberturas == 1) {
                teste::GravarMeioJanela("m1", "Conta Nova");
            }
            else {
                // The first method deleted, another one added.
                auto meios = TkoClients::CriaCliMeioPgto();
                meios->Append();
                meios->FieldByName("cod").SetAsString("m2");
                meios->FieldByName("descricao").SetAsString("Conta Dois");
                meios->FieldByName("timeout").SetAsInteger(30);
                meios->Post();
                TkoSQLite().GravarMeioPgto(*meios);
            }
            return true;
        };
        TFrmPIX f(telas);
        f.DefinirEsperaMonitor(250, 20);
        f.show();
        QTRY_COMPARE(aberturas, 1); // no company, no method: the settings open at the first activation
        QCOMPARE(f.CodMeio(), std::string("m1"));
        QCOMPARE(Controle<QLabel>(f, "LbDescrMeio")->text(), QStringLiteral("Conta Nova"));
        f.btNovoClick(); // straight in: the method is chosen, no picker
        QCOMPARE(f.Situacao(), TkoSituacao::kotNovo);
        f.btCancelarClick();

        QTRY_VERIFY(f.Monitor() != nullptr);
        Controle<QAction>(f, "actConfigurar")->trigger();
        QCOMPARE(aberturas, 2);
        QCOMPARE(f.CodMeio(), std::string("m2"));
        QCOMPARE(Controle<QLabel>(f, "LbDescrMeio")->text(), QStringLiteral("Conta Dois"));
    }

private:
    void IniciarServicoDemo()
    {
        FDemo = std::make_unique<teste::TServicoDemoTeste>(FPasta->Arquivo("demo.sqlite"));
    }

    std::unique_ptr<teste::TPastaTemporaria> FPasta;
    std::unique_ptr<teste::TAvisosGravados> FAvisos;
    std::unique_ptr<teste::TServicoDemoTeste> FDemo;
    std::unique_ptr<TkoTocadorSons> FSons;
    QStringList FTocados;
};

} // namespace tecoro

QTEST_MAIN(tecoro::TFrmPIXFluxoTeste)
#include "TFrmPIXFluxo_test.moc"
