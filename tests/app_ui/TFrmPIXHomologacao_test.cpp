// A payment method in the bank's test environment, driven through the main window: its charge goes to the test
// host, and the row, the banner, the QR panel, every receipt and the lists say it is no real payment, even after
// the method is moved to production.
// moc cannot read the standard library headers these pull in; it does not need them.
#ifndef Q_MOC_RUN
#include "TJanelaTeste.h"

#include "app/ui/TFrmPIX.h"
#include "domain/TkoAmbiente.h"
#include "domain/TkoRelogio.h"
#include "printing/ui/TkoCargaDocumentos.h"
#include "printing/ui/TkoComprovante.h"
#include "printing/ui/TkoRelLista.h"
#include "storage/TkoSQLite.h"
#include "support/TkoTesteAmbiente.h"
#include "support/pki/TSimuladorPSP.h"
#endif

#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace tecoro {

using teste::Controle;
using teste::TextoBanner;

namespace {

const QString kMarca = QString::fromUtf8(kMarcaHomologacao.data(), static_cast<qsizetype>(kMarcaHomologacao.size()));

int Criacoes(const teste::TSimuladorPSP& sim)
{
    int n = 0;
    for (const auto& r : sim.Requisicoes()) {
        n += (r.Metodo == "PUT" || r.Metodo == "POST") && r.Caminho.find("/cob") != std::string::npos ? 1 : 0;
    }
    return n;
}

int Coluna(QTableView& grade, const QString& titulo)
{
    for (int c = 0; c < grade.model()->columnCount(); ++c) {
        if (grade.model()->headerData(c, Qt::Horizontal).toString() == titulo) {
            return c;
        }
    }
    return -1;
}

} // namespace

class TFrmPIXHomologacaoTeste : public QObject
{
    Q_OBJECT

private slots:
    void cobrancaVaiAoAmbienteDoMeioEMostraAMarca_data()
    {
        QTest::addColumn<int>("ambiente");
        QTest::addColumn<bool>("marcada");
        QTest::addRow("Produção") << kAmbienteProducao << false;
        QTest::addRow("Homologação") << kAmbienteHomologacao << true;
    }

    void cobrancaVaiAoAmbienteDoMeioEMostraAMarca()
    {
        QFETCH(int, ambiente);
        QFETCH(bool, marcada);
        teste::TPastaTemporaria pasta;
        teste::TAvisosGravados avisos;
        teste::TPKITeste pki(pasta.Caminho());
        teste::TSimuladorPSP producao("SICRED", pki);
        teste::TSimuladorPSP homologacao("SICRED", pki);
        pasta.Escrever("config.ini", "[PSP]\r\nArquivoCA=" + pki.ArquivoCA() + "\r\nSicredi=" + producao.URL() +
                                         "\r\nSicrediHomologacao=" + homologacao.URL() + "\r\n");
        {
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
            meios->FieldByName("ambiente").SetAsInteger(ambiente);
            meios->FieldByName("timeout").SetAsInteger(10);
            meios->Post();
            TkoSQLite().GravarMeioPgto(*meios);
        }
        // A real payment of the same day, so the lists have both kinds to keep apart.
        TkoTransacao real = teste::Transacao("real", kStatusRecebido, Agora().IncMinutos(-30), Agora(), 1000);
        teste::Gravar(real);

        std::string impresso;
        TkoTelasPrincipal telas;
        telas.Imprimir = [&](const std::string& pk, int, const QImage&) { impresso = pk; };
        TFrmPIX f(telas);
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));

        teste::DigitarNovoValor(f, "25,50");
        QCOMPARE(TextoBanner(f).contains(kMarca), marcada); // already while the charge is typed
        QTest::mouseClick(Controle<QPushButton>(f, "btCriar"), Qt::LeftButton);
        QCOMPARE(Criacoes(homologacao), marcada ? 1 : 0);
        QCOMPARE(Criacoes(producao), marcada ? 0 : 1);
        QVERIFY2(avisos.Avisos().empty(), avisos.Avisos().empty() ? "" : avisos.Avisos()[0].Texto.c_str());
        const std::string pk = f.CliTransacoes().FieldByName("pk").AsString();
        QCOMPARE(f.CliTransacoes().FieldByName("status").AsInteger(), std::int64_t{kStatusPendente});

        // The row, the banner and the panel under the QR code.
        auto* grade = Controle<QTableView>(f, "dbGridTransacoes");
        const int comentario = Coluna(*grade, QStringLiteral("Comentario"));
        QVERIFY(comentario >= 0);
        const QModelIndex celula = grade->model()->index(f.CliTransacoes().Linha(), comentario);
        QCOMPARE(grade->model()->data(celula).toString().startsWith(kMarca), marcada);
        QCOMPARE(TextoBanner(f).startsWith(QStringLiteral("Aguardando Pagamento")), true);
        QCOMPARE(TextoBanner(f).contains(kMarca), marcada);
        auto* qr = Controle<QLabel>(f, "imgQrCode");
        auto* marcaQR = Controle<QLabel>(f, "LbHomologacaoQR");
        QVERIFY(qr->isVisible());
        QCOMPARE(marcaQR->isVisible(), marcada);
        QCOMPARE(marcaQR->text(), kMarca);
        QVERIFY(!marcada || !qr->geometry().intersects(marcaQR->geometry())); // the code stays whole
        QCOMPARE(f.VistaCliente().Homologacao, marcada);                      // and the customer's screen is told

        // The method moves to production: the charge keeps its mark on paper and in the lists.
        {
            auto meios = TkoClients::CriaCliMeioPgto();
            TkoSQLite banco;
            banco.CarregarMeioPgto(*meios, false);
            meios->Edit();
            meios->FieldByName("ambiente").SetAsInteger(kAmbienteProducao);
            meios->Post();
            banco.GravarMeioPgto(*meios);
        }
        QTest::mouseClick(Controle<QPushButton>(f, "btImprimir"), Qt::LeftButton);
        QCOMPARE(impresso, pk);
        TkoSQLite banco;
        const TkoDadosComprovante dados = CarregarDadosComprovante(banco, pk);
        QCOMPARE(QString::fromStdString(TextoComprovanteBobina(dados)).contains(kMarca), marcada);

        const auto linhas = CarregarLinhasLista(banco, MontarFiltroLista({}, {}, "", 0), TDataHora());
        QCOMPARE(linhas.size(), std::size_t{2});
        const QStringList lista = QString::fromStdString(TextoListaBobina(linhas, Agora())).split('\n');
        QVERIFY(lista.contains(marcada ? QStringLiteral("</ad>Total: R$ 10,00  ")
                                       : QStringLiteral("</ad>Total: R$ 35,50  ")));
        QCOMPARE(lista.contains(QStringLiteral("</ad>Homologação: R$ 25,50  ")), marcada);
    }
};

} // namespace tecoro

QTEST_MAIN(tecoro::TFrmPIXHomologacaoTeste)
#include "TFrmPIXHomologacao_test.moc"
