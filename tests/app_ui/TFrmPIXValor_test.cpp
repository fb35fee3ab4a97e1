// The amount of a new charge as a Brazilian cashier types, pastes or sets it, and the limit above which the
// operator confirms it. Charges are created for real in demonstration mode against the demonstration service
// on loopback, so the stored value is the one that reached the service.
// moc cannot read the standard library headers these pull in; it does not need them.
#ifndef Q_MOC_RUN
#include "TJanelaTeste.h"
#include "TServicoDemoTeste.h"

#include "app/ui/TFrmPIX.h"
#include "domain/TkoRelogio.h"
#include "domain/TkoTransacao.h"
#include "storage/TkoSQLite.h"
#include "support/TkoTesteAmbiente.h"

#include <httplib.h>
#endif

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <thread>

namespace tecoro {

using teste::Controle;
using teste::ValoresGravados;

// A Qt Test fixture: QtTest runs init before and cleanup after each private slot, so every test
// gets a fresh folder, warning recorder, demonstration service and box watcher, and each
// data-driven slot runs once per row of its _data slot.
class TFrmPIXValorTeste : public QObject
{
    Q_OBJECT

private slots:
    // Order matters here: the folder comes first because the service keeps its database in it, and
    // Configurar needs both the folder and the service's URL.
    void init()
    {
        FPasta = std::make_unique<teste::TPastaTemporaria>();
        FAvisos = std::make_unique<teste::TAvisosGravados>();
        FDemo = std::make_unique<teste::TServicoDemoTeste>(FPasta->Arquivo("demo.sqlite"));
        // An empty limit writes no wLimiteValor line, so the form uses its default limit, which
        // the limit test's empty rows rely on.
        Configurar("");
        // A plain system box would wait for a click forever: note it and close it, so the test fails instead.
        FCaixas.clear();
        // The watcher is owned by the fixture and reset first in cleanup, so it stops polling
        // before anything it could touch is torn down.
        FVigia = std::make_unique<QTimer>();
        connect(FVigia.get(), &QTimer::timeout, this, [this] {
            // qobject_cast yields null when no modal widget is active or when it is not a
            // QMessageBox, so only message boxes are recorded and accepted; other modal windows
            // are left alone.
            if (auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                FCaixas << caixa->text();
                caixa->accept();
            }
        });
        FVigia->start(20);
    }

    void cleanup()
    {
        // Any box the watcher closed fails the test here, with their texts joined by " | " as the
        // failure message.
        QVERIFY2(FCaixas.isEmpty(), qPrintable(FCaixas.join(" | ")));
        // Teardown runs in reverse order of creation: the watcher stops first, and the service is
        // dropped before the folder that holds its database.
        FVigia.reset();
        FDemo.reset();
        FAvisos.reset();
        FPasta.reset();
    }

    // Each digit enters at the right as a cent and shifts the rest left: 1 gives 0,01, 2 gives
    // 0,12, 5 gives 1,25 and 0 gives 12,50, while Backspace drops the last digit back to 1,25.
    void digitosEnchemDosCentavos()
    {
        TFrmPIX f;
        QTest::mouseClick(Controle<QPushButton>(f, "btNovo"), Qt::LeftButton);
        auto* valor = Controle<QLineEdit>(f, "dbValor");
        QCOMPARE(valor->text(), QStringLiteral("0,00"));
        // Texto 0 marks keys with no character, Backspace and Delete, which are sent by key code;
        // the others are sent as their character.
        struct TTecla
        {
            Qt::Key Tecla;
            char Texto;
            const char* Mostrado;
        };
        // The letter, comma, period, minus and Delete all leave 1,25 as it was: only digits and
        // Backspace change the amount, and the last 0 brings back 12,50.
        const TTecla teclas[] = {
            {Qt::Key_1, '1', "0,01"},     {Qt::Key_2, '2', "0,12"},       {Qt::Key_5, '5', "1,25"},
            {Qt::Key_0, '0', "12,50"},    {Qt::Key_Backspace, 0, "1,25"}, {Qt::Key_A, 'a', "1,25"},
            {Qt::Key_Comma, ',', "1,25"}, {Qt::Key_Period, '.', "1,25"},  {Qt::Key_Minus, '-', "1,25"},
            {Qt::Key_Delete, 0, "1,25"},  {Qt::Key_0, '0', "12,50"}};
        for (const auto& t : teclas) {
            if (t.Texto != 0) {
                QTest::keyClick(valor, t.Texto);
            }
            else {
                QTest::keyClick(valor, t.Tecla);
            }
            QCOMPARE(valor->text(), QString::fromLatin1(t.Mostrado));
        }
        // Creating from 12,50 returns the form to browse, the service receives exactly 1250 cents,
        // the box still shows 12,50 and no warning is raised.
        QTest::mouseClick(Controle<QPushButton>(f, "btCriar"), Qt::LeftButton);
        QCOMPARE(f.Situacao(), TkoSituacao::kotBrowse);
        QCOMPARE(ValoresGravados(), std::vector<TkoMoeda>{TkoMoeda::DeCentavos(1250)});
        QCOMPARE(valor->text(), QStringLiteral("12,50"));
        QVERIFY(FAvisos->Avisos().empty());
    }

    // Rows differ in how the text arrives: pasted through the clipboard with Ctrl+V, or put in
    // with setText as other code could. An empty "mostrado" marks text that is no amount, with 0
    // cents.
    void textoColadoOuDefinido_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("colar");
        QTest::addColumn<QString>("mostrado"); // empty: not an amount
        QTest::addColumn<int>("centavos");
        // The dot separates thousands and the comma the cents: "1.500" is shown as 1.500,00 and
        // charged as 150000 cents, and "1.500,5" pads the cents to 1.500,50, which is 150050.
        QTest::newRow("colado 1.500") << "1.500" << true << "1.500,00" << 150000;
        QTest::newRow("colado 1.500,5") << "1.500,5" << true << "1.500,50" << 150050;
        QTest::newRow("definido 1.500") << "1.500" << false << "1.500,00" << 150000;
        QTest::newRow("definido 25,9") << "25,9" << false << "25,90" << 2590;
        // Refused: separators in the other convention as in "1,000,000.00", a letter O among the
        // digits, and letters after the number.
        QTest::newRow("colado 1,000,000.00") << "1,000,000.00" << true << "" << 0;
        QTest::newRow("colado 1O0") << "1O0" << true << "" << 0;
        QTest::newRow("colado 12abc") << "12abc" << true << "" << 0;
        QTest::newRow("definido 12abc") << "12abc" << false << "" << 0;
        QTest::newRow("definido 1,000,000.00") << "1,000,000.00" << false << "" << 0;
    }

    void textoColadoOuDefinido()
    {
        QFETCH(QString, texto);
        QFETCH(bool, colar);
        QFETCH(QString, mostrado);
        QFETCH(int, centavos);
        TFrmPIX f;
        QTest::mouseClick(Controle<QPushButton>(f, "btNovo"), Qt::LeftButton);
        auto* valor = Controle<QLineEdit>(f, "dbValor");
        // Typing 777 first puts 7,77 in the box, so a refused paste can be seen to keep the amount
        // it had.
        QTest::keyClicks(valor, "777");
        if (colar) {
            QGuiApplication::clipboard()->setText(texto);
            // Selecting all makes the paste replace the whole text instead of inserting at the
            // cursor.
            valor->selectAll();
            QTest::keyClick(valor, Qt::Key_V, Qt::ControlModifier);
        }
        else {
            valor->setText(texto);
        }
        // A row counts as valid exactly when it gives the text the box should show.
        const bool valido = !mostrado.isEmpty();
        if (valido) {
            QCOMPARE(valor->text(), mostrado);
            QVERIFY(FAvisos->Avisos().empty());
        }
        else if (colar) {
            // Refused at once; the box keeps the amount it had.
            QCOMPARE(static_cast<int>(FAvisos->Avisos().size()), 1);
            // A refused paste raises one warning, "Valor inválido", in red.
            QCOMPARE(FAvisos->Avisos().back().Texto, std::string("Valor inválido"));
            QCOMPARE(FAvisos->Avisos().back().Parametros, std::string("cor=VERMELHO"));
            QCOMPARE(valor->text(), QStringLiteral("7,77"));
            // What is on screen is what would be charged: make it not an amount too, as code might.
            valor->setText(texto);
        }
        // Whichever way the invalid text got there, setText leaves it in the box as written, so
        // creation below must judge that text itself.
        if (!valido) {
            QCOMPARE(valor->text(), texto);
        }

        // Counting the warnings before creating lets the check hold for both paths: the pasted one
        // already has one warning, the set one has none.
        const auto antes = FAvisos->Avisos().size();
        QTest::mouseClick(Controle<QPushButton>(f, "btCriar"), Qt::LeftButton);
        if (valido) {
            QCOMPARE(f.Situacao(), TkoSituacao::kotBrowse);
            QCOMPARE(ValoresGravados(), std::vector<TkoMoeda>{TkoMoeda::DeCentavos(centavos)});
            QCOMPARE(valor->text(), mostrado);
            QCOMPARE(FAvisos->Avisos().size(), antes);
        }
        else {
            // Invalid text adds exactly one red "Valor inválido", keeps the form in the new-charge
            // state, sends nothing to the service and leaves the text as the cashier sees it.
            QCOMPARE(FAvisos->Avisos().size(), antes + 1);
            QCOMPARE(FAvisos->Avisos().back().Texto, std::string("Valor inválido"));
            QCOMPARE(FAvisos->Avisos().back().Parametros, std::string("cor=VERMELHO"));
            QCOMPARE(f.Situacao(), TkoSituacao::kotNovo);
            QVERIFY(ValoresGravados().empty());
            QCOMPARE(valor->text(), texto);
        }
    }

    // limite goes into the configuration as wLimiteValor. Under the default, 5.000,00 creates at
    // once while 12.000,00 asks; with 100,00, one cent more, 100,01, asks; "0" asks nothing even
    // for 12.000,00.
    void valorAcimaDoLimitePergunta_data()
    {
        QTest::addColumn<QString>("limite"); // empty: the default
        QTest::addColumn<QString>("digitos");
        QTest::addColumn<QString>("pergunta"); // empty: none
        QTest::addColumn<int>("centavos");
        QTest::newRow("padrão, acima") << ""
                                       << "1200000"
                                       << "Confirma a cobrança de R$ 12.000,00?" << 1200000;
        QTest::newRow("padrão, igual") << ""
                                       << "500000"
                                       << "" << 500000;
        QTest::newRow("100,00, acima") << "100,00"
                                       << "10001"
                                       << "Confirma a cobrança de R$ 100,01?" << 10001;
        QTest::newRow("desligado") << "0"
                                   << "1200000"
                                   << "" << 1200000;
    }

    void valorAcimaDoLimitePergunta()
    {
        QFETCH(QString, limite);
        QFETCH(QString, digitos);
        QFETCH(QString, pergunta);
        QFETCH(int, centavos);
        // Rewrites config.ini before TFrmPIX is built, replacing the one init wrote.
        Configurar(limite.toStdString());
        TFrmPIX f;
        QTest::mouseClick(Controle<QPushButton>(f, "btNovo"), Qt::LeftButton);
        auto* valor = Controle<QLineEdit>(f, "dbValor");
        // Digits fill from the cents, so "1200000" shows 12.000,00 and "10001" shows 100,01.
        QTest::keyClicks(valor, digitos);
        const QString mostrado = valor->text();
        auto* criar = Controle<QPushButton>(f, "btCriar");
        if (!pergunta.isEmpty()) {
            // The recorder answers the next question with its second option, "Não"; the question
            // must offer "&Sim;&Não" with the second as the default button.
            FAvisos->Responder(2); // "Não"
            QTest::mouseClick(criar, Qt::LeftButton);
            QCOMPARE(static_cast<int>(FAvisos->Avisos().size()), 1);
            QCOMPARE(QString::fromStdString(FAvisos->Avisos().back().Texto), pergunta);
            QCOMPARE(FAvisos->Avisos().back().Opcoes, std::string("&Sim;&Não"));
            QCOMPARE(FAvisos->Avisos().back().Parametros, std::string("btDefault=2"));
            // Declining keeps the form in the new state, sends nothing and leaves the amount on
            // screen.
            QCOMPARE(f.Situacao(), TkoSituacao::kotNovo);
            QVERIFY(ValoresGravados().empty());
            QCOMPARE(valor->text(), mostrado);
            // With "Sim" set, the click below asks again and then creates, so there are two
            // questions in all; rows without a question create on the first click.
            FAvisos->Responder(1); // "Sim"
        }
        QTest::mouseClick(criar, Qt::LeftButton);
        QCOMPARE(static_cast<int>(FAvisos->Avisos().size()), pergunta.isEmpty() ? 0 : 2);
        QCOMPARE(f.Situacao(), TkoSituacao::kotBrowse);
        QCOMPARE(ValoresGravados(), std::vector<TkoMoeda>{TkoMoeda::DeCentavos(centavos)});
        QCOMPARE(valor->text(), mostrado);
    }

    // A charge the service refuses is an error to the cashier: the service's own words, in red.
    void recusaDoServicoEmVermelho()
    {
        // A local HTTP server on loopback answers /v1/autenticar with a token and every
        // /v1/demonstracao post with status 400 and a plain-text reason.
        httplib::Server recusa;
        recusa.Post("/v1/autenticar", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"token":"t"})", "application/json");
        });
        recusa.Post("/v1/demonstracao", [](const httplib::Request&, httplib::Response& res) {
            res.status = 400;
            res.set_content("valor inválido: informe um número maior que zero.", "text/plain; charset=utf-8");
        });
        const int porta = recusa.bind_to_any_port("127.0.0.1");
        std::thread servidor([&recusa] { recusa.listen_after_bind(); });
        // A unique_ptr with a custom deleter works as a scope guard: when the test ends, including
        // an early return from a failed QCOMPARE, it stops the server and joins the thread, since
        // destroying a joinable std::thread terminates the program.
        const std::unique_ptr<void, std::function<void(void*)>> parar(&recusa, [&](void*) {
            recusa.stop();
            servidor.join();
        });
        // The configuration now points at this server and no longer at the demonstration service
        // that init started.
        FPasta->Escrever("config.ini", teste::ConfigDemo("http://127.0.0.1:" + std::to_string(porta)));
        TFrmPIX f;
        QTest::mouseClick(Controle<QPushButton>(f, "btNovo"), Qt::LeftButton);
        QTest::keyClicks(Controle<QLineEdit>(f, "dbValor"), "1000");
        // Return in the value box and then in the comment box submits the charge with no click on
        // btCriar.
        QTest::keyClick(Controle<QLineEdit>(f, "dbValor"), Qt::Key_Return);
        QTest::keyClick(Controle<QLineEdit>(f, "dbMensagem"), Qt::Key_Return);
        // Exactly one warning, in red, carrying the service's own reason text.
        QCOMPARE(FAvisos->Avisos().size(), std::size_t{1});
        QVERIFY2(FAvisos->Avisos()[0].Texto.find("valor inválido: informe um número maior que zero.") !=
                     std::string::npos,
                 FAvisos->Avisos()[0].Texto.c_str());
        QCOMPARE(FAvisos->Avisos()[0].Parametros, std::string("cor=VERMELHO"));
    }

    void valorAlemDoQueOServicoAceita_data()
    {
        QTest::addColumn<QString>("digitos");
        QTest::addColumn<QString>("mostrado");
        QTest::addColumn<bool>("aceito");
        QTest::newRow("o maior aceito") << "100000000000"
                                        << "1.000.000.000,00" << true;
        QTest::newRow("um centavo acima") << "100000000001"
                                          << "1.000.000.000,01" << false;
        QTest::newRow("doze noves") << "999999999999"
                                    << "9.999.999.999,99" << false;
    }

    // The box shows the whole amount, and what the demonstration service would refuse is refused before any
    // request: no "Falhou" row, the typing stays.
    void valorAlemDoQueOServicoAceita()
    {
        QFETCH(QString, digitos);
        QFETCH(QString, mostrado);
        QFETCH(bool, aceito);
        TFrmPIX f;
        QTest::mouseClick(Controle<QPushButton>(f, "btNovo"), Qt::LeftButton);
        auto* valor = Controle<QLineEdit>(f, "dbValor");
        QTest::keyClicks(valor, digitos);
        QCOMPARE(valor->text(), mostrado);
        // The formatted amount plus 12 pixels must fit inside the box's width, so even the longest
        // case is not cut off.
        QVERIFY2(valor->fontMetrics().horizontalAdvance(mostrado) + 12 <= valor->width(), qPrintable(mostrado));
        QTest::keyClick(valor, Qt::Key_Return);
        QTest::keyClick(Controle<QLineEdit>(f, "dbMensagem"), Qt::Key_Return);
        if (aceito) {
            QCOMPARE(f.Situacao(), TkoSituacao::kotBrowse);
            // Only the maximum row is accepted, so the stored value is that maximum.
            QCOMPARE(ValoresGravados(), std::vector<TkoMoeda>{TkoMoeda::DeCentavos(100'000'000'000LL)});
            return;
        }
        // A refused amount raises one red warning naming the maximum, stores nothing, stays in the
        // new state and keeps what was typed.
        QCOMPARE(FAvisos->Avisos().size(), std::size_t{1});
        QCOMPARE(FAvisos->Avisos()[0].Texto, std::string("Valor acima do máximo que o serviço de demonstração aceita "
                                                         "por cobrança: R$ 1.000.000.000,00. Nenhuma cobrança foi "
                                                         "criada."));
        QCOMPARE(FAvisos->Avisos()[0].Parametros, std::string("cor=VERMELHO"));
        QVERIFY(ValoresGravados().empty());
        QCOMPARE(f.Situacao(), TkoSituacao::kotNovo);
        QCOMPARE(valor->text(), mostrado);
    }

    // The comment box takes what the charge keeps and says so as it fills; once the charge is made, the box
    // shows where the comment starts.
    void comentarioMostraOLimiteEOInicio()
    {
        TFrmPIX f;
        QTest::mouseClick(Controle<QPushButton>(f, "btNovo"), Qt::LeftButton);
        // Digits fill from the cents, so "500" is 5,00, a valid amount for the charge the comment
        // belongs to.
        QTest::keyClicks(Controle<QLineEdit>(f, "dbValor"), "500");
        auto* comentario = Controle<QLineEdit>(f, "dbMensagem");
        auto* limite = Controle<QLabel>(f, "LbLimiteComentario");
        comentario->setFocus();
        // Forty characters already show the counter as "40 de 100 caracteres".
        QTest::keyClicks(comentario, QString(40, u'a'));
        QVERIFY(limite->isVisibleTo(&f));
        QCOMPARE(limite->text(), QStringLiteral("40 de 100 caracteres"));
        // 40 + 59 + 1 reaches the 100-character cap at the "c"; "defg" is dropped and the label
        // switches to "limite de 100 caracteres".
        QTest::keyClicks(comentario, QString(59, u'b') + "cdefg");
        QCOMPARE(comentario->text(), QString(40, u'a') + QString(59, u'b') + "c");
        QCOMPARE(limite->text(), QStringLiteral("limite de 100 caracteres"));
        // Return in the comment box creates the charge; then the counter is hidden, the cursor is
        // at 0 so the start shows, and the stored comment keeps all 100 characters.
        QTest::keyClick(comentario, Qt::Key_Return);
        QCOMPARE(f.Situacao(), TkoSituacao::kotBrowse);
        QVERIFY(!limite->isVisibleTo(&f));
        QCOMPARE(comentario->text().size(), 100);
        QCOMPARE(comentario->cursorPosition(), 0);
        QCOMPARE(f.CliTransacoes().FieldByName("comentario").AsString().size(), std::size_t{100});
    }

    // Names of methods and amounts the grid's columns are narrow for: whole, or elided with the whole text in
    // the tooltip.
    void gradeMostraMeioEValorInteiros()
    {
        // This method name and "Demonstração" must both fit whole in column 0.
        teste::GravarMeioJanela("m1", "PagSeguro Loja");
        const TDataHora agora = Agora();
        teste::Gravar(teste::Transacao("r1", kStatusRecebido, agora, agora, 10'000'000));
        teste::Gravar(teste::Transacao("r2", kStatusRecebido, agora.IncMinutos(-1), agora, 100'000'000'000LL));
        TFrmPIX f;
        auto* grade = Controle<QTableView>(f, "dbGridTransacoes");
        const auto* modelo = grade->model();
        const QFontMetrics fm(grade->font());
        // For both rows, in method column 0 and amount column 2, the tooltip equals the display
        // text: the model gives the whole text and any eliding is left to the view.
        for (int linha = 0; linha < 2; ++linha) {
            for (int coluna : {0, 2}) {
                const QString texto = modelo->data(modelo->index(linha, coluna), Qt::DisplayRole).toString();
                const QString dica = modelo->data(modelo->index(linha, coluna), Qt::ToolTipRole).toString();
                QCOMPARE(dica, texto);
            }
        }
        for (const QString& inteiro : {QStringLiteral("PagSeguro Loja"), QStringLiteral("Demonstração")}) {
            QVERIFY2(fm.horizontalAdvance(inteiro) < grade->columnWidth(0), qPrintable(inteiro));
        }
        // 100.000,00 fits column 2 whole, while the larger amount in row 1 is still available
        // whole as its tooltip.
        QCOMPARE(modelo->data(modelo->index(0, 2), Qt::DisplayRole).toString(), QStringLiteral("100.000,00"));
        QVERIFY(fm.horizontalAdvance(QStringLiteral("100.000,00")) < grade->columnWidth(2));
        QCOMPARE(modelo->data(modelo->index(1, 2), Qt::ToolTipRole).toString(), QStringLiteral("1.000.000.000,00"));
    }

private:
    // Writes the demonstration configuration pointing at this fixture's service; a non-empty limit
    // adds one "wLimiteValor=<limite>" line ended by CRLF.
    void Configurar(const std::string& limite) const
    {
        FPasta->Escrever(
            "config.ini",
            teste::ConfigDemo(FDemo->Url(), limite.empty() ? std::string() : "wLimiteValor=" + limite + "\r\n"));
    }

    // Temporary program folder; reset last, after everything that uses files in it.
    std::unique_ptr<teste::TPastaTemporaria> FPasta;
    // Warnings the form raised, with their text, options and parameters, and the answer to give
    // the next question.
    std::unique_ptr<teste::TAvisosGravados> FAvisos;
    // Demonstration service started in init; Configurar points the configuration at its URL.
    std::unique_ptr<teste::TServicoDemoTeste> FDemo;
    // Polls for modal message boxes every 20 ms.
    std::unique_ptr<QTimer> FVigia;
    // Texts of the boxes the watcher closed; any entry fails the test in cleanup.
    QStringList FCaixas;
};

} // namespace tecoro

QTEST_MAIN(tecoro::TFrmPIXValorTeste)
#include "TFrmPIXValor_test.moc"
