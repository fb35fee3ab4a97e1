// The main window driven as the operator drives it: buttons, menu, grid, with the real store in a temporary
// program folder and, in demonstration mode, the real demonstration service on loopback.
// moc cannot read the standard library headers these pull in; it does not need them.
#ifndef Q_MOC_RUN
#include "TJanelaTeste.h"
#include "TServicoDemoTeste.h"

#include "app/TkoConsultaCobranca.h"
#include "app/ui/TFrmPIX.h"
#include "app/ui/TkoEstiloPrograma.h"
#include "app/ui/TkoGridLayout.h"
#include "domain/TkoClients.h"
#include "domain/TkoRelogio.h"
#include "domain/TkoTransacao.h"
#include "forms/TAlerta2.h"
#include "forms/TkoDialogoTeste.h"
#include "storage/TkoSQLite.h"
#include "support/TQRCodeTeste.h"
#include "support/TkoTesteAmbiente.h"
#include "support/pki/TSimuladorPSP.h"

#include <httplib.h>
#endif

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <fstream>
#include <memory>
#include <optional>
#include <sys/stat.h>

namespace tecoro {

using teste::Controle;
using teste::Gravar;
using teste::TextoBanner;
using teste::Transacao;

// A Qt Test fixture for the main window; QtTest runs init and cleanup around each test, so each
// one starts with an empty temporary folder and recorder, and only tests that need the
// demonstration service create FDemo.
class TFrmPIXTeste : public QObject
{
    Q_OBJECT

private slots:
    // FDemo is not created here: it stays null unless a test starts the service.
    void init()
    {
        FPasta = std::make_unique<teste::TPastaTemporaria>();
        FAvisos = std::make_unique<teste::TAvisosGravados>();
    }

    void cleanup()
    {
        // Resetting a null FDemo is harmless; the service goes before the folder that holds its
        // database.
        FDemo.reset();
        FAvisos.reset();
        FPasta.reset();
    }

    // An empty store: no rows, no banner, no countdown, "-" for the method, creation and the value
    // box disabled, and the window 894 pixels wide.
    void bancoVazioMostraJanelaLimpa()
    {
        TFrmPIX f;
        QCOMPARE(f.CliTransacoes().RecordCount(), 0);
        QCOMPARE(TextoBanner(f), QString());
        QVERIFY(!Controle<QLabel>(f, "LbTimer")->isVisible());
        QCOMPARE(Controle<QLabel>(f, "LbDescrMeio")->text(), QStringLiteral("-"));
        QVERIFY(!Controle<QPushButton>(f, "btCriar")->isEnabled());
        QVERIFY(!Controle<QLineEdit>(f, "dbValor")->isEnabled());
        QCOMPARE(f.size().width(), 894);
    }

    // A 300-day-old received row, and a history file of 4096 "x" bytes that is not a database.
    void historicoDanificadoAvisaESegueComOMonitor()
    {
        Gravar(Transacao("velha", kStatusRecebido, Agora().IncDias(-300), Agora().IncDias(-300)));
        FPasta->Escrever("historico.sqlite", std::string(4096, 'x'));
        TFrmPIX f;
        f.show();
        // The start goes on: the monitor runs and the operator is told, in red, why nothing was archived.
        QTRY_VERIFY(f.Monitor() != nullptr);
        // Exactly one warning, in red, starting with the archive failure and naming the file; the
        // old row is still in the main store when loaded with an empty filter.
        QCOMPARE(FAvisos->Avisos().size(), std::size_t{1});
        const auto aviso = FAvisos->Avisos().front();
        QVERIFY2(aviso.Texto.starts_with("Os lançamentos antigos não foram arquivados."), aviso.Texto.c_str());
        QVERIFY2(aviso.Texto.find("historico.sqlite") != std::string::npos, aviso.Texto.c_str());
        QCOMPARE(aviso.Parametros, std::string("cor=VERMELHO"));
        TkoTransacoes linhas;
        TkoSQLite().CarregarTransacoes(linhas, "");
        QCOMPARE(linhas.GetCount(), 1);
    }

    // Six rows of mixed status and age; the grid keeps p-mes, pending for 30 days and not yet
    // expired, r-ontem and e-ontem from yesterday and c-hoje, and leaves out the received row from
    // three days ago and the expired one from two days ago.
    void visaoSeparaPorStatusEIdade()
    {
        const TDataHora agora = Agora();
        Gravar(Transacao("p-mes", kStatusPendente, agora.IncDias(-30), agora.IncMinutos(10)));
        Gravar(Transacao("r-3dias", kStatusRecebido, agora.IncDias(-3), agora));
        Gravar(Transacao("r-ontem", kStatusRecebido, agora.IncDias(-1), agora));
        Gravar(Transacao("e-ontem", kStatusExpirado, agora.IncDias(-1), agora));
        Gravar(Transacao("e-anteontem", kStatusExpirado, agora.IncDias(-2), agora));
        Gravar(Transacao("c-hoje", kStatusCancelado, agora, agora));
        TFrmPIX f;
        // The pending row is current: its QR code and banner show.
        QCOMPARE(TextoBanner(f), QStringLiteral("Aguardando Pagamento"));
        QVERIFY(!Controle<QLabel>(f, "imgQrCode")->pixmap().isNull());
        QStringList pks;
        for (f.CliTransacoes().First(); !f.CliTransacoes().Eof(); f.CliTransacoes().Next()) {
            pks << QString::fromStdString(f.CliTransacoes().FieldByName("pk").AsString());
        }
        // The comparison is order-sensitive: p-mes, the oldest row, comes first.
        QCOMPARE(pks, (QStringList{"p-mes", "r-ontem", "e-ontem", "c-hoje"}));
    }

    // 123450 cents gives the banner "R$ 1234,50", with no thousands dot, but only once the row is
    // picked.
    void linhaAtualMostraValorEStatus()
    {
        const TDataHora agora = Agora();
        Gravar(Transacao("r1", kStatusRecebido, agora, agora, 123450));
        TFrmPIX f;
        QCOMPARE(TextoBanner(f), QString()); // a payment already told is not shown again at start
        teste::EscolherLinha(f, 0);
        QCOMPARE(TextoBanner(f), QStringLiteral("PIX Recebido com sucesso: R$ 1234,50"));
        QCOMPARE(Controle<QLineEdit>(f, "dbMensagem")->text(), QStringLiteral("coment r1"));
        QVERIFY(Controle<QLabel>(f, "imgQrCode")->isHidden());
        auto* grade = Controle<QTableView>(f, "dbGridTransacoes");
        const QModelIndex celula = grade->model()->index(0, 0);
        // Received rows are painted green, RGB 131, 216, 188, and column 3 is headed "Comentario".
        QCOMPARE(grade->model()->data(celula, Qt::BackgroundRole).value<QColor>(), QColor(131, 216, 188));
        QCOMPARE(grade->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Comentario"));
    }

    // Seconds left until expiry and the countdown text: a charge 10 seconds past due shows
    // 00:00:00, and 90 seconds shows 00:01:30.
    void contagemRegressiva_data()
    {
        QTest::addColumn<int>("segundos");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("vencida") << -10 << "00:00:00";
        QTest::newRow("noventa segundos") << 90 << "00:01:30";
        QTest::newRow("vinte e cinco horas") << 25 * 3600 << "01:00:00";
    }

    void contagemRegressiva()
    {
        QFETCH(int, segundos);
        QFETCH(QString, esperado);
        teste::TRelogioFalso relogio(TDataHora::Criar(2026, 12, 13, 10, 0, 0));
        // A pending charge created now whose expiry is "segundos" away.
        Gravar(Transacao("p1", kStatusPendente, Agora(), Agora().IncSegundos(segundos)));
        TFrmPIX f;
        f.show();
        // Only the expired charge needs a click on its row before the countdown shows.
        if (segundos <= 0) {
            // A charge past its expiry is no news at start: the operator picks its row.
            QVERIFY(QTest::qWaitForWindowExposed(&f));
            auto* grade = Controle<QTableView>(f, "dbGridTransacoes");
            QTest::mouseClick(grade->viewport(), Qt::LeftButton, {},
                              grade->visualRect(grade->model()->index(0, 0)).center());
        }
        auto* timer = Controle<QLabel>(f, "LbTimer");
        // The countdown may appear after construction, so the check retries until it is visible.
        QTRY_VERIFY(timer->isVisible());
        QCOMPARE(timer->text(), esperado);
    }

    // With a single method stored, it is chosen without asking and shown by name.
    void novoComUmMeioEntraEmNovo_eValorZeroNaoCria()
    {
        teste::GravarMeioJanela("m1", "Conta Principal", "BB");
        TFrmPIX f;
        QCOMPARE(Controle<QLabel>(f, "LbDescrMeio")->text(), QStringLiteral("Conta Principal"));
        // New enters the new-charge state: the banner changes, the value box opens and the grid is
        // disabled.
        QTest::mouseClick(Controle<QPushButton>(f, "btNovo"), Qt::LeftButton);
        QCOMPARE(f.Situacao(), TkoSituacao::kotNovo);
        QCOMPARE(TextoBanner(f), QStringLiteral("Novo Recebimento"));
        QVERIFY(Controle<QLineEdit>(f, "dbValor")->isEnabled());
        QVERIFY(!Controle<QTableView>(f, "dbGridTransacoes")->isEnabled());

        // Creating with the untouched 0,00 gives a red "Valor inválido", stays in the new state
        // and stores nothing.
        QTest::mouseClick(Controle<QPushButton>(f, "btCriar"), Qt::LeftButton);
        QCOMPARE(FAvisos->Avisos().back().Texto, std::string("Valor inválido"));
        QCOMPARE(FAvisos->Avisos().back().Parametros, std::string("cor=VERMELHO"));
        QCOMPARE(f.Situacao(), TkoSituacao::kotNovo);
        TkoTransacoes todas;
        TkoSQLite().CarregarTransacoes(todas, "");
        QCOMPARE(todas.GetCount(), 0);

        // Cancel leaves the new state for browse.
        QTest::mouseClick(Controle<QPushButton>(f, "btCancelar"), Qt::LeftButton);
        QCOMPARE(f.Situacao(), TkoSituacao::kotBrowse);
    }

    void cancelarSoPerguntaEmPendente()
    {
        const TDataHora agora = Agora();
        Gravar(Transacao("r1", kStatusRecebido, agora, agora));
        {
            TFrmPIX f;
            // A received row is cancelled with no question asked.
            QTest::mouseClick(Controle<QPushButton>(f, "btCancelar"), Qt::LeftButton);
            QVERIFY(FAvisos->Avisos().empty());
            QCOMPARE(f.Situacao(), TkoSituacao::kotBrowse);
        }
        Gravar(Transacao("p1", kStatusPendente, agora, agora.IncMinutos(10)));
        TFrmPIX f;
        QCOMPARE(f.CliTransacoes().FieldByName("pk").AsString(), std::string("p1"));
        // "Não" is set as the answer before the click; the question defaults to it, so Enter also
        // declines, and the row stays pending.
        FAvisos->Responder(2); // "Não"
        QTest::mouseClick(Controle<QPushButton>(f, "btCancelar"), Qt::LeftButton);
        QCOMPARE(FAvisos->Avisos().back().Texto, std::string("Deseja cancelar a cobrança?"));
        QCOMPARE(FAvisos->Avisos().back().Opcoes, std::string("&Sim;&Não"));
        QCOMPARE(FAvisos->Avisos().back().Parametros, std::string("btDefault=2")); // Enter answers "Não"
        QCOMPARE(f.CliTransacoes().FieldByName("status").AsInteger(), std::int64_t{kStatusPendente});
    }

    void copiarSoEmPendente()
    {
        const TDataHora agora = Agora();
        Gravar(Transacao("r1", kStatusRecebido, agora, agora));
        TFrmPIX f;
        QGuiApplication::clipboard()->setText("antes");
        QTest::mouseClick(Controle<QPushButton>(f, "btCopiaECola"), Qt::LeftButton);
        // On a received row Copy does nothing: the clipboard still holds "antes".
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("antes"));
        Gravar(Transacao("p1", kStatusPendente, agora, agora.IncMinutos(10)));
        // The new pending row is reloaded and picked before copying, which puts its payload
        // "copia-p1" on the clipboard and tells the operator.
        f.AtualizarTransacoes();
        teste::EscolherLinha(f, 0);
        QTest::mouseClick(Controle<QPushButton>(f, "btCopiaECola"), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("copia-p1"));
        QCOMPARE(FAvisos->Avisos().back().Texto,
                 std::string("[Pix Copia e Cola]\r\nConteúdo Copiado para sua área de transferência."));
    }

    void payloadLongoInteiroNaTelaENaCopia()
    {
        // A 250-byte payload with a valid CRC, used both as the copy text and as the QR content.
        const std::string payload = teste::BRCodeLongo();
        QCOMPARE(payload.size(), std::size_t{250});
        QVERIFY(teste::CRCConfere(payload));
        TkoTransacao t = Transacao("p1", kStatusPendente, Agora(), Agora().IncMinutos(10));
        t.CopiaECola = payload;
        t.qrCode = payload;
        Gravar(t);
        TFrmPIX f;
        f.show();
        const QPixmap qr = Controle<QLabel>(f, "imgQrCode")->pixmap();
        QVERIFY(!qr.isNull());
        // What a payer's phone reads from the screen: the whole payload, with no byte-order mark before it.
        const QString pasta = QString::fromStdString(FPasta->Caminho().string());
        // Both the decoded text and the raw bytes read from the screen's QR image must equal the
        // payload.
        const auto lido = teste::LerQRCode(qr.toImage(), pasta);
        QCOMPARE(lido.Texto, payload);
        QCOMPARE(lido.Bytes, payload);
        QTest::mouseClick(Controle<QPushButton>(f, "btCopiaECola"), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text().toStdString(), payload);
    }

    void qrDaTelaEmPixelsInteirosEmTodoTamanho()
    {
        // As the customer's phone sees the screen: each length, plain and with accents, drawn at whole pixels
        // per module with its quiet zone, the largest that fits, and read back byte for byte by zbar.
        const int lado = 316;
        // Eight lengths from 100 to 512 bytes, each with a plain city and an accented one.
        for (const std::size_t tamanho : {100, 150, 230, 250, 300, 405, 450, 512}) {
            for (const std::string cidade : {"SAO PAULO", "MACEIÓ"}) {
                const std::string payload = teste::BRCodeDeTamanho(tamanho, cidade);
                const std::string caso = std::to_string(tamanho) + " " + cidade;
                QVERIFY2(payload.size() == tamanho && teste::CRCConfere(payload), caso.c_str());
                // Each case gets its own temporary folder for reading the code back.
                auto pasta = std::make_unique<teste::TPastaTemporaria>();
                TkoTransacao t = Transacao("p1", kStatusPendente, Agora(), Agora().IncMinutos(10));
                t.qrCode = payload;
                Gravar(t);
                TFrmPIX f;
                f.show();
                const QImage tela = Controle<QWidget>(f, "PnQRCode")->grab().toImage();
                int modulos = 0;
                const int k = teste::PixelsPorModulo(tela, 4, &modulos);
                // At least 3 pixels per module.
                QVERIFY2(k >= 3, caso.c_str());
                // Four modules of quiet zone on each side add 8, and the scale must be the largest
                // whole one that fits 316 pixels: a 33-module symbol at k = 7 takes 41 × 7 = 287,
                // while k = 8 would take 328.
                QVERIFY2((modulos + 8) * k <= lado && (modulos + 8) * (k + 1) > lado, caso.c_str());
                const auto lido = teste::LerQRCode(tela, QString::fromStdString(pasta->Caminho().string()));
                // Bytes, not text, are compared, so an accented city must come back in the same
                // encoding.
                QVERIFY2(lido.Bytes == payload, (caso + ": " + lido.Bytes).c_str());
            }
        }
    }

    void demonstracaoNaoTocaNosDadosReais()
    {
        // The shop's own set-up: its company, its method and a sale.
        {
            auto empresa = TkoClients::CriaCliEmpresa();
            empresa->Append();
            empresa->FieldByName("cnpj").SetAsString("11222333000181");
            empresa->FieldByName("nome").SetAsString("Padaria Real");
            empresa->Post();
            TkoSQLite().GravarEmpresa(*empresa);
        }
        teste::GravarMeioJanela("m1", "Conta da Loja", "BB");
        Gravar(Transacao("venda", kStatusRecebido, Agora(), Agora()));
        // The real database's bytes are kept to prove later that demonstration mode did not touch
        // it.
        const std::string real = FPasta->Ler("database.sqlite");

        // With wDemo=SIM the window shows "Demonstração" as its method and none of the real rows.
        FPasta->Escrever("config.ini", "[config]\r\nwDemo=SIM\r\n");
        {
            TFrmPIX f;
            QVERIFY(f.Demo());
            QCOMPARE(Controle<QLabel>(f, "LbDescrMeio")->text(), QStringLiteral("Demonstração"));
            QCOMPARE(f.CliTransacoes().RecordCount(), 0);
        }
        // Written while demonstration is still configured, this row goes to the demonstration's
        // store, and the real database stays the same byte for byte.
        Gravar(Transacao("demo", kStatusRecebido, Agora(), Agora())); // as the demonstration stores its charges
        QVERIFY2(FPasta->Ler("database.sqlite") == real, "a demonstração alterou o banco real");

        // Back in real mode only the sale shows, and opening the window changes no byte of the
        // real database.
        FPasta->Escrever("config.ini", "[config]\r\nwDemo=NAO\r\n");
        {
            TFrmPIX f;
            QVERIFY(!f.Demo());
            QCOMPARE(Controle<QLabel>(f, "LbDescrMeio")->text(), QStringLiteral("Conta da Loja"));
            QCOMPARE(f.CliTransacoes().RecordCount(), 1);
            QCOMPARE(f.CliTransacoes().FieldByName("pk").AsString(), std::string("venda"));
        }
        QVERIFY2(FPasta->Ler("database.sqlite") == real, "a volta ao modo real alterou o banco");

        // The demonstration keeps its own data for the next time.
        FPasta->Escrever("config.ini", "[config]\r\nwDemo=SIM\r\n");
        // Back in demonstration, only its own row shows, and the real database is still untouched.
        TFrmPIX f;
        QCOMPARE(f.CliTransacoes().RecordCount(), 1);
        QCOMPARE(f.CliTransacoes().FieldByName("pk").AsString(), std::string("demo"));
        QVERIFY(FPasta->Ler("database.sqlite") == real);
    }

    void whatsAppEnviaSoOsDigitosDoFone()
    {
        const TDataHora agora = Agora();
        Gravar(Transacao("p1", kStatusPendente, agora, agora.IncMinutos(10)));
        const std::string saida = FPasta->Arquivo("endereco.txt");
        // A shell script named in TECORO_NAVEGADOR gets the address the window opens and writes
        // its first argument to endereco.txt.
        FPasta->Escrever("navegador.sh", "#!/bin/sh\nprintf '%s' \"$1\" > '" + saida + "'\n");
        // 0700 lets the owner run the script, which launching it needs.
        chmod(FPasta->Arquivo("navegador.sh").c_str(), 0700);
        setenv("TECORO_NAVEGADOR", FPasta->Arquivo("navegador.sh").c_str(), 1);
        TFrmPIX f;
        f.show();
        // When the inspector dialog opens, the phone is typed with punctuation into its focused
        // field and F9 confirms it.
        teste::AoAbrirDialogo(
            [](QWidget* w) {
                QTest::keyClicks(QApplication::focusWidget(), "(11) 98765-4321");
                QTest::keyClick(w, Qt::Key_F9);
            },
            "tecoro::TFrmInspector");
        QTest::mouseClick(Controle<QPushButton>(f, "btWhatsApp"), Qt::LeftButton);
        // Only the digits of "(11) 98765-4321" reach the address, prefixed with +55, with the copy
        // payload as the text; QTRY_COMPARE retries while the script runs.
        QTRY_COMPARE(FPasta->Ler("endereco.txt"),
                     std::string("https://api.whatsapp.com/send/?phone=+5511987654321&text=copia-p1"));
        unsetenv("TECORO_NAVEGADOR");
    }

    void novoSemMeioPedeEscolhaECancelarNaoMuda()
    {
        teste::GravarMeioJanela("m1", "Conta Um", "BB");
        teste::GravarMeioJanela("m2", "Conta Dois", "BB");
        TFrmPIX f;
        f.show();
        // With two methods none is chosen, so "-" shows and New first asks for one.
        QCOMPARE(Controle<QLabel>(f, "LbDescrMeio")->text(), QStringLiteral("-"));
        // Escape closes the inspector without a choice, so New stays in browse and no method is
        // set.
        teste::AoAbrirDialogo([](QWidget*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); },
                              "tecoro::TFrmInspector");
        f.btNovoClick();
        QCOMPARE(f.Situacao(), TkoSituacao::kotBrowse);
        QVERIFY(f.CodMeio().empty());
        QCOMPARE(Controle<QLabel>(f, "LbDescrMeio")->text(), QStringLiteral("-"));
    }

    void imprimirRecusaExpirada()
    {
        const TDataHora agora = Agora();
        Gravar(Transacao("e1", kStatusExpirado, agora, agora));
        std::string impresso;
        TkoTelasPrincipal telas;
        // The print callback records the pk it receives; its other arguments are ignored.
        telas.Imprimir = [&impresso](const std::string& pk, int, const QImage&) { impresso = pk; };
        TFrmPIX f(telas);
        QTest::mouseClick(Controle<QPushButton>(f, "btImprimir"), Qt::LeftButton);
        // An expired row is refused with a warning and the callback is never called.
        QCOMPARE(FAvisos->Avisos().back().Texto, std::string("Impressão não permitida."));
        QVERIFY(impresso.empty());
        Gravar(Transacao("p1", kStatusPendente, agora, agora.IncMinutos(5)));
        f.AtualizarTransacoes();
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        auto* grade = Controle<QTableView>(f, "dbGridTransacoes");
        // Clicking the grid picks the new pending row; printing then passes its pk to the
        // callback.
        QTest::mouseClick(grade->viewport(), Qt::LeftButton, {},
                          grade->visualRect(grade->model()->index(0, 0)).center());
        QTRY_COMPARE(f.CliTransacoes().FieldByName("pk").AsString(), std::string("p1"));
        QTest::mouseClick(Controle<QPushButton>(f, "btImprimir"), Qt::LeftButton);
        QCOMPARE(impresso, std::string("p1"));
    }

    void gradeGuardaELeLayout()
    {
        const QString arquivo = QString::fromStdString(FPasta->Arquivo("grid.grd"));
        {
            TFrmPIX f;
            auto* grade = Controle<QTableView>(f, "dbGridTransacoes");
            // Column 3 is widened to 222 and section 4 moved to the front, then saved to grid.grd.
            grade->setColumnWidth(3, 222);
            grade->horizontalHeader()->moveSection(4, 0);
            f.SalvarGridClick();
        }
        TFrmPIX f;
        f.show();
        auto* grade = Controle<QTableView>(f, "dbGridTransacoes");
        // A new window restores both; QTRY_COMPARE waits until the layout is applied after show.
        QTRY_COMPARE(grade->columnWidth(3), 222);
        QCOMPARE(grade->horizontalHeader()->logicalIndex(0), 4);
        QTest::qWait(50);
        // A damaged file leaves the layout alone.
        FPasta->Escrever("grid.grd", "lixo");
        // LerLayoutGrid returns false for a file it cannot read as a layout.
        QVERIFY(!LerLayoutGrid(*grade, arquivo));
    }

    void demonstracaoCriaAguardaEPercebePagamento()
    {
        // The demonstration service runs on loopback and the folder's configuration points at it.
        FDemo = std::make_unique<teste::TServicoDemoTeste>(FPasta->Arquivo("demo.sqlite"));
        teste::ConfigurarDemo(FPasta->Caminho().string(), FDemo->Url());

        TFrmPIX f;
        f.DefinirEsperaMonitor(100, 20);
        f.show();
        QTRY_VERIFY(f.Monitor() != nullptr);
        QVERIFY(Controle<QLabel>(f, "LbDemo")->isVisible());
        QCOMPARE(Controle<QLabel>(f, "LbDescrMeio")->text(), QStringLiteral("Demonstração"));

        // 12,34 with a comment holding an accent and spaces.
        teste::DigitarNovoValor(f, "12,34");
        Controle<QLineEdit>(f, "dbMensagem")->insert(QStringLiteral("Café com leite"));
        QTest::mouseClick(Controle<QPushButton>(f, "btCriar"), Qt::LeftButton);

        QCOMPARE(f.Situacao(), TkoSituacao::kotBrowse);
        TkoTabela& t = f.CliTransacoes();
        QCOMPARE(t.FieldByName("status").AsInteger(), std::int64_t{kStatusPendente});
        const std::string copia = t.FieldByName("copiaecola").AsString();
        // The copy payload ends with the amount and the comment, with the accent dropped and the
        // spaces percent-encoded.
        QVERIFY2(copia.ends_with("/12,34/Cafe%20com%20leite"), copia.c_str());
        QCOMPARE(t.FieldByName("valor").AsMoeda(), TkoMoeda::DeCentavos(1234));
        QCOMPARE(TextoBanner(f), QStringLiteral("Aguardando Pagamento"));
        QVERIFY(Controle<QLabel>(f, "LbCamera")->isVisible());
        QTRY_VERIFY(Controle<QLabel>(f, "LbTimer")->isVisible());

        // The customer confirms on the demonstration page; the monitor finds it and the row turns green.
        const std::string txid = t.FieldByName("txid").AsString();
        httplib::Client cliente("127.0.0.1", FDemo->Porta());
        // The txid is posted to the demonstration's payment endpoint, as the customer's page does.
        const auto r = cliente.Post("/v1/demonstracao/pagamento", "{\"txid\":\"" + txid + "\"}", "application/json");
        QVERIFY(r && r->status == 200);
        // Within 20 seconds the monitor sees the payment: the status turns received, the banner
        // announces 12,34 and e2e starts with "Pagto: ".
        QTRY_COMPARE_WITH_TIMEOUT(t.FieldByName("status").AsInteger(), std::int64_t{kStatusRecebido}, 20000);
        QVERIFY(TextoBanner(f).startsWith(QStringLiteral("PIX Recebido com sucesso: R$ 12,34")));
        QVERIFY(t.FieldByName("e2e").AsString().starts_with("Pagto: "));
    }

    void demonstracaoCanceladaNaoSePagaNaPagina()
    {
        FDemo = std::make_unique<teste::TServicoDemoTeste>(FPasta->Arquivo("demo.sqlite"));
        teste::ConfigurarDemo(FPasta->Caminho().string(), FDemo->Url());

        TFrmPIX f;
        teste::DigitarNovoValor(f, "8,50");
        QTest::mouseClick(Controle<QPushButton>(f, "btCriar"), Qt::LeftButton);
        TkoTabela& t = f.CliTransacoes();
        QCOMPARE(t.FieldByName("status").AsInteger(), std::int64_t{kStatusPendente});
        const std::string txid = t.FieldByName("txid").AsString();

        FAvisos->Responder(1); // "Sim"
        QTest::mouseClick(Controle<QPushButton>(f, "btCancelar"), Qt::LeftButton);
        QCOMPARE(FAvisos->Avisos().back().Texto, std::string("Deseja cancelar a cobrança?"));
        // Answered "Sim", the 8,50 demonstration charge becomes cancelled in the table.
        QCOMPARE(t.FieldByName("status").AsInteger(), std::int64_t{kStatusCancelado});

        // The customer who still holds the QR code is told no payment was taken.
        httplib::Client cliente("127.0.0.1", FDemo->Porta());
        const auto r = cliente.Post("/v1/demonstracao/pagamento", "{\"txid\":\"" + txid + "\"}", "application/json");
        QVERIFY(r);
        // The payment endpoint then answers 410 with a message that no payment was registered.
        QCOMPARE(r->status, 410);
        QCOMPARE(r->body, std::string("Esta cobrança foi cancelada pelo caixa. Nenhum pagamento foi registrado."));
    }

    void criarSemRespostaFicaNaoConfirmadoEARepeticaoAdotaSemSegundaCobranca()
    {
        teste::TPKITeste pki(FPasta->Caminho());
        teste::TSimuladorPSP sim("SICRED", pki);
        // A test PKI and a PSP simulator for the convention "SICRED"; config.ini points the PSP
        // section at the simulator and names the test CA.
        FPasta->Escrever("config.ini", "[PSP]\r\nArquivoCA=" + pki.ArquivoCA() + "\r\nSicredi=" + sim.URL() + "\r\n");
        {
            // One method with the simulator's convention, the client key and certificate from the
            // test PKI, and a timeout of 10.
            auto meios = TkoClients::CriaCliMeioPgto();
            meios->Append();
            meios->FieldByName("cod").SetAsString("m1");
            meios->FieldByName("descricao").SetAsString("Sicredi");
            meios->FieldByName("convenio").SetAsString("SICRED");
            meios->FieldByName("sicrediChavePIX").SetAsString("123e4567-e89b-42d3-a456-426614174000");
            meios->FieldByName("sicrediClientID").SetAsString("cliente");
            meios->FieldByName("sicrediClientSecret").SetAsString("segredo");
            meios->FieldByName("sicrediArquivoChavePrivada").SetAsString(pki.ArquivoClienteChave());
            meios->FieldByName("sicrediCertificado").SetAsString(pki.ArquivoClienteCertificado());
            meios->FieldByName("timeout").SetAsInteger(10);
            meios->Post();
            TkoSQLite().GravarMeioPgto(*meios);
        }
        // The PSP makes the charge, then the connection drops before its answer.
        teste::TRespostaForcada falha;
        // Derrubar with DepoisDeProcessar: the next request to /cob is processed, so the PSP holds
        // the charge, and then the connection is dropped.
        falha.Derrubar = true;
        falha.DepoisDeProcessar = true;
        falha.Caminho = "/cob";
        sim.ResponderProxima(falha);

        TFrmPIX f;
        f.DefinirEsperaMonitor(100, 20);
        f.show();
        QTRY_VERIFY(f.Monitor() != nullptr);
        teste::DigitarNovoValor(f, "25,50");
        QCOMPARE(f.Situacao(), TkoSituacao::kotNovo);
        QTest::mouseClick(Controle<QPushButton>(f, "btCriar"), Qt::LeftButton);

        // With no answer the form stays in the new state, warns that the charge was not confirmed,
        // and the simulator holds exactly one charge.
        QCOMPARE(f.Situacao(), TkoSituacao::kotNovo);
        QVERIFY(!FAvisos->Avisos().empty());
        const std::string aviso = FAvisos->Avisos().back().Texto;
        QVERIFY2(aviso.find("não foi confirmada") != std::string::npos, aviso.c_str());
        QCOMPARE(sim.Cobrancas().size(), std::size_t{1});
        {
            TkoTransacoes linhas;
            TkoSQLite().CarregarTransacoes(linhas, "");
            QCOMPARE(linhas.GetCount(), 1);
            // The monitor, running again, may already have settled it.
            const int status = linhas.GetIndice(0)->Status;
            QVERIFY(status == kStatusNaoConfirmado || status == kStatusPendente);
            // The stored row keeps the txid the PSP recorded, which lets the retry find that
            // charge.
            QCOMPARE(linhas.GetIndice(0)->TxID, sim.Cobrancas()[0]["txid"].get<std::string>());
        }
        // No QR code is shown for a charge that is not confirmed.
        QVERIFY(!Controle<QLabel>(f, "imgQrCode")->isVisible());

        // The operator tries again: the charge the PSP made is adopted, none is added.
        QTest::mouseClick(Controle<QPushButton>(f, "btCriar"), Qt::LeftButton);
        // The retry ends in browse with a single pending row whose copy payload is the PSP's own.
        QCOMPARE(f.Situacao(), TkoSituacao::kotBrowse);
        TkoTabela& t = f.CliTransacoes();
        QCOMPARE(t.RecordCount(), 1);
        QCOMPARE(t.FieldByName("status").AsInteger(), std::int64_t{kStatusPendente});
        QCOMPARE(t.FieldByName("copiaecola").AsString(), sim.Cobrancas()[0]["pixCopiaECola"].get<std::string>());
        QCOMPARE(TextoBanner(f), QStringLiteral("Aguardando Pagamento"));
        QVERIFY(Controle<QLabel>(f, "imgQrCode")->isVisible());
        QCOMPARE(sim.Cobrancas().size(), std::size_t{1});
        // Counts PUT and POST requests to paths containing "/cob"; each bool adds 0 or 1, and the
        // total of 1 is the first attempt's, with none from the retry.
        int criacoes = 0;
        for (const auto& r : sim.Requisicoes()) {
            criacoes += (r.Metodo == "PUT" || r.Metodo == "POST") && r.Caminho.find("/cob") != std::string::npos;
        }
        QCOMPARE(criacoes, 1);
    }

    // A not-confirmed row with empty payloads: banner and status_int say "Não confirmado", no QR
    // shows, Copy gives no notice and Print is refused.
    void linhaNaoConfirmadaNaoOfereceQRCode()
    {
        teste::GravarMeioJanela("m1", "Conta", "BB");
        const TDataHora agora = Agora();
        TkoTransacao t = Transacao("nc", kStatusNaoConfirmado, agora, agora.IncMinutos(10));
        t.CopiaECola.clear();
        t.qrCode.clear();
        Gravar(t);
        TFrmPIX f;
        f.show();
        QCOMPARE(f.CliTransacoes().RecordCount(), 1);
        QCOMPARE(TextoBanner(f), QStringLiteral("Não confirmado"));
        QCOMPARE(f.CliTransacoes().FieldByName("status_int").AsString(), std::string("Não confirmado"));
        QVERIFY(!Controle<QLabel>(f, "imgQrCode")->isVisible());
        f.btCopiaEColaClick();
        QVERIFY(FAvisos->Avisos().empty());
        f.btImprimirClick();
        QCOMPARE(FAvisos->Avisos().back().Texto, std::string("Impressão não permitida."));
    }

    void configurarRecusadoEmDemonstracaoENovo()
    {
        FPasta->Escrever("config.ini", "[config]\r\nwDemo=SIM\r\n");
        {
            TFrmPIX f;
            // In demonstration mode Configurar is refused with a warning.
            f.ConfigurarClick();
            QCOMPARE(FAvisos->Avisos().back().Texto, std::string("Opção não permitida para modo demonstração."));
        }
        FPasta->Escrever("config.ini", "[config]\r\nwDemo=NAO\r\n");
        teste::GravarMeioJanela("m1", "Conta", "BB");
        bool aberta = false;
        TkoTelasPrincipal telas;
        // The callback only records that configuration was opened.
        telas.ConfigurarMeios = [&aberta] {
            aberta = true;
            return true;
        };
        TFrmPIX f(telas);
        f.btNovoClick();
        // While a new charge is open, configuration is refused and the callback is not called;
        // after Cancel it opens and the window stays in browse.
        f.ConfigurarClick();
        QCOMPARE(FAvisos->Avisos().back().Texto,
                 std::string("Para acessar a configuração, conclua ou cancele a condição de nova cobrança."));
        QVERIFY(!aberta);
        f.btCancelarClick();
        f.ConfigurarClick();
        QVERIFY(aberta);
        QCOMPARE(f.Situacao(), TkoSituacao::kotBrowse);
    }

    // The program's style, installed as the program does, reads the picture of the menu bar's overflow button
    // only when the button is drawn; a menu bar too narrow for its menus still shows the toolkit's own picture.
    void menuEstreitoMostraAImagemDaExtensao()
    {
        // The current style's name, its extension icon and its OK image are kept before the
        // program's style wraps it.
        const QString nome = QApplication::style()->name();
        const QIcon toolkit = QApplication::style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
        const QImage ok = QApplication::style()->standardIcon(QStyle::SP_DialogOkButton).pixmap(16, 16).toImage();
        QApplication::setStyle(new TkoEstiloPrograma(QApplication::style()));
        // qScopeGuard puts the style back by name when the test ends, including an early return
        // from a failed check.
        const auto restaurar = qScopeGuard([&nome] { QApplication::setStyle(nome); });
        QMenuBar barra;
        for (const char* menu : {"&Arquivo", "&Configurações", "&Relatórios", "&Ajuda"}) {
            barra.addMenu(QString::fromUtf8(menu));
        }
        // 60 pixels is narrower than the four menus, which brings up the overflow button.
        barra.resize(60, barra.sizeHint().height());
        barra.show();
        QVERIFY(QTest::qWaitForWindowExposed(&barra));
        // qt_menubar_ext_button is the object name Qt gives the menu bar's overflow button.
        auto* extensao = barra.findChild<QToolButton*>("qt_menubar_ext_button");
        QVERIFY(extensao != nullptr);
        QTRY_VERIFY(extensao->isVisible());
        QVERIFY(!extensao->icon().isNull());
        // At 16 and 32 pixels the button's picture must equal the toolkit's extension icon.
        for (const int lado : {16, 32}) {
            const QImage esperada = toolkit.pixmap(lado, lado).toImage();
            QVERIFY(!esperada.isNull());
            QCOMPARE(extensao->icon().pixmap(lado, lado).toImage(), esperada);
        }
        // Other pictures are the toolkit's as they are.
        QCOMPARE(QApplication::style()->standardIcon(QStyle::SP_DialogOkButton).pixmap(16, 16).toImage(), ok);
    }

private:
    // Temporary program folder; reset last.
    std::unique_ptr<teste::TPastaTemporaria> FPasta;
    // Warnings the window raised and the answer to give the next question.
    std::unique_ptr<teste::TAvisosGravados> FAvisos;
    // Demonstration service, only for the tests that start it.
    std::unique_ptr<teste::TServicoDemoTeste> FDemo;
};

} // namespace tecoro

QTEST_MAIN(tecoro::TFrmPIXTeste)
#include "TFrmPIX_test.moc"
