// Errors that escape the main window's commands, menu entries, shortcuts and timer: the program runs under the
// real application object, so an error reaches the default display (the message dialog in red) and the window
// goes on with nothing lost. Printing, the list and the store fail for real (empty port, refused connection,
// unwritable file, damaged database file, a database that cannot be opened any more).
// moc cannot read the standard library headers these pull in; it does not need them.
#ifndef Q_MOC_RUN
#include "TJanelaTeste.h"
#include "TServicoDemoTeste.h"

#include "app/TkoConsultaCobranca.h"
#include "app/ui/TFrmPIX.h"
#include "app/ui/TkoAplicacao.h"
#include "app/ui/TkoTelas.h"
#include "domain/TkoClients.h"
#include "domain/TkoExcecao.h"
#include "domain/TkoRelogio.h"
#include "domain/TkoTransacao.h"
#include "forms/TkoDialogoTeste.h"
#include "storage/TkoSQLite.h"
#include "support/TQRCodeTeste.h"
#include "support/TkoTesteAmbiente.h"
#endif

#include <QAbstractItemView>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <arpa/inet.h>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <httplib.h>
#include <memory>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tecoro {

using teste::Controle;
using teste::ValoresGravados;

namespace {

// A received charge: printable, and nothing the charge monitor would ask a bank about.
void GravarRecebida(const std::string& pk)
{
    teste::Gravar(teste::Transacao(pk, kStatusRecebido, Agora(), Agora()));
}

// A loopback port that was just free: a printer that is switched off refuses the connection on it.
int PortaFechada()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) != 0) {
        qFatal("porta local indisponível");
    }
    ::close(s);
    return ntohs(a.sin_port);
}

// Every database connection of the process gets the function "tecoro_teste_gravou()"; once a trigger has
// called it, no connection opens any more (as when the disk goes away) until the test lets them again. While
// gCriarGatilho is set, the program's own database (whichever file the mode uses) gets that trigger on its
// charges as it is opened: it fires when the charge's confirmation is written over the row stored first.
std::atomic<bool> gSemAbertura{false};
std::atomic<bool> gCriarGatilho{false};

void Gravou(sqlite3_context* contexto, int, sqlite3_value**)
{
    gSemAbertura = true;
    sqlite3_result_null(contexto);
}

int IniciarConexao(sqlite3* banco, char** erro, const sqlite3_api_routines*)
{
    if (gSemAbertura) {
        *erro = sqlite3_mprintf("disco indisponível");
        return SQLITE_ERROR;
    }
    const int r =
        sqlite3_create_function(banco, "tecoro_teste_gravou", 0, SQLITE_UTF8, nullptr, &Gravou, nullptr, nullptr);
    const char* arquivo = sqlite3_db_filename(banco, "main");
    if (r == SQLITE_OK && gCriarGatilho && arquivo != nullptr &&
        std::filesystem::path(arquivo).filename().string().starts_with("database")) {
        sqlite3_exec(banco,
                     "create trigger if not exists falha after update on transacoes "
                     "begin select tecoro_teste_gravou(); end",
                     nullptr, nullptr, nullptr);
    }
    return r;
}

// The program's own screens, but no settings screen at the first activation.
TkoTelasPrincipal Telas()
{
    TkoTelasPrincipal telas = TelasDoPrograma();
    telas.ConfigurarMeios = nullptr;
    return telas;
}

// The stored row of pk as it is now.
TkoTransacao Lida(const std::string& pk)
{
    TkoTransacoes lista;
    const auto filtro = FiltroPorPK(pk);
    TkoSQLite().CarregarTransacoes(lista, filtro.Texto, filtro.Parametros);
    return lista.GetCount() == 1 ? *lista.GetIndice(0) : TkoTransacao{};
}

// Starts a new charge and types an amount and a comment, as the operator was doing when the error came.
void DigitarCobranca(TFrmPIX& f)
{
    QTest::mouseClick(Controle<QPushButton>(f, "btNovo"), Qt::LeftButton);
    QCOMPARE(f.Situacao(), TkoSituacao::kotNovo);
    QTest::keyClicks(Controle<QLineEdit>(f, "dbValor"), "1250");
    QTest::keyClicks(Controle<QLineEdit>(f, "dbMensagem"), "Cafe com leite");
}

void ConferirCobrancaDigitada(TFrmPIX& f)
{
    QCOMPARE(f.Situacao(), TkoSituacao::kotNovo);
    QCOMPARE(Controle<QLineEdit>(f, "dbValor")->text(), QStringLiteral("12,50"));
    QCOMPARE(Controle<QLineEdit>(f, "dbMensagem")->text(), QStringLiteral("Cafe com leite"));
    QVERIFY(Controle<QPushButton>(f, "btCriar")->isEnabled());
}

// Opens "Relatórios" > "Lista de Conferência" with the mouse, as the operator does.
void AbrirLista(TFrmPIX& f)
{
    QMenuBar* barra = f.menuBar();
    QAction* relatorios = nullptr;
    for (QAction* a : barra->actions()) {
        if (a->text().remove(u'&') == QStringLiteral("Relatórios")) {
            relatorios = a;
        }
    }
    QVERIFY(relatorios != nullptr);
    QTest::mouseClick(barra, Qt::LeftButton, {}, barra->actionGeometry(relatorios).center());
    QMenu* menu = relatorios->menu();
    QTRY_VERIFY(menu->isVisible());
    auto* lista = f.findChild<QAction*>("actLista");
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(lista).center());
}

// Answers the list's filter with a print type: one step up from "A4" is "Bobina", one down "Arquivo CSV".
void EscolherTipoDaLista(Qt::Key tecla)
{
    teste::AoAbrirDialogo(
        [tecla](QWidget* w) {
            auto* tipo = w->findChild<QComboBox*>("tipoImpressao");
            tipo->setFocus();
            QTest::keyClick(tipo, Qt::Key_Down, Qt::AltModifier);
            QTRY_VERIFY(tipo->view()->isVisible());
            QTest::keyClick(tipo->view(), tecla);
            QTest::keyClick(tipo->view(), Qt::Key_Return);
            QTest::keyClick(w, Qt::Key_F9);
        },
        "tecoro::TFrmInspector");
}

} // namespace

class TFrmPIXErrosTeste : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { sqlite3_auto_extension(reinterpret_cast<void (*)()>(&IniciarConexao)); }

    void cleanupTestCase() { sqlite3_reset_auto_extension(); }

    void init()
    {
        FPasta = std::make_unique<teste::TPastaTemporaria>();
        FAvisos = std::make_unique<teste::TAvisosGravados>();
    }

    void cleanup()
    {
        FAvisos.reset();
        FPasta.reset();
    }

    void portaDaBobina_data()
    {
        QTest::addColumn<QString>("porta");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("porta vazia") << QString() << QStringLiteral("Porta não definida");
        const int p = PortaFechada();
        QTest::newRow("impressora desligada")
            << QStringLiteral("TCP:127.0.0.1:%1").arg(p) << QStringLiteral("Conexão recusada [127.0.0.1:%1]").arg(p);
    }

    void imprimirNaBobinaComFalhaAvisaEmVermelho_data() { portaDaBobina_data(); }
    void imprimirNaBobinaComFalhaAvisaEmVermelho()
    {
        QFETCH(QString, porta);
        QFETCH(QString, mensagem);
        FPasta->Escrever("config.ini",
                         "[Impressora]\r\nwImpressao=koiBobina\r\nwPorta=" + porta.toStdString() + "\r\n");
        GravarRecebida("r1");
        TFrmPIX f(Telas());
        // A paid charge is not news at start: the operator picks it to reprint its receipt.
        auto* grade = Controle<QAbstractItemView>(f, "dbGridTransacoes");
        QTest::mouseClick(grade->viewport(), Qt::LeftButton, {},
                          grade->visualRect(grade->model()->index(0, 0)).center());
        for (int vez = 1; vez <= 2; ++vez) {
            QTest::mouseClick(Controle<QPushButton>(f, "btImprimir"), Qt::LeftButton);
            QCOMPARE(static_cast<int>(FAvisos->Avisos().size()), vez);
            QCOMPARE(QString::fromStdString(FAvisos->Avisos().back().Texto), mensagem);
            QCOMPARE(FAvisos->Avisos().back().Parametros, std::string("cor=VERMELHO"));
        }
        QCOMPARE(f.Situacao(), TkoSituacao::kotBrowse);
        QCOMPARE(f.CliTransacoes().FieldByName("pk").AsString(), std::string("r1"));
    }

    void listaNaBobinaComFalhaAvisaEmVermelho_data() { portaDaBobina_data(); }
    void listaNaBobinaComFalhaAvisaEmVermelho()
    {
        QFETCH(QString, porta);
        QFETCH(QString, mensagem);
        FPasta->Escrever("config.ini",
                         "[Impressora]\r\nwImpressao=koiBobina\r\nwPorta=" + porta.toStdString() + "\r\n");
        teste::GravarMeioJanela("m1", "Conta", "BB");
        GravarRecebida("r1");
        TFrmPIX f(Telas());
        f.show();
        DigitarCobranca(f);
        EscolherTipoDaLista(Qt::Key_Up);
        AbrirLista(f);
        QTRY_COMPARE(static_cast<int>(FAvisos->Avisos().size()), 1);
        QCOMPARE(QString::fromStdString(FAvisos->Avisos().back().Texto), mensagem);
        QCOMPARE(FAvisos->Avisos().back().Parametros, std::string("cor=VERMELHO"));
        ConferirCobrancaDigitada(f);
    }

    void listaCSVQueNaoGravaAvisaEmVermelho()
    {
        teste::GravarMeioJanela("m1", "Conta", "BB");
        GravarRecebida("r1");
        // A "folder" that is a plain file: no file can be made in it, whoever runs the test.
        FPasta->Escrever("relatorios", "não é uma pasta");
        const QString arquivo = QString::fromStdString(FPasta->Arquivo("relatorios/lista-conferencia.csv"));
        TFrmPIX f(Telas());
        f.show();
        DigitarCobranca(f);
        EscolherTipoDaLista(Qt::Key_Down);
        auto arquivoEscolhido = std::make_shared<bool>(false);
        teste::AoAbrirDialogo(
            [arquivo, arquivoEscolhido](QWidget* w) {
                auto* dialogo = static_cast<QFileDialog*>(w);
                dialogo->selectFile(arquivo);
                *arquivoEscolhido = true;
                static_cast<QDialog*>(dialogo)->accept(); // QFileDialog::accept, which checks the name
            },
            "QFileDialog");
        AbrirLista(f);
        QTRY_COMPARE(static_cast<int>(FAvisos->Avisos().size()), 1);
        QVERIFY(*arquivoEscolhido);
        const QString texto = QString::fromStdString(FAvisos->Avisos().back().Texto);
        QVERIFY2(texto.startsWith("Não foi possível gravar o arquivo " + arquivo + ": "), qPrintable(texto));
        QCOMPARE(FAvisos->Avisos().back().Parametros, std::string("cor=VERMELHO"));
        ConferirCobrancaDigitada(f);
    }

    void atualizarComBancoDanificadoAvisaEmVermelho()
    {
        teste::GravarMeioJanela("m1", "Conta", "BB");
        GravarRecebida("r1");
        TFrmPIX f(Telas());
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        DigitarCobranca(f);
        const std::string original = FPasta->Ler("database.sqlite");
        Danificar();
        QTest::keyClick(Controle<QLineEdit>(f, "dbMensagem"), Qt::Key_F5);
        QTRY_COMPARE(static_cast<int>(FAvisos->Avisos().size()), 1);
        QVERIFY(!FAvisos->Avisos().back().Texto.empty());
        QCOMPARE(FAvisos->Avisos().back().Parametros, std::string("cor=VERMELHO"));
        ConferirCobrancaDigitada(f);
        // Once the file is back, F5 works again and the typed charge was never touched.
        FPasta->Escrever("database.sqlite", original);
        QTest::keyClick(Controle<QLineEdit>(f, "dbMensagem"), Qt::Key_F5);
        QCOMPARE(static_cast<int>(FAvisos->Avisos().size()), 1);
        QCOMPARE(f.CliTransacoes().RecordCount(), 1);
        ConferirCobrancaDigitada(f);
    }

    void falhaDaAtualizacaoPeloTimerAvisaUmaVezEEsperaCadaVezMais()
    {
        teste::TRelogioFalso relogio(TDataHora::Criar(2026, 12, 13, 10, 0, 0));
        GravarRecebida("r1");
        TFrmPIX f(Telas());
        f.show();
        QTRY_VERIFY(f.Monitor() != nullptr);
        const std::string original = FPasta->Ler("database.sqlite");
        auto avisos = [this] { return static_cast<int>(FAvisos->Avisos().size()); };

        // A completion is reported while the file is damaged: one notice, however many ticks go by.
        Danificar();
        f.Monitor()->DevolverQuantidade(1);
        QTRY_COMPARE(avisos(), 1);
        QCOMPARE(FAvisos->Avisos().back().Parametros, std::string("cor=VERMELHO"));
        QTest::qWait(500);
        QCOMPARE(avisos(), 1);
        // Retried quietly as time goes on; told again after a minute.
        relogio.Avancar(std::chrono::seconds(10));
        QTest::qWait(200);
        QCOMPARE(avisos(), 1);
        QCOMPARE(f.Monitor()->Qtde(), 1);
        relogio.Avancar(std::chrono::seconds(55));
        QTRY_COMPARE(avisos(), 2);
        QTest::qWait(200);
        QCOMPARE(avisos(), 2);

        // The store recovers: the refresh goes through at the next try.
        FPasta->Escrever("database.sqlite", original);
        relogio.Avancar(std::chrono::seconds(31));
        QTRY_COMPARE(f.Monitor()->Qtde(), 0);
        QCOMPARE(avisos(), 2);
        // And fails again: told at once.
        Danificar();
        f.Monitor()->DevolverQuantidade(1);
        QTRY_COMPARE(avisos(), 3);
    }

    void vistaDepoisDeCriarComFalhaAvisaEmVermelho()
    {
        teste::TServicoDemoTeste servico(FPasta->Arquivo("demo.sqlite"));
        teste::ConfigurarDemo(FPasta->Caminho().string(), servico.Url());
        TFrmPIX f(Telas());
        gCriarGatilho = true;
        DigitarCobranca(f);
        QTest::mouseClick(Controle<QPushButton>(f, "btCriar"), Qt::LeftButton);
        gCriarGatilho = false;
        const bool semAbertura = gSemAbertura.exchange(false);
        QVERIFY(semAbertura);
        QCOMPARE(static_cast<int>(FAvisos->Avisos().size()), 1);
        const std::string texto = FAvisos->Avisos().back().Texto;
        QVERIFY2(texto.starts_with("Não foi possível abrir o banco de dados") && texto.ends_with("disco indisponível"),
                 texto.c_str());
        QCOMPARE(FAvisos->Avisos().back().Parametros, std::string("cor=VERMELHO"));
        // The charge was made and stored before the view failed; the window shows it once the view reloads.
        QCOMPARE(ValoresGravados(), std::vector<TkoMoeda>{TkoMoeda::DeCentavos(1250)});
        QCOMPARE(f.Situacao(), TkoSituacao::kotBrowse);
        f.AtualizarTransacoes();
        QCOMPARE(f.CliTransacoes().RecordCount(), 1);
        QCOMPARE(f.CliTransacoes().FieldByName("status").AsInteger(), std::int64_t{kStatusPendente});
    }

    void servicoDeDemonstracaoForaDoArNaoFalaDoBanco()
    {
        teste::ConfigurarDemo(FPasta->Caminho().string(), "http://127.0.0.1:9");
        TFrmPIX f(Telas());
        DigitarCobranca(f);
        FAvisos->Responder(2); // no contingency QR
        QTest::mouseClick(Controle<QPushButton>(f, "btCriar"), Qt::LeftButton);
        QCOMPARE(static_cast<int>(FAvisos->Avisos().size()), 2);
        const auto pergunta = FAvisos->Avisos().front();
        QVERIFY2(pergunta.Texto.ends_with("Cobrar com QR de contingência?"), pergunta.Texto.c_str());
        QCOMPARE(pergunta.Opcoes, std::string("&Sim;&Não"));
        QCOMPARE(pergunta.Parametros, std::string("btDefault=2"));
        const std::string texto = FAvisos->Avisos().back().Texto;
        QVERIFY2(texto.starts_with("A cobrança não foi confirmada pelo serviço de demonstração ("), texto.c_str());
        QCOMPARE(FAvisos->Avisos().back().Parametros, std::string("cor=VERMELHO"));
    }

    void contingenciaComServicoForaDoArMostraOQREstatico()
    {
        teste::ConfigurarDemo(FPasta->Caminho().string(), "http://127.0.0.1:9");
        TFrmPIX f(Telas());
        f.show();
        DigitarCobranca(f);
        FAvisos->Responder(1);
        QTest::mouseClick(Controle<QPushButton>(f, "btCriar"), Qt::LeftButton);
        QCOMPARE(static_cast<int>(FAvisos->Avisos().size()), 1);
        QCOMPARE(f.Situacao(), TkoSituacao::kotBrowse);
        QCOMPARE(f.CliTransacoes().FieldByName("status").AsInteger(), std::int64_t{kStatusContingencia});
        const std::string txid = f.CliTransacoes().FieldByName("txid").AsString();
        const std::string payload = f.CliTransacoes().FieldByName("copiaecola").AsString();
        QCOMPARE(txid.size(), std::size_t{25});
        QVERIFY2(payload.find("540512.50") != std::string::npos, payload.c_str());
        QVERIFY2(payload.find("0525" + txid) != std::string::npos, payload.c_str());
        QCOMPARE(Controle<QLabel>(f, "LbStatus")->text(), QStringLiteral("Contingência — aguardando o banco"));
        auto* grade = Controle<QAbstractItemView>(f, "dbGridTransacoes");
        QStringList textos, dicas;
        for (int c = 0; c < grade->model()->columnCount(); ++c) {
            textos << grade->model()->index(0, c).data().toString();
            dicas << grade->model()->index(0, c).data(Qt::ToolTipRole).toString();
        }
        QVERIFY2(textos.contains(QStringLiteral("Contingência")), qPrintable(textos.join('|')));
        QVERIFY2(dicas.contains(QStringLiteral("Contingência — aguardando o banco")), qPrintable(dicas.join('|')));
        // What the customer's phone reads from the screen is the static code with the amount and the reference.
        const QPixmap qr = Controle<QLabel>(f, "imgQrCode")->pixmap();
        QVERIFY(!qr.isNull());
        const auto lido = teste::LerQRCode(qr.toImage(), QString::fromStdString(FPasta->Caminho().string()));
        QCOMPARE(lido.Texto, payload);
        // The attempt that never reached the service is no charge.
        TkoTransacoes todas;
        TkoSQLite().CarregarTransacoes(todas, "");
        QCOMPARE(todas.GetCount(), 2);
        for (const auto& t : todas) {
            QVERIFY(t->Status == kStatusContingencia || t->Status == kStatusFalhou);
        }
    }

    // A static code cannot be removed at the bank: it is cancelled only once the service says it was not paid,
    // recorded received when it was, and while the service cannot say, withdrawn from the screen but still
    // followed. Until settled, the closing prompt counts it.
    void contingenciaSoSeCancelaComAPalavraDoServico()
    {
        const int porta = PortaFechada();
        teste::ConfigurarDemo(FPasta->Caminho().string(), "http://127.0.0.1:" + std::to_string(porta));
        TFrmPIX f(Telas());
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        std::vector<TkoTransacao> feitas; // made while the service is down: to withdraw, to cancel, to be paid
        for (int i = 0; i < 3; ++i) {
            DigitarCobranca(f);
            FAvisos->Responder(1);
            QTest::mouseClick(Controle<QPushButton>(f, "btCriar"), Qt::LeftButton);
            QCOMPARE(f.CliTransacoes().FieldByName("status").AsInteger(), std::int64_t{kStatusContingencia});
            feitas.push_back(Lida(f.CliTransacoes().FieldByName("pk").AsString()));
            feitas.back().CopiaECola = f.CliTransacoes().FieldByName("copiaecola").AsString();
        }
        const auto avisos = [this] { return FAvisos->Avisos(); };
        FAvisos->Responder(2);
        f.close();
        QVERIFY(avisos().back().Texto.starts_with("Há 3 cobranças pendentes."));
        QVERIFY(f.isVisible());

        auto cancelar = [&](const TkoTransacao& t) {
            auto* grade = Controle<QAbstractItemView>(f, "dbGridTransacoes");
            for (int linha = 0; linha < grade->model()->rowCount(); ++linha) {
                f.CliTransacoes().MoveTo(linha);
                if (f.CliTransacoes().FieldByName("pk").AsString() == t.PK) {
                    QTest::mouseClick(grade->viewport(), Qt::LeftButton, {},
                                      grade->visualRect(grade->model()->index(linha, 0)).center());
                    break;
                }
            }
            QCOMPARE(f.CliTransacoes().FieldByName("pk").AsString(), t.PK);
            FAvisos->Responder(1);
            QTest::mouseClick(Controle<QPushButton>(f, "btCancelar"), Qt::LeftButton);
        };
        // The service down: nobody can say whether the customer paid.
        const std::size_t antes = avisos().size();
        cancelar(feitas[0]);
        QCOMPARE(avisos().size(), antes + 2);
        QCOMPARE(avisos()[antes].Texto, std::string("Deseja cancelar a cobrança de contingência?"));
        QCOMPARE(avisos()[antes].Parametros, std::string("btDefault=2"));
        QVERIFY2(avisos().back().Texto.starts_with("O serviço de demonstração não pôde ser consultado ("),
                 avisos().back().Texto.c_str());
        QCOMPARE(Lida(feitas[0].PK).Status, kStatusContingencia);
        QVERIFY(!Controle<QLabel>(f, "imgQrCode")->isVisible());

        // The service back: one the customer paid on the page meanwhile is recorded, never cancelled.
        demo::TOpcoesServico opcoes;
        opcoes.Porta = porta;
        opcoes.Dados = FPasta->Arquivo("servico.sqlite");
        teste::TServicoDemoTeste servico(opcoes);
        httplib::Client pagina("127.0.0.1", porta);
        const auto pago = pagina.Post("/v1/demonstracao/estatico",
                                      nlohmann::json{{"brcode", feitas[2].CopiaECola}}.dump(), "application/json");
        QVERIFY(pago);
        QVERIFY2(pago->status == 201, pago->body.c_str());
        cancelar(feitas[2]);
        QTRY_COMPARE(Lida(feitas[2].PK).Status, kStatusRecebido);
        QCOMPARE(Lida(feitas[2].PK).E2E, nlohmann::json::parse(pago->body)["endToEndId"].get<std::string>());
        // One not paid is cancelled.
        cancelar(feitas[1]);
        QCOMPARE(Lida(feitas[1].PK).Status, kStatusCancelado);
        // The withdrawn one, not paid, is settled by the monitor once the service answers.
        QTRY_COMPARE_WITH_TIMEOUT(Lida(feitas[0].PK).Status, kStatusExpirado, 15000);
    }

    void contingenciaDesligadaNaoEOferecida()
    {
        std::ofstream(FPasta->Arquivo("config.ini"), std::ios::binary)
            << teste::ConfigDemo("http://127.0.0.1:9", "wContingencia=NAO\r\n");
        TFrmPIX f(Telas());
        DigitarCobranca(f);
        QTest::mouseClick(Controle<QPushButton>(f, "btCriar"), Qt::LeftButton);
        QCOMPARE(static_cast<int>(FAvisos->Avisos().size()), 1);
        QVERIFY(FAvisos->Avisos().front().Texto.starts_with("A cobrança não foi confirmada"));
    }

    void erroForaDeUmComandoAvisaEmVermelho()
    {
        TFrmPIX f(Telas());
        f.show();
        QTimer::singleShot(0, &f, [] { throw ETecoro("Falha fora de um comando"); });
        QTRY_COMPARE(static_cast<int>(FAvisos->Avisos().size()), 1);
        QCOMPARE(FAvisos->Avisos().back().Texto, std::string("Falha fora de um comando"));
        QCOMPARE(FAvisos->Avisos().back().Parametros, std::string("cor=VERMELHO"));
        QVERIFY(f.isVisible());
    }

private:
    // The database file no longer reads as a database (same size, other bytes).
    void Danificar() const
    {
        const std::string original = FPasta->Ler("database.sqlite");
        FPasta->Escrever("database.sqlite", std::string(original.size(), 'x'));
    }

    std::unique_ptr<teste::TPastaTemporaria> FPasta;
    std::unique_ptr<teste::TAvisosGravados> FAvisos;
};

} // namespace tecoro

int main(int argc, char* argv[])
{
    // The file dialog keeps its last folder in the user's settings: give it a folder of its own.
    QTemporaryDir configuracao;
    qputenv("XDG_CONFIG_HOME", configuracao.path().toLocal8Bit());
    tecoro::TkoAplicacao app(argc, argv);
    tecoro::TFrmPIXErrosTeste teste;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&teste, argc, argv);
}

#include "TFrmPIXErros_test.moc"
