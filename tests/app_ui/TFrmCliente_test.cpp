// The customer's window as the customer reads it while the cashier works the main window: the charge to pay
// with a QR code a phone reads, how it ended, the shop's idle face, and never a stolen keystroke.
#ifndef Q_MOC_RUN
#include "TJanelaTeste.h"
#include "TServicoDemoTeste.h"

#include "app/ui/TFrmCliente.h"
#include "app/ui/TFrmPIX.h"
#include "app/ui/TkoTelaCliente.h"
#include "domain/TkoClients.h"
#include "domain/TkoRelogio.h"
#include "domain/TkoTransacao.h"
#include "forms/TkoDialogoTeste.h"
#include "storage/TkoSQLite.h"
#include "support/TQRCodeTeste.h"
#include "support/TkoTesteAmbiente.h"
#endif

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <httplib.h>
#include <memory>

namespace tecoro {

using teste::Controle;

namespace {

// Fixed start for the fake clocks, so the countdown text can be known in advance. A charge that
// expires at kInicio plus 30 minutes shows "Tempo restante: 30:00". After 61 seconds it shows
// 28:59, because 30:00 minus 1:01 is 28:59.
const TDataHora kInicio = TDataHora::Criar(2026, 12, 13, 10, 0, 0);

// Builds a one-row company dataset with a fixed CNPJ and the given name, then stores it. The idle
// screen later shows that name in LbLoja. The row must be posted before GravarEmpresa reads it.
void GravarEmpresa(const std::string& nome)
{
    auto empresa = TkoClients::CriaCliEmpresa();
    empresa->Append();
    empresa->FieldByName("cnpj").SetAsString("11222333000181");
    empresa->FieldByName("nome").SetAsString(nome);
    empresa->Post();
    TkoSQLite().GravarEmpresa(*empresa);
}

// The outcome written as the monitor records it.
void MudarStatus(const std::string& pk, int status)
{
    // Sets only PK and Status, and writes them through GravarConclusao, the store's path for
    // outcomes. A QVERIFY failure here fails the test but returns only from this helper.
    TkoTransacao t;
    t.PK = pk;
    t.Status = status;
    QVERIFY(TkoSQLite().GravarConclusao(t));
}

// A hidden label counts as empty. This makes Tela skip the labels that the current state hides,
// even if they still hold old text.
QString Texto(TFrmCliente& c, const char* nome)
{
    auto* l = Controle<QLabel>(c, nome);
    return l->isVisible() ? l->text() : QString();
}

// Each call gets its own temporary folder for the decoder, and the folder is removed when the call
// returns.
QString Lido(const QImage& qr)
{
    QTemporaryDir pasta;
    return QString::fromStdString(teste::LerQRCode(qr, pasta.path()).Texto);
}

// What the customer sees in one line: the big title or amount, and the time left.
QString Tela(TFrmCliente& c)
{
    // Visible texts are joined in a fixed order with " | ", and empty ones are skipped. For a
    // pending charge the title is absent, which gives "R$ 25,90 | coment p1 | Tempo restante:
    // 30:00".
    QStringList partes;
    for (const char* nome : {"LbTitulo", "LbValor", "LbComentario", "LbTempo"}) {
        if (const QString t = Texto(c, nome); !t.isEmpty()) {
            partes << t;
        }
    }
    return partes.join(QStringLiteral(" | "));
}

} // namespace

// Every test function, and every data row, gets a fresh temporary folder and a fresh set of
// recorded warnings.
class TFrmClienteTeste : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        FPasta = std::make_unique<teste::TPastaTemporaria>();
        FAvisos = std::make_unique<teste::TAvisosGravados>();
    }

    void cleanup()
    {
        // Torn down in the reverse order of creation.
        FAvisos.reset();
        FPasta.reset();
    }

    // Rows map the wTelaCliente text to a mode. Surrounding spaces and lower case still give
    // mtSim, and unknown text gives mtNao, the same as a missing key. AUTO does not open the
    // window here because the test has only one screen.
    void abreComoAConfiguracaoDiz_data()
    {
        QTest::addColumn<QString>("valor");
        QTest::addColumn<int>("modo");
        QTest::addColumn<bool>("aberta"); // with the one screen of the test
        QTest::newRow("ausente") << QString() << int(TkoModoTelaCliente::mtNao) << false;
        QTest::newRow("NAO") << QStringLiteral("NAO") << int(TkoModoTelaCliente::mtNao) << false;
        QTest::newRow("SIM") << QStringLiteral("SIM") << int(TkoModoTelaCliente::mtSim) << true;
        QTest::newRow("sim com espaços") << QStringLiteral(" sim ") << int(TkoModoTelaCliente::mtSim) << true;
        QTest::newRow("AUTO sem segunda tela") << QStringLiteral("AUTO") << int(TkoModoTelaCliente::mtAuto) << false;
        QTest::newRow("outro texto") << QStringLiteral("talvez") << int(TkoModoTelaCliente::mtNao) << false;
    }

    void abreComoAConfiguracaoDiz()
    {
        QFETCH(QString, valor);
        QFETCH(int, modo);
        QFETCH(bool, aberta);
        // A null value means the key is left out of config.ini entirely, which is a different case
        // from an empty value.
        if (!valor.isNull()) {
            FPasta->Escrever("config.ini", "[config]\r\nwTelaCliente=" + valor.toStdString() + "\r\n");
        }
        QCOMPARE(int(LerModoTelaCliente()), modo);
        TFrmPIX f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        auto* tela = new TkoTelaCliente(f, LerModoTelaCliente());
        TFrmCliente* cliente = tela->Janela();
        // The window may be absent when the mode does not open it, so both a null pointer and a
        // hidden window count as not open.
        QCOMPARE(cliente != nullptr && cliente->isVisible(), aberta);
        if (aberta) {
            // With one screen: a window the cashier places, not one that covers the cashier's.
            QCOMPARE(cliente->windowTitle(), QStringLiteral("Tecoro — Cliente"));
            QVERIFY(!cliente->isFullScreen());
            QVERIFY(cliente->width() < cliente->screen()->geometry().width());
        }
    }

    // A pending charge on the cashier's screen is on the customer's, until it is paid; then the shop's face.
    void acompanhaACobrancaAtePaga()
    {
        teste::TRelogioFalso relogio(kInicio);
        GravarEmpresa("Padaria Sol Nascente");
        QImage logo(120, 60, QImage::Format_RGB32);
        logo.fill(Qt::darkGreen);
        QVERIFY(logo.save(QString::fromStdString(FPasta->Arquivo("logo-loja.png"))));
        // The logo is named relative to the configuration folder, where the PNG was just saved.
        FPasta->Escrever("config.ini", "[config]\r\nwLogoLoja=logo-loja.png\r\n");
        const std::string brcode = teste::BRCodeLongo();
        // Amounts are in cents: 2590 appears as "R$ 25,90".
        teste::GravarTransacaoJanela("p1", kStatusPendente, kInicio.IncMinutos(30), brcode, 2590);
        // A charge received 90 minutes earlier; later it is selected in the grid to prove that an
        // old payment is not announced again.
        teste::Gravar(teste::Transacao("r1", kStatusRecebido, kInicio.IncMinutos(-90), kInicio, 990));

        TFrmPIX f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        TkoTelaCliente tela(f, TkoModoTelaCliente::mtSim);
        TFrmCliente& c = *tela.Janela();
        QVERIFY(QTest::qWaitForWindowExposed(&c));
        QCOMPARE(c.Estado(), TkoEstadoCliente::ecPendente);
        QCOMPARE(Tela(c), QStringLiteral("R$ 25,90 | coment p1 | Tempo restante: 30:00"));
        QCOMPARE(Lido(c.QRCodeDesenhado()), QString::fromStdString(brcode));
        relogio.Avancar(std::chrono::seconds(61));
        QTRY_COMPARE(Texto(c, "LbTempo"), QStringLiteral("Tempo restante: 28:59"));

        MudarStatus("p1", kStatusRecebido);
        // The refresh makes the cashier's window reread the store. The customer's window changes
        // only after this, not when the store is written.
        f.findChild<QAction*>("actAtualizar")->trigger();
        QTRY_COMPARE(Tela(c), QStringLiteral("Pagamento recebido | R$ 25,90"));
        // The paid screen has its own background colour.
        QCOMPARE(c.palette().color(QPalette::Window), QColor(131, 216, 188));
        QVERIFY(c.QRCodeDesenhado().isNull());

        // Once the paid screen has lasted kTempoPago, one second more returns the customer's
        // window to the shop's idle face.
        relogio.Avancar(kTempoPago + std::chrono::seconds(1));
        QTRY_COMPARE(c.Estado(), TkoEstadoCliente::ecOcioso);
        QCOMPARE(Tela(c), QStringLiteral("Pague com PIX"));
        QCOMPARE(Texto(c, "LbLoja"), QStringLiteral("Padaria Sol Nascente"));
        QVERIFY(Controle<QLabel>(c, "ImgLogo")->isVisible());
        QVERIFY(!Controle<QLabel>(c, "ImgLogo")->pixmap().isNull());

        // A payment the cashier merely looks at is not announced again.
        auto* grade = Controle<QTableView>(f, "dbGridTransacoes");
        // Each charge is located in the dataset, and its row becomes the grid's current index. The
        // 120 ms wait gives the customer's window time to react; it must stay idle for both
        // charges.
        for (const std::string pk : {"r1", "p1"}) {
            f.CliTransacoes().Locate("pk", TkoValor{pk});
            grade->setCurrentIndex(grade->model()->index(f.CliTransacoes().Linha(), 1));
            QTest::qWait(120);
            QCOMPARE(c.Estado(), TkoEstadoCliente::ecOcioso);
        }
    }

    // Expired and cancelled charges show the outcome with the amount. A non-confirmed charge goes
    // straight back to the idle text.
    void dizComoACobrancaAcabou_data()
    {
        QTest::addColumn<QString>("como");
        QTest::addColumn<QString>("tela");
        QTest::newRow("tempo esgotado na tela") << "relogio"
                                                << "Cobrança expirada | R$ 10,50";
        QTest::newRow("expirada pelo monitor") << "expirada"
                                               << "Cobrança expirada | R$ 10,50";
        QTest::newRow("cancelada") << "cancelada"
                                   << "Cobrança cancelada | R$ 10,50";
        QTest::newRow("não confirmada") << "naoconfirmada"
                                        << "Pague com PIX";
    }

    void dizComoACobrancaAcabou()
    {
        QFETCH(QString, como);
        QFETCH(QString, tela);
        teste::TRelogioFalso relogio(kInicio);
        teste::GravarTransacaoJanela("p1", kStatusPendente, kInicio.IncMinutos(5), "copia-p1");
        TFrmPIX f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        TkoTelaCliente telaCliente(f, TkoModoTelaCliente::mtSim);
        TFrmCliente& c = *telaCliente.Janela();
        QCOMPARE(c.Estado(), TkoEstadoCliente::ecPendente);
        QCOMPARE(Lido(c.QRCodeDesenhado()), QStringLiteral("copia-p1"));
        // Advancing exactly to the expiry instant counts as expired, even though no monitor wrote
        // anything.
        if (como == "relogio") {
            relogio.Avancar(std::chrono::minutes(5));
        }
        else {
            // The row label chooses the status written; anything other than "expirada" or
            // "cancelada" becomes non-confirmed.
            MudarStatus("p1", como == "expirada"    ? kStatusExpirado
                              : como == "cancelada" ? kStatusCancelado
                                                    : kStatusNaoConfirmado);
            f.findChild<QAction*>("actAtualizar")->trigger();
        }
        QTRY_COMPARE(Tela(c), tela);
        QVERIFY(c.QRCodeDesenhado().isNull());
        // After kTempoEncerrada plus one second every row ends on the idle text, including the row
        // that was already there.
        relogio.Avancar(kTempoEncerrada + std::chrono::seconds(1));
        QTRY_COMPARE(Tela(c), QStringLiteral("Pague com PIX"));
    }

    // Paid in time but recorded after the countdown ran out: the customer who saw "expirada" learns it was paid.
    void pagamentoRegistradoDepoisDoTempo()
    {
        teste::TRelogioFalso relogio(kInicio);
        teste::GravarTransacaoJanela("p1", kStatusPendente, kInicio.IncMinutos(5), "copia-p1");
        TFrmPIX f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        TkoTelaCliente tela(f, TkoModoTelaCliente::mtSim);
        TFrmCliente& c = *tela.Janela();
        // The countdown ends on the screen before the payment is recorded. The later Recebido
        // status must replace the expired message.
        relogio.Avancar(std::chrono::minutes(5));
        QTRY_COMPARE(Tela(c), QStringLiteral("Cobrança expirada | R$ 10,50"));
        MudarStatus("p1", kStatusRecebido);
        f.findChild<QAction*>("actAtualizar")->trigger();
        QTRY_COMPARE(Tela(c), QStringLiteral("Pagamento recebido | R$ 10,50"));
    }

    // The customer's window changes while the cashier types the next charge, and takes no keystroke of it.
    void naoTiraOFocoDoCaixa()
    {
        teste::GravarMeioJanela("m1", "Banco Teste");
        teste::GravarTransacaoJanela("p1", kStatusPendente, Agora().IncMinutos(30), "copia-p1");
        TFrmPIX f;
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        // The customer's window is opened only after the cashier's first activation has finished,
        // so it cannot be taken for part of it.
        QTRY_VERIFY(f.Monitor() != nullptr); // the window's first activation is over
        TkoTelaCliente tela(f, TkoModoTelaCliente::mtSim);
        TFrmCliente& c = *tela.Janela();
        QCOMPARE(c.Estado(), TkoEstadoCliente::ecPendente);

        // "Novo" at once, before the cashier's window has ticked since the customer's opened.
        QTest::mouseClick(Controle<QPushButton>(f, "btNovo"), Qt::LeftButton);
        // Situacao is checked right after the click, before any timer of the cashier's window has
        // run.
        QCOMPARE(f.Situacao(), TkoSituacao::kotNovo);
        QTRY_COMPARE(c.Estado(), TkoEstadoCliente::ecOcioso);
        QVERIFY(QTest::qWaitForWindowExposed(&c));
        QTRY_COMPARE(QApplication::activeWindow(), &f);
        auto* valor = Controle<QLineEdit>(f, "dbValor");
        QCOMPARE(QApplication::focusWidget(), valor);
        const QString antes = valor->text();
        // The keys are sent to whatever holds the focus, so if the customer's window had taken the
        // focus they would miss dbValor.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1234"));
        QCOMPARE(QApplication::focusWidget(), valor);
        QVERIFY2(valor->text() != antes && valor->text().contains(QLatin1Char('4')), qPrintable(valor->text()));
        QTRY_COMPARE(QApplication::activeWindow(), &f);
        QVERIFY(!c.isActiveWindow());

        // Nothing on it takes the focus or a click: it has no controls.
        QVERIFY(c.findChildren<QAbstractButton*>().isEmpty());
        QVERIFY(c.findChildren<QLineEdit*>().isEmpty());
        // The window itself and every widget inside it must refuse focus; having no buttons or
        // edits is not enough.
        QCOMPARE(c.focusPolicy(), Qt::NoFocus);
        for (QWidget* w : c.findChildren<QWidget*>()) {
            QCOMPARE(w->focusPolicy(), Qt::NoFocus);
        }
    }

    // Sizes follow the window: twice the window, about twice the type and the code, and still read.
    void tamanhosSeguemAJanela()
    {
        teste::TRelogioFalso relogio(kInicio);
        teste::GravarTransacaoJanela("p1", kStatusPendente, kInicio.IncMinutos(30), teste::BRCodeLongo(), 123456);
        TFrmPIX f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        TkoTelaCliente tela(f, TkoModoTelaCliente::mtSim);
        TFrmCliente& c = *tela.Janela();
        QList<int> fontes;
        QList<int> codigos;
        // A small landscape size, the same shape doubled, and a portrait size.
        for (const QSize tamanho : {QSize(640, 400), QSize(1280, 800), QSize(600, 900)}) {
            c.resize(tamanho);
            QTRY_COMPARE(c.size(), tamanho);
            auto* valor = Controle<QLabel>(c, "LbValor");
            const QImage qr = c.QRCodeDesenhado();
            const QRect area = Controle<QLabel>(c, "ImgQRCode")->geometry();
            QVERIFY(c.rect().contains(area));
            // The drawn code must fit inside its label, and the label must fit inside the window.
            QVERIFY(qr.width() <= area.width() && qr.height() <= area.height());
            // The code and the amount do not overlap, and the amount is written whole.
            QVERIFY(!valor->geometry().intersects(area));
            // The amount's width in its own font must fit its label, so no digit is cut off.
            QVERIFY(QFontMetrics(valor->font()).horizontalAdvance(valor->text()) <= valor->width());
            QCOMPARE(Lido(qr), QString::fromStdString(teste::BRCodeLongo()));
            fontes << valor->font().pixelSize();
            codigos << qr.width();
        }
        // Doubling from 640x400 to 1280x800 must grow both the font pixel size and the code width
        // to at least 1.5 times. For example, 40 px type must reach 60 px.
        QVERIFY2(
            fontes[1] >= 3 * fontes[0] / 2 && codigos[1] >= 3 * codigos[0] / 2,
            qPrintable(QStringLiteral("%1 %2 %3 %4").arg(fontes[0]).arg(fontes[1]).arg(codigos[0]).arg(codigos[1])));
        // Upright, the code takes the width the window has.
        QVERIFY2(codigos[2] >= 600 * 3 / 4, qPrintable(QString::number(codigos[2])));
    }

    // The whole counter in demonstration mode: created, scanned, paid at the service, refunded.
    void demonstracaoDoCaixaAoCliente()
    {
        GravarEmpresa("Mercearia Boa Vista");
        // The demonstration service keeps its data in a SQLite file inside the test folder.
        teste::TServicoDemoTeste servico(FPasta->Arquivo("demo.sqlite"));
        // The configuration points the counter at this service's URL.
        teste::ConfigurarDemo(FPasta->Caminho().string(), servico.Url());
        TFrmPIX f;
        f.DefinirEsperaMonitor(100, 20);
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QTRY_VERIFY(f.Monitor() != nullptr);
        TkoTelaCliente tela(f, TkoModoTelaCliente::mtSim);
        TFrmCliente& c = *tela.Janela();
        QCOMPARE(Tela(c), QStringLiteral("Pague com PIX"));

        teste::DigitarNovoValor(f, "12,34");
        QTest::keyClicks(Controle<QLineEdit>(f, "dbMensagem"), QStringLiteral("Cafe com leite"));
        QTest::mouseClick(Controle<QPushButton>(f, "btCriar"), Qt::LeftButton);
        TkoTabela& t = f.CliTransacoes();
        QTRY_COMPARE(c.Estado(), TkoEstadoCliente::ecPendente);
        QCOMPARE(Texto(c, "LbValor"), QStringLiteral("R$ 12,34"));
        QCOMPARE(Texto(c, "LbComentario"), QStringLiteral("Cafe com leite"));
        // The code on screen must hold the qrcode field of the charge just created, which is the
        // current row.
        QCOMPARE(Lido(c.QRCodeDesenhado()), QString::fromStdString(t.FieldByName("qrcode").AsString()));

        // Paying by txid at the service stands for the customer paying with a phone. The window
        // learns of it only through the monitor, hence the 20-second wait below.
        httplib::Client cliente("127.0.0.1", servico.Porta());
        const auto pago = cliente.Post("/v1/demonstracao/pagamento",
                                       "{\"txid\":\"" + t.FieldByName("txid").AsString() + "\"}", "application/json");
        QVERIFY(pago && pago->status == 200);
        QTRY_COMPARE_WITH_TIMEOUT(Tela(c), QStringLiteral("Pagamento recebido | R$ 12,34"), 20000);

        FAvisos->Responder(2); // no receipt
        // The handler is registered before the action fires, so it is in place when the refund
        // dialog of that class opens. It replaces the amount with 5,00 and confirms.
        teste::AoAbrirDialogo(
            [](QWidget* w) {
                auto* valor = Controle<QLineEdit>(*w, "dbValor");
                valor->selectAll();
                QTest::keyClicks(valor, QStringLiteral("5,00"));
                QTest::mouseClick(Controle<QPushButton>(*w, "btDevolver"), Qt::LeftButton);
            },
            "tecoro::TFrmDevolucao");
        f.findChild<QAction*>("actDevolver")->trigger();
        QTRY_COMPARE(Tela(c), QStringLiteral("Devolução de R$ 5,00 realizada"));
    }

private:
    // Holds the config.ini and logo files that the tests write.
    std::unique_ptr<teste::TPastaTemporaria> FPasta;
    // Records warnings and gives the answers set with Responder.
    std::unique_ptr<teste::TAvisosGravados> FAvisos;
};

} // namespace tecoro

// Builds the application and runs every private slot as a test, once for each row of its _data
// slot.
QTEST_MAIN(tecoro::TFrmClienteTeste)
#include "TFrmCliente_test.moc"
