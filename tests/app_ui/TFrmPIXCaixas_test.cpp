// The main window of one counter among several that share a database: its grid shows its own charges, all
// counters' on request (with a "Caixa" column when on a server), and what another counter records reaches it.
#ifndef Q_MOC_RUN
#include "TJanelaTeste.h"

#include "app/TkoConsultaCobranca.h"
#include "app/ui/TFrmPIX.h"
#include "domain/TkoRelogio.h"
#include "domain/TkoTransacao.h"
#include "printing/ui/TkoCargaDocumentos.h"
#include "printing/ui/TkoRelLista.h"
#include "storage/TkoConfig.h"
#include "storage/TkoSQLite.h"
#include "support/TServidorPG.h"
#include "support/TkoTesteAmbiente.h"
#endif

#include <QAction>
#include <QHeaderView>
#include <QTableView>
#include <QTest>

#include <memory>
#include <set>

namespace tecoro {

namespace {

void GravarDoCaixa(const std::string& pk, const std::string& caixa, int status = kStatusPendente)
{
    TkoTransacao t = teste::Transacao(pk, status, Agora().IncMinutos(-1), Agora().IncMinutos(30));
    t.CodMeio = "sem-meio"; // no stored method: the monitor never talks to a PSP
    t.Caixa = caixa;
    teste::Gravar(t);
}

std::set<std::string> LinhasDaGrade(TFrmPIX& f)
{
    std::set<std::string> r;
    auto& t = f.CliTransacoes();
    for (t.First(); !t.Eof(); t.Next()) {
        r.insert(t.FieldByName("pk").AsString());
    }
    return r;
}

std::vector<QString> Titulos(const QTableView& grade)
{
    std::vector<QString> r;
    for (int i = 0; i < grade.model()->columnCount(); ++i) {
        r.push_back(grade.model()->headerData(i, Qt::Horizontal).toString());
    }
    return r;
}

} // namespace

class TFrmPIXCaixasTeste : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        FPasta = std::make_unique<teste::TPastaTemporaria>();
        GravarConfig(config::wCaixa, "caixa-1");
    }
    void cleanup() { FPasta.reset(); }

    void gradeMostraEsteCaixaETodosSobPedido_data()
    {
        QTest::addColumn<bool>("servidor");
        QTest::newRow("arquivo") << false;
        QTest::newRow("PostgreSQL") << true;
    }
    void gradeMostraEsteCaixaETodosSobPedido()
    {
        QFETCH(bool, servidor);
        if (servidor) {
            auto& pg = teste::TServidorPG::DoTeste();
            pg.ApontarConfig(pg.NovoBanco());
        }
        GravarDoCaixa("minha", "caixa-1");
        GravarDoCaixa("alheia", "caixa-2");
        GravarDoCaixa("alheia-paga", "caixa-2", kStatusRecebido);
        GravarDoCaixa("antiga", "caixa-3");
        {
            // Made before charges recorded their counter: every counter sees it.
            TkoSQLite banco;
            banco.Conexao().Executar("update transacoes set caixa=null where pk='antiga'");
        }
        TFrmPIX f;
        QCOMPARE(LinhasDaGrade(f), (std::set<std::string>{"minha", "antiga"}));
        auto* grade = f.findChild<QTableView*>("dbGridTransacoes");
        const auto titulos = Titulos(*grade);
        QCOMPARE(std::count(titulos.begin(), titulos.end(), QStringLiteral("Caixa")), servidor ? 1 : 0);

        auto* todos = f.findChild<QAction*>("actTodosCaixas");
        QVERIFY(todos != nullptr && todos->isCheckable());
        todos->trigger();
        QCOMPARE(LinhasDaGrade(f), (std::set<std::string>{"minha", "antiga", "alheia", "alheia-paga"}));
        todos->trigger();
        QCOMPARE(LinhasDaGrade(f), (std::set<std::string>{"minha", "antiga"}));
    }

    // The reconciliation lists and the CSV take every counter's charges, each with its counter on a server.
    void listasJuntamTodosOsCaixas_data()
    {
        QTest::addColumn<bool>("servidor");
        QTest::newRow("arquivo") << false;
        QTest::newRow("PostgreSQL") << true;
    }
    void listasJuntamTodosOsCaixas()
    {
        QFETCH(bool, servidor);
        if (servidor) {
            auto& pg = teste::TServidorPG::DoTeste();
            pg.ApontarConfig(pg.NovoBanco());
        }
        GravarDoCaixa("minha", "caixa-1", kStatusRecebido);
        GravarDoCaixa("alheia", "caixa-2", kStatusRecebido);
        TkoSQLite banco;
        const auto linhas =
            CarregarLinhasLista(banco, MontarFiltroLista(TDataHora(), TDataHora(), "", kStatusRecebido), TDataHora());
        std::set<std::string> vistas;
        for (const auto& l : linhas) {
            vistas.insert(l.Comentario + "|" + l.Caixa);
        }
        const std::string c1 = servidor ? "caixa-1" : "", c2 = servidor ? "caixa-2" : "";
        QCOMPARE(vistas, (std::set<std::string>{"coment minha|" + c1, "coment alheia|" + c2}));
        const QStringList csv = QString::fromStdString(TextoListaCSV(linhas)).split(QStringLiteral("\r\n"));
        QCOMPARE(csv.at(0).endsWith(QStringLiteral(";Valor;Caixa")), servidor);
        QCOMPARE(csv.filter(QStringLiteral(";caixa-2")).size(), servidor ? 1 : 0);
    }

    // Another counter's monitor records a payment: this window shows it, without the operator refreshing.
    void pagamentoGravadoPorOutroCaixaChegaAJanela()
    {
        auto& pg = teste::TServidorPG::DoTeste();
        pg.ApontarConfig(pg.NovoBanco());
        GravarDoCaixa("alheia", "caixa-2");
        TFrmPIX f;
        f.show();
        QTRY_VERIFY(f.Monitor() != nullptr);
        f.findChild<QAction*>("actTodosCaixas")->trigger();
        QVERIFY(f.CliTransacoes().Locate("pk", TkoValor{std::string("alheia")}));
        QCOMPARE(f.CliTransacoes().FieldByName("status").AsInteger(), std::int64_t{kStatusPendente});
        QTest::qWait(1500); // the monitor has taken its first look at the store

        // Written as another counter's store writes it (another process: this one's own writes it reloads itself).
        TkoConexao outroCaixa;
        TkoSQLite::ConfigurarConexao(outroCaixa);
        outroCaixa.Executar("update transacoes set status=2, e2e='E00000000202612131000' where pk='alheia'; "
                            "update alteracoes set n = n + 1 where id = 1");
        outroCaixa.Fechar();
        QTRY_COMPARE_WITH_TIMEOUT((f.CliTransacoes().Locate("pk", TkoValor{std::string("alheia")}),
                                   f.CliTransacoes().FieldByName("status").AsInteger()),
                                  std::int64_t{kStatusRecebido}, 15000);
    }

private:
    std::unique_ptr<teste::TPastaTemporaria> FPasta;
};

} // namespace tecoro

QTEST_MAIN(tecoro::TFrmPIXCaixasTeste)
#include "TFrmPIXCaixas_test.moc"
