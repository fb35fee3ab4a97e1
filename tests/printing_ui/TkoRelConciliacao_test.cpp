// "Conciliação com o banco" on paper and on screen: the roll's lines, the A4 page read back from its PDF and the CSV,
// each with per-day subtotals and a total net of the returns, the payments without a charge apart, and a failed
// listing said at the top.
// moc cannot read the standard library headers these pull in; it does not need them.
#ifndef Q_MOC_RUN
#include "TPdfTeste.h"

#include "domain/TkoConciliacao.h"
#include "domain/TkoDevolucao.h"
#include "printing/ui/TkoRelConciliacao.h"
#include "support/TkoTesteAmbiente.h"
#endif

#include <QTest>

#include <memory>

namespace tecoro {

namespace {

// Builds one reconciliation item for method "m1". PK is empty only for a payment without a charge,
// otherwise "pk-" plus the comment. E2E is empty when nothing was received, otherwise "E" plus the
// comment, which is why the CSV shows "EMesa 1" and a bare "E" for the transfer with no comment.
// ValorDiferente holds only when both sides are non-zero and differ: 1234 against 1 sets it for
// Mesa 3, while 990 against 0 leaves it false for Mesa 4.
TkoItemConciliacao Item(TkoSituacaoConciliacao situacao, TDataHora quando, std::int64_t cobrado, std::int64_t recebido,
                        const std::string& comentario, const std::string& txid = {})
{
    TkoItemConciliacao i;
    i.Situacao = situacao;
    i.DataHora = quando;
    i.CodMeio = "m1";
    i.Comentario = comentario;
    i.PK = situacao == TkoSituacaoConciliacao::scSemCobranca ? std::string() : "pk-" + comentario;
    i.ValorCobranca = TkoMoeda::DeCentavos(cobrado);
    i.Pix.Valor = TkoMoeda::DeCentavos(recebido);
    i.Pix.TxID = txid;
    i.Pix.E2E = recebido == 0 ? std::string() : "E" + comentario;
    i.Pix.Horario = quando;
    i.ValorDiferente = cobrado != 0 && recebido != 0 && cobrado != recebido;
    return i;
}

// Five items over two days, handed over out of order with the transfer without a charge first.
// Mesa 2 carries a returned 20,00 tagged MED_FRAUDE, so it nets 30,00. The day of the 11th sums
// 10,00 + 30,00 = 40,00, the 12th sums 0,01 + 0,00 = 0,01, the apart block 7,00, and the total is
// 40,00 + 0,01 + 7,00 = 47,01.
std::vector<TkoItemConciliacao> Itens()
{
    const TDataHora d11 = TDataHora::Criar(2026, 12, 11, 10, 0, 0), d12 = TDataHora::Criar(2026, 12, 12, 9, 30, 0);
    auto med = Item(TkoSituacaoConciliacao::scConfirmado, d11.IncMinutos(5), 5000, 5000, "Mesa 2");
    med.Pix.Devolucoes.push_back(
        {"M1", "R1", "MED_FRAUDE", std::string(kDevolucaoDevolvida), "", TkoMoeda::DeCentavos(2000), {}, {}});
    return {
        Item(TkoSituacaoConciliacao::scSemCobranca, d11.IncMinutos(1), 0, 700, "", "CTGREF"),
        Item(TkoSituacaoConciliacao::scConfirmado, d11, 1000, 1000, "Mesa 1"),
        med,
        Item(TkoSituacaoConciliacao::scRecuperado, d12, 1234, 1, "Mesa 3"),
        Item(TkoSituacaoConciliacao::scSoNoTecoro, d12.IncMinutos(10), 990, 0, "Mesa 4"),
    };
}

} // namespace

class TkoRelConciliacaoTeste : public QObject
{
    Q_OBJECT

private slots:
    // Each test gets a fresh temporary folder and a fake clock fixed at 13/12/2026 08:00, so the
    // time passed through Agora() never comes from the real clock.
    void init()
    {
        FPasta = std::make_unique<teste::TPastaTemporaria>();
        FRelogio = std::make_unique<teste::TRelogioFalso>(TDataHora::Criar(2026, 12, 13, 8, 0, 0));
    }
    void cleanup()
    {
        // Released in reverse order of creation.
        FRelogio.reset();
        FPasta.reset();
    }

    void rolaA4ECSVSomamPorDiaEAoFimOQueFicouComOLojista()
    {
        // The map turns method "m1" into the name "Sicredi" that appears on every line of all
        // three outputs.
        const auto linhas = MontarLinhasConciliacao(Itens(), {{"m1", "Sicredi"}});
        QCOMPARE(linhas.size(), std::size_t{5});
        // Apartado marks the line that is listed in its own block after the dated groups.
        QVERIFY(linhas.back().Apartado); // the transfer to the key comes after the charges
        const TDataHora ini = TDataHora::Criar(2026, 12, 11), fim = TDataHora::Criar(2026, 12, 12);

        // The failed bank listing passed here must come out as the bold line at the top of the
        // roll.
        const QStringList bobina =
            QString::fromStdString(TextoConciliacaoBobina(linhas, ini, fim, {"Itaú: conexão recusada"}, Agora()))
                .split('\n');
        const QStringList esperado{"</ae><n>Sem a listagem do banco: Itaú: conexão recusada</n>",
                                   "<e></ce>11/12/2026</e>",
                                   "</ae>10:00:00 Sicredi          Mesa 1",
                                   "</ad>Confirmado  Receb. R$ 10,00  ",
                                   "</ae>10:05:00 Sicredi          Mesa 2",
                                   "</ad>Confirmado  Receb. R$ 50,00  ",
                                   "</ad>Devolvido -R$ 20,00 (MED)  ",
                                   "</ad><n>Devolvido (MED)</n>  ",
                                   "</ce></linha_simples>",
                                   "</ad>Subtotal: R$ 40,00  ",
                                   "<e></ce>12/12/2026</e>",
                                   "</ae>09:30:00 Sicredi          Mesa 3",
                                   "</ad>Recebido no banco  Cobr. R$ 12,34 Receb. R$ 0,01  ",
                                   "</ad><n>Valor diferente</n>  ",
                                   "</ae>09:40:00 Sicredi          Mesa 4",
                                   "</ad>Não consta no banco  Receb. R$ 0,00  ",
                                   "</ce></linha_simples>",
                                   "</ad>Subtotal: R$ 0,01  ",
                                   "<e></ce>Sem cobrança no Tecoro — 11/12/2026</e>",
                                   "</ae>10:01:00 Sicredi          Ref. CTGREF",
                                   "</ad>Sem cobrança no Tecoro  Receb. R$ 7,00  ",
                                   "</ce></linha_simples>",
                                   "</ad>Subtotal: R$ 7,00  ",
                                   "</ce></linha_dupla>",
                                   "</ad>Total: R$ 47,01  "};
        // The first four lines of the roll are skipped and not compared. Within each day the lines
        // follow the time, a return adds its own negative line plus a bold note, and each subtotal
        // counts what was received minus returns.
        QCOMPARE(bobina.mid(4, esperado.size()), esperado);

        // The CSV separates rows with CRLF, and its first row is skipped. Each item row carries
        // charged, received, returned, the return's kind and the net; subtotal and total rows fill
        // only the net column.
        const QStringList csv = QString::fromStdString(TextoConciliacaoCSV(linhas)).split(QStringLiteral("\r\n"));
        QCOMPARE(
            csv.mid(1, 9),
            (QStringList{"11/12/2026;10:00:00;Sicredi;Mesa 1;Confirmado;;EMesa 1;10,00;10,00;;;10,00;",
                         "11/12/2026;10:05:00;Sicredi;Mesa 2;Confirmado;;EMesa 2;50,00;50,00;-20,00;MED;30,00;"
                         "Devolvido (MED)",
                         "Subtotal 11/12/2026;;;;;;;;;;;40,00;",
                         "12/12/2026;09:30:00;Sicredi;Mesa 3;Recebido no banco;;EMesa 3;12,34;0,01;;;0,01;Valor "
                         "diferente",
                         "12/12/2026;09:40:00;Sicredi;Mesa 4;Não consta no banco;;;9,90;0,00;;;0,00;",
                         "Subtotal 12/12/2026;;;;;;;;;;;0,01;",
                         "11/12/2026;10:01:00;Sicredi;Ref. CTGREF;Sem cobrança no Tecoro;CTGREF;E;;7,00;;;7,00;",
                         "Subtotal Sem cobrança no Tecoro — 11/12/2026;;;;;;;;;;;7,00;", "Total;;;;;;;;;;;47,01;"}));

        // The A4 page is built from the same lines. GravarPDF returns the number of pages written,
        // one here, and an empty QImage stands for no logo.
        const TkoFonteConciliacao fonte(linhas);
        const QString pdf = QString::fromStdString(FPasta->Arquivo("conciliacao.pdf"));
        QCOMPARE(RelatorioConciliacaoA4(fonte, ini, fim, {"Itaú: conexão recusada"}, QImage()).GravarPDF(pdf), 1);
        const QString texto = teste::TextoDoPdf(pdf);
        // The period heading comes from ini and fim, and the amounts are read back from the PDF's
        // text layer.
        for (const char* esperadoA4 : {"11/12/2026 a 12/12/2026", "Sem a listagem do banco: Itaú: conexão recusada",
                                       "Devolvido (MED)", "Valor diferente", "Sem cobrança no Tecoro — 11/12/2026",
                                       "Não consta no banco", "40,00", "47,01", "-20,00"}) {
            QVERIFY2(texto.contains(QString::fromUtf8(esperadoA4)), esperadoA4);
        }
    }

private:
    std::unique_ptr<teste::TPastaTemporaria> FPasta;
    std::unique_ptr<teste::TRelogioFalso> FRelogio;
};

} // namespace tecoro

QTEST_MAIN(tecoro::TkoRelConciliacaoTeste)
#include "TkoRelConciliacao_test.moc"
