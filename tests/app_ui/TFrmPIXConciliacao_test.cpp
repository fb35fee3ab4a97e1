// "Conciliação com o banco" reached as the operator reaches it (Alt+R, C), against the demonstration service's
// listing of what it received: a payment the counter had given up on is recorded, one without any charge is listed
// apart, and the file the operator saves says both.
// moc cannot read the standard library headers these pull in; it does not need them.
#ifndef Q_MOC_RUN
#include "TJanelaTeste.h"
#include "TServicoDemoTeste.h"

#include "app/ui/TFrmPIX.h"
#include "domain/TkoRelogio.h"
#include "forms/TkoDialogoTeste.h"
#include "pix/TPIXQRCodeEstatico.h"
#include "storage/TkoSQLite.h"
#include "support/TkoTesteAmbiente.h"
#endif

#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <cstdint>
#include <httplib.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace tecoro {

namespace {

// Pays, on the service's page, a static code of the demonstration key with the amount and the reference.
std::string PagarEstatico(int porta, std::int64_t centavos, const std::string& referencia)
{
    TPIXQRCodeEstatico qr;
    qr.SetChave("demonstracao@tecoro.com.br");
    qr.SetTransactionAmount(TkoMoeda::DeCentavos(centavos));
    qr.SetMerchantName("PADARIA");
    qr.SetMerchantCity("RECIFE");
    qr.SetReferencia(referencia);
    httplib::Client pagina("127.0.0.1", porta);
    const auto r =
        pagina.Post("/v1/demonstracao/estatico", nlohmann::json{{"brcode", qr.AsString()}}.dump(), "application/json");
    if (!r || r->status != 201) {
        return {};
    }
    return nlohmann::json::parse(r->body)["endToEndId"].get<std::string>();
}

} // namespace

class TFrmPIXConciliacaoTeste : public QObject
{
    Q_OBJECT

private slots:
    void conciliacaoPeloMenuRegistraOQueOBancoRecebeu()
    {
        teste::TPastaTemporaria pasta;
        teste::TAvisosGravados avisos;
        teste::TServicoDemoTeste servico(pasta.Arquivo("servico.sqlite"));
        teste::ConfigurarDemo(pasta.Caminho().string(), servico.Url());
        // A charge the counter saw expire, though the customer paid it at the last moment.
        TkoTransacao expirada =
            teste::Transacao("e1", kStatusExpirado, Agora().IncMinutos(-30), Agora().IncMinutos(-20), 1250);
        expirada.TxID = "REFCONCILIACAO1";
        expirada.CodMeio = "codDemonstracao"; // demonstration mode's own method
        teste::Gravar(expirada);
        const std::string e2e = PagarEstatico(servico.Porta(), 1250, expirada.TxID);
        QVERIFY(!e2e.empty());
        // A transfer to the key that no charge of Tecoro asked for.
        QVERIFY(!PagarEstatico(servico.Porta(), 300, "SEMCOBRANCA1").empty());

        TFrmPIX f;
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        const QString arquivo = QString::fromStdString(pasta.Arquivo("conciliacao.csv"));
        bool filtroVisto = false;
        bool arquivoEscolhido = false;
        teste::AoAbrirDialogo(
            [&](QWidget* w) {
                filtroVisto = w->windowTitle().contains(QStringLiteral("Conciliação com o banco"));
                auto* tipo = w->findChild<QComboBox*>("tipoImpressao");
                QVERIFY(tipo != nullptr);
                tipo->setFocus();
                QTest::keyClick(tipo, Qt::Key_Down, Qt::AltModifier);
                QTRY_VERIFY(tipo->view()->isVisible());
                QTest::keyClick(tipo->view(), Qt::Key_End);
                QTest::keyClick(tipo->view(), Qt::Key_Return);
                QCOMPARE(tipo->currentText(), QStringLiteral("Arquivo CSV"));
                teste::AoAbrirDialogo(
                    [&](QWidget* d) {
                        auto* dialogo = static_cast<QFileDialog*>(d);
                        // The name typed over the one proposed, as the operator does.
                        auto* nome = dialogo->findChild<QLineEdit*>("fileNameEdit");
                        QVERIFY(nome != nullptr);
                        nome->setText(arquivo);
                        arquivoEscolhido = true;
                        // The filter comes back after the list: the operator leaves it.
                        teste::AoAbrirDialogo([](QWidget* i) { QTest::keyClick(i, Qt::Key_Escape); },
                                              "tecoro::TFrmInspector");
                        static_cast<QDialog*>(dialogo)->accept();
                    },
                    "QFileDialog");
                QTest::keyClick(w, Qt::Key_F9);
            },
            "tecoro::TFrmInspector");
        QTest::keyClick(&f, Qt::Key_R, Qt::AltModifier);
        QMenu* relatorios = nullptr;
        for (QAction* a : f.menuBar()->actions()) {
            if (a->menu() != nullptr && a->menu()->isVisible()) {
                relatorios = a->menu();
            }
        }
        QVERIFY(relatorios != nullptr);
        QTest::keyClick(relatorios, Qt::Key_C);
        QTRY_VERIFY(arquivoEscolhido);
        QVERIFY(filtroVisto);

        // Recorded as received, with the payment's id, and the operator is told.
        TkoTransacoes lista;
        const auto filtro = FiltroPorPK("e1");
        TkoSQLite().CarregarTransacoes(lista, filtro.Texto, filtro.Parametros);
        QCOMPARE(lista.GetIndice(0)->Status, kStatusRecebido);
        QCOMPARE(lista.GetIndice(0)->E2E, e2e);
        QVERIFY(!avisos.Avisos().empty());
        QCOMPARE(avisos.Avisos().back().Texto,
                 std::string("1 cobrança recebida no banco foi registrada como recebida."));
        // The saved file lists both payments, each as what it is.
        QFile csv(arquivo);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QString texto = QString::fromUtf8(csv.readAll());
        QVERIFY2(texto.contains(QString::fromStdString(e2e)), qPrintable(texto));
        QVERIFY2(texto.contains(QStringLiteral("SEMCOBRANCA1")), qPrintable(texto));
        QVERIFY2(texto.contains(QStringLiteral("12,50")) && texto.contains(QStringLiteral("3,00")), qPrintable(texto));
    }
};

} // namespace tecoro

QTEST_MAIN(tecoro::TFrmPIXConciliacaoTeste)
#include "TFrmPIXConciliacao_test.moc"
