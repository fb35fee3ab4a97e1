// Refunds on paper: the refund's receipt (roll and A4) and the reconciliation lists with refunds and net sums,
// from rows in a real database, through the same print paths as the operator's.
// moc cannot read the standard library headers these pull in; it does not need them.
#ifndef Q_MOC_RUN
#include "TPdfTeste.h"

#include "domain/TkoClients.h"
#include "domain/TkoDevolucao.h"
#include "domain/TkoExcecao.h"
#include "domain/TkoTransacao.h"
#include "printing/ui/TkoCargaDocumentos.h"
#include "printing/ui/TkoComprovanteDevolucao.h"
#include "printing/ui/TkoDocumento.h"
#include "printing/ui/TkoRelLista.h"
#include "storage/TkoSQLite.h"
#include "support/TkoTesteAmbiente.h"
#endif

#include <QTest>

#include <memory>

namespace tecoro {

namespace {

// Points the roll output at bobina.prn in the print folder and sets the print type and model;
// calling it again rewrites the whole file, which is how a test switches from roll to A4.
void Configurar(teste::TPastaTemporaria& pasta, const std::string& impressao, const std::string& modelo)
{
    pasta.Escrever("config.ini", "[Impressora]\r\nwImpressao=" + impressao + "\r\nwModelo=" + modelo +
                                     "\r\nwPorta=" + pasta.Impressao("bobina.prn") + "\r\n");
}

// Stores one charge that expires after 60 minutes. Only a received charge gets an E2E and a
// payment time, four minutes after creation, so 10:00 is printed as paid at 10:04.
void GravarRecebido(const std::string& pk, TDataHora quando, std::int64_t centavos, int status = kStatusRecebido)
{
    TkoTransacao t;
    t.PK = pk;
    t.CodMeio = "meio-1";
    t.DataHora = quando;
    t.DataExpiracao = quando.IncMinutos(60);
    t.Valor = TkoMoeda::DeCentavos(centavos);
    t.Comentario = "Mesa " + pk;
    t.TxID = "tx" + pk;
    t.Status = status;
    t.E2E = status == kStatusRecebido ? "E1823612020261211" + pk : "";
    // Paid a few minutes after it was made: the receipts must tell the two apart.
    t.DataPagamento = status == kStatusRecebido ? quando.IncMinutos(4) : TDataHora();
    TkoSQLite().GravarTransacao(t);
}

// Fills the refund by status: anything past processing is confirmed and requested one minute after
// creation; a returned one also gets an RtrId and settles two minutes after creation; a refused
// one gets a refusal reason. Created at 11:00, the receipt time is 11:02 for returned, 11:01 for
// refused and 11:00 for processing.
TkoDevolucao GravarDevolucao(const std::string& id, const std::string& pk, std::int64_t centavos,
                             std::string_view status, TDataHora criacao, const std::string& motivo = {})
{
    TkoDevolucao d;
    d.Id = id;
    d.PKTransacao = pk;
    d.E2E = "E1823612020261211" + pk;
    d.Valor = TkoMoeda::DeCentavos(centavos);
    d.Motivo = motivo;
    d.Status = std::string(status);
    d.Criacao = criacao;
    if (status != kDevolucaoEmProcessamento) {
        d.Confirmada = true;
        d.Solicitacao = criacao.IncMinutos(1);
    }
    if (status == kDevolucaoDevolvida) {
        d.RtrId = "D1823612020261211rtr" + id;
        d.Liquidacao = criacao.IncMinutos(2);
    }
    if (status == kDevolucaoNaoRealizada) {
        d.MotivoRecusa = "Conta sem saldo para a devolução.";
    }
    TkoSQLite().GravarDevolucao(d);
    return d;
}

// Splitting on '\n' keeps empty pieces, so a blank line in the text shows up as an empty string in
// the list.
QStringList Linhas(const std::string& texto)
{
    return QString::fromStdString(texto).split(QLatin1Char('\n'));
}

} // namespace

class TkoDocumentosDevolucaoTeste : public QObject
{
    Q_OBJECT

private slots:
    // Every test starts with a fresh folder, clock and warnings, one company and one payment
    // method with code meio-1, which every stored charge refers to.
    void init()
    {
        FPasta = std::make_unique<teste::TPastaTemporaria>();
        FRelogio = std::make_unique<teste::TRelogioFalso>(TDataHora::Criar(2026, 12, 13, 18, 0, 0));
        FAvisos = std::make_unique<teste::TAvisosGravados>();
        auto empresa = TkoClients::CriaCliEmpresa();
        empresa->Append();
        empresa->FieldByName("cnpj").SetAsString("11222333000181");
        empresa->FieldByName("nome").SetAsString("PADARIA PAO QUENTE");
        empresa->FieldByName("site").SetAsString("www.paoquente.com.br");
        empresa->FieldByName("fone1").SetAsString("1134567890");
        empresa->Post();
        TkoSQLite().GravarEmpresa(*empresa);
        auto meios = TkoClients::CriaCliMeioPgto();
        meios->Append();
        meios->FieldByName("cod").SetAsString("meio-1");
        meios->FieldByName("descricao").SetAsString("Banco do Brasil");
        meios->FieldByName("convenio").SetAsString("BB");
        meios->Post();
        TkoSQLite().GravarMeioPgto(*meios);
    }

    void cleanup()
    {
        // The preview hook set in comprovanteImpressoNaBobinaENoA4 captures that test's locals by
        // reference, so it is cleared before the next test runs.
        DefinirVisualizacaoRel({});
        FAvisos.reset();
        FRelogio.reset();
        FPasta.reset();
    }

    void comprovanteNaBobina_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("motivo");
        // The status rows differ only in the lines between the heading and the payment block and
        // in the reason line after the amount.
        QTest::addColumn<QStringList>("meio"); // the lines between the heading and the payment block
        QTest::addColumn<QString>("fim");      // the line after the amount, before the address
        QTest::addRow("devolvido, com motivo")
            << "DEVOLVIDO"
            << "Troca de mercadoria"
            << QStringList{"</ae>  Data/Hora: 11/12/26 11:02:00", "</ae>  Situação.: Devolvido", "</ae>  Id...: dev1",
                           "</ae>  RtrId: D1823612020261211rtrdev1"}
            << "<a>  Troca de mercadoria</a>";
        // A reason of only spaces counts as none, so this row expects no reason line.
        QTest::addRow("em processamento, motivo em branco")
            << "EM_PROCESSAMENTO"
            << "   "
            << QStringList{"</ae>  Data/Hora: 11/12/26 11:00:00", "</ae>  Situação.: Em processamento",
                           "</ae>  Id...: dev1"}
            << QString();
        QTest::addRow("não realizada") << "NAO_REALIZADO"
                                       << "Erro no valor"
                                       << QStringList{"</ae>  Data/Hora: 11/12/26 11:01:00",
                                                      "</ae>  Situação.: Não realizada",
                                                      "</ae>  Conta sem saldo para a devolução.", "</ae>  Id...: dev1"}
                                       << "<a>  Erro no valor</a>";
    }

    void comprovanteNaBobina()
    {
        QFETCH(QString, status);
        QFETCH(QString, motivo);
        QFETCH(QStringList, meio);
        QFETCH(QString, fim);
        GravarRecebido("p1", TDataHora::Criar(2026, 12, 11, 10, 0, 0), 123450);
        GravarDevolucao("dev1", "p1", 2500, status.toStdString(), TDataHora::Criar(2026, 12, 11, 11, 0, 0),
                        motivo.toStdString());
        TkoSQLite banco;
        const auto dados = CarregarDadosComprovanteDevolucao(banco, "dev1");
        QStringList esperado{"</zera></ce><a><e></fn>PIX</e></a>", "</ce></linha_dupla>", "<n>PADARIA PAO QUENTE</n>",
                             "</ce><a>Comprovante de Devolução</a>"};
        // The payment block comes from the charge: 123450 cents prints as R$ 1.234,50, and the
        // refund's 2500 cents as R$ 25,00.
        esperado << meio
                 << QStringList{"</ce></linha_dupla>",
                                "</ae>  Pago em..: 11/12/26 10:04:00",
                                "</ae>  Valor pago: R$ 1.234,50",
                                "</ae>  E2e..: E1823612020261211p1",
                                "</ce></linha_dupla>",
                                "<e><a>R$ 25,00</a></e>"};
        if (!fim.isEmpty()) {
            esperado << fim;
        }
        // The contact line joins the site and the formatted phone, followed by an empty line and
        // the partial cut.
        esperado << QStringLiteral("</ce>www.paoquente.com.br - (11) 3456-7890") << ""
                 << "</corte_parcial>";
        QCOMPARE(Linhas(TextoComprovanteDevolucaoBobina(dados)), esperado);
    }

    void comprovanteImpressoNaBobinaENoA4()
    {
        GravarRecebido("p1", TDataHora::Criar(2026, 12, 11, 10, 0, 0), 123450);
        // The reason is the operator's text: a tag in it is printed, never obeyed.
        GravarDevolucao("dev1", "p1", 2500, kDevolucaoDevolvida, TDataHora::Criar(2026, 12, 12, 9, 0, 0),
                        "Troca </abre_gaveta>");
        Configurar(*FPasta, "koiBobina", "ppEscPosEpson");
        ImprimirComprovanteDevolucao("dev1", QImage());
        QVERIFY(FAvisos->Avisos().empty());
        const std::string bytes = FPasta->Ler("impressoes/bobina.prn");
        QVERIFY(bytes.find("R$ 25,00") != std::string::npos);
        QVERIFY(bytes.find("Id...: dev1") != std::string::npos);
        // The tag in the reason must not open the drawer on the roll.
        QVERIFY(bytes.find("\x1B\x70") == std::string::npos); // ESC p: the drawer
        // The roll print ends with the printer's cut command.
        QVERIFY(bytes.ends_with("\x1D\x56\x01"));

        Configurar(*FPasta, "koiA4", "");
        QString texto;
        // Instead of showing the report, the hook saves it as a PDF and reads its text back, so
        // the A4 content can be checked.
        DefinirVisualizacaoRel([&](const TkoRelatorio& rel) {
            const QString pdf = QString::fromStdString(FPasta->Arquivo("devolucao.pdf"));
            QCOMPARE(rel.GravarPDF(pdf), 1);
            texto = teste::TextoDoPdf(pdf);
        });
        ImprimirComprovanteDevolucao("dev1", QImage());
        // On A4 the time shown is settlement, two minutes after creation, and the reason's tag
        // appears as plain text.
        for (const char* esperado :
             {"PADARIA PAO QUENTE", "Comprovante de Devolução", "Data/Hora: 12/12/2026 09:02", "Situação: Devolvido",
              "R$ 25,00", "Motivo: Troca </abre_gaveta>", "Identificador da devolução: dev1",
              "RtrId: D1823612020261211rtrdev1", "PIX pago em 11/12/2026 10:04: R$ 1.234,50",
              "E2E: E1823612020261211p1", "www.paoquente.com.br - (11) 3456-7890"}) {
            QVERIFY2(texto.contains(QString::fromUtf8(esperado)), esperado);
        }

        // A refund id that is not in the database throws instead of printing.
        QVERIFY_THROWS_EXCEPTION(ETecoro, ImprimirComprovanteDevolucao("outra", QImage()));
    }

    void listasMostramDevolucoesESomasLiquidas()
    {
        // Worked sums for the first day: 100,00 received less the 30,00 returned gives the 70,00
        // subtotal; the refused 10,00 refund is not listed.
        GravarRecebido("a", TDataHora::Criar(2026, 12, 11, 10, 0, 0), 10000);
        GravarRecebido("b", TDataHora::Criar(2026, 12, 12, 15, 30, 0), 5000);
        GravarRecebido("c", TDataHora::Criar(2026, 12, 12, 16, 0, 0), 990, kStatusExpirado);
        GravarDevolucao("a1", "a", 3000, kDevolucaoDevolvida, TDataHora::Criar(2026, 12, 11, 11, 0, 0), "Troca");
        GravarDevolucao("a2", "a", 1000, kDevolucaoNaoRealizada, TDataHora::Criar(2026, 12, 11, 12, 0, 0));
        // The refund created the day after its charge is listed under the charge's day, with its
        // own date in the description.
        GravarDevolucao("b1", "b", 5000, kDevolucaoEmProcessamento, TDataHora::Criar(2026, 12, 13, 9, 0, 0));
        // A charge outside the period keeps its refund out of the list.
        GravarRecebido("fora", TDataHora::Criar(2026, 11, 1, 10, 0, 0), 7000);
        GravarDevolucao("f1", "fora", 7000, kDevolucaoDevolvida, TDataHora::Criar(2026, 12, 12, 9, 0, 0));

        TkoSQLite banco;
        // Filters from the start of the period with no end, no text and no other option, so every
        // charge in the period is loaded.
        const auto linhas = CarregarLinhasLista(
            banco, MontarFiltroLista(TDataHora::Criar(2026, 12, 1), TDataHora(), "", 0), TDataHora::Criar(2026, 12, 1));
        const QStringList bobina = Linhas(TextoListaBobina(linhas, Agora()));
        // The second day gives 50,00 received, less the 50,00 still in processing, plus the
        // expired 9,90, that is 9,90; with 70,00 that is a total of 79,90.
        const QStringList esperado{"<e></ce>11/12/2026</e>",
                                   "</ae>10:00:00 Banco do Brasil      Mesa a",
                                   "</ad>Recebido  R$ 100,00  ",
                                   "</ae>11:02:00 Banco do Brasil      Devolução: Troca",
                                   "</ad>Devolvido  R$ -30,00  ",
                                   "</ce></linha_simples>",
                                   "</ad>Subtotal: R$ 70,00  ",
                                   "<e></ce>12/12/2026</e>",
                                   "</ae>15:30:00 Banco do Brasil      Mesa b",
                                   "</ad>Recebido  R$ 50,00  ",
                                   "</ae>09:00:00 Banco do Brasil      Devolução em 13/12/2026",
                                   "</ad>Em processamento  R$ -50,00  ",
                                   "</ae>16:00:00 Banco do Brasil      Mesa c",
                                   "</ad>Expirado  R$ 9,90  ",
                                   "</ce></linha_simples>",
                                   "</ad>Subtotal: R$ 9,90  ",
                                   "</ce></linha_dupla>",
                                   "</ad>Total: R$ 79,90  "};
        // Skips the first four heading lines and compares the rest from the first day on.
        QCOMPARE(bobina.mid(4, esperado.size()), esperado);

        const QStringList csv = QString::fromStdString(TextoListaCSV(linhas)).split(QStringLiteral("\r\n"));
        // Skips the header row; the CSV has the same rows and sums, with one row per subtotal and
        // a total row.
        QCOMPARE(csv.mid(1, 8), (QStringList{"11/12/2026;10:00:00;Banco do Brasil;Mesa a;Recebido;100,00",
                                             "11/12/2026;11:02:00;Banco do Brasil;Devolução: Troca;Devolvido;-30,00",
                                             "Subtotal 11/12/2026;;;;;70,00",
                                             "12/12/2026;15:30:00;Banco do Brasil;Mesa b;Recebido;50,00",
                                             "12/12/2026;09:00:00;Banco do Brasil;Devolução em 13/12/2026;Em "
                                             "processamento;-50,00",
                                             "12/12/2026;16:00:00;Banco do Brasil;Mesa c;Expirado;9,90",
                                             "Subtotal 12/12/2026;;;;;9,90", "Total;;;;;79,90"}));

        const TkoFonteLista fonte(linhas);
        const QString pdf = QString::fromStdString(FPasta->Arquivo("lista.pdf"));
        QCOMPARE(RelatorioListaA4(fonte, QImage()).GravarPDF(pdf), 1);
        const QString texto = teste::TextoDoPdf(pdf);
        for (const char* esperadoA4 : {"Devolução: Troca", "-30,00", "Em processamento", "-50,00", "70,00", "79,90"}) {
            QVERIFY2(texto.contains(QString::fromUtf8(esperadoA4)), esperadoA4);
        }
        // The refused refund appears in no list form, A4 included.
        QVERIFY(!texto.contains(QStringLiteral("Não realizada")));
    }

private:
    std::unique_ptr<teste::TPastaTemporaria> FPasta;
    std::unique_ptr<teste::TRelogioFalso> FRelogio;
    std::unique_ptr<teste::TAvisosGravados> FAvisos;
};

} // namespace tecoro

QTEST_MAIN(tecoro::TkoDocumentosDevolucaoTeste)
#include "TkoDocumentosDevolucao_test.moc"
