// The customer's window on a real (virtual) X display with two screens: full-screen on the screen that is not
// the cashier's, its QR code read from what that screen shows, and screens plugged in and out.
#ifndef Q_MOC_RUN
#include "TJanelaTeste.h"

#include "app/ui/TFrmCliente.h"
#include "app/ui/TFrmPIX.h"
#include "app/ui/TkoTelaCliente.h"
#include "domain/TkoRelogio.h"
#include "domain/TkoTransacao.h"
#include "support/TQRCodeTeste.h"
#include "support/TXvfbTeste.h"
#include "support/TkoTesteAmbiente.h"
#endif

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

namespace tecoro {

namespace {

// Waits until the window is shown on tela, filling it.
bool CheiaEm(TFrmCliente& c, QScreen* tela)
{
    return QTest::qWaitFor([&] {
        return c.isVisible() && c.windowHandle() != nullptr && c.windowHandle()->screen() == tela &&
               c.geometry() == tela->geometry();
    });
}

} // namespace

class TFrmClienteTelasTeste : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QCOMPARE(QGuiApplication::screens().size(), 2); }

    void init()
    {
        FPasta = std::make_unique<teste::TPastaTemporaria>();
        FRelogio = std::make_unique<teste::TRelogioFalso>();
    }

    void cleanup()
    {
        FRelogio.reset();
        FPasta.reset();
    }

    // What the second screen shows, grabbed from the display, is the charge's payload to a reader.
    void qrCodeLidoNaSegundaTela_data()
    {
        QTest::addColumn<QString>("modo");
        QTest::newRow("SIM") << "SIM";
        QTest::newRow("AUTO") << "AUTO";
    }

    void qrCodeLidoNaSegundaTela()
    {
        QFETCH(QString, modo);
        FPasta->Escrever("config.ini", "[config]\r\nwTelaCliente=" + modo.toStdString() + "\r\n");
        const std::string brcode = teste::BRCodeLongo();
        teste::GravarTransacaoJanela("p1", kStatusPendente, Agora().IncMinutos(30), brcode, 4790);
        TFrmPIX f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QScreen* doCaixa = QGuiApplication::screens().at(0);
        QScreen* doCliente = QGuiApplication::screens().at(1);
        QCOMPARE(f.screen(), doCaixa);

        TkoTelaCliente tela(f, LerModoTelaCliente());
        QVERIFY(tela.Janela() != nullptr);
        TFrmCliente& c = *tela.Janela();
        QVERIFY(CheiaEm(c, doCliente));
        QVERIFY(QTest::qWaitForWindowExposed(&c));
        QCOMPARE(c.Estado(), TkoEstadoCliente::ecPendente);
        QTRY_VERIFY(!Controle(c, "ImgQRCode")->pixmap().isNull());
        // The whole screen, as the display shows it: nothing of the window's own state is read.
        QImage mostrada;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                mostrada = doCliente->grabWindow(0).toImage();
                QTemporaryDir pasta;
                return teste::LerQRCode(mostrada, pasta.path()).Texto == brcode;
            }(),
            10000);
        QCOMPARE(mostrada.size(), doCliente->geometry().size());
        QVERIFY(!f.isFullScreen());
    }

    void acompanhaTelasLigadasEDesligadas_data()
    {
        QTest::addColumn<QString>("modo");
        QTest::addColumn<bool>("semSegunda"); // visible, as a normal window, once the second screen goes
        QTest::newRow("SIM") << "SIM" << true;
        QTest::newRow("AUTO") << "AUTO" << false;
    }

    void acompanhaTelasLigadasEDesligadas()
    {
        QFETCH(QString, modo);
        QFETCH(bool, semSegunda);
        FPasta->Escrever("config.ini", "[config]\r\nwTelaCliente=" + modo.toStdString() + "\r\n");
        TFrmPIX f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QScreen* doCaixa = QGuiApplication::screens().at(0);
        QScreen* segunda = QGuiApplication::screens().at(1);
        TkoTelaCliente tela(f, LerModoTelaCliente());
        TFrmCliente& c = *tela.Janela();
        QVERIFY(CheiaEm(c, segunda));

        // The system tells that the second screen is going away.
        emit qApp->screenRemoved(segunda);
        QTRY_COMPARE(c.isVisible(), semSegunda);
        if (semSegunda) {
            QTRY_COMPARE(c.windowHandle()->screen(), doCaixa);
            QVERIFY(!c.isFullScreen());
            QVERIFY(doCaixa->geometry().contains(c.geometry()));
            QVERIFY(c.width() < doCaixa->geometry().width());
        }
        // And that it is back.
        emit qApp->screenAdded(segunda);
        QVERIFY(CheiaEm(c, segunda));
        QVERIFY(c.isFullScreen());
    }

private:
    static QLabel* Controle(QWidget& janela, const char* nome) { return teste::Controle<QLabel>(janela, nome); }

    std::unique_ptr<teste::TPastaTemporaria> FPasta;
    std::unique_ptr<teste::TRelogioFalso> FRelogio;
};

} // namespace tecoro

int main(int argc, char* argv[])
{
    // The X keyboard library copies the server's counted strings with strndup, which the sanitizer's strict
    // string checks take for reads past the end: run again without them (every other check stays).
    if (const char* asan = std::getenv("ASAN_OPTIONS"); asan != nullptr) {
        std::string opcoes = asan;
        if (const auto p = opcoes.find("strict_string_checks=1"); p != std::string::npos) {
            opcoes.replace(p, std::strlen("strict_string_checks=1"), "strict_string_checks=0");
            setenv("ASAN_OPTIONS", opcoes.c_str(), 1);
            execv("/proc/self/exe", argv);
        }
    }
    // Two X screens side by side, as a counter with a screen turned to the customer has.
    tecoro::teste::TXvfb xvfb({"-screen", "0", "1280x800x24", "-screen", "1", "1024x768x24"});
    if (xvfb.Display().empty()) {
        std::fprintf(stderr, "Xvfb não iniciou\n");
        return 1;
    }
    qputenv("DISPLAY", QByteArray::fromStdString(xvfb.Display()));
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    tecoro::TFrmClienteTelasTeste teste;
    return QTest::qExec(&teste, argc, argv);
}
#include "TFrmClienteTelas_test.moc"
