// Refunds at the counter, driven through the main window as the operator drives it: the grid and the banner of
// a received charge with refunds, the "Devolver" command with its checks, password and dialog, and the choice
// of receipt.
// moc cannot read the standard library headers these pull in; it does not need them.
#ifndef Q_MOC_RUN
#include "TJanelaTeste.h"
#include "TServicoDemoTeste.h"

#include "app/ui/TFrmPIX.h"
#include "domain/TkoDevolucao.h"
#include "domain/TkoRelogio.h"
#include "domain/TkoTransacao.h"
#include "domain/TkoUtil.h"
#include "forms/TkoDialogoTeste.h"
#include "settings/TkoSenhaMestre.h"
#include "settings/TkoSenhaTeste.h"
#include "storage/TkoSQLite.h"
#include "support/TkoTesteAmbiente.h"
#include "support/pki/TSimuladorPSP.h"

#include <httplib.h>
#endif

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <memory>

namespace tecoro {

using teste::Controle;
using teste::TextoBanner;

namespace {

// Background the grid gives a received charge that has refunds stored against it.
// gradeEBannerMostramADevolucao expects it on the first cell of r1's row whenever r1 has at least
// one refund, whatever that refund's status.
const QColor kLilas(200, 176, 236);
// Background of a plain received charge. It stays on r1 when r1 has no refund, and on r2 in every
// row of the data.
const QColor kVerde(131, 216, 188);

// A well-formed end-to-end id (32 letters and digits) ending in the charge's key.
std::string E2E(const std::string& pk)
{
    // Builds a fixed 21-character prefix, then the key left-padded with zeros to 11 characters,
    // for 32 in all. For "r1" that is nine zeros followed by "r1". A key longer than 11 characters
    // is outside this helper's range, because 11 - pk.size() is computed on an unsigned size.
    return "E18236120202612131000" + std::string(11 - pk.size(), '0') + pk;
}

// Stores a charge already received, created at the given moment and expiring 30 minutes later.
void GravarRecebido(const std::string& pk, std::int64_t centavos, TDataHora quando)
{
    TkoTransacao t = teste::Transacao(pk, kStatusRecebido, quando, quando.IncMinutos(30), centavos);
    // A received charge carries its payment's end-to-end id. Built from the key, it lets a
    // refund's E2E be matched to its charge.
    t.E2E = E2E(pk);
    teste::Gravar(t);
}

// Stores a refund of the given amount and status for charge pk, dated now, without going through
// the window or any PSP.
void GravarDevolucao(const std::string& id, const std::string& pk, std::int64_t centavos, std::string_view status)
{
    TkoDevolucao d;
    d.Id = id;
    d.PKTransacao = pk;
    // Same id as GravarRecebido gives the charge, so the refund points at that payment.
    d.E2E = E2E(pk);
    d.Valor = TkoMoeda::DeCentavos(centavos);
    // The status arrives as a string_view, either one of the kDevolucao constants or a text such
    // as "DEVOLVIDO" from the data rows, and is copied into the record's string.
    d.Status = std::string(status);
    d.Criacao = Agora();
    TkoSQLite().GravarDevolucao(d);
}

// Reads back, straight from storage, every refund recorded for one charge, whatever the window
// shows.
std::vector<TkoDevolucao> DevolucoesGravadas(const std::string& pk)
{
    const auto filtro = FiltroDevolucoesDaTransacao(pk);
    return TkoSQLite().CarregarDevolucoes(filtro.Texto, filtro.Parametros);
}

// The grid's row of a charge, found by its key.
int LinhaDe(TFrmPIX& f, const std::string& pk)
{
    // Searches the grid's own dataset rather than the view, so the result is a record index.
    TkoTabela& t = f.CliTransacoes();
    const int cPK = t.FieldByName("pk").Indice();
    for (int i = 0; i < t.RecordCount(); ++i) {
        // Compares the "pk" column as text, row by row, and stops at the first match.
        if (t.TextoEm(i, cPK) == pk) {
            return i;
        }
    }
    // Not found. Callers pass the value straight to model()->index(), which then yields an invalid
    // index.
    return -1;
}

// Finds the column whose horizontal header reads exactly "Status", so the tests do not depend on
// the column order. It returns -1 when there is no such column.
int ColunaStatus(QTableView& grade)
{
    for (int c = 0; c < grade.model()->columnCount(); ++c) {
        if (grade.model()->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Status")) {
            return c;
        }
    }
    return -1;
}

// A click on the row, as the operator picks it.
void Clicar(TFrmPIX& f, const std::string& pk)
{
    // Clicks the centre of column 1's cell in the charge's row, on the viewport, where the view
    // takes mouse input.
    auto* grade = Controle<QTableView>(f, "dbGridTransacoes");
    const QModelIndex i = grade->model()->index(LinhaDe(f, pk), 1);
    QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, grade->visualRect(i).center());
    // The click only moves the dataset's current record once the view has handled it, so the test
    // waits until the current "pk" is the one clicked.
    QTRY_COMPARE(f.CliTransacoes().FieldByName("pk").AsString(), pk);
}

// A Sicredi method "m1" pointed at the simulator.
void GravarMeioSimulador(teste::TPastaTemporaria& pasta, const teste::TPKITeste& pki, const teste::TSimuladorPSP& sim)
{
    // config.ini names the test CA file and points the Sicredi PSP at the simulator's URL. The
    // lines end in CRLF.
    pasta.Escrever("config.ini", "[PSP]\r\nArquivoCA=" + pki.ArquivoCA() + "\r\nSicredi=" + sim.URL() + "\r\n");
    // The method record is built in a fresh client dataset: Append opens a new record, the fields
    // are filled, Post commits it, and GravarMeioPgto then writes the posted dataset to storage.
    auto meios = TkoClients::CriaCliMeioPgto();
    meios->Append();
    meios->FieldByName("cod").SetAsString("m1");
    meios->FieldByName("descricao").SetAsString("Sicredi");
    meios->FieldByName("convenio").SetAsString("SICRED");
    // Fixed test values. The key, certificate and private key files come from the test PKI, so the
    // simulator accepts the client's TLS.
    meios->FieldByName("sicrediChavePIX").SetAsString("123e4567-e89b-42d3-a456-426614174000");
    meios->FieldByName("sicrediClientID").SetAsString("cliente");
    meios->FieldByName("sicrediClientSecret").SetAsString("segredo");
    meios->FieldByName("sicrediArquivoChavePrivada").SetAsString(pki.ArquivoClienteChave());
    meios->FieldByName("sicrediCertificado").SetAsString(pki.ArquivoClienteCertificado());
    meios->FieldByName("timeout").SetAsInteger(10);
    meios->Post();
    TkoSQLite().GravarMeioPgto(*meios);
}

// Refund requests (PUT) and look-ups (GET) the simulator received.
std::pair<int, int> PedidosDeDevolucao(const teste::TSimuladorPSP& sim)
{
    // first counts PUTs, the refund requests; second counts GETs, the look-ups.
    std::pair<int, int> n;
    for (const auto& r : sim.Requisicoes()) {
        // Only requests whose path contains "/devolucao/" count. A PUT adds 1 to first and a GET
        // adds 1 to second, while any other method picks second but adds 0. For example, PUT, GET,
        // GET and DELETE on refund paths give {1, 2}.
        if (r.Caminho.find("/devolucao/") != std::string::npos) {
            (r.Metodo == "PUT" ? n.first : n.second) += r.Metodo == "PUT" || r.Metodo == "GET" ? 1 : 0;
        }
    }
    return n;
}

} // namespace

// Drives the main window TFrmPIX through refunds. Most cases seed storage directly, while the
// simulator and demonstration cases go through a real PSP round trip.
class TFrmPIXDevolucaoTeste : public QObject
{
    Q_OBJECT

private slots:
    // Qt calls init before each test function and each data row, so each case starts with its own
    // temporary folder and its own recorder of notices.
    void init()
    {
        // The folder is created before the notice recorder.
        FPasta = std::make_unique<teste::TPastaTemporaria>();
        FAvisos = std::make_unique<teste::TAvisosGravados>();
    }

    void cleanup()
    {
        // Released in the reverse order of creation, the recorder before the folder.
        FAvisos.reset();
        FPasta.reset();
    }

    // Each row gives r1's refunds as "status:centavos", with the grid's status text and the banner
    // expected for a charge of R$ 10,50.
    void gradeEBannerMostramADevolucao_data()
    {
        QTest::addColumn<QStringList>("devolucoes"); // "status:centavos" of r1's refunds
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("banner");
        QTest::addRow("sem devolução") << QStringList{} << "Recebido"
                                       << "PIX Recebido com sucesso: R$ 10,50";
        // One refund settled for the whole 1050 cents: the banner shows the full amount.
        QTest::addRow("devolvido") << QStringList{"DEVOLVIDO:1050"} << "Devolvido"
                                   << "Devolvido: R$ 10,50";
        // 400 + 650 = 1050 cents, both settled, reads the same as a single full refund.
        QTest::addRow("em duas partes, por inteiro") << QStringList{"DEVOLVIDO:400", "DEVOLVIDO:650"} << "Devolvido"
                                                     << "Devolvido: R$ 10,50";
        // Only the settled 400 cents count toward the banner's R$ 4,00. The refused 650 do not.
        QTest::addRow("parcial") << QStringList{"DEVOLVIDO:400", "NAO_REALIZADO:650"} << "Devolvido parcialmente"
                                 << "Devolvido parcialmente: R$ 4,00";
        // With some settled and some in processing, the status is processing. The banner shows the
        // 300 cents still in processing, not the 400 already done.
        QTest::addRow("em processamento")
            << QStringList{"DEVOLVIDO:400", "EM_PROCESSAMENTO:300"} << "Devolução em processamento"
            << "Devolução em processamento: R$ 3,00";
        // A refused refund alone gives a banner with no amount.
        QTest::addRow("não realizada") << QStringList{"NAO_REALIZADO:1050"} << "Devolução não realizada"
                                       << "Devolução não realizada";
    }

    void gradeEBannerMostramADevolucao()
    {
        QFETCH(QStringList, devolucoes);
        QFETCH(QString, status);
        QFETCH(QString, banner);
        GravarRecebido("r1", 1050, Agora().IncMinutos(-20));
        GravarRecebido("r2", 2000, Agora().IncMinutos(-10)); // its neighbour keeps the plain received look
        // Splits each entry at ':'. Part 1 is the amount in cents and part 0 the status, and the
        // refund's id is built from "d" and the entry's position.
        for (int i = 0; i < devolucoes.size(); ++i) {
            const QStringList partes = devolucoes[i].split(':');
            GravarDevolucao(Juntar({"d", std::to_string(i)}), "r1", partes[1].toLongLong(), partes[0].toStdString());
        }
        TFrmPIX f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        auto* grade = Controle<QTableView>(f, "dbGridTransacoes");
        const int coluna = ColunaStatus(*grade);
        QVERIFY(coluna >= 0);
        // Rows are looked up by key, since the grid's order is not assumed.
        const QModelIndex r1 = grade->model()->index(LinhaDe(f, "r1"), coluna);
        const QModelIndex r2 = grade->model()->index(LinhaDe(f, "r2"), coluna);
        QCOMPARE(grade->model()->data(r1).toString(), status);
        // The colour is read from column 0 of r1's row, while the text is read from the status
        // column.
        QCOMPARE(grade->model()->data(r1.siblingAtColumn(0), Qt::BackgroundRole).value<QColor>(),
                 devolucoes.isEmpty() ? kVerde : kLilas);
        QCOMPARE(grade->model()->data(r2).toString(), QStringLiteral("Recebido"));
        // r2's colour is read on its status cell itself.
        QCOMPARE(grade->model()->data(r2, Qt::BackgroundRole).value<QColor>(), kVerde);

        // The banner follows the clicked row, so it is checked after each click.
        Clicar(f, "r1");
        QCOMPARE(TextoBanner(f), banner);
        Clicar(f, "r2");
        QCOMPARE(TextoBanner(f), QStringLiteral("PIX Recebido com sucesso: R$ 20,00"));
        // The charge itself stays received: the refunds are told apart, never written over it.
        TkoTransacoes gravadas;
        // Storage is read with a raw where clause, to show that the charge's own status was left
        // as received.
        TkoSQLite().CarregarTransacoes(gravadas, "where pk='r1'");
        QCOMPARE(gravadas.GetIndice(0)->Status, kStatusRecebido);
    }

    // A refund stored as in processing, then settled behind the window's back, appears in the
    // banner only after a grid refresh.
    void gradeAcompanhaODesfechoDaDevolucao()
    {
        GravarRecebido("r1", 1050, Agora().IncMinutos(-20));
        // The whole 1050 cents in one refund, so the banner's amount equals the charge's.
        GravarDevolucao("d1", "r1", 1050, kDevolucaoEmProcessamento);
        TFrmPIX f;
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        Clicar(f, "r1");
        QCOMPARE(TextoBanner(f), QStringLiteral("Devolução em processamento: R$ 10,50"));
        // What the monitor writes when the PSP settles it; the view catches up at its next refresh.
        TkoDevolucao d = DevolucoesGravadas("r1").at(0);
        // Marked settled and confirmed, then written with AtualizarDevolucao, which is the record
        // the window will read again.
        d.Status = std::string(kDevolucaoDevolvida);
        d.Confirmada = true;
        TkoSQLite().AtualizarDevolucao(d);
        // F5 on the grid triggers the refresh. QTRY_COMPARE then waits, because the banner may
        // update after the key press returns.
        QTest::keyClick(Controle<QTableView>(f, "dbGridTransacoes"), Qt::Key_F5);
        QTRY_COMPARE(TextoBanner(f), QStringLiteral("Devolvido: R$ 10,50"));
    }

    // Cases where "Devolver" must refuse at once with a notice: a charge not received, one
    // refunded in full, and one whose remainder is all in processing.
    void devolverSoEmRecebidoComValorRestante_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("devolucoes");
        QTest::addColumn<QString>("aviso");
        QTest::addRow("pendente") << kStatusPendente << QStringList{} << "Só um PIX recebido pode ser devolvido.";
        QTest::addRow("expirado") << kStatusExpirado << QStringList{} << "Só um PIX recebido pode ser devolvido.";
        // 400 + 650 = 1050 cents, all settled, so nothing is left to refund.
        QTest::addRow("já devolvido") << kStatusRecebido << QStringList{"DEVOLVIDO:400", "DEVOLVIDO:650"}
                                      << "Este PIX já foi devolvido por inteiro.";
        // 400 cents settled and 650 in processing add up to the whole 1050. The notice names the
        // 650 still awaiting the bank, as R$ 6,50.
        QTest::addRow("o resto em processamento")
            << kStatusRecebido << QStringList{"DEVOLVIDO:400", "EM_PROCESSAMENTO:650"}
            << "Não há mais valor a devolver deste PIX: R$ 6,50 estão em devolução, aguardando o banco.";
    }

    void devolverSoEmRecebidoComValorRestante()
    {
        QFETCH(int, status);
        QFETCH(QStringList, devolucoes);
        QFETCH(QString, aviso);
        TkoTransacao t = teste::Transacao("r1", status, Agora().IncMinutos(-20), Agora().IncMinutos(10), 1050);
        // Only a received charge gets a payment id. Pending and expired charges keep an empty E2E.
        t.E2E = status == kStatusRecebido ? E2E("r1") : "";
        teste::Gravar(t);
        for (int i = 0; i < devolucoes.size(); ++i) {
            const QStringList partes = devolucoes[i].split(':');
            GravarDevolucao(Juntar({"d", std::to_string(i)}), "r1", partes[1].toLongLong(), partes[0].toStdString());
        }
        // The password is set: a refused command must not even ask for it.
        teste::GuardarSenhaMestre(TkoValidarSenha::Validar("1234"));
        // One password answer is queued. Mostradas() counts how many times the password prompt was
        // actually shown.
        teste::TRespostasSenha senhas({QStringLiteral("1234")});
        TFrmPIX f;
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        Clicar(f, "r1");
        // The command is looked up by object name, and its text and shortcut are checked before
        // use.
        auto* devolver = f.findChild<QAction*>("actDevolver");
        QVERIFY(devolver != nullptr);
        // The '&' mnemonic marker is stripped before comparing the text.
        QCOMPARE(devolver->text().remove(u'&'), QStringLiteral("Devolver"));
        QCOMPARE(devolver->shortcut(), QKeySequence(Qt::Key_F8));
        // F8 is sent to the grid, so the shortcut reaches the command through focus, as it would
        // from the operator's keyboard.
        QTest::keyClick(Controle<QTableView>(f, "dbGridTransacoes"), Qt::Key_F8);
        // Exactly one notice is expected, so a refused command gives one message and nothing more.
        QTRY_COMPARE(FAvisos->Avisos().size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(FAvisos->Avisos()[0].Texto), aviso);
        // No password prompt at all: the checks come before the password.
        QCOMPARE(senhas.Mostradas(), 0);
        // Storage still holds only the seeded refunds, so nothing new was asked for.
        QCOMPARE(DevolucoesGravadas("r1").size(), static_cast<std::size_t>(devolucoes.size()));
    }

    // With 400 of the 1050 cents already refunded, the dialog offers the remaining 650. Amounts
    // above that, or zero, are refused without closing the dialog.
    void devolverPedeSenhaEValorDentroDoRestante()
    {
        // A method "m1" is stored through the test helper for this window.
        teste::GravarMeioJanela("m1", "Sicredi", "SICRED");
        GravarRecebido("r1", 1050, Agora().IncMinutos(-20));
        GravarDevolucao("d0", "r1", 400, kDevolucaoDevolvida);
        teste::GuardarSenhaMestre(TkoValidarSenha::Validar("1234"));
        TFrmPIX f;
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        Clicar(f, "r1");
        // The command is triggered directly, without a key press.
        auto* devolver = f.findChild<QAction*>("actDevolver");

        // A cancelled password stops the command before its dialog.
        {
            // std::nullopt answers the prompt as cancelled. The block scope ends this answer set
            // before the next one is queued.
            teste::TRespostasSenha senhas({std::nullopt});
            devolver->trigger();
            // The prompt was shown once, and no dialog handler was registered, so the command
            // stopped at the password.
            QCOMPARE(senhas.Mostradas(), 1);
        }
        // A fresh answer set, so Mostradas() counts only the next trigger.
        teste::TRespostasSenha senhas({QStringLiteral("1234")});
        QString restante, inicial;
        std::vector<std::size_t> avisosAoConfirmar;
        teste::AoAbrirDialogo(
            [&](QWidget* w) {
                // Read inside the handler while the dialog is open, since the widgets are gone
                // once it closes.
                restante = Controle<QLabel>(*w, "LbRestante")->text();
                auto* valor = Controle<QLineEdit>(*w, "dbValor");
                inicial = valor->text();
                auto* motivo = Controle<QLineEdit>(*w, "dbMotivo");
                QCOMPARE(motivo->maxLength(), 140);
                // "6,51" is one cent over the 6,50 remaining and gives the first notice. "0" gives
                // "Valor inválido". Each value replaces the field's whole text.
                for (const char* digitado : {"6,51", "0"}) {
                    valor->setFocus();
                    valor->selectAll();
                    QTest::keyClicks(valor, QString::fromUtf8(digitado));
                    QTest::mouseClick(Controle<QPushButton>(*w, "btDevolver"), Qt::LeftButton);
                    // Records the notice count after each click. {1, 2} at the end means each
                    // refused amount added exactly one notice.
                    avisosAoConfirmar.push_back(FAvisos->Avisos().size());
                    QVERIFY(w->isVisible()); // a wrong amount keeps the dialog open
                }
                // Escape cancels the dialog, so no refund is requested.
                QTest::keyClick(w, Qt::Key_Escape);
            },
            "tecoro::TFrmDevolucao");
        devolver->trigger();
        QCOMPARE(senhas.Mostradas(), 1);
        // 1050 - 400 = 650 cents remaining, shown as R$ 6,50 and offered as the initial 6,50 in
        // the value field.
        QCOMPARE(restante, QStringLiteral("R$ 6,50"));
        QCOMPARE(inicial, QStringLiteral("6,50"));
        QCOMPARE(avisosAoConfirmar, (std::vector<std::size_t>{1, 2}));
        const auto avisos = FAvisos->Avisos();
        QCOMPARE(avisos.size(), std::size_t{2});
        QCOMPARE(avisos[0].Texto, std::string("O valor passa do que ainda pode ser devolvido deste PIX: R$ 6,50."));
        QCOMPARE(avisos[1].Texto, std::string("Valor inválido"));
        for (const auto& a : avisos) {
            // Both refusals are marked as errors, which TAvisosGravados records as the parameters
            // "cor=VERMELHO".
            QCOMPARE(a.Parametros, std::string("cor=VERMELHO"));
        }
        // Only the seeded d0 remains in storage.
        QCOMPARE(DevolucoesGravadas("r1").size(), std::size_t{1}); // cancelled: nothing asked for
    }

    // The answer given to the question about which receipt to print, and the single print
    // expected: 1 prints the payment, 2 prints the refund, 3 prints nothing.
    void imprimirPerguntaQualComprovante_data()
    {
        QTest::addColumn<int>("resposta");
        QTest::addColumn<QString>("impresso");
        QTest::addRow("pagamento") << 1 << "pagamento r1";
        QTest::addRow("devolução") << 2 << "devolução d1";
        QTest::addRow("cancelar") << 3 << "";
    }

    // When a received charge has refunds, "Imprimir" asks which receipt to print before printing
    // anything.
    void imprimirPerguntaQualComprovante()
    {
        QFETCH(int, resposta);
        QFETCH(QString, impresso);
        GravarRecebido("r1", 1050, Agora().IncMinutos(-20));
        GravarDevolucao("d0", "r1", 400, kDevolucaoDevolvida);
        GravarDevolucao("d1", "r1", 300, kDevolucaoEmProcessamento);
        // Three refunds are stored. The refund receipt printed is d1, the one in processing, not
        // the settled d0 and not the refused d2.
        GravarDevolucao("d2", "r1", 300, kDevolucaoNaoRealizada); // refused: no receipt of its own
        QStringList impressos;
        // Print callbacks are replaced, so the test records what would be printed instead of
        // printing it.
        TkoTelasPrincipal telas;
        // The int and image arguments are ignored. Only the key matters here.
        telas.Imprimir = [&](const std::string& pk, int, const QImage&) {
            impressos << "pagamento " + QString::fromStdString(pk);
        };
        telas.ImprimirDevolucao = [&](const std::string& id, const QImage&) {
            impressos << "devolução " + QString::fromStdString(id);
        };
        TFrmPIX f(telas);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        Clicar(f, "r1");
        // The queued answer is given to the next question the window asks.
        FAvisos->Responder(resposta);
        QTest::mouseClick(Controle<QPushButton>(f, "btImprimir"), Qt::LeftButton);
        // Exactly one question, whatever the answer.
        QCOMPARE(FAvisos->Avisos().size(), std::size_t{1});
        QCOMPARE(FAvisos->Avisos()[0].Texto, std::string("Imprimir o comprovante do pagamento ou o da devolução?"));
        // Cancelling prints nothing.
        QCOMPARE(impressos, impresso.isEmpty() ? QStringList{} : QStringList{impresso});
    }

    // One refund of a charge paid at the simulated PSP, under different PSP behaviours. The last
    // columns describe the repeat of "Devolver" and the monitor's later work.
    void devolucaoNoSimulador_data()
    {
        QTest::addColumn<QString>("preparo");   // what the PSP does this time
        QTest::addColumn<QString>("digitado");  // the amount typed over the suggested one; empty keeps it
        QTest::addColumn<QString>("aviso");     // the start of the operator's notice
        QTest::addColumn<bool>("vermelho");     // told as an error
        QTest::addColumn<QString>("gravada");   // the stored refund's status
        QTest::addColumn<QString>("grade");     // the grid's status of the row
        QTest::addColumn<QString>("repeticao"); // "Devolver" once more: the notice, none asked at the PSP
        QTest::addColumn<int>("consultas");     // look-ups by the refund's id, at least
        QTest::addColumn<QString>("final");     // the grid's status once the monitor saw the PSP settle it
        // The suggested amount is kept, so the whole R$ 25,50 is refunded. A second "Devolver"
        // then refuses at once, and no look-up is needed.
        QTest::addRow("inteira") << ""
                                 << ""
                                 << "PIX devolvido: R$ 25,50.\r\nImprimir o comprovante da devolução?" << false
                                 << "DEVOLVIDO"
                                 << "Devolvido"
                                 << "Este PIX já foi devolvido por inteiro." << 0 << "";
        // 10,00 is typed over the suggested 25,50, leaving 15,50, so the grid reads "Devolvido
        // parcialmente". No repeat is tried.
        QTest::addRow("parcial") << ""
                                 << "10,00"
                                 << "PIX devolvido: R$ 10,00.\r\nImprimir o comprovante da devolução?" << false
                                 << "DEVOLVIDO"
                                 << "Devolvido parcialmente"
                                 << "" << 0 << "";
        // Paid with less than the charge: what may be refunded is what was paid, and the bank takes it.
        QTest::addRow("pago com outro valor")
            << "pago 10.00"
            << ""
            << "PIX devolvido: R$ 10,00.\r\nImprimir o comprovante da devolução?" << false << "DEVOLVIDO"
            << "Devolvido"
            << "" << 0 << "";
        // Part was refunded at the bank without Tecoro: the bank refuses what it no longer has.
        QTest::addRow("acima do que o banco ainda aceita")
            << "devolvido fora"
            << ""
            << "O valor pedido passa do que ainda pode ser devolvido deste PIX." << true << "NAO_REALIZADO"
            << "Devolução não realizada"
            << "" << 0 << "";
        // The account's balance is set to 5.00, below the 25,50 asked for.
        QTest::addRow("sem saldo") << "saldo 5.00"
                                   << ""
                                   << "A conta não tem saldo para esta devolução." << true << "NAO_REALIZADO"
                                   << "Devolução não realizada"
                                   << "" << 0 << "";
        // The payment is dated 91 days back by the simulator.
        QTest::addRow("fora do prazo") << "91 dias"
                                       << ""
                                       << "O prazo para devolver este PIX já passou." << true << "NAO_REALIZADO"
                                       << "Devolução não realizada"
                                       << "" << 0 << "";
        // The PSP answers with its own refusal, and the notice carries the reason the PSP gave.
        QTest::addRow("não realizada pelo banco")
            << "nao realizado"
            << ""
            << "Devolução não realizada: Conta do pagador encerrada" << true << "NAO_REALIZADO"
            << "Devolução não realizada"
            << "" << 0 << "";
        // The PSP holds the refund as in processing for 4000 ms. The 5,50 typed leaves 20,00 of
        // 25,50, so once settled the grid reads "Devolvido parcialmente".
        QTest::addRow("em processamento")
            << "atraso 4000"
            << "5,50"
            << "Devolução de R$ 5,50 em processamento no banco. O Tecoro acompanha até o fim.\r\nImprimir" << false
            << "EM_PROCESSAMENTO"
            << "Devolução em processamento"
            << "" << 0 << "Devolvido parcialmente";
        // The connection is dropped after the PSP processed the refund. One look-up by the
        // refund's id finds it settled, so the outcome is the same as "inteira".
        QTest::addRow("resposta perdida, achada pelo id") << "derrubar 1"
                                                          << ""
                                                          << "PIX devolvido: R$ 25,50." << false << "DEVOLVIDO"
                                                          << "Devolvido"
                                                          << "Este PIX já foi devolvido por inteiro." << 1 << "";
        // Every answer is dropped and the PSP keeps the refund in processing, so the refund stays
        // EM_PROCESSAMENTO. The repeat is refused because all of the 25,50 is awaiting the bank.
        QTest::addRow("resposta perdida e consulta sem resposta")
            << "derrubar 2"
            << ""
            << "A resposta do banco não chegou" << true << "EM_PROCESSAMENTO"
            << "Devolução em processamento"
            << "Não há mais valor a devolver deste PIX: R$ 25,50 estão em devolução, aguardando o banco." << 1 << "";
        // The request never reached the PSP: "Devolver" once more sends it again on its own id, never on a new one.
        QTest::addRow("pedido perdido, reenviado pelo mesmo id")
            << "perdido"
            << ""
            << "A resposta do banco não chegou" << true << "EM_PROCESSAMENTO"
            << "Devolução em processamento"
            << "Este PIX já foi devolvido por inteiro." << 1 << "";
    }

    // The window's charge is created and paid at the simulator, the PSP is set up per row, and the
    // refund is typed in the dialog. The test then checks the notice, the PSP's requests, storage,
    // the grid and the banner, then the monitor's outcome, then a second "Devolver".
    void devolucaoNoSimulador()
    {
        QFETCH(QString, preparo);
        QFETCH(QString, digitado);
        QFETCH(QString, aviso);
        QFETCH(bool, vermelho);
        QFETCH(QString, gravada);
        QFETCH(QString, grade);
        QFETCH(QString, repeticao);
        QFETCH(int, consultas);
        QFETCH(QString, final);
        // The PKI files go in the temporary folder. GravarMeioSimulador then points the method at
        // this simulator, before the window is built.
        teste::TPKITeste pki(FPasta->Caminho());
        teste::TSimuladorPSP sim("SICRED", pki);
        GravarMeioSimulador(*FPasta, pki, sim);
        QStringList impressos;
        TkoTelasPrincipal telas;
        telas.ImprimirDevolucao = [&](const std::string& id, const QImage&) {
            impressos << QString::fromStdString(id);
        };
        TFrmPIX f(telas);
        // Makes the monitor poll quickly, so the waits below end within their timeouts.
        f.DefinirEsperaMonitor(100, 20);
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        // The charge below relies on the monitor to record the payment, so the test waits until
        // the window has created its monitor.
        QTRY_VERIFY(f.Monitor() != nullptr);

        // A charge made at the counter and paid by the customer, as the monitor records it.
        teste::DigitarNovoValor(f, "25,50");
        QTest::mouseClick(Controle<QPushButton>(f, "btCriar"), Qt::LeftButton);
        // The simulator must have received exactly one charge. Its txid is used to pay it.
        QCOMPARE(sim.Cobrancas().size(), std::size_t{1});
        const std::string txid = sim.Cobrancas()[0]["txid"].get<std::string>();
        // The paid amount is "10.00" only in the "pago 10.00" row and the age is 91 only in "91
        // dias". Other rows pass "" and 0.
        sim.Pagar(txid, "", preparo == "pago 10.00" ? "10.00" : "", preparo == "91 dias" ? 91 : 0);
        // Waits up to 20 s for the monitor to see the payment and mark the current record
        // received.
        QTRY_COMPARE_WITH_TIMEOUT(f.CliTransacoes().FieldByName("status").AsInteger(), std::int64_t{kStatusRecebido},
                                  20000);
        const std::string pk = f.CliTransacoes().FieldByName("pk").AsString();
        if (preparo == "saldo 5.00") {
            sim.DefinirSaldo("5.00");
        }
        else if (preparo == "devolvido fora") {
            // The bank itself refunds 20.00 of the 25.50 paid, using the payment's endToEndId,
            // which leaves 5.50 that it will still take.
            sim.DevolverPeloBanco(sim.Cobranca(txid)["pix"][0]["endToEndId"].get<std::string>(), "20.00", "ORIGINAL");
        }
        else if (preparo == "nao realizado") {
            sim.RegraDevolucoes(0, "NAO_REALIZADO", "Conta do pagador encerrada");
        }
        else if (preparo.startsWith("atraso ")) {
            // "atraso " is 7 characters, so mid(7) gives "4000", the delay passed to the
            // simulator.
            sim.RegraDevolucoes(preparo.mid(7).toInt());
        }
        else if (preparo == "perdido") {
            // The next refund request is dropped without being processed, so the PSP never records
            // it.
            teste::TRespostaForcada falha;
            falha.Derrubar = true;
            falha.Caminho = "/devolucao/";
            sim.ResponderProxima(falha);
        }
        else if (preparo.startsWith("derrubar")) {
            if (preparo.endsWith('2')) {
                // Still in processing at the PSP: the monitor's look-ups leave it so while the test looks.
                sim.RegraDevolucoes(600000);
            }
            teste::TRespostaForcada falha;
            falha.Derrubar = true;
            // Dropped only after processing, so the PSP holds the refund while the window gets no
            // answer.
            falha.DepoisDeProcessar = true;
            falha.Caminho = "/devolucao/";
            // "2": the look-ups get no answer either, the library's own second try on a kept connection included.
            falha.Vezes = preparo.endsWith('2') ? 100 : 1;
            sim.ResponderProxima(falha);
        }

        // Notices recorded before the refund, so the first notice of this refund is at index
        // antes.
        const std::size_t antes = FAvisos->Avisos().size();
        // Answers "Sim" to the question about the receipt, so a successful refund prints its
        // receipt.
        FAvisos->Responder(1); // "Sim": the receipt, when the refund was made
        teste::AoAbrirDialogo(
            [&](QWidget* w) {
                // Typed as at the counter: the amount, Enter, the reason, Enter.
                auto* valor = Controle<QLineEdit>(*w, "dbValor");
                // The dialog opens with focus on the amount. QTRY waits because focus may arrive
                // after the dialog is shown.
                QTRY_COMPARE(QApplication::focusWidget(), valor);
                if (!digitado.isEmpty()) {
                    valor->selectAll();
                    // Typed over the suggested amount only when the row gives one.
                    QTest::keyClicks(valor, digitado);
                }
                QTest::keyClick(valor, Qt::Key_Return);
                auto* motivo = Controle<QLineEdit>(*w, "dbMotivo");
                // Enter in the amount moves focus to the reason, and Enter there confirms.
                QCOMPARE(QApplication::focusWidget(), motivo);
                QTest::keyClicks(motivo, QStringLiteral("Troca de mercadoria"));
                QTest::keyClick(motivo, Qt::Key_Return);
            },
            "tecoro::TFrmDevolucao");
        // F8 on the grid runs "Devolver" for the current row, which is the charge just paid.
        QTest::keyClick(Controle<QTableView>(f, "dbGridTransacoes"), Qt::Key_F8);
        QTRY_VERIFY(FAvisos->Avisos().size() > antes);
        const auto dito = FAvisos->Avisos()[antes];
        // Only the start of the notice is compared, since some notices go on with more text.
        QVERIFY2(QString::fromStdString(dito.Texto).startsWith(aviso), dito.Texto.c_str());
        // A notice counts as red only when its parameters are exactly "cor=VERMELHO".
        QCOMPARE(dito.Parametros == "cor=VERMELHO", vermelho);

        // Exactly one refund asked for, under the id stored before the request.
        // Look-ups may be more: the monitor also follows a refund left in processing.
        QCOMPARE(PedidosDeDevolucao(sim).first, 1);
        // At least the row's number of look-ups. The monitor may add more.
        QVERIFY(PedidosDeDevolucao(sim).second >= consultas);
        const auto gravadas = DevolucoesGravadas(pk);
        QCOMPARE(gravadas.size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(gravadas[0].Status), gravada);
        QCOMPARE(gravadas[0].Motivo, std::string("Troca de mercadoria"));
        // The stored refund carries the E2E the window holds for the charge.
        QCOMPARE(gravadas[0].E2E, f.CliTransacoes().FieldByName("e2e").AsString());
        const auto noBanco = sim.Devolucoes();
        const bool perdido = preparo == "perdido";
        if (perdido) {
            // The lost request never reached the PSP, so the PSP has no refund yet.
            QVERIFY(noBanco.empty());
        }
        // The PSP holds the refund when it succeeded, and also in "derrubar 2", which is red but
        // stored as EM_PROCESSAMENTO. The PSP's record must then carry the stored id and the typed
        // reason.
        if (!perdido && (!vermelho || gravada == "EM_PROCESSAMENTO")) {
            QCOMPARE(noBanco.size(), std::size_t{1});
            QCOMPARE(noBanco[0]["id"].get<std::string>(), gravadas[0].Id);
            QCOMPARE(noBanco[0]["descricao"].get<std::string>(), std::string("Troca de mercadoria"));
        }
        // A receipt is printed only for a notice that is not red, and it is printed under the
        // stored refund's id.
        QCOMPARE(impressos, vermelho ? QStringList{} : QStringList{QString::fromStdString(gravadas[0].Id)});

        auto* vista = Controle<QTableView>(f, "dbGridTransacoes");
        // The current record is still the charge, so the grid's status is read on that row.
        QCOMPARE(f.CliTransacoes().FieldByName("pk").AsString(), pk);
        QCOMPARE(
            vista->model()->data(vista->model()->index(f.CliTransacoes().Linha(), ColunaStatus(*vista))).toString(),
            grade);
        // The banner begins with the same status text as the grid.
        QVERIFY(TextoBanner(f).startsWith(grade));

        // Only "em processamento" sets a final status. The monitor must settle it within 30 s.
        if (!final.isEmpty()) {
            // Nobody touches the window: the monitor follows the refund to its end and the grid follows it.
            QTRY_COMPARE_WITH_TIMEOUT(
                vista->model()->data(vista->model()->index(f.CliTransacoes().Linha(), ColunaStatus(*vista))).toString(),
                final, 30000);
            // Storage agrees with the grid, and there is still only the one PUT, so following the
            // refund did not ask for it again.
            QCOMPARE(QString::fromStdString(DevolucoesGravadas(pk).at(0).Status), QStringLiteral("DEVOLVIDO"));
            QCOMPARE(PedidosDeDevolucao(sim).first, 1);
        }
        if (!repeticao.isEmpty()) {
            // Focus returns to the main window after the dialog, so F8 on the grid reaches the
            // command.
            f.activateWindow(); // back from the dialog
            QVERIFY(QTest::qWaitForWindowActive(&f));
            QTest::keyClick(vista, Qt::Key_F8);
            QTRY_COMPARE(QString::fromStdString(FAvisos->Avisos().back().Texto), repeticao);
            // In "perdido" the second "Devolver" resends the stored refund, giving two PUTs in
            // all. In the other rows it is refused with no new PUT.
            QCOMPARE(PedidosDeDevolucao(sim).first, perdido ? 2 : 1);
            // Still one stored refund, and the PSP holds one refund under that same id.
            QCOMPARE(DevolucoesGravadas(pk).size(), std::size_t{1});
            QCOMPARE(sim.Devolucoes().size(), std::size_t{1});
            QCOMPARE(sim.Devolucoes()[0]["id"].get<std::string>(), DevolucoesGravadas(pk)[0].Id);
        }
    }

    // Against the demonstration service, R$ 12,34 is refunded in two parts, after which a third
    // "Devolver" is refused.
    void devolucaoEmDuasPartesNaDemonstracao()
    {
        teste::TServicoDemoTeste servico(FPasta->Arquivo("demo.sqlite"));
        teste::ConfigurarDemo(FPasta->Caminho().string(), servico.Url());
        TFrmPIX f;
        f.DefinirEsperaMonitor(100, 20);
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QTRY_VERIFY(f.Monitor() != nullptr);
        teste::DigitarNovoValor(f, "12,34");
        QTest::mouseClick(Controle<QPushButton>(f, "btCriar"), Qt::LeftButton);
        TkoTabela& t = f.CliTransacoes();
        httplib::Client cliente("127.0.0.1", servico.Porta());
        // Pays the charge on the service by its txid, and the monitor then records it as received.
        const auto pago = cliente.Post("/v1/demonstracao/pagamento",
                                       "{\"txid\":\"" + t.FieldByName("txid").AsString() + "\"}", "application/json");
        QVERIFY(pago && pago->status == 200);
        QTRY_COMPARE_WITH_TIMEOUT(t.FieldByName("status").AsInteger(), std::int64_t{kStatusRecebido}, 20000);
        const std::string pk = t.FieldByName("pk").AsString();

        // First a part, then what remains, which the dialog offers by itself; then nothing is left.
        QStringList restantes;
        // The first pass types 5,00. The second passes an empty string and keeps the suggested
        // remainder, 1234 - 500 = 734 cents.
        for (const QString& digitado : {QStringLiteral("5,00"), QString()}) {
            // Answers "no" to the receipt question after each refund.
            FAvisos->Responder(2); // no receipt
            teste::AoAbrirDialogo(
                [&](QWidget* w) {
                    restantes << Controle<QLabel>(*w, "LbRestante")->text();
                    auto* valor = Controle<QLineEdit>(*w, "dbValor");
                    if (!digitado.isEmpty()) {
                        valor->selectAll();
                        QTest::keyClicks(valor, digitado);
                    }
                    QTest::mouseClick(Controle<QPushButton>(*w, "btDevolver"), Qt::LeftButton);
                },
                "tecoro::TFrmDevolucao");
            // Each trigger opens the dialog handled by the handler registered just above.
            f.findChild<QAction*>("actDevolver")->trigger();
        }
        QCOMPARE(restantes, (QStringList{"R$ 12,34", "R$ 7,34"}));
        // With nothing left, no dialog handler is registered and the command only gives its
        // notice.
        f.findChild<QAction*>("actDevolver")->trigger();
        QStringList avisos;
        for (const auto& a : FAvisos->Avisos()) {
            avisos << QString::fromStdString(a.Texto);
        }
        QCOMPARE(avisos, (QStringList{"PIX devolvido: R$ 5,00.\r\nImprimir o comprovante da devolução?",
                                      "PIX devolvido: R$ 7,34.\r\nImprimir o comprovante da devolução?",
                                      "Este PIX já foi devolvido por inteiro."}));
        const auto gravadas = DevolucoesGravadas(pk);
        QCOMPARE(gravadas.size(), std::size_t{2});
        for (const auto& d : gravadas) {
            QCOMPARE(d.Status, std::string(kDevolucaoDevolvida));
            QVERIFY(d.Confirmada); // the service answered for it
        }
        // The two stored amounts add up to the charge's 1234 cents.
        QCOMPARE(gravadas[0].Valor + gravadas[1].Valor, TkoMoeda::DeCentavos(1234));
        QCOMPARE(TextoBanner(f), QStringLiteral("Devolvido: R$ 12,34"));
    }

    // In demonstration mode the notices of a refund whose answer was lost name the demonstration service,
    // not a bank.
    void devolucaoSemRespostaNaDemonstracaoNomeiaOServico()
    {
        // Held in a unique_ptr so it can be stopped partway through the test.
        auto servico = std::make_unique<teste::TServicoDemoTeste>(FPasta->Arquivo("demo.sqlite"));
        teste::ConfigurarDemo(FPasta->Caminho().string(), servico->Url());
        TFrmPIX f;
        f.DefinirEsperaMonitor(100, 20);
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QTRY_VERIFY(f.Monitor() != nullptr);
        teste::DigitarNovoValor(f, "12,34");
        QTest::mouseClick(Controle<QPushButton>(f, "btCriar"), Qt::LeftButton);
        TkoTabela& t = f.CliTransacoes();
        httplib::Client cliente("127.0.0.1", servico->Porta());
        const auto pago = cliente.Post("/v1/demonstracao/pagamento",
                                       "{\"txid\":\"" + t.FieldByName("txid").AsString() + "\"}", "application/json");
        QVERIFY(pago && pago->status == 200);
        QTRY_COMPARE_WITH_TIMEOUT(t.FieldByName("status").AsInteger(), std::int64_t{kStatusRecebido}, 20000);
        // Only the refund request finds the service gone, after the payment was already recorded.
        servico.reset(); // the service goes away before the refund is asked for
        teste::AoAbrirDialogo(
            [](QWidget* w) { QTest::mouseClick(Controle<QPushButton>(*w, "btDevolver"), Qt::LeftButton); },
            "tecoro::TFrmDevolucao");
        f.findChild<QAction*>("actDevolver")->trigger();
        const auto avisos = FAvisos->Avisos();
        QVERIFY(!avisos.empty());
        const auto& aviso = avisos.back();
        // The notice names the demonstration service and, per the next check, never uses the word
        // "banco".
        QVERIFY2(aviso.Texto.starts_with("A resposta do serviço de demonstração não chegou"), aviso.Texto.c_str());
        QVERIFY2(aviso.Texto.find("banco") == std::string::npos, aviso.Texto.c_str());
        // The lost answer is reported as an error.
        QCOMPARE(aviso.Parametros, std::string("cor=VERMELHO"));
    }

private:
    // Recreated by init for each case, so each case gets a fresh folder for storage, config.ini
    // and the PKI files.
    std::unique_ptr<teste::TPastaTemporaria> FPasta;
    // Records every notice the window gives and answers its questions with the values queued
    // through Responder.
    std::unique_ptr<teste::TAvisosGravados> FAvisos;
};

} // namespace tecoro

// Creates the application object and runs each private slot in turn, with init and cleanup around
// each one.
QTEST_MAIN(tecoro::TFrmPIXDevolucaoTeste)
#include "TFrmPIXDevolucao_test.moc"
