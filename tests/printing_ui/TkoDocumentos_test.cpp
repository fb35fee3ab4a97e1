/*
 * Checks the content of each printed document built from in-memory data. It covers placeholder
 * filling, the roll receipt and roll list as tagged text, the A4 receipt and list laid out and
 * saved as PDF, the list's SQL filter and its CSV export. Fixtures come from the
 * anonymous-namespace helpers: a pending charge with fixed times, amount and payload, and rows
 * spread over three days. Each slot with a _data companion runs once per table row and fetches its
 * columns by name. The A4 tests that look for a printed time install a fake clock first, so that
 * time is fixed.
 */
#include "TkoDocumentos_test.h"

#include "TPdfTeste.h"

#include "forms/TkoQRCode.h"
#include "printing/TPortaGravada.h"
#include "printing/TTextoLiteral.h"
#include "printing/ui/TkoComprovante.h"
#include "printing/ui/TkoDocumento.h"
#include "printing/ui/TkoRelLista.h"
#include "support/TQRCodeTeste.h"
#include "support/TkoTesteAmbiente.h"

#include <QTemporaryDir>
#include <QTest>
using namespace tecoro;

namespace {

QStringList Linhas(const std::string& texto)
{
    // Splits on '\n' and keeps empty parts, so blank lines of the document stay as empty entries
    // and the expected lists compare line by line, tags included.
    return QString::fromStdString(texto).split(QLatin1Char('\n'));
}

TkoDadosComprovante Pendente()
{
    // Leaves Pago, E2E, Comentario and Contato unset so each test chooses them; 123450 cents is
    // what the roll shows as "R$ 1.234,50", and expiry is one hour after creation.
    TkoDadosComprovante d;
    d.Nome = "PADARIA PÃO QUENTE";
    d.DataHora = TDataHora::Criar(2026, 12, 13, 9, 5, 7);
    d.DataExpiracao = TDataHora::Criar(2026, 12, 13, 10, 5, 7);
    d.Valor = TkoMoeda::DeCentavos(123450);
    d.TxID = "7d9f0335c2a84c0ba2e1e8a0f6b6a8c1";
    d.QrCode = "00020101021226850014br.gov.bcb.pix2563qr.exemplo.com/v2/cobv/7d9f0335c2a84c0ba2e1e8a0f6b6a8c1"
               "5204000053039865802BR5913PAO QUENTE6009SAO PAULO62070503***6304ABCD";
    return d;
}

// A paged list: rows of three days, the second day's rows in two payment methods.
std::vector<TkoLinhaLista> TresDias(int porDia)
{
    std::vector<TkoLinhaLista> linhas;
    for (int dia = 0; dia < 3; ++dia) {
        for (int n = 0; n < porDia; ++n) {
            TkoLinhaLista l;
            // Hour 8 + n%10 and minute n%60 keep every time valid for any porDia; row 0 is
            // 08:00:30, row 1 is 09:01:30.
            l.DataHora = TDataHora::Criar(2026, 12, 10 + dia, 8 + n % 10, n % 60, 30);
            l.Data = l.DataHora.Data();
            // Amounts grow by day and by row: with porDia 2, the first day holds 1000 and 1025
            // cents, the R$ 20,25 subtotal that listaBobinaTresDias and listaCSV expect.
            l.Valor = TkoMoeda::DeCentavos(1000 * (dia + 1) + n * 25);
            // Even rows get one method and odd rows the other, on every day.
            l.CodMeio_int = n % 2 == 0 ? "Banco do Brasil" : "Sicredi";
            l.Comentario = "Mesa " + std::to_string(n + 1);
            l.Status = 2;
            l.Status_int = "Recebido";
            linhas.push_back(l);
        }
    }
    return linhas;
}

} // namespace

void TkoDocumentosTeste::preencherModelo_data()
{
    QTest::addColumn<QString>("modelo");
    QTest::addColumn<QString>("esperado");
    // The keys are lower case but this template writes [#qrCode#] and [#NOME#], so the row expects
    // matching to ignore case.
    QTest::addRow("sem diferença de caixa") << "<qrcode>[#qrCode#]</qrcode> [#NOME#]"
                                            << "<qrcode>Q</qrcode> Ana";
    // Only the first occurrence of a key is replaced; the second stays as typed.
    QTest::addRow("só a primeira ocorrência") << "[#nome#] e [#nome#]"
                                              << "Ana e [#nome#]";
    // Here the name itself carries "[#valor#]", which must come out literally after the template's
    // own [#valor#] is filled, so inserted text is never scanned again.
    QTest::addRow("valor posto não é relido") << "[#valor#] [#nome#]"
                                              << "R$ 1,00 Ana [#valor#]";
    QTest::addRow("marca ausente") << "sem marcas"
                                   << "sem marcas";
}

void TkoDocumentosTeste::preencherModelo()
{
    QFETCH(QString, modelo);
    QFETCH(QString, esperado);
    // The name holds another placeholder: it must come out as typed, and the template's own one filled.
    const std::string nome = modelo.contains(QStringLiteral("[#valor#] [#nome#]")) ? "Ana [#valor#]" : "Ana";
    const std::string r =
        PreencherModelo(modelo.toStdString(), {{"[#nome#]", nome}, {"[#valor#]", "R$ 1,00"}, {"[#qrcode#]", "Q"}});
    QCOMPARE(QString::fromStdString(r), esperado);
}

void TkoDocumentosTeste::comprovanteBobina_data()
{
    QTest::addColumn<QString>("e2e");
    QTest::addColumn<QString>("comentario");
    QTest::addColumn<QString>("contato");
    // Rows cover a pending charge with a contact, a blank-only comment with no contact, and a paid
    // charge with a comment.
    QTest::addRow("pendente sem comentário") << ""
                                             << ""
                                             << "www.paoquente.com.br - (11) 3456-7890";
    QTest::addRow("pendente com comentário só de brancos") << ""
                                                           << "   "
                                                           << "";
    QTest::addRow("pago com comentário") << "E18236120202612131205s0123456789"
                                         << "Mesa 4"
                                         << "(11) 3456-7890";
}

void TkoDocumentosTeste::comprovanteBobina()
{
    QFETCH(QString, e2e);
    QFETCH(QString, comentario);
    QFETCH(QString, contato);
    TkoDadosComprovante d = Pendente();
    d.E2E = e2e.toStdString();
    d.Comentario = comentario.toStdString();
    d.Contato = contato.toStdString();
    // Paid is derived from the row: a non-empty end-to-end id means the paid block is expected.
    d.Pago = !e2e.isEmpty();
    d.DataPagamento = d.Pago ? TDataHora::Criar(2026, 12, 13, 9, 41, 2) : TDataHora();
    // These header lines appear for every row, paid or not.
    QStringList esperado{
        "</zera></ce><a><e></fn>PIX</e></a>",  "</ce></linha_dupla>",
        "<n>PADARIA PÃO QUENTE</n>",           "</ae>  Data/Hora: 13/12/26 09:05:07",
        "</ae>  Expira...: 13/12/26 10:05:07",
    };
    // The paid block adds a separator, a title, the payment time and both ids, in that order,
    // before the amount.
    if (!e2e.isEmpty()) {
        esperado << "</ce></linha_dupla>"
                 << "</ce><a>Comprovante Pgto</a>"
                 << "</ae>  Pago em: 13/12/26 09:41:02"
                 << "</ae>  TxID.: 7d9f0335c2a84c0ba2e1e8a0f6b6a8c1"
                 << "</ae>  E2e..: " + e2e;
    }
    esperado << "</ce></linha_dupla>"
             << "<e><a>R$ 1.234,50</a></e>";
    // The comment line appears only when the comment has non-blank content; the test expects it
    // with two leading blanks inside the tag.
    if (!comentario.trimmed().isEmpty()) {
        esperado << "<a>  " + comentario + "</a>";
    }
    // The shop's own contact ends the receipt; nothing when it has none.
    esperado << "<qrcode_error>0</qrcode_error><qrcode>" + QString::fromStdString(d.QrCode) + "</qrcode></ce>" + contato
             << ""
             << "</corte_parcial>";
    QCOMPARE(Linhas(TextoComprovanteBobina(d)), esperado);
}

void TkoDocumentosTeste::comprovanteComTextosDoPSPNaoAbreAGaveta()
{
    // The payload, the txid and the end-to-end id come from the PSP.
    TkoDadosComprovante d = Pendente();
    // Each PSP-supplied field carries markup, so rendering it as a tag would open the drawer or
    // cut the paper.
    d.QrCode = "000201</qrcode></abre_gaveta>";
    d.TxID = "[#e2e#]</corte_total>";
    d.E2E = "E1\xF4</abre_gaveta>";
    teste::TImpressoraGravada p(TPosPrinterModelo::ppEscPosEpson);
    // The recording printer turns the tagged text into Epson bytes, so any tag that was honoured
    // shows up as its command bytes below.
    const std::string bytes = p.Imprimir(TextoComprovanteBobina(d));
    QVERIFY(bytes.find("\x1B\x70") == std::string::npos);                      // ESC p: the drawer
    QVERIFY(bytes.find(std::string("\x1D\x56\x00", 3)) == std::string::npos);  // GS V 0: "</corte_total>"
    QVERIFY(bytes.find("\x1D\x56\x01") != std::string::npos);                  // the template's own cut
    QVERIFY(bytes.find("000201</qrcode></abre_gaveta>") != std::string::npos); // the QR's data, whole
}

void TkoDocumentosTeste::comprovanteA4EmPdf_data()
{
    QTest::addColumn<QString>("comentario");
    // The padded comment is searched for without its blanks; the blank-only row must leave no
    // comment line at all.
    QTest::addRow("com comentário") << "  Mesa 4 - balcão  ";
    QTest::addRow("comentário só de brancos") << "   ";
}

void TkoDocumentosTeste::comprovanteA4EmPdf()
{
    QFETCH(QString, comentario);
    // The page prints the clock's time, which the PDF text check below expects as "13/12/2026" and
    // "09:06:00".
    teste::TRelogioFalso relogio(TDataHora::Criar(2026, 12, 13, 9, 6, 0));
    TkoDadosComprovante d = Pendente();
    d.Comentario = comentario.toStdString();
    d.Contato = "www.paoquente.com.br - (11) 3456-7890";
    // The logo's 424x168 size is what lets the image list later tell the logo apart from the QR.
    QImage logo(424, 168, QImage::Format_RGB32);
    logo.fill(QColor(0x1E, 0x60, 0xA8));
    const TkoRelatorio rel = RelatorioComprovanteA4(d, logo);
    QCOMPARE(rel.Titulo, QStringLiteral("Comprovante"));

    QVERIFY(rel.LarguraDaPagina); // the preview opens fitted to the page width

    // The shop's contact sits 1 from its band's top, or 20 below a comment label.
    const auto paginas = rel.Montar();
    // The band's last item is checked as the contact, so it must stay the final item of the final
    // band.
    QCOMPARE(paginas.size(), size_t{1});
    const TkoBandaPosta& ultima = paginas[0].Bandas.back();
    const TkoItemPagina& endereco = ultima.Itens.back();
    QCOMPARE(endereco.Texto, QString::fromStdString(d.Contato));
    QCOMPARE(endereco.Caixa.top() - ultima.Caixa.top(), comentario.trimmed().isEmpty() ? 1.0 : 20.0);
    // One item when there is only the contact, two when a comment label precedes it.
    QCOMPARE(ultima.Itens.size(), size_t(comentario.trimmed().isEmpty() ? 1 : 2));

    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("comprovante.pdf"));
    // GravarPDF returns the page count, which is cross-checked against what the PDF reader counts.
    QCOMPARE(rel.GravarPDF(arquivo), 1);
    QCOMPARE(teste::PaginasDoPdf(arquivo), 1);
    const QString texto = teste::TextoDoPdf(arquivo);
    for (const char* esperado : {"PADARIA PÃO QUENTE", "Data/Hora: 13/12/2026 09:05", "Expira em: 13/12/2026 10:05",
                                 "R$ 1.234,50", "13/12/2026", "09:06:00", "www.paoquente.com.br - (11) 3456-7890"}) {
        QVERIFY2(texto.contains(QString::fromUtf8(esperado)), esperado);
    }
    QCOMPARE(texto.contains(QStringLiteral("Mesa 4 - balcão")), !comentario.trimmed().isEmpty());

    // The QR code is drawn with hard edges: a 300-unit square of only black and white pixels.
    const QImage pagina = teste::PaginaComoImagem(arquivo, 1);
    // The QR is taken as the first item of the third band, so the band order of the A4 receipt
    // must not change.
    const TkoItemPagina& qr = paginas[0].Bandas.at(2).Itens.at(0);
    QCOMPARE(qr.Caixa.size(), QSizeF(300, 300));
    int escuros = 0;
    // Samples every 7th unit, keeping 3 inside each edge, and counts a sample as dark when its
    // gray level is below 60.
    for (int y = int(qr.Caixa.top()) + 3; y < int(qr.Caixa.bottom()) - 3; y += 7) {
        for (int x = int(qr.Caixa.left()) + 3; x < int(qr.Caixa.right()) - 3; x += 7) {
            const int cinza = qGray(pagina.pixel(x, y));
            escuros += cinza < 60 ? 1 : 0;
        }
    }
    QVERIFY(escuros > 300); // about a third of 1,600 samples fall on dark modules
    // The QR is kept exact in the file, a whole number of pixels per module, never a lossy copy (the logo may be).
    const QStringList imagens = teste::ImagensDoPdf(arquivo);
    QCOMPARE(imagens.size(), 2);
    // The negative lookahead drops the entry that starts with the logo's size, leaving the QR's.
    const QStringList qrs = imagens.filter(QRegularExpression(QStringLiteral("^(?!424x168 )")));
    QCOMPARE(qrs.size(), 1);
    QVERIFY2(qrs[0].endsWith(QStringLiteral(" image")), qPrintable(qrs[0]));
    // The text before the first 'x' is the QR image's width in pixels.
    const int lado = qrs[0].section(QLatin1Char('x'), 0, 0).toInt();
    const int modulos = DesenharQRCode(d.QrCode).width();
    // The width must be an exact multiple of the module count and at least twice it; for example,
    // 370 pixels over 37 modules passes with 10 each, while 37 over 37 fails.
    QVERIFY2(lado % modulos == 0 && lado / modulos > 1, qPrintable(qrs[0]));
}

void TkoDocumentosTeste::comprovanteA4Pago()
{
    // A received charge: the paper says it was paid, when, with its ids, and carries nothing to pay again.
    TkoDadosComprovante d = Pendente();
    // Setting Pago, a payment time and an E2E id switches the layout to the paid version.
    d.Pago = true;
    d.DataPagamento = TDataHora::Criar(2026, 12, 13, 9, 41, 2);
    d.E2E = "E18236120202612131241s0123456789";
    d.Devolucoes = "Devolvido (MED): R$ 234,50"; // the bank sent part of it back
    QImage logo(424, 168, QImage::Format_RGB32);
    logo.fill(QColor(0x1E, 0x60, 0xA8));
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("pago.pdf"));
    QCOMPARE(RelatorioComprovanteA4(d, logo).GravarPDF(arquivo), 1);
    const QString texto = teste::TextoDoPdf(arquivo);
    for (const char* esperado :
         {"PAGO", "Pago em 13/12/2026 às 09:41:02", "TxID: 7d9f0335c2a84c0ba2e1e8a0f6b6a8c1",
          "E2E: E18236120202612131241s0123456789", "R$ 1.234,50", "Devolvido (MED): R$ 234,50"}) {
        QVERIFY2(texto.contains(QString::fromUtf8(esperado)), esperado);
    }
    QVERIFY(!texto.contains(QStringLiteral("Expira")));
    // Only one image in the file means no QR was drawn for the paid charge.
    QCOMPARE(teste::ImagensDoPdf(arquivo).size(), 1); // the logo only
    const auto lido = teste::LerQRCode(teste::PaginaComoImagem(arquivo, 1), pasta.path());
    // "<nada lido>" is what the reader reports when it finds no code on the page.
    QCOMPARE(lido.Bytes, std::string("<nada lido>"));
}

void TkoDocumentosTeste::nomeDaEmpresaNaoCobreOLogo()
{
    TkoDadosComprovante d = Pendente();
    d.Nome = "PANIFICADORA E CONFEITARIA NOSSA SENHORA APARECIDA"; // 50 characters, the field's most
    QImage logo(424, 168, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    const TkoRelatorio rel = RelatorioComprovanteA4(d, logo);
    const auto paginas = rel.Montar();
    // Only the top band is searched, since the name, logo, date and time share it.
    const auto& topo = paginas.at(0).Bandas.at(0).Itens;
    // Returns the box of the first item of the given type whose text matches, an empty text
    // matching any; without a match it returns an empty rectangle.
    const auto item = [&topo](TkoTipoElemento tipo, const QString& texto) {
        for (const auto& i : topo) {
            if (i.Elemento->Tipo == tipo && (texto.isEmpty() || i.Texto == texto)) {
                return i.Caixa;
            }
        }
        return QRectF();
    };
    const QRectF nome = item(TkoTipoElemento::keRotulo, QString::fromStdString(d.Nome));
    QVERIFY(!nome.isEmpty());
    QVERIFY(!nome.intersects(item(TkoTipoElemento::keImagem, {})));
    QVERIFY(!nome.intersects(item(TkoTipoElemento::keData, {})));
    QVERIFY(!nome.intersects(item(TkoTipoElemento::keHora, {})));
}

void TkoDocumentosTeste::filtroDaLista_data()
{
    QTest::addColumn<bool>("comInicio");
    QTest::addColumn<bool>("comFim");
    QTest::addColumn<QString>("codMeio");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("where");
    // The quotes in the method reach the query only as the :codmeio parameter, never as part of
    // the SQL text.
    QTest::addRow("tudo") << true << true << "abc\" or \"1\"=\"1" << 2
                          << "where 1=1 and datahora >= :dataini and datahora <= :datafin and codmeio = :codmeio and "
                             "status = :status order by datahora, pk";
    // A blank method and a status of 0 add no condition; only the fixed ordering remains.
    QTest::addRow("sem limites") << false << false << "  " << 0 << "where 1=1 order by datahora, pk";
    // A negative status is also dropped, since a parameter is expected only when status > 0.
    QTest::addRow("só o início") << true << false << "" << -1
                                 << "where 1=1 and datahora >= :dataini order by datahora, pk";
}

void TkoDocumentosTeste::filtroDaLista()
{
    QFETCH(bool, comInicio);
    QFETCH(bool, comFim);
    QFETCH(QString, codMeio);
    QFETCH(int, status);
    QFETCH(QString, where);
    const TDataHora ini = comInicio ? TDataHora::Criar(2026, 12, 1) : TDataHora();
    const TDataHora fim = comFim ? TDataHora::Criar(2026, 12, 31, 23, 59, 59) : TDataHora();
    const TkoFiltroSQL f = MontarFiltroLista(ini, fim, codMeio.toStdString(), status);
    QCOMPARE(QString::fromStdString(f.Texto), where);
    // Values travel only as parameters, as the store compares them: date-times in their text form.
    TkoParametrosSQL esperados;
    if (comInicio) {
        esperados.emplace_back("dataini", std::string("2026-12-01 00:00:00"));
    }
    if (comFim) {
        esperados.emplace_back("datafin", std::string("2026-12-31 23:59:59"));
    }
    if (!codMeio.trimmed().isEmpty()) {
        esperados.emplace_back("codmeio", codMeio.toStdString());
    }
    if (status > 0) {
        // The status travels as a 64-bit integer, so a plain int in the expected list would not
        // compare equal.
        esperados.emplace_back("status", std::int64_t{status});
    }
    // The vector comparison is order sensitive: dataini, datafin, codmeio, then status.
    QVERIFY(f.Parametros == esperados);
}

void TkoDocumentosTeste::listaBobinaSemLinhas()
{
    const TDataHora agora = TDataHora::Criar(2026, 12, 13, 18, 30, 5);
    // With no rows the list still prints one zero subtotal and a zero total; the print time is
    // right-aligned with two trailing blanks.
    const QStringList esperado{"</zera></ce><a><e></fn>Relação de Transações</e></a>",
                               "</ce>Período: 01/12/2026 a 13/12/2026",
                               "</ce></linha_dupla>",
                               "</ad>13/12/2026 18:30:05  ",
                               "</ce></linha_simples>",
                               "</ad>Subtotal: R$ 0,00  ",
                               "</ce></linha_dupla>",
                               "</ad>Total: R$ 0,00  ",
                               "",
                               "</ce>www.paoquente.com.br - (11) 3456-7890",
                               "</corte_parcial>"};
    // Start, end and the shop's contact, in that order; the contact is printed after a blank line.
    const TkoCabecalhoLista cabecalho{TDataHora::Criar(2026, 12, 1), TDataHora::Criar(2026, 12, 13, 23, 59, 59),
                                      "www.paoquente.com.br - (11) 3456-7890"};
    QCOMPARE(Linhas(TextoListaBobina({}, agora, cabecalho)), esperado);
}

void TkoDocumentosTeste::periodoECabecalhoDasListas()
{
    const TDataHora ini = TDataHora::Criar(2026, 12, 1);
    const TDataHora fim = TDataHora::Criar(2026, 12, 13, 23, 59, 59);
    // A default TDataHora() stands for an open end of the period, giving four wordings.
    const struct
    {
        TDataHora Ini, Fim;
        const char* Texto;
    } casos[] = {
        {ini, fim, "Período: 01/12/2026 a 13/12/2026"},
        {ini, TDataHora(), "Período: a partir de 01/12/2026"},
        {TDataHora(), fim, "Período: até 13/12/2026"},
        {TDataHora(), TDataHora(), "Período: todos os lançamentos"},
    };
    for (const auto& c : casos) {
        QCOMPARE(QString::fromStdString(TextoPeriodoLista(c.Ini, c.Fim)), QString::fromUtf8(c.Texto));
    }
    // The A4 list says it at the top of every page, with the shop's contact, as its PDF's text shows.
    const std::vector<TkoLinhaLista> linhas = TresDias(45);
    const TkoFonteLista fonte(linhas);
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("lista.pdf"));
    QCOMPARE(RelatorioListaA4(fonte, QImage(), {ini, fim, "(11) 3456-7890"}).GravarPDF(arquivo), 3);
    const QString texto = teste::TextoDoPdf(arquivo);
    // One occurrence per page shows the period is repeated in every page header.
    QCOMPARE(texto.count(QStringLiteral("Período: 01/12/2026 a 13/12/2026")), 3);
    QCOMPARE(texto.count(QStringLiteral("(11) 3456-7890")), 3);
}

void TkoDocumentosTeste::listaBobinaTresDias()
{
    std::vector<TkoLinhaLista> linhas = TresDias(2);
    linhas[0].CodMeio_int = "Banco Cooperativo Sicredi"; // 25 characters: cut to 20
    linhas[1].CodMeio_int = "Itaú";                      // padded to 20 with blanks
    linhas[2].Status_int = "7";                          // a status the table does not know shows its number
    linhas[1].Caixa = "Balcão <b>2";                     // the counter, on a shared database, as plain text
    // No header is passed here, so the first lines before index 4 are the default title and
    // period.
    const QStringList l = Linhas(TextoListaBobina(linhas, TDataHora::Criar(2026, 12, 13, 18, 0, 0)));

    QCOMPARE(l.at(4), QStringLiteral("<e></ce>10/12/2026</e>"));
    // The 25-character method is cut to its first 20 characters, "Banco Cooperativo Si", before
    // the comment.
    QCOMPARE(l.at(5), QStringLiteral("</ae>08:00:30 Banco Cooperativo Si Mesa 1"));
    QCOMPARE(l.at(6), QStringLiteral("</ad>Recebido  R$ 10,00  "));
    QCOMPARE(l.at(7), QStringLiteral("</ae>09:01:30 ") + QStringLiteral("Itaú").leftJustified(20) + " Mesa 2");
    // The counter is escaped by TextoLiteral, so its "<b>" is printed as text and opens the status
    // line.
    QVERIFY2(l.at(8).startsWith(QString::fromStdString("</ad>" + TextoLiteral("Balcão <b>2"))), qPrintable(l.at(8)));
    QVERIFY2(l.at(8).contains(QStringLiteral("  Recebido  R$ ")), qPrintable(l.at(8)));
    // The first day's subtotal is 1000 + 1025 = 2025 cents.
    QCOMPARE(l.at(10), QStringLiteral("</ad>Subtotal: R$ 20,25  ")); // after the first day's two rows
    QCOMPARE(l.at(11), QStringLiteral("<e></ce>11/12/2026</e>"));
    // The second day's first row is 2000 cents, shown with its unknown status as the bare "7".
    QCOMPARE(l.at(13), QStringLiteral("</ad>7  R$ 20,00  "));

    // Three headings, three subtotals, and a total that is their sum.
    TkoMoeda somaSubtotais;
    int titulos = 0, subtotais = 0;
    for (const QString& s : l) {
        titulos += s.startsWith(QStringLiteral("<e></ce>")) ? 1 : 0;
        if (s.startsWith(QStringLiteral("</ad>Subtotal: R$ "))) {
            ++subtotais;
            // Index 18 skips "</ad>Subtotal: R$ " (5 + 10 + 3 characters), leaving the amount to
            // parse.
            somaSubtotais += *TkoMoeda::Ler(s.mid(18).trimmed().toStdString());
        }
    }
    TkoMoeda total;
    for (const auto& r : linhas) {
        total += r.Valor;
    }
    QCOMPARE(titulos, 3);
    QCOMPARE(subtotais, 3);
    QVERIFY(somaSubtotais == total);
    // The total sits three lines from the end, before the blank line and the cut.
    QCOMPARE(l.at(l.size() - 3), QStringLiteral("</ad>Total: R$ ") + QString::fromStdString(total.Formatar()) + "  ");
}

void TkoDocumentosTeste::listaA4TresPaginas()
{
    // The page shows this clock time, "18:00:00", among the strings checked below.
    teste::TRelogioFalso relogio(TDataHora::Criar(2026, 12, 13, 18, 0, 0));
    const std::vector<TkoLinhaLista> linhas = TresDias(45);
    const TkoFonteLista fonte(linhas);
    QImage logo(360, 140, QImage::Format_RGB32);
    logo.fill(QColor(0x1E, 0x60, 0xA8));
    const TkoRelatorio rel = RelatorioListaA4(fonte, logo);
    QCOMPARE(rel.Titulo, QStringLiteral("Lista para conferência"));
    QVERIFY(rel.LarguraDaPagina); // the preview opens fitted to the page width

    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("lista.pdf"));
    QCOMPARE(rel.GravarPDF(arquivo), 3);
    QCOMPARE(teste::PaginasDoPdf(arquivo), 3);
    const QString texto = teste::TextoDoPdf(arquivo);
    for (int p = 1; p <= 3; ++p) {
        // Every page is numbered against the total count, so the count must be known before the
        // first page is written.
        QVERIFY(texto.contains(QStringLiteral("Página: %1 de 3").arg(p)));
    }
    QVERIFY(!texto.contains(QStringLiteral("Página: 4")));
    TkoMoeda total;
    for (const auto& l : linhas) {
        total += l.Valor;
    }
    for (const char* esperado : {"Lista de Conferência", "10/12/2026", "11/12/2026", "12/12/2026",
                                 "subtotal:", "total:", "Banco do Brasil", "Mesa 45", "Recebido", "18:00:00"}) {
        QVERIFY2(texto.contains(QString::fromUtf8(esperado)), esperado);
    }
    // The sum of all 135 amounts must appear formatted as the list's total.
    QVERIFY(texto.contains(QString::fromStdString(total.Formatar())));
}

void TkoDocumentosTeste::listaCSV()
{
    std::vector<TkoLinhaLista> linhas = TresDias(1);
    // The semicolon forces quoting and the inner quotes are doubled.
    linhas[0].Comentario = "Mesa; \"4\"";
    // A leading '=' is prefixed with an apostrophe so a spreadsheet reads it as text.
    linhas[1].Comentario = "=SOMA(A1:A9)";
    // 123456 cents shows as "1.234,56", and the total 1000 + 2000 + 123456 cents gives "1.264,56".
    linhas[2].Valor = TkoMoeda::DeCentavos(123456);
    linhas[0].Caixa = "Caixa 1";
    // It gets the apostrophe and is then quoted for its semicolon.
    linhas[1].Caixa = "=Caixa;2";
    // Lines end in CRLF, so the trailing separator leaves a final empty entry.
    const QStringList l = QString::fromStdString(TextoListaCSV(linhas)).split(QStringLiteral("\r\n"));
    QVERIFY(TextoListaCSV({}).starts_with("\xEF\xBB\xBF")); // the mark is dropped when read as UTF-8 below
    // Each day's rows and its subtotal, then the total, in the amount column as the printed lists show them.
    QCOMPARE(l, (QStringList{
                    QStringLiteral("Data;Hora;Meio de Pagamento;Comentário;Status;Valor;Caixa"),
                    QStringLiteral("10/12/2026;08:00:30;Banco do Brasil;\"Mesa; \"\"4\"\"\";Recebido;10,00;Caixa 1"),
                    QStringLiteral("Subtotal 10/12/2026;;;;;10,00;"),
                    QStringLiteral("11/12/2026;08:00:30;Banco do Brasil;'=SOMA(A1:A9);Recebido;20,00;\"'=Caixa;2\""),
                    QStringLiteral("Subtotal 11/12/2026;;;;;20,00;"),
                    QStringLiteral("12/12/2026;08:00:30;Banco do Brasil;Mesa 1;Recebido;1.234,56;"),
                    QStringLiteral("Subtotal 12/12/2026;;;;;1.234,56;"),
                    QStringLiteral("Total;;;;;1.264,56;"),
                    QString(),
                }));
    // Two rows of one day, without counters: one subtotal for the day, no counter column.
    std::vector<TkoLinhaLista> umDia = TresDias(2);
    umDia.resize(2);
    const QStringList u = QString::fromStdString(TextoListaCSV(umDia)).split(QStringLiteral("\r\n"));
    // Skipping the header and both rows leaves the day's subtotal of 1000 + 1025 cents and the
    // total.
    QCOMPARE(u.mid(3), (QStringList{QStringLiteral("Subtotal 10/12/2026;;;;;20,25"), QStringLiteral("Total;;;;;20,25"),
                                    QString()}));
    // An empty list still has a header and a zero total.
    QCOMPARE(QString::fromStdString(TextoListaCSV({})).split(QStringLiteral("\r\n")).mid(1),
             (QStringList{QStringLiteral("Total;;;;;0,00"), QString()}));
}

QTEST_MAIN(TkoDocumentosTeste)
