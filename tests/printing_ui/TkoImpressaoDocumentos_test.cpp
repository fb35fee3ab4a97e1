/*
 * Drives the whole printing path from stored data to a file, a socket or a preview. init gives
 * each test a fresh temporary folder, a clock at 18:00 and a warning recorder, then writes a shop,
 * one payment method and three charges: p1 pending, p2 received, p3 expired. Configurar writes
 * config.ini with output kind, model and port; ImprimirComprovante and ExecutarListaConferencia
 * then read the store and print. A4 output goes to a preview callback set with
 * DefinirVisualizacaoRel, which the tests use to save and read a PDF. Failures are checked either
 * as recorded warnings or as ETecoro reaching the caller.
 */
#include "TkoImpressaoDocumentos_test.h"

#include "TPdfTeste.h"

#include "domain/TkoClients.h"
#include "domain/TkoTransacao.h"
#include "domain/TkoUtil.h"
#include "forms/TkoDialogoTeste.h"
#include "platform/TkoPortas.h"
#include "printing/ui/TkoComprovante.h"
#include "printing/ui/TkoRelLista.h"
#include "storage/TkoSQLite.h"
#include "support/TQRCodeTeste.h"
#include "support/TkoTesteAmbiente.h"

#include <QGraphicsView>
#include <QPrintPreviewWidget>
#include <QScrollBar>
#include <QTest>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <memory>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace tecoro;

namespace {

// Created in init and released in cleanup, so each test sees only its own folder, clock and
// warnings.
std::unique_ptr<teste::TPastaTemporaria> gPasta;
std::unique_ptr<teste::TRelogioFalso> gRelogio;
std::unique_ptr<teste::TAvisosGravados> gAvisos;

// The payload every stored charge carries unless a test replaces it.
const std::string kQr = "00020101021226850014br.gov.bcb.pix2563qr.exemplo.com/v2/cobv/0a1b2c3d5204000053039865802BR"
                        "5913PAO QUENTE6009SAO PAULO62070503***6304ABCD";

void Configurar(const std::string& impressao, const std::string& modelo, const std::string& porta,
                const std::string& extra = {})
{
    // Replaces the whole config.ini; the extra text lands inside the [Impressora] section after
    // the port.
    gPasta->Escrever("config.ini", "[config]\r\nwDemo=NAO\r\n[Impressora]\r\nwImpressao=" + impressao +
                                       "\r\nwModelo=" + modelo + "\r\nwPorta=" + porta + "\r\n" + extra);
}

void GravarEmpresa(const std::string& nome)
{
    auto empresa = TkoClients::CriaCliEmpresa();
    empresa->Append();
    empresa->FieldByName("cnpj").SetAsString("11222333000181");
    empresa->FieldByName("nome").SetAsString(nome);
    empresa->FieldByName("site").SetAsString("www.paoquente.com.br");
    empresa->FieldByName("fone1").SetAsString("1134567890");
    empresa->Post();
    TkoSQLite().GravarEmpresa(*empresa);
}

TkoTransacao Transacao(const std::string& pk, TDataHora quando, std::int64_t centavos, int status)
{
    // Expiry is one hour after creation, the comment is always "Mesa 4", and the ids are built
    // from pk, so tests can search for "txid" + pk.
    TkoTransacao t;
    t.PK = pk;
    t.CodMeio = "meio-1";
    t.DataHora = quando;
    t.DataExpiracao = quando.IncMinutos(60);
    t.Valor = TkoMoeda::DeCentavos(centavos);
    t.Comentario = "Mesa 4";
    t.TxID = "txid" + pk;
    t.Status = status;
    // Only received charges get an end-to-end id.
    if (status == kStatusRecebido) {
        t.E2E = "E18236120202612131205s01234" + pk;
    }
    t.CopiaECola = kQr;
    t.qrCode = kQr;
    return t;
}

void GravarMeio(const std::string& cod, const std::string& descricao)
{
    auto meios = TkoClients::CriaCliMeioPgto();
    meios->Append();
    meios->FieldByName("cod").SetAsString(cod);
    meios->FieldByName("descricao").SetAsString(descricao);
    meios->FieldByName("convenio").SetAsString("BB");
    meios->FieldByName("timeout").SetAsInteger(30);
    meios->Post();
    TkoSQLite().GravarMeioPgto(*meios);
}

bool Contem(const std::string& bytes, std::string_view trecho)
{
    return bytes.find(trecho) != std::string::npos;
}

int Ocorrencias(const std::string& bytes, std::string_view trecho)
{
    int n = 0;
    // The search restarts one byte after each hit, so overlapping occurrences are counted too.
    for (std::size_t p = bytes.find(trecho); p != std::string::npos; p = bytes.find(trecho, p + 1)) {
        ++n;
    }
    return n;
}

// A loopback listener on a free port; the printer connects during the print and the bytes wait in the
// kernel until the test accepts them.
class TEscutaTCP
{
public:
    TEscutaTCP()
    {
        // Port 0 is left in the address, so the kernel picks a free port and getsockname reads it
        // back.
        FSocket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(FSocket, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(FSocket, 1);
        socklen_t n = sizeof a;
        ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&a), &n);
        FPorta = ntohs(a.sin_port);
    }
    ~TEscutaTCP() { ::close(FSocket); }
    int Porta() const { return FPorta; }
    std::string Receber()
    {
        // Accepts the single connection the print made and reads until the peer closes; if accept
        // fails the result is empty.
        const int c = ::accept(FSocket, nullptr, nullptr);
        std::string r;
        char buf[4096];
        for (ssize_t n; c >= 0 && (n = ::read(c, buf, sizeof buf)) > 0;) {
            r.append(buf, static_cast<std::size_t>(n));
        }
        if (c >= 0) {
            ::close(c);
        }
        return r;
    }

private:
    int FSocket = -1;
    int FPorta = 0;
};

// The data of every QR store command (GS ( k, function 80) in ESC/POS bytes.
std::vector<std::string> DadosDosQRCodes(const std::string& bytes)
{
    // Walks every GS ( k occurrence in the output.
    static const std::string kGuardar = "\x1D\x28\x6B";
    std::vector<std::string> dados;
    for (std::size_t p = bytes.find(kGuardar); p != std::string::npos; p = bytes.find(kGuardar, p + 1)) {
        // Only occurrences with the store header at p+5..p+7 count; the model and module-size
        // commands fail this check and are skipped.
        if (p + 8 > bytes.size() || bytes.compare(p + 5, 3, "\x31\x50\x30") != 0) {
            continue;
        }
        const std::size_t tamanho =
            static_cast<unsigned char>(bytes[p + 3]) + 256u * static_cast<unsigned char>(bytes[p + 4]) - 3u;
        dados.push_back(bytes.substr(p + 8, tamanho));
    }
    return dados;
}

void GravarPendente(const std::string& pk, const std::string& payload)
{
    // A pending charge at 17:00 of 1234 cents whose payload replaces the default one in both
    // fields.
    TkoTransacao t = Transacao(pk, TDataHora::Criar(2026, 12, 13, 17, 0, 0), 1234, kStatusPendente);
    t.CopiaECola = payload;
    t.qrCode = payload;
    TkoSQLite().GravarTransacao(t);
}

} // namespace

void TkoImpressaoDocumentosTeste::init()
{
    gPasta = std::make_unique<teste::TPastaTemporaria>();
    gRelogio = std::make_unique<teste::TRelogioFalso>(TDataHora::Criar(2026, 12, 13, 18, 0, 0));
    gAvisos = std::make_unique<teste::TAvisosGravados>();
    GravarEmpresa("PADARIA PAO QUENTE");
    GravarMeio("meio-1", "Banco do Brasil");
    TkoSQLite banco;
    // p1 is R$ 1.234,50, p2 is R$ 25,00 and p3 is R$ 9,90; several tests look for these amounts
    // and dates.
    banco.GravarTransacao(Transacao("p1", TDataHora::Criar(2026, 12, 13, 9, 5, 7), 123450, kStatusPendente));
    banco.GravarTransacao(Transacao("p2", TDataHora::Criar(2026, 12, 13, 9, 6, 0), 2500, kStatusRecebido));
    banco.GravarTransacao(Transacao("p3", TDataHora::Criar(2026, 12, 13, 9, 7, 0), 990, kStatusExpirado));
}

void TkoImpressaoDocumentosTeste::cleanup()
{
    // Clears the preview hook so a callback holding this test's locals never outlives it, then
    // releases the globals in reverse order of creation.
    DefinirVisualizacaoRel({});
    gAvisos.reset();
    gRelogio.reset();
    gPasta.reset();
}

void TkoImpressaoDocumentosTeste::comprovanteNaBobina_data()
{
    QTest::addColumn<QString>("modelo");
    QTest::addColumn<QString>("pk");
    // An empty model means plain text; the lower-case Epson name checks the model is matched
    // without regard to case.
    QTest::addRow("texto, pendente") << ""
                                     << "p1";
    QTest::addRow("texto, pago") << ""
                                 << "p2";
    QTest::addRow("epson, pendente") << "ppEscPosEpson"
                                     << "p1";
    QTest::addRow("epson em minúsculas, pago") << "ppescposepson"
                                               << "p2";
}

void TkoImpressaoDocumentosTeste::comprovanteNaBobina()
{
    QFETCH(QString, modelo);
    QFETCH(QString, pk);
    const std::string arquivo = gPasta->Impressao("bobina.prn");
    // 42 columns should give a 42-character separator, and 3 lines between receipts should give
    // the three blank lines before the cut.
    Configurar("koiBobina", modelo.toStdString(), arquivo, "wColunasFonteNormal=42\r\nwLinhasEntreCupons=3\r\n");
    ImprimirComprovante(pk.toStdString(), pk == "p1" ? kStatusPendente : kStatusRecebido, QImage());
    QVERIFY(gAvisos->Avisos().empty());
    const std::string bytes = gPasta->Ler("impressoes/bobina.prn");
    const bool pago = pk == "p2";
    // Any non-empty model in these rows is the Epson one.
    const bool epson = !modelo.isEmpty();

    QVERIFY(Contem(bytes, "PADARIA PAO QUENTE"));
    QVERIFY(Contem(bytes, pago ? "R$ 25,00" : "R$ 1.234,50"));
    QVERIFY(Contem(bytes, pago ? "Data/Hora: 13/12/26 09:06:00" : "Data/Hora: 13/12/26 09:05:07"));
    QCOMPARE(Contem(bytes, "Comprovante Pgto"), pago);
    QCOMPARE(Contem(bytes, "E2e..: E18236120202612131205s01234p2"), pago);
    QCOMPARE(Contem(bytes, "TxID.: txidp2"), pago);
    QVERIFY(Contem(bytes, "www.paoquente.com.br - (11) 3456-7890")); // the shop's own contact
    // The program's own name must not appear on the slip; the shop's contact ends it instead.
    QVERIFY(!Contem(bytes, "tecoro"));
    QVERIFY(Contem(bytes, std::string(42, '=')));
    QVERIFY(!Contem(bytes, std::string(43, '=')));
    if (epson) {
        QVERIFY(bytes.starts_with("\x1B\x40"));
        QVERIFY(Contem(bytes, std::string("\x1D\x28\x6B\x04\x00\x31\x41\x32\x00", 9))); // QR model 2
        QVERIFY(Contem(bytes, std::string("\x1D\x28\x6B\x03\x00\x31\x43\x08", 8)));     // module of 8 dots
        QVERIFY(bytes.ends_with(" \n \n \n\x1D\x56\x01")); // 3 blank lines, then the partial cut
        QVERIFY(!Contem(bytes, "<qrcode>"));
    }
    else {
        // Plain text carries no ESC or GS byte at all, and the QR payload is printed as text.
        QVERIFY(bytes.find('\x1B') == std::string::npos && bytes.find('\x1D') == std::string::npos);
        QVERIFY(Contem(bytes, kQr)); // the QR text printed as text
    }
}

void TkoImpressaoDocumentosTeste::comprovanteNaPortaTCP()
{
    TEscutaTCP escuta;
    // The output kind in upper case is accepted too; the port "TCP:host:port" sends the bytes to
    // the listener.
    Configurar("KOIBOBINA", "ppEscPosEpson", "TCP:127.0.0.1:" + std::to_string(escuta.Porta()));
    ImprimirComprovante("p2", kStatusRecebido, QImage());
    // The print has returned by now, so the bytes wait in the kernel until they are accepted and
    // read here.
    const std::string bytes = escuta.Receber();
    QVERIFY(bytes.starts_with("\x1B\x40"));
    QVERIFY(Contem(bytes, "E2e..: E18236120202612131205s01234p2"));
    QVERIFY(bytes.ends_with("\x1D\x56\x01"));
}

void TkoImpressaoDocumentosTeste::comprovanteA4NaPrevia_data()
{
    QTest::addColumn<QString>("config");
    // With no key, an empty key, or koiA4 with a port that does not exist, the receipt still goes
    // to the preview.
    QTest::addRow("sem a chave") << "[config]\r\nwDemo=NAO\r\n";
    QTest::addRow("vazia") << "[Impressora]\r\nwImpressao=\r\n";
    QTest::addRow("koiA4") << "[Impressora]\r\nwImpressao=koiA4\r\nwPorta=/nao/existe/porta\r\n";
}

void TkoImpressaoDocumentosTeste::comprovanteA4NaPrevia()
{
    QFETCH(QString, config);
    gPasta->Escrever("config.ini", config.toStdString());
    QString texto;
    int paginas = 0;
    // The callback saves the report as a PDF and keeps its text and page count for the checks
    // after printing.
    DefinirVisualizacaoRel([&](const TkoRelatorio& rel) {
        const QString pdf = QString::fromStdString(gPasta->Arquivo("comprovante.pdf"));
        paginas = rel.GravarPDF(pdf);
        texto = teste::TextoDoPdf(pdf);
    });
    QImage logo(212, 84, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    ImprimirComprovante("p1", kStatusPendente, logo);
    QCOMPARE(paginas, 1);
    // "18:00:00" is the fake clock from init printed on the page.
    for (const char* esperado : {"PADARIA PAO QUENTE", "R$ 1.234,50", "Data/Hora: 13/12/2026 09:05",
                                 "Expira em: 13/12/2026 10:05", "Mesa 4", "13/12/2026", "18:00:00"}) {
        QVERIFY2(texto.contains(QString::fromUtf8(esperado)), esperado);
    }
}

void TkoImpressaoDocumentosTeste::comprovanteA4DoPagoDizPago()
{
    // As the monitor stores a received charge: its end-to-end id and the time it was paid.
    TkoTransacao t = Transacao("pago", TDataHora::Criar(2026, 12, 13, 9, 8, 0), 4590, kStatusRecebido);
    t.E2E = "E18236120202612131210s0000pago";
    t.DataPagamento = TDataHora::Criar(2026, 12, 13, 9, 10, 30);
    // A long payload is stored as well, so the check below shows that even a long QR is not
    // printed for a paid charge.
    t.qrCode = teste::BRCodeLongo();
    TkoSQLite().GravarTransacao(t);
    gPasta->Escrever("config.ini", "[Impressora]\r\nwImpressao=koiA4\r\n");
    QString texto;
    QImage pagina;
    DefinirVisualizacaoRel([&](const TkoRelatorio& rel) {
        const QString pdf = QString::fromStdString(gPasta->Arquivo("pago.pdf"));
        QCOMPARE(rel.GravarPDF(pdf), 1);
        texto = teste::TextoDoPdf(pdf);
        pagina = teste::PaginaComoImagem(pdf, 1);
    });
    ImprimirComprovante("pago", kStatusRecebido, QImage());
    for (const char* esperado : {"PAGO", "Pago em 13/12/2026 às 09:10:30", "E2E: E18236120202612131210s0000pago",
                                 "R$ 45,90", "www.paoquente.com.br - (11) 3456-7890"}) {
        QVERIFY2(texto.contains(QString::fromUtf8(esperado)), esperado);
    }
    QVERIFY(!texto.contains(QStringLiteral("Expira")));
    // Nothing on the paper that a phone could pay again.
    QVERIFY(!pagina.isNull());
    QCOMPARE(teste::LerQRCode(pagina, QString::fromStdString(gPasta->Caminho().string())).Bytes,
             std::string("<nada lido>"));
}

void TkoImpressaoDocumentosTeste::statusSemImpressao()
{
    Configurar("koiBobina", "", gPasta->Impressao("bobina.prn"));
    bool previa = false;
    DefinirVisualizacaoRel([&](const TkoRelatorio&) { previa = true; });
    // Status 0, expired and cancelled each get one refusal warning and produce no preview and no
    // file.
    for (int status : {0, kStatusExpirado, kStatusCancelado}) {
        ImprimirComprovante("p3", status, QImage());
    }
    const auto avisos = gAvisos->Avisos();
    QCOMPARE(avisos.size(), size_t{3});
    for (const auto& a : avisos) {
        QCOMPARE(a.Texto, std::string("Impressão não permitida."));
        QCOMPARE(a.Opcoes, std::string("&OK"));
    }
    QVERIFY(!previa);
    QVERIFY(!std::filesystem::exists(gPasta->Impressao("bobina.prn")));
}

void TkoImpressaoDocumentosTeste::listaNaBobina_data()
{
    QTest::addColumn<QString>("modelo");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("dias");
    // A cancelled filter finds no rows; status 0 takes every status, which gives days 11, 12 and
    // 13.
    QTest::addRow("texto, nenhuma linha") << "" << kStatusCancelado << 0;
    QTest::addRow("texto, três dias") << "" << 0 << 3;
    QTest::addRow("epson, nenhuma linha") << "ppEscPosEpson" << kStatusCancelado << 0;
    QTest::addRow("epson, três dias") << "ppEscPosEpson" << 0 << 3;
}

void TkoImpressaoDocumentosTeste::listaNaBobina()
{
    QFETCH(QString, modelo);
    QFETCH(int, status);
    QFETCH(int, dias);
    TkoSQLite banco;
    // d1 and d2 fall inside the period; "fora" on 30/11 must stay out.
    banco.GravarTransacao(Transacao("d1", TDataHora::Criar(2026, 12, 11, 10, 0, 0), 1000, kStatusRecebido));
    banco.GravarTransacao(Transacao("d2", TDataHora::Criar(2026, 12, 12, 10, 0, 0), 2000, kStatusRecebido));
    banco.GravarTransacao(Transacao("fora", TDataHora::Criar(2026, 11, 30, 10, 0, 0), 7000, kStatusRecebido));
    // The config says koiA4, yet the list goes to the roll port: the "bobina" argument below
    // chooses the layout.
    Configurar("koiA4", modelo.toStdString(), gPasta->Impressao("lista.prn"), "wLinhasEntreCupons=5\r\n");
    ExecutarListaConferencia("bobina", TDataHora::Criar(2026, 12, 1), TDataHora::Criar(2026, 12, 13, 23, 59, 59), "",
                             status, QImage());
    QVERIFY(gAvisos->Avisos().empty());
    const std::string bytes = gPasta->Ler("impressoes/lista.prn");
    QVERIFY(Contem(bytes, "13/12/2026 18:00:00"));
    // An empty list still prints one subtotal, hence 1 rather than 0.
    QCOMPARE(Ocorrencias(bytes, "Subtotal: R$ "), dias == 0 ? 1 : dias);
    // The period asked for heads the list, and the shop's contact ends it.
    QVERIFY(Contem(bytes, "odo: 01/12/2026 a 13/12/2026"));
    QVERIFY(Contem(bytes, "www.paoquente.com.br - (11) 3456-7890"));
    // The print time and both ends of the period account for 3 dates; the rest are day headings,
    // since row lines show only times.
    QCOMPARE(Ocorrencias(bytes, "/12/2026") - 3, dias); // day headings, beside the print time and the period
    QVERIFY(!Contem(bytes, "70,00"));                   // outside the period
    // "Relação" reaches the printer in its code page, never as UTF-8.
    QVERIFY(!Contem(bytes, "Relação"));
    // With all statuses, 123450 + 2500 + 990 + 1000 + 2000 = 129940 cents, shown as R$ 1.299,40.
    QVERIFY(Contem(bytes, dias == 0 ? "Total: R$ 0,00" : "Total: R$ 1.299,40"));
    if (dias > 0) {
        // The method is padded to 20 characters before the comment.
        QVERIFY(Contem(bytes, "Banco do Brasil      Mesa 4"));
        QVERIFY(Contem(bytes, "Recebido  R$ 25,00"));
        QVERIFY(Contem(bytes, "Expirado  R$ 9,90"));
    }
    if (!modelo.isEmpty()) {
        QVERIFY(bytes.ends_with("\x1D\x56\x01"));
        QVERIFY(!Contem(bytes, " \n\x1D\x56\x01")); // the list never feeds the receipt's blank lines
    }
}

void TkoImpressaoDocumentosTeste::listaA4NaPrevia()
{
    // Enough rows over three days for three pages.
    TkoSQLite banco;
    // Dividing i by 45 gives days 10, 11 and 12 with 45, 45 and 40 rows, and amounts of 100 + i
    // cents.
    for (int i = 0; i < 130; ++i) {
        banco.GravarTransacao(Transacao(Juntar({"a", std::to_string(i)}),
                                        TDataHora::Criar(2026, 12, 10 + i / 45, 8, i % 60, 0), 100 + i,
                                        kStatusRecebido));
    }
    QString texto;
    int paginas = 0;
    DefinirVisualizacaoRel([&](const TkoRelatorio& rel) {
        const QString pdf = QString::fromStdString(gPasta->Arquivo("lista.pdf"));
        paginas = rel.GravarPDF(pdf);
        texto = teste::TextoDoPdf(pdf);
    });
    // Filtering by meio-1 and received leaves out init's pending p1, so "Pendente" must not
    // appear.
    ExecutarListaConferencia("a4", TDataHora(), TDataHora(), "meio-1", kStatusRecebido, QImage());
    QCOMPARE(paginas, 3);
    QVERIFY(texto.contains(QStringLiteral("Página: 2 de 3")));
    QVERIFY(texto.contains(QStringLiteral("Banco do Brasil")));
    QVERIFY(!texto.contains(QStringLiteral("Pendente")));
}

void TkoImpressaoDocumentosTeste::listaA4AbreNaLarguraDaPagina()
{
    QString titulo;
    int paginas = 0;
    // The starting values would fail the checks if the callback never ran.
    auto modo = QPrintPreviewWidget::CustomZoom;
    int rolagem = -1;
    // The callback runs when a window of the named class opens, inspects its preview and closes it
    // so the call below returns.
    teste::AoAbrirDialogo(
        [&](QWidget* janela) {
            auto* vista = janela->findChild<QPrintPreviewWidget*>();
            auto* quadro = vista != nullptr ? vista->findChild<QGraphicsView*>() : nullptr;
            QVERIFY(quadro != nullptr);
            QTest::qWait(50); // the preview lays its pages out once shown
            titulo = janela->windowTitle();
            paginas = vista->pageCount();
            modo = vista->zoomMode();
            // The whole width of the page, the amounts at its right edge included, is in view.
            rolagem = quadro->horizontalScrollBar()->maximum();
            janela->close();
        },
        "QPrintPreviewDialog");
    ExecutarListaConferencia("a4", TDataHora(), TDataHora(), "", 0, QImage());
    QCOMPARE(titulo, QStringLiteral("Tecoro — Lista para conferência"));
    // Only init's three charges are listed, which fits on one page.
    QCOMPARE(paginas, 1);
    QCOMPARE(modo, QPrintPreviewWidget::FitToWidth);
    QCOMPARE(rolagem, 0);
}

void TkoImpressaoDocumentosTeste::listaCSVEmArquivo()
{
    TkoRelListaCSV csv;
    csv.Arquivo = QString::fromStdString(gPasta->Arquivo("lista.csv"));
    // Only received charges are exported, so p2 is the single row; with no counter on it the
    // counter column is absent.
    csv.CodStatus = kStatusRecebido;
    csv.Imprimir();
    const QStringList linhas = QString::fromStdString(gPasta->Ler("lista.csv")).split(QStringLiteral("\r\n"));
    QCOMPARE(linhas.mid(1), (QStringList{QStringLiteral("13/12/2026;09:06:00;Banco do Brasil;Mesa 4;Recebido;25,00"),
                                         QStringLiteral("Subtotal 13/12/2026;;;;;25,00"),
                                         QStringLiteral("Total;;;;;25,00"), QString()}));

    // A folder that does not exist makes Imprimir throw ETecoro instead of failing silently.
    csv.Arquivo = QString::fromStdString(gPasta->Arquivo("pasta-que-nao-existe/lista.csv"));
    QVERIFY_THROWS_EXCEPTION(ETecoro, csv.Imprimir());
}

void TkoImpressaoDocumentosTeste::falhaAoEnviarAparece()
{
    // The port opens, then refuses the bytes (the file may not grow past 16 bytes): the slip did not come out,
    // and the operator must be told so, in red, with the port's message.
    Configurar("koiBobina", "ppEscPosEpson", gPasta->Impressao("bobina.prn"));
    // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit antes{};
    getrlimit(RLIMIT_FSIZE, &antes);
    rlimit limite = antes;
    // 16 bytes is below the size of either document, so the write fails partway.
    limite.rlim_cur = 16;
    setrlimit(RLIMIT_FSIZE, &limite);
    ImprimirComprovante("p1", kStatusPendente, QImage());
    ExecutarListaConferencia("bobina", TDataHora(), TDataHora(), "", 0, QImage());
    // The limit is restored before any check, so a failed check cannot leave later writes limited.
    setrlimit(RLIMIT_FSIZE, &antes);
    const auto avisos = gAvisos->Avisos();
    // One warning per document, each carrying the system's text for EFBIG.
    QCOMPARE(avisos.size(), size_t{2});
    for (const auto& a : avisos) {
        QCOMPARE(a.Texto, plataforma::MensagemDoSistema(EFBIG));
        QCOMPARE(a.Opcoes, std::string("&OK"));
        QCOMPARE(a.Parametros, std::string("cor=VERMELHO"));
    }
}

void TkoImpressaoDocumentosTeste::falhaAntesDeImprimirChegaAoChamador_data()
{
    QTest::addColumn<QString>("modelo");
    QTest::addColumn<QString>("porta");
    QTest::addColumn<QString>("mensagem");
    // An empty port and an external model with no program assigned both fail before any byte is
    // written.
    QTest::addRow("porta vazia") << "ppEscPosEpson"
                                 << ""
                                 << "Porta não definida";
    QTest::addRow("modelo externo") << "ppExterno"
                                    << "/tmp/x.prn"
                                    << "Nenhum Modelo Externo atribuído";
}

void TkoImpressaoDocumentosTeste::falhaAntesDeImprimirChegaAoChamador()
{
    QFETCH(QString, modelo);
    QFETCH(QString, porta);
    QFETCH(QString, mensagem);
    Configurar("koiBobina", modelo.toStdString(), porta.toStdString());
    for (int documento = 0; documento < 2; ++documento) {
        try {
            if (documento == 0) {
                ImprimirComprovante("p1", kStatusPendente, QImage());
            }
            else {
                ExecutarListaConferencia("bobina", TDataHora(), TDataHora(), "", 0, QImage());
            }
            // Reached only when the call did not throw.
            QFAIL("a impressão devia falhar");
        }
        catch (const ETecoro& e) {
            QCOMPARE(QString::fromStdString(e.what()), mensagem);
        }
    }
    // These failures reach the caller as exceptions, never as warnings.
    QVERIFY(gAvisos->Avisos().empty());
}

QTEST_MAIN(TkoImpressaoDocumentosTeste)

void TkoImpressaoDocumentosTeste::payloadLongoInteiroNaBobinaENoA4()
{
    const std::string payload = teste::BRCodeLongo();
    QCOMPARE(payload.size(), std::size_t{250});
    GravarPendente("longo", payload);

    Configurar("koiBobina", "ppEscPosEpson", gPasta->Impressao("bobina.prn"));
    ImprimirComprovante("longo", kStatusPendente, QImage());
    // Exactly one QR store command, holding the whole 250-byte payload.
    QCOMPARE(DadosDosQRCodes(gPasta->Ler("impressoes/bobina.prn")), std::vector<std::string>{payload});

    // The same charge is then printed on A4, whose page QR must hold the same bytes.
    gPasta->Escrever("config.ini", "[Impressora]\r\nwImpressao=koiA4\r\n");
    QImage pagina;
    DefinirVisualizacaoRel([&](const TkoRelatorio& rel) {
        const QString pdf = QString::fromStdString(gPasta->Arquivo("comprovante.pdf"));
        rel.GravarPDF(pdf);
        pagina = teste::PaginaComoImagem(pdf, 1);
    });
    ImprimirComprovante("longo", kStatusPendente, QImage());
    QVERIFY(!pagina.isNull());
    // What a payer's phone reads from the paper: the whole payload, the bytes the roll prints, no mark before it.
    const auto lido = teste::LerQRCode(pagina, QString::fromStdString(gPasta->Caminho().string()));
    QCOMPARE(lido.Texto, payload);
    // Comparing the raw bytes too means nothing is added before the payload in the image's QR.
    QCOMPARE(lido.Bytes, payload);
    QVERIFY(gAvisos->Avisos().empty());
}

void TkoImpressaoDocumentosTeste::qrCodeNaBobinaLevaOsBytesUtf8()
{
    // A PSP's payload may carry accents; its CRC covers their UTF-8 bytes, so those are what the QR holds.
    const std::string payload = teste::BRCodeLongo("JUNDIAÍ CENTRO");
    // The CRC is checked before printing and again on the bytes taken from the print, so the roll
    // keeps the accented letters' UTF-8 bytes.
    QVERIFY(teste::CRCConfere(payload));
    GravarPendente("acento", payload);
    Configurar("koiBobina", "ppEscPosEpson", gPasta->Impressao("bobina.prn"));
    ImprimirComprovante("acento", kStatusPendente, QImage());
    const auto dados = DadosDosQRCodes(gPasta->Ler("impressoes/bobina.prn"));
    QCOMPARE(dados.size(), std::size_t{1});
    QCOMPARE(dados[0], payload);
    QVERIFY(teste::CRCConfere(dados[0]));
}

void TkoImpressaoDocumentosTeste::listasEmOrdemDeDataNosDoisArquivos()
{
    // Recorded out of order in both files, as a counter whose clock was set back leaves them.
    {
        TkoSQLite banco;
        banco.GravarTransacao(Transacao("abril", TDataHora::Criar(2026, 4, 7, 9, 0, 0), 700, kStatusRecebido));
        banco.GravarTransacao(Transacao("fevereiro", TDataHora::Criar(2026, 2, 16, 9, 0, 0), 1600, kStatusRecebido));
        // Called between the two pairs, so the rows end up split as the comment above describes.
        banco.DeletarTransacoes();
        banco.GravarTransacao(Transacao("dezembro", TDataHora::Criar(2026, 12, 3, 9, 0, 0), 300, kStatusRecebido));
        banco.GravarTransacao(Transacao("novembro", TDataHora::Criar(2026, 11, 23, 9, 0, 0), 2300, kStatusRecebido));
        banco.GravarTransacao(Transacao("mesmo-dia", TDataHora::Criar(2026, 11, 23, 8, 59, 59), 2299, kStatusRecebido));
    }
    // Rows of one day, 08:59:59 and 09:00:00 on 23/11, must also come in time order.
    const std::vector<const char*> ordem = {"16/02/2026;09:00:00", "07/04/2026;09:00:00", "23/11/2026;08:59:59",
                                            "23/11/2026;09:00:00", "03/12/2026;09:00:00"};
    TkoRelListaCSV csv;
    csv.Arquivo = QString::fromStdString(gPasta->Arquivo("lista.csv"));
    csv.Imprimir();
    const std::string linhas = gPasta->Ler("lista.csv");
    std::size_t anterior = 0;
    for (const char* data : ordem) {
        const std::size_t onde = linhas.find(data);
        // Each date must be found at or after the previous one, which shows the export is sorted
        // by date across both files.
        QVERIFY2(onde != std::string::npos && onde >= anterior, data);
        anterior = onde;
    }

    Configurar("koiBobina", "", gPasta->Impressao("lista.prn"));
    ExecutarListaConferencia("bobina", TDataHora(), TDataHora(), "", 0, QImage());
    const std::string bobina = gPasta->Ler("impressoes/lista.prn");
    anterior = 0;
    // On the roll only the day headings are checked, in the same order.
    for (const char* dia : {"16/02/2026", "07/04/2026", "23/11/2026", "03/12/2026"}) {
        const std::size_t onde = bobina.find(dia);
        QVERIFY2(onde != std::string::npos && onde >= anterior, dia);
        anterior = onde;
    }
}

void TkoImpressaoDocumentosTeste::listasLeemOHistorico()
{
    // A sale old enough to be moved out of the working table at start still counts in the lists.
    {
        TkoSQLite banco;
        banco.GravarTransacao(Transacao("antiga", TDataHora::Criar(2025, 12, 1, 10, 0, 0), 4200, kStatusRecebido));
        // DeletarTransacoes moves this 2025 sale out of the working table; the check below
        // confirms the history file then exists.
        banco.DeletarTransacoes();
    }
    QVERIFY(std::filesystem::exists(gPasta->Arquivo("historico.sqlite")));
    Configurar("koiBobina", "", gPasta->Impressao("lista.prn"));
    ExecutarListaConferencia("bobina", TDataHora::Criar(2025, 11, 1), TDataHora::Criar(2026, 12, 13, 23, 59, 59), "",
                             kStatusRecebido, QImage());
    const std::string bytes = gPasta->Ler("impressoes/lista.prn");
    QVERIFY(Contem(bytes, "01/12/2025"));
    // The period takes in both files: 4200 cents from history plus p2's 2500 cents, received only,
    // gives R$ 67,00.
    QVERIFY(Contem(bytes, "Total: R$ 67,00"));

    TkoRelListaCSV csv;
    csv.Arquivo = QString::fromStdString(gPasta->Arquivo("lista.csv"));
    csv.CodStatus = kStatusRecebido;
    csv.Imprimir();
    QVERIFY(QString::fromStdString(gPasta->Ler("lista.csv"))
                .contains(QStringLiteral("01/12/2025;10:00:00;Banco do Brasil;Mesa 4;Recebido;42,00")));

    // A period within the working table reads only it.
    csv.DataIni = TDataHora::Criar(2026, 12, 1);
    csv.Imprimir();
    QVERIFY(!QString::fromStdString(gPasta->Ler("lista.csv")).contains(QStringLiteral("2025")));

    QString texto;
    DefinirVisualizacaoRel([&](const TkoRelatorio& rel) {
        const QString pdf = QString::fromStdString(gPasta->Arquivo("lista.pdf"));
        rel.GravarPDF(pdf);
        texto = teste::TextoDoPdf(pdf);
    });
    // An open period on A4 reads the history file as well.
    ExecutarListaConferencia("a4", TDataHora(), TDataHora(), "", kStatusRecebido, QImage());
    QVERIFY(texto.contains(QStringLiteral("01/12/2025")));
}
