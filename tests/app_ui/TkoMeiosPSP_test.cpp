// Payment methods from the settings screen to the PSP: saved through the screens, a method creates a charge at
// the PSP simulator; the certificates of the stored methods are watched for their expiry.
// moc cannot read the standard library headers these pull in; it does not need them.
#ifndef Q_MOC_RUN
#include "app/TkoPixDinCriarCobranca.h"
#include "app/ui/TFrmPIX.h"
#include "app/ui/TkoAvisoCertificados.h"
#include "domain/TkoClients.h"
#include "domain/TkoMeioPgto.h"
#include "domain/TkoRelogio.h"
#include "forms/TAlerta2.h"
#include "forms/TFrmInspector.h"
#include "forms/TkoDialogoTeste.h"
#include "forms/TkoTituloJanela.h"
#include "pix/TPSP.h"
#include "pix/TPixCD.h"
#include "pix/TValidadeCertificado.h"
#include "settings/TkoAjudaConfiguracao.h"
#include "settings/TkoConfiguracao.h"
#include "storage/TkoSQLite.h"
#include "support/TkoTesteAmbiente.h"
#include "support/pki/TSimuladorPSP.h"
#endif

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <map>
#include <memory>

namespace tecoro {

namespace {

const std::string kChave = "123e4567-e89b-42d3-a456-426614174000";

} // namespace

class TkoMeiosPSPTeste : public QObject
{
    Q_OBJECT

private slots:
    void MeioGravadoNaTelaCriaCobranca_data();
    void MeioGravadoNaTelaCriaCobranca();
    void HostPagSeguroSemSecureAvisa();
    void CertificadosVencendoAvisamSemBloquear();
};

void TkoMeiosPSPTeste::MeioGravadoNaTelaCriaCobranca_data()
{
    QTest::addColumn<QString>("psp");    // code at the simulator
    QTest::addColumn<QString>("nome");   // name in the grid's drop-down
    QTest::addColumn<QString>("titulo"); // the credentials dialog's title
    QTest::newRow("PagSeguro") << "PAGSEG"
                               << "PagSeguro"
                               << "Credenciais PagSeguro";
    QTest::newRow("Sicredi") << "SICRED"
                             << "Sicredi"
                             << "Credenciais Sicredi";
}

void TkoMeiosPSPTeste::MeioGravadoNaTelaCriaCobranca()
{
    QFETCH(QString, psp);
    QFETCH(QString, nome);
    QFETCH(QString, titulo);
    teste::TPastaTemporaria pasta;
    teste::TPKITeste pki(pasta.Caminho());
    teste::TSimuladorPSP::TOpcoes opcoes;
    opcoes.ClientId = "cliente-tela";
    opcoes.ClientSecret = "segredo-tela";
    teste::TSimuladorPSP simulador(psp.toStdString(), pki, opcoes);
    const std::string url = simulador.URL();
    std::ofstream(pasta.Arquivo("config.ini"))
        << "[PSP]\r\nArquivoCA=" << pki.ArquivoCA() << "\r\nSicredi=" << url
        << "\r\nPagSeguro=https://secure.localhost:" << simulador.Porta() << "\r\n";
    teste::TAvisosGravados avisos;

    // The operator: company, a new method of this PSP, its credentials through its dialog, "Gravar Dados".
    {
        TkoConfiguracao tela;
        tela.show();
        teste::PreencherEmpresa(tela);
        teste::Clicar(tela, "btInserir");
        QVERIFY(teste::Celula(tela, 0, 0, "Conta " + nome));
        QVERIFY(teste::Celula(tela, 0, 1, nome));
        const std::map<QString, std::string> valores{
            {"chavePix", kChave},
            {"clientID", "cliente-tela"},
            {"clientSecret", "segredo-tela"},
            {"arquivoChavePrivada", pki.ArquivoClienteChave()},
            {"arquivoCertificado", pki.ArquivoClienteCertificado()},
        };
        QString mostrado;
        teste::AoAbrirDialogo(
            [&](QWidget* w) {
                auto& f = *static_cast<TFrmInspector*>(w);
                mostrado = f.windowTitle();
                for (const auto& [campo, valor] : valores) {
                    auto* e = f.findChild<QLineEdit*>(campo);
                    QVERIFY2(e != nullptr, qPrintable(campo));
                    teste::Teclar(e, QString::fromStdString(valor));
                }
                QTest::mouseClick(f.findChild<QPushButton*>("BtOK"), Qt::LeftButton);
            },
            "tecoro::TFrmInspector");
        teste::Clicar(tela, "btCredenciais");
        QCOMPARE(mostrado, TituloJanela(titulo));
        teste::Clicar(tela, "btGravar");
        QCOMPARE(tela.result(), int(QDialog::Accepted));
    }
    QCOMPARE(teste::Textos(avisos), std::vector<std::string>{});

    // The charge service, as "Criar QRCode" makes it, from the method as stored.
    TkoMeios meios;
    TkoSQLite().CarregarMeioPgto(meios, false);
    QCOMPARE(meios.GetCount(), 1);
    TkoPixDinCriarCobranca servico;
    servico.MeioDePagamento = meios.GetIndice(0);
    servico.Recebedor_Nome = "Padaria Sol";
    servico.Recebedor_Cidade = "Campinas";
    servico.Valor = TkoMoeda::DeCentavos(2590);
    QVERIFY2(servico.CriarCobranca() == TkoDesfecho::dsCriada, servico.Motivo.c_str());
    QVERIFY(!servico.TxID.empty());
    const auto cobranca = simulador.Cobranca(servico.TxID);
    QCOMPARE(cobranca["chave"].get<std::string>(), kChave);
    QCOMPARE(cobranca["valor"]["original"].get<std::string>(), std::string("25.90"));
    int criacoes = 0;
    for (const auto& r : simulador.Requisicoes()) {
        if ((r.Metodo == "PUT" || r.Metodo == "POST") && r.Caminho.find("/cob") != std::string::npos) {
            ++criacoes;
            QVERIFY(r.CertificadoCliente);
            QCOMPARE(r.TitularCertificado, teste::TPKITeste::NomeCliente());
        }
    }
    QCOMPARE(criacoes, 1);
}

void TkoMeiosPSPTeste::HostPagSeguroSemSecureAvisa()
{
    teste::TPastaTemporaria pasta;
    teste::TPKITeste pki(pasta.Caminho());
    teste::TSimuladorPSP::TOpcoes opcoes;
    opcoes.CertificadoOpcional = true; // the PSP would refuse; the simulator lets the loss show
    teste::TSimuladorPSP simulador("PAGSEG", pki, opcoes);
    std::ofstream(pasta.Arquivo("config.ini"))
        << "[PSP]\r\nArquivoCA=" << pki.ArquivoCA() << "\r\nPagSeguro=" << simulador.URL() << "\r\n";
    TkoMeioPgto meio;
    meio.Cod = "m";
    meio.Descricao = "PagSeguro";
    meio.Convenio = "PAGSEG";
    meio.PagSeguroChavePix = kChave;
    meio.PagSeguroClientID = "cliente";
    meio.PagSeguroClientSecret = "segredo";
    meio.PagSeguroCertificado = pki.ArquivoClienteCertificado();
    meio.PagSeguroArquivoChavePrivada = pki.ArquivoClienteChave();
    teste::TAvisosGravados avisos;
    for (int vez = 0; vez < 2; ++vez) {
        TkoPixDinCriarCobranca servico;
        servico.MeioDePagamento = &meio;
        servico.Valor = TkoMoeda::DeCentavos(100);
        QCOMPARE(servico.CriarCobranca(), TkoDesfecho::dsCriada);
    }
    const auto textos = teste::Textos(avisos);
    QCOMPARE(textos.size(), std::size_t{1}); // once per run and host
    QVERIFY2(textos[0].find("\"secure\"") != std::string::npos, textos[0].c_str());
    QVERIFY2(textos[0].find(simulador.URL()) != std::string::npos, textos[0].c_str());
    for (const auto& r : simulador.Requisicoes()) {
        QVERIFY(!r.CertificadoCliente); // what the notice is about
    }
}

namespace {

// The certificates' notice on screen, if any: a window of its own, beside the main one.
QWidget* AvisoDeCertificados()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QStringLiteral("avisoCertificados")) {
            return w;
        }
    }
    return nullptr;
}

} // namespace

void TkoMeiosPSPTeste::CertificadosVencendoAvisamSemBloquear()
{
    teste::TPastaTemporaria pasta;
    teste::TPKITeste pki(pasta.Caminho()); // the client certificate expires 29 days from now
    // 9.99 days before the certificate's end: 10 days to act, as the notice counts them (rounded up).
    const TLeituraCertificado validade =
        LerCertificadoArquivo(pki.ArquivoClienteCertificado(), pki.ArquivoClienteChave());
    QVERIFY(validade.Lido);
    teste::TRelogioFalso relogio(validade.Validade - std::chrono::hours(24 * 10) + std::chrono::minutes(15));
    {
        auto empresa = TkoClients::CriaCliEmpresa();
        auto meios = TkoClients::CriaCliMeioPgto();
        auto meio = [&](const char* cod, const char* descricao, const char* convenio,
                        std::vector<std::pair<std::string, std::string>> campos) {
            meios->Append();
            meios->FieldByName("cod").SetAsString(cod);
            meios->FieldByName("descricao").SetAsString(descricao);
            meios->FieldByName("convenio").SetAsString(convenio);
            for (const auto& [campo, valor] : campos) {
                meios->FieldByName(campo).SetAsString(valor);
            }
            meios->Post();
        };
        meio("1", "Conta Sicoob", "SICOOB",
             {{"sicoobChavePIX", kChave},
              {"sicoobClientID", "c"},
              {"sicoobArquivoChavePrivada", pki.ArquivoClienteChave()},
              {"sicoobArquivoCertificado", pki.ArquivoClienteCertificado()}});
        meio("2", "Conta Santander", "SANTAN",
             {{"santanderChavePIX", kChave},
              {"santanderConsumerKey", "c"},
              {"santanderConsumerSecret", "s"},
              {"santanderArquivoPFX", pki.ArquivoClientePFX()},
              {"santanderSenhaPFX", "senha errada"}});
        meio("3", "Conta BB", "BB", {{"bb_chavePIX", kChave}, {"bb_clientID", "c"}, {"bb_clientSecret", "s"}});
        empresa->Append();
        empresa->FieldByName("cnpj").SetAsString("99999999000191");
        empresa->Post();
        TkoSQLite().GravarConfiguracao(*empresa, *meios);
    }

    // In the main window the notice keeps off the QR code the customer scans.
    {
        teste::TAvisosGravados avisos;
        TFrmPIX f;
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QWidget* naJanela = nullptr;
        QTRY_VERIFY((naJanela = AvisoDeCertificados()) != nullptr && naJanela->isVisible());
        const auto* qr = f.findChild<QWidget*>("PnQRCode");
        const QRect qrNaTela(qr->mapToGlobal(QPoint(0, 0)), qr->size());
        QVERIFY2(!naJanela->frameGeometry().intersects(qrNaTela), qPrintable(QStringLiteral("aviso %1,%2 %3x%4")
                                                                                 .arg(naJanela->x())
                                                                                 .arg(naJanela->y())
                                                                                 .arg(naJanela->width())
                                                                                 .arg(naJanela->height())));
    }
    QVERIFY(AvisoDeCertificados() == nullptr);

    QWidget janela;
    auto* vigia = new TkoAvisoCertificados(&janela);
    QVERIFY(vigia->Aviso() == nullptr);
    janela.show(); // the first paint starts the look
    QTRY_VERIFY(vigia->Aviso() != nullptr && vigia->Aviso()->isVisible());
    QDialog* aviso = vigia->Aviso();
    QVERIFY(!aviso->isModal());
    QVERIFY(QApplication::activeModalWidget() == nullptr); // the window stays usable
    const QString texto = aviso->findChild<QLabel*>("texto")->text();
    QVERIFY2(texto.contains("\"Conta Sicoob\" vence em") && texto.contains("(10 dia(s))"), qPrintable(texto));
    // Beside the window's left end, away from the QR code at its right.
    QVERIFY(aviso->geometry().left() < janela.geometry().center().x());
    QVERIFY2(texto.contains("\"Conta Santander\" não pôde ser lido: senha do PFX incorreta"), qPrintable(texto));
    QVERIFY2(!texto.contains("Conta BB"), qPrintable(texto));

    // The next day's look (the hourly timer) tells the expiry.
    relogio.Avancar(std::chrono::hours(24 * 30));
    vigia->VerificarSeMudouODia();
    QVERIFY2(aviso->findChild<QLabel*>("texto")->text().contains("\"Conta Sicoob\" venceu em"),
             qPrintable(aviso->findChild<QLabel*>("texto")->text()));
    // Closed by the operator, even while an error stands over the window, it comes back only at the next look
    // that finds something.
    DefinirJanelaDosAlertas(&janela);
    QPointer<QDialog> fechado = aviso;
    bool alertaAberto = false;
    QTimer::singleShot(0, &janela, [&] {
        alertaAberto = QApplication::activeModalWidget() != nullptr;
        // Through the window system, as the operator's click comes, so a window the error locks drops it.
        QPushButton* ok = fechado->findChild<QPushButton*>("btOK");
        QTest::mouseClick(fechado->windowHandle(), Qt::LeftButton, {}, ok->mapTo(fechado, ok->rect().center()));
        QTRY_VERIFY(fechado == nullptr);
        QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Return);
    });
    QTimer::singleShot(5000, &janela, [] {
        if (QWidget* alerta = QApplication::activeModalWidget()) {
            alerta->close(); // the notice stayed locked: let the test end and report it
        }
    });
    MostrarAlerta(QStringLiteral("Falha de teste"), QStringLiteral("&OK"), QStringLiteral("cor=VERMELHO"));
    QVERIFY(alertaAberto);
    QVERIFY(fechado == nullptr);
    DefinirJanelaDosAlertas(nullptr);
    QTRY_VERIFY(vigia->Aviso() == nullptr);
    vigia->VerificarSeMudouODia(); // same day: no new look
    QVERIFY(vigia->Aviso() == nullptr);
}

} // namespace tecoro

QTEST_MAIN(tecoro::TkoMeiosPSPTeste)
#include "TkoMeiosPSP_test.moc"
