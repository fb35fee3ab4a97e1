// "Testar conexão" on the payment-method settings screen, against the PSP simulator: the button checks the row
// as it stands and the window shows the failing layer with what to do; a save checks the saved methods by itself
// without holding the screen.
// moc cannot read the standard library headers these pull in; it does not need them.
#ifndef Q_MOC_RUN
#include "domain/TkoClients.h"
#include "domain/TkoTabela.h"
#include "forms/TkoDialogoTeste.h"
#include "settings/TkoAjudaConfiguracao.h"
#include "settings/TkoConfiguracao.h"
#include "settings/TkoJanelaTesteConexao.h"
#include "settings/TkoTelasConfiguracao.h"
#include "storage/TkoSQLite.h"
#include "support/TkoTesteAmbiente.h"
#include "support/pki/TSimuladorPSP.h"
#endif

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <fstream>
#include <memory>

namespace tecoro {

namespace {

// PIX key stored on the method; in the all-good row the window reports on it as step 8, "Chave
// PIX: OK".
const std::string kChave = "123e4567-e89b-42d3-a456-426614174000";

// A Sicredi method "Balcão" with the test PKI's certificate, stored.
void GravarMeio(const teste::TPKITeste& pki)
{
    auto empresa = TkoClients::CriaCliEmpresa();
    auto meios = TkoClients::CriaCliMeioPgto();
    meios->Append();
    meios->FieldByName("cod").SetAsString("1");
    meios->FieldByName("descricao").SetAsString("Balcão");
    // The convenio field is six characters wide, so the code is SICRED; it matches the name the
    // simulator is created under.
    meios->FieldByName("convenio").SetAsString("SICRED");
    meios->FieldByName("sicrediChavePIX").SetAsString(kChave);
    meios->FieldByName("sicrediClientID").SetAsString("cliente");
    // The stored client secret is always "segredo"; rows that give the simulator a different
    // secret make the token step fail.
    meios->FieldByName("sicrediClientSecret").SetAsString("segredo");
    meios->FieldByName("sicrediArquivoChavePrivada").SetAsString(pki.ArquivoClienteChave());
    meios->FieldByName("sicrediCertificado").SetAsString(pki.ArquivoClienteCertificado());
    meios->FieldByName("timeout").SetAsInteger(10);
    // Post commits the appended row to the in-memory table before GravarMeioPgto reads it.
    meios->Post();
    TkoSQLite().GravarMeioPgto(*meios);
}

// Waits for the window's check to end; its text.
QString AguardarTeste(TkoJanelaTesteConexao& janela)
{
    // QSignalSpy sees only signals emitted after it exists, so if the check had already finished
    // the wait would sit the full 30 s; asking EmAndamento first skips that. The wait's result is
    // not checked here; callers assert EmAndamento afterwards.
    if (janela.EmAndamento()) {
        QSignalSpy fim(&janela, &TkoJanelaTesteConexao::Concluido);
        fim.wait(30000);
    }
    return janela.Texto();
}

} // namespace

// QTest runs each private slot as a test; the slot ending in _data supplies the rows its namesake
// is run once for.
class TkoTesteConexaoTelaTeste : public QObject
{
    Q_OBJECT

private slots:
    void BotaoMostraACamadaQueFalhou_data();
    void BotaoMostraACamadaQueFalhou();
    void GravarTestaOsMeiosSemBloquear();
};

// Each row sets the failures injected into the simulator, the client secret it accepts, a piece of
// text the window must contain and whether the check should end OK.
void TkoTesteConexaoTelaTeste::BotaoMostraACamadaQueFalhou_data()
{
    QTest::addColumn<QString>("falhas");  // JSON for the simulator's failures ("" for none)
    QTest::addColumn<QString>("segredo"); // the secret the simulator takes
    QTest::addColumn<QString>("linha");   // the line the window must show
    QTest::addColumn<bool>("ok");
    QTest::newRow("tudo certo") << ""
                                << "segredo"
                                << "  8. Chave PIX: OK" << true;
    // The simulator expects "outro" while the stored method carries "segredo", so the token
    // request fails; only the text up to the parenthesis is matched.
    QTest::newRow("segredo errado") << ""
                                    << "outro"
                                    << "  5. Token de acesso: FALHOU (" << false;
    QTest::newRow("certificado recusado") << R"({"certificadoClienteRecusado":true})"
                                          << "segredo"
                                          << "  4. Certificado do cliente: FALHOU" << false;
    // This row matches advice text rather than a numbered step line.
    QTest::newRow("reset após o hello") << R"({"resetAposHello":true})"
                                        << "segredo"
                                        << "lista de IPs permitidos" << false;
    QTest::newRow("escopos a menos") << R"({"escopos":"cob.read cob.write pix.read"})"
                                     << "segredo"
                                     << "  6. Escopos: FALHOU - o banco não concedeu pix.write" << false;
    QTest::newRow("conta não habilitada") << R"({"naoHabilitado":true})"
                                          << "segredo"
                                          << "  7. Consulta de cobranças: FALHOU" << false;
    // The 6000 ms token delay outlasts the screen's 2000 ms limit set in the test body, so the
    // message names 2 s.
    QTest::newRow("token lento") << R"({"atrasoTokenMs":6000})"
                                 << "segredo"
                                 << "não respondeu ao pedido de token em 2 s" << false;
}

void TkoTesteConexaoTelaTeste::BotaoMostraACamadaQueFalhou()
{
    QFETCH(QString, falhas);
    QFETCH(QString, segredo);
    QFETCH(QString, linha);
    QFETCH(bool, ok);
    // Declared first so it is destroyed last, after the PKI and simulator that use its files.
    teste::TPastaTemporaria pasta;
    teste::TPKITeste pki(pasta.Caminho());
    teste::TSimuladorPSP::TOpcoes opcoes;
    opcoes.ClientSecret = segredo.toStdString();
    teste::TSimuladorPSP simulador("SICRED", pki, opcoes);
    // The temporary stream is flushed and closed at the end of this statement, so config.ini is
    // complete before the screen reads it; its [PSP] section points at the test CA and at the
    // simulator's URL.
    std::ofstream(pasta.Arquivo("config.ini"))
        << "[PSP]\r\nArquivoCA=" << pki.ArquivoCA() << "\r\nSicredi=" << simulador.URL() << "\r\n";
    // An empty column means no injected failure; it is skipped because parsing an empty string
    // would throw.
    if (!falhas.isEmpty()) {
        simulador.SimularFalhas(nlohmann::json::parse(falhas.toStdString()));
    }
    GravarMeio(pki);
    // Collects the warnings shown while it lives; the final check requires none.
    teste::TAvisosGravados avisos;

    TkoConfiguracao tela;
    // Shortens the wait for the bank so the slow-token row fails after 2 s.
    tela.TempoLimiteTesteMs = 2000;
    tela.show();
    teste::Clicar(tela, "btTestarConexao");
    // JanelaTeste gives the window the click opened; null would mean no window was made.
    TkoJanelaTesteConexao* janela = tela.JanelaTeste();
    QVERIFY(janela != nullptr);
    QVERIFY(janela->isVisible());
    // The screen stays usable while the bank is asked.
    QVERIFY(!janela->isModal());
    QVERIFY(tela.isEnabled());
    const QString texto = AguardarTeste(*janela);
    QVERIFY2(!janela->EmAndamento(), qPrintable(texto));
    // Every row, failing or not, starts with the method's header and step 1 OK, so each failure
    // lies past the bank's address.
    QVERIFY2(texto.startsWith("Meio de pagamento Balcão (SICRED)\n  1. Endereço do banco: OK ("), qPrintable(texto));
    QVERIFY2(texto.contains(linha), qPrintable(texto));
    QVERIFY2(texto.contains(ok ? "Resultado: conexão com o banco OK" : "Resultado: falhou em"), qPrintable(texto));
    // The label situacaoTeste carries the short verdict, whose opening words follow ok.
    const QString situacao = janela->findChild<QLabel*>("situacaoTeste")->text();
    QCOMPARE(situacao.startsWith(ok ? "Conexão com o banco OK" : "Falha na conexão"), true);
    QCOMPARE(teste::Textos(avisos), std::vector<std::string>{});
}

// The simulator accepts only "outro" while the stored method has "segredo", so the check a save
// starts by itself must report the token step failing with 401.
void TkoTesteConexaoTelaTeste::GravarTestaOsMeiosSemBloquear()
{
    teste::TPastaTemporaria pasta;
    teste::TPKITeste pki(pasta.Caminho());
    teste::TSimuladorPSP::TOpcoes opcoes;
    opcoes.ClientSecret = "outro";
    teste::TSimuladorPSP simulador("SICRED", pki, opcoes);
    std::ofstream(pasta.Arquivo("config.ini"))
        << "[PSP]\r\nArquivoCA=" << pki.ArquivoCA() << "\r\nSicredi=" << simulador.URL() << "\r\n";
    GravarMeio(pki);
    teste::TAvisosGravados avisos;
    avisos.Responder(2); // "Não" to the offer of a master password after the first save
    // Parent for the settings dialog; the check window is looked up among its children once the
    // dialog has run.
    QWidget principal;
    principal.show();
    // The hook runs when a widget of class tecoro::TkoConfiguracao opens, which is why the
    // static_cast below holds; it fills the company and presses Gravar, and the save starts the
    // check.
    teste::AoAbrirDialogo(
        [](QWidget* w) {
            auto& tela = *static_cast<TkoConfiguracao*>(w);
            teste::PreencherEmpresa(tela);
            teste::Clicar(tela, "btGravar");
        },
        "tecoro::TkoConfiguracao");
    QVERIFY(ExecutarConfiguracao(&principal));
    // The check window outlives the dialog and must still be showing, non-modal, after
    // ExecutarConfiguracao returns.
    auto* janela = principal.findChild<TkoJanelaTesteConexao*>();
    QVERIFY(janela != nullptr);
    QVERIFY(janela->isVisible() && !janela->isModal());
    const QString texto = AguardarTeste(*janela);
    QVERIFY2(texto.contains("Meio de pagamento Balcão (SICRED)"), qPrintable(texto));
    QVERIFY2(texto.contains("  5. Token de acesso: FALHOU (") && texto.contains("client secret (401)"),
             qPrintable(texto));
}

} // namespace tecoro

// QTEST_MAIN provides main with a QApplication; the .moc include is needed because the Q_OBJECT
// class is declared in this .cpp.
QTEST_MAIN(tecoro::TkoTesteConexaoTelaTeste)
#include "TkoTesteConexaoTela_test.moc"
