// The main window as the cashier reads it: amounts and row numbers fit the grid, and what the first frame does
// without still follows it.
#ifndef Q_MOC_RUN
#include "TJanelaTeste.h"

#include "app/TkoConsultaCobranca.h"
#include "app/ui/TFrmPIX.h"
#include "domain/TkoDevolucao.h"
#include "domain/TkoRelogio.h"
#include "domain/TkoTransacao.h"
#include "domain/TkoUtil.h"
#include "storage/TkoSQLite.h"
#include "support/TkoTesteAmbiente.h"
#endif

#include <QFile>
#include <QFontInfo>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTest>

#include <memory>

namespace tecoro {

namespace {

void Gravar(const std::string& pk, std::int64_t centavos, int status = kStatusRecebido, int diasAtras = 0)
{
    teste::Gravar(teste::Transacao(pk, status, Agora().IncDias(-diasAtras), Agora(), centavos));
}

int LarguraTotal(const QTableView& grade)
{
    int total = grade.verticalHeader()->width();
    for (int i = 0; i < grade.model()->columnCount(); ++i) {
        total += grade.columnWidth(i);
    }
    return total;
}

} // namespace

class TFrmPIXLeituraTeste : public QObject
{
    Q_OBJECT

private slots:
    void init() { FPasta = std::make_unique<teste::TPastaTemporaria>(); }
    void cleanup() { FPasta.reset(); }

    void gradeCabeValoresDatasEDezenasDeLinhas()
    {
        for (int i = 1; i <= 10; ++i) {
            Gravar(Juntar({"t", std::to_string(i)}), i == 10 ? 9999999 : 100000 + i);
        }
        // The longest status texts: a create not yet confirmed and a refund the bank has not settled.
        Gravar("t11", 2000, kStatusNaoConfirmado);
        Gravar("t12", 3000);
        TkoDevolucao devolucao;
        devolucao.Id = "D12";
        devolucao.PKTransacao = "t12";
        devolucao.Valor = TkoMoeda::DeCentavos(1000);
        TkoSQLite().GravarDevolucao(devolucao);
        TFrmPIX f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        auto* grade = f.findChild<QTableView*>("dbGridTransacoes");
        QVERIFY(grade != nullptr);
        QCOMPARE(grade->model()->rowCount(), 12);

        int colunaValor = -1;
        for (int i = 0; i < grade->model()->columnCount(); ++i) {
            if (grade->model()->headerData(i, Qt::Horizontal).toString() == QStringLiteral("Valor")) {
                colunaValor = i;
            }
        }
        QVERIFY(colunaValor >= 0);
        // The widest amount, as the grid itself writes it.
        QString maior;
        for (int r = 0; r < 12; ++r) {
            const QString t = grade->model()->index(r, colunaValor).data().toString();
            maior = t.size() > maior.size() ? t : maior;
        }
        QCOMPARE(maior, QStringLiteral("99.999,99"));
        const int margemCelula =
            2 * (grade->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grade) + 1) + 1;
        QVERIFY2(grade->columnWidth(colunaValor) >= QFontMetrics(grade->font()).horizontalAdvance(maior) + margemCelula,
                 qPrintable(QString::number(grade->columnWidth(colunaValor))));

        // The date and time are read whole too, as the grid writes them.
        const QString dataHora = grade->model()->index(0, 1).data().toString();
        QCOMPARE(dataHora.size(), qsizetype{19});
        QVERIFY2(grade->columnWidth(1) >= QFontMetrics(grade->font()).horizontalAdvance(dataHora) + margemCelula,
                 qPrintable(dataHora + " " + QString::number(grade->columnWidth(1))));

        // Every status is read whole, "Não confirmado" and "Devolução em processamento" among them.
        QStringList status;
        for (int r = 0; r < 12; ++r) {
            const QString t = grade->model()->index(r, 4).data().toString();
            QVERIFY2(grade->columnWidth(4) >= QFontMetrics(grade->font()).horizontalAdvance(t) + margemCelula,
                     qPrintable(t + " " + QString::number(grade->columnWidth(4))));
            status << t;
        }
        QVERIFY2(status.contains(QStringLiteral("Não confirmado")), qPrintable(status.join(',')));
        QVERIFY2(status.contains(QStringLiteral("Devolução em processamento")), qPrintable(status.join(',')));

        QHeaderView* linhas = grade->verticalHeader();
        const int margemCabecalho = 2 * grade->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, linhas);
        QVERIFY2(linhas->width() >=
                     QFontMetrics(linhas->font()).horizontalAdvance(QStringLiteral("999")) + margemCabecalho,
                 qPrintable(QString::number(linhas->width())));
        // What a plain row header asks for these twelve numbers.
        QHeaderView medida(Qt::Vertical);
        medida.setFont(linhas->font());
        medida.setModel(grade->model());
        QCOMPARE(medida.count(), 12);
        QVERIFY2(linhas->width() >= medida.sizeHint().width(), qPrintable(QString::number(medida.sizeHint().width())));

        // The columns gain their room from the grid's free space first, and never run past the grid.
        const int util = grade->width() - 2 * grade->frameWidth() -
                         grade->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grade->verticalScrollBar());
        QVERIFY2(LarguraTotal(*grade) <= util, qPrintable(QString::number(LarguraTotal(*grade))));
        QVERIFY2(LarguraTotal(*grade) > 14 + 107 + 120 + 69 + 307 + 119, "a sobra da grade não foi usada");
        // The comment gives up only what the free room could not hold, and stays readable.
        QVERIFY2(grade->columnWidth(3) == 307 || LarguraTotal(*grade) == util,
                 qPrintable(QString::number(grade->columnWidth(3))));
        QVERIFY2(grade->columnWidth(3) >= 150, qPrintable(QString::number(grade->columnWidth(3))));
    }

    // The first frame comes without the pictures, the purge and the monitor; they follow it at once.
    void oQueAPrimeiraPinturaDispensaVemLogoDepois()
    {
        Gravar("antiga", 1000, kStatusPendente, 250);
        Gravar("hoje", 2000);
        TFrmPIX f;
        QCOMPARE(f.CliTransacoes().RecordCount(), 2);
        QVERIFY(f.Monitor() == nullptr);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QTRY_VERIFY(f.Monitor() != nullptr);
        QCOMPARE(f.CliTransacoes().RecordCount(), 1);
        QCOMPARE(f.CliTransacoes().FieldByName("pk").AsString(), std::string("hoje"));
        TkoTransacoes guardadas;
        TkoSQLite().CarregarTransacoes(guardadas, "", {});
        QCOMPARE(guardadas.GetCount(), 1);
        QVERIFY(!f.findChild<QLabel*>("ImgLogo")->pixmap().isNull());
        QVERIFY(!f.findChild<QPushButton*>("btWhatsApp")->icon().isNull());
        QVERIFY(!f.findChild<QPushButton*>("btCopiaECola")->icon().isNull());
        // Nor does the start load what only a sound, a PSP, the master password or a printer needs.
        QFile mapas(QStringLiteral("/proc/self/maps"));
        QVERIFY(mapas.open(QIODevice::ReadOnly));
        const QByteArray carregadas = mapas.readAll();
        QVERIFY(carregadas.contains("libQt6Widgets.so"));
        for (const char* biblioteca :
             {"libQt6Multimedia.so", "libssl.so", "libcrypto.so", "libcurl.so", "libcups.so", "libbluetooth.so"}) {
            QVERIFY2(!carregadas.contains(biblioteca), biblioteca);
        }
    }

    // The complete window shows the pictures drawn at build time, and every text asks for a family that is installed,
    // at each of its sizes, instead of having a missing one substituted again.
    void aJanelaCompletaMostraAsFigurasDesenhadasEFontesInstaladas()
    {
        TFrmPIX f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        auto* logo = f.findChild<QLabel*>("ImgLogo");
        QTRY_VERIFY(!logo->pixmap().isNull());
        const QImage imagem = logo->pixmap().toImage();
        QCOMPARE(imagem.size(), QSize(400, 140));
        QCOMPARE(imagem.pixelColor(30, 30), QColor(0x05, 0x03, 0x34)); // the mark's dark square
        QCOMPARE(imagem.pixelColor(5, 5), QColor(Qt::white));
        for (const char* nome : {"btWhatsApp", "btCopiaECola"}) {
            const QIcon icone = f.findChild<QPushButton*>(nome)->icon();
            QVERIFY2(!icone.isNull(), nome);
            QCOMPARE(icone.actualSize(QSize(32, 32)), QSize(32, 32));
        }
        int textos = 0;
        for (const QWidget* w : f.findChildren<QWidget*>()) {
            if (qobject_cast<const QLabel*>(w) || qobject_cast<const QPushButton*>(w) ||
                qobject_cast<const QTableView*>(w) || qobject_cast<const QHeaderView*>(w)) {
                QCOMPARE(QFontInfo(w->font()).family(), w->font().family());
                ++textos;
            }
        }
        QVERIFY(textos > 10);
    }

private:
    std::unique_ptr<teste::TPastaTemporaria> FPasta;
};

} // namespace tecoro

QTEST_MAIN(tecoro::TFrmPIXLeituraTeste)
#include "TFrmPIXLeitura_test.moc"
