// Test charges on paper: every receipt (payment and refund, roll and A4) of a charge made in the bank's test
// environment says it is no real payment, and the lists sum such charges apart from real money. From rows in a
// real database, read back from the printer's bytes and the PDF's text.
// moc cannot read the standard library headers these pull in; it does not need them.
#ifndef Q_MOC_RUN
#include "TPdfTeste.h"

#include "domain/TkoAmbiente.h"
#include "domain/TkoClients.h"
#include "domain/TkoDevolucao.h"
#include "domain/TkoTransacao.h"
#include "printing/TPortaGravada.h"
#include "printing/ui/TkoCargaDocumentos.h"
#include "printing/ui/TkoComprovante.h"
#include "printing/ui/TkoComprovanteDevolucao.h"
#include "printing/ui/TkoRelLista.h"
#include "storage/TkoSQLite.h"
#include "support/TkoTesteAmbiente.h"
#endif

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace tecoro {

namespace {

// Builds the QString from the view's data and its size, since a string_view need not end in a null
// character.
const QString kMarca = QString::fromUtf8(kMarcaHomologacao.data(), static_cast<qsizetype>(kMarcaHomologacao.size()));

// Each charge is stored with the given environment code and created `horas` hours after eight
// o'clock, so the lists show them in that order.
void GravarRecebido(const std::string& pk, std::int64_t centavos, int ambiente, int horas)
{
    TkoTransacao t;
    t.PK = pk;
    t.CodMeio = "meio-1";
    t.DataHora = TDataHora::Criar(2026, 12, 13, 8 + horas, 0, 0);
    t.DataExpiracao = t.DataHora.IncMinutos(60);
    t.Valor = TkoMoeda::DeCentavos(centavos);
    t.Comentario = "Mesa " + pk;
    t.TxID = "tx" + pk;
    t.Status = kStatusRecebido;
    t.E2E = "E1823612020261213" + pk;
    t.Ambiente = ambiente;
    TkoSQLite().GravarTransacao(t);
}

} // namespace

class TkoDocumentosHomologacaoTeste : public QObject
{
    Q_OBJECT

private slots:
    // No company is stored here; a fresh folder, clock and one payment method are all these tests
    // need.
    void init()
    {
        FPasta = std::make_unique<teste::TPastaTemporaria>();
        FRelogio = std::make_unique<teste::TRelogioFalso>(TDataHora::Criar(2026, 12, 13, 18, 0, 0));
        auto meios = TkoClients::CriaCliMeioPgto();
        meios->Append();
        meios->FieldByName("cod").SetAsString("meio-1");
        meios->FieldByName("descricao").SetAsString("Sicredi");
        meios->FieldByName("convenio").SetAsString("SICRED");
        meios->Post();
        TkoSQLite().GravarMeioPgto(*meios);
    }

    void cleanup()
    {
        FRelogio.reset();
        FPasta.reset();
    }

    void todoComprovanteDizSeEHomologacao_data()
    {
        QTest::addColumn<int>("ambiente");
        QTest::addColumn<bool>("marcado");
        QTest::addRow("Produção") << kAmbienteProducao << false;
        QTest::addRow("Homologação") << kAmbienteHomologacao << true;
        QTest::addRow("Homologação (sandbox)") << kAmbienteSandbox << true;
        // An environment code with no known meaning prints as production, without the mark.
        QTest::addRow("código desconhecido lido como produção") << 7 << false;
    }

    void todoComprovanteDizSeEHomologacao()
    {
        QFETCH(int, ambiente);
        QFETCH(bool, marcado);
        GravarRecebido("p1", 2550, ambiente, 1);
        TkoDevolucao d;
        d.Id = "dev1";
        d.PKTransacao = "p1";
        d.E2E = "E1823612020261213p1";
        d.Valor = TkoMoeda::DeCentavos(550);
        d.Status = std::string(kDevolucaoDevolvida);
        d.Criacao = TDataHora::Criar(2026, 12, 13, 10, 0, 0);
        TkoSQLite().GravarDevolucao(d);

        TkoSQLite banco;
        const TkoDadosComprovante pagamento = CarregarDadosComprovante(banco, "p1");
        const TkoDadosComprovanteDevolucao devolucao = CarregarDadosComprovanteDevolucao(banco, "dev1");
        // Both roll texts, the payment's and the refund's, go through the same check.
        const std::pair<const char*, std::string> bobinas[] = {
            {"pagamento", TextoComprovanteBobina(pagamento)},
            {"devolução", TextoComprovanteDevolucaoBobina(devolucao)},
        };
        for (const auto& [nome, texto] : bobinas) {
            // Turns the roll text into the bytes the model would send, so the mark is checked in
            // what actually reaches the printer.
            teste::TImpressoraGravada impressora(TPosPrinterModelo::ppEscPosEpson);
            const std::string bytes = impressora.Imprimir(texto);
            QVERIFY2((bytes.find("HOMOLOGA") != std::string::npos) == marcado, nome);
            QVERIFY2((bytes.find(" um pagamento real") != std::string::npos) == marcado, nome);
        }

        // A plain white logo, just so the A4 layout has an image to place.
        QImage logo(424, 168, QImage::Format_RGB32);
        logo.fill(Qt::white);
        QTemporaryDir pasta;
        const std::pair<const char*, TkoRelatorio> paginas[] = {
            {"pagamento", RelatorioComprovanteA4(pagamento, logo)},
            {"devolução", RelatorioComprovanteDevolucaoA4(devolucao, logo)},
        };
        for (const auto& [nome, rel] : paginas) {
            const QString arquivo = pasta.filePath(QString::fromUtf8(nome) + ".pdf");
            QCOMPARE(rel.GravarPDF(arquivo), 1);
            const QString texto = teste::TextoDoPdf(arquivo).simplified();
            // The payment's 2550 cents print as R$ 25,50 and the refund's 550 as R$ 5,50; this
            // shows the right document was rendered.
            QVERIFY2(texto.contains(QStringLiteral("R$ 25,50")) || texto.contains(QStringLiteral("R$ 5,50")), nome);
            // simplified collapses line breaks and runs of spaces, so a mark split across lines in
            // the PDF still matches.
            QVERIFY2(texto.contains(kMarca) == marcado, qPrintable(texto));
        }
    }

    void listasSomamHomologacaoAParte()
    {
        // Two real charges of 10,00 and 3,00 and one test charge of 25,50.
        GravarRecebido("real1", 1000, kAmbienteProducao, 1);
        GravarRecebido("teste", 2550, kAmbienteHomologacao, 2);
        GravarRecebido("real2", 300, kAmbienteProducao, 3);
        TkoSQLite banco;
        const auto linhas = CarregarLinhasLista(banco, MontarFiltroLista({}, {}, "", 0), TDataHora());
        QCOMPARE(linhas.size(), std::size_t{3});

        const QStringList bobina = QString::fromStdString(TextoListaBobina(linhas, Agora())).split(QLatin1Char('\n'));
        // Real money alone gives the 13,00 subtotal and total; 25,50 is shown apart twice, once
        // for the day and once for the whole list.
        QCOMPARE(bobina.count(QStringLiteral("</ad>Subtotal: R$ 13,00  ")), 1);
        QCOMPARE(bobina.count(QStringLiteral("</ad>Homologação: R$ 25,50  ")), 2); // the day's, and the list's
        QCOMPARE(bobina.count(QStringLiteral("</ad>Total: R$ 13,00  ")), 1);
        // The test charge's received line comes right after the line ending with the mark.
        QVERIFY(bobina.indexOf(QStringLiteral("</ad>Recebido  R$ 25,50  ")) ==
                bobina.indexOf(QRegularExpression("^</ae>.*" + QRegularExpression::escape(kMarca) + "$")) + 1);

        QImage logo(360, 140, QImage::Format_RGB32);
        logo.fill(Qt::white);
        const TkoFonteLista fonte(linhas);
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(QStringLiteral("lista.pdf"));
        QCOMPARE(RelatorioListaA4(fonte, logo).GravarPDF(arquivo), 1);
        const QString texto = teste::TextoDoPdf(arquivo);
        for (const char* esperado : {"subtotal:", "total:", "homologação:", "13,00", "25,50"}) {
            QVERIFY2(texto.contains(QString::fromUtf8(esperado)), esperado);
        }
        // The real and test amounts added together, 38,50, must never appear.
        QVERIFY(!texto.contains(QStringLiteral("38,50"))); // never summed with real money
        QVERIFY(texto.simplified().contains(kMarca));

        // The CSV gains an Ambiente column; rows follow the hour order, so row 1 is the first real
        // charge and row 2 the test one.
        const QStringList csv = QString::fromStdString(TextoListaCSV(linhas)).split(QStringLiteral("\r\n"));
        QVERIFY(csv.at(0).endsWith(QStringLiteral(";Valor;Ambiente")));
        QVERIFY2(csv.at(2).endsWith(QStringLiteral(";25,50;Homologação")), qPrintable(csv.at(2)));
        QVERIFY2(csv.at(1).endsWith(QStringLiteral(";10,00;Produção")), qPrintable(csv.at(1)));
        // Total rows end with an empty environment field, and the test charges get their own total
        // row.
        QVERIFY(csv.contains(QStringLiteral("Total;;;;;13,00;")));
        QVERIFY(csv.contains(QStringLiteral("Total Homologação;;;;;25,50;")));
    }

private:
    std::unique_ptr<teste::TPastaTemporaria> FPasta;
    std::unique_ptr<teste::TRelogioFalso> FRelogio;
};

} // namespace tecoro

QTEST_MAIN(tecoro::TkoDocumentosHomologacaoTeste)
#include "TkoDocumentosHomologacao_test.moc"
