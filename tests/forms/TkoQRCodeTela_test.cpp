// Screen QR codes as a phone's camera meets them: whole pixels per module, the largest that fit, a quiet zone
// of four modules, and read back by a decoder of its own.
#include "forms/TkoQRCodeTela.h"
#include "support/TQRCodeTeste.h"

#include <QTemporaryDir>
#include <QTest>

namespace tecoro {

class TkoQRCodeTelaTeste : public QObject
{
    Q_OBJECT

private slots:
    void modulosInteirosOMaioresQueCabem_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("lado");
        const QString curto = QStringLiteral("http://127.0.0.1:8686/demonstracao/a1b2");
        const QString longo = QString::fromStdString(teste::BRCodeLongo());
        const QString acentos = QString::fromStdString(teste::BRCodeLongo("SÃO JOSÉ CAMPOS"));
        for (const auto& [nome, texto] : {std::pair{"curto", curto}, {"brcode de 250", longo}, {"acentos", acentos}}) {
            for (const int lado : {100, 316, 317, 777, 1024}) {
                QTest::addRow("%s em %d", nome, lado) << texto << lado;
            }
        }
    }

    void modulosInteirosOMaioresQueCabem()
    {
        QFETCH(QString, texto);
        QFETCH(int, lado);
        const std::string dados = texto.toStdString();
        const QImage qr = DesenharQRCodeTela(dados, lado);
        QVERIFY(!qr.isNull());
        QCOMPARE(qr.width(), qr.height());
        QVERIFY(qr.width() <= lado);

        // The first dark pixel is the corner of the top-left finder, four modules in from each side.
        int canto = -1;
        for (int i = 0; i < qr.width() && canto < 0; ++i) {
            if (qGray(qr.pixel(i, i)) < 128) {
                canto = i;
            }
        }
        QVERIFY(canto > 0 && canto % 4 == 0);
        const int pixels = canto / 4;
        QCOMPARE(qr.width() % pixels, 0);
        const int modulos = qr.width() / pixels - 8;
        QVERIFY2(modulos >= 21 && (modulos - 17) % 4 == 0, qPrintable(QString::number(modulos)));
        // One more pixel per module would not fit.
        QVERIFY((modulos + 8) * (pixels + 1) > lado);

        // Every module is one colour across all its pixels, and the quiet zone is white.
        for (int my = 0; my < modulos + 8; ++my) {
            for (int mx = 0; mx < modulos + 8; ++mx) {
                const bool escuro = qGray(qr.pixel(mx * pixels, my * pixels)) < 128;
                const bool borda = mx < 4 || my < 4 || mx >= modulos + 4 || my >= modulos + 4;
                QVERIFY(!(borda && escuro));
                for (int dy = 0; dy < pixels; ++dy) {
                    for (int dx = 0; dx < pixels; ++dx) {
                        if ((qGray(qr.pixel(mx * pixels + dx, my * pixels + dy)) < 128) != escuro) {
                            QFAIL(qPrintable(QStringLiteral("módulo %1,%2 partido").arg(mx).arg(my)));
                        }
                    }
                }
            }
        }

        QTemporaryDir pasta;
        QCOMPARE(QString::fromStdString(teste::LerQRCode(qr, pasta.path()).Texto), texto);
    }

    void semLugarNaoDesenha_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("lado");
        QTest::addColumn<int>("desenhado"); // side of the image; 0: none
        QTest::newRow("vazio") << QString() << 500 << 0;
        QTest::newRow("menos de um pixel por módulo") << QStringLiteral("abc") << 28 << 0; // 21 + 8 modules
        QTest::newRow("um pixel por módulo, justo") << QStringLiteral("abc") << 29 << 29;
        QTest::newRow("além do que o símbolo comporta") << QString(3000, QLatin1Char('x')) << 4000 << 0;
    }

    void semLugarNaoDesenha()
    {
        QFETCH(QString, texto);
        QFETCH(int, lado);
        QFETCH(int, desenhado);
        const QImage qr = DesenharQRCodeTela(texto.toStdString(), lado);
        QCOMPARE(qr.isNull() ? 0 : qr.width(), desenhado);
    }
};

} // namespace tecoro

QTEST_MAIN(tecoro::TkoQRCodeTelaTeste)
#include "TkoQRCodeTela_test.moc"
