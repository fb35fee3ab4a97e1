#include "app/ui/TFrmPIX.h"

#include "app/TkoConsultaCobranca.h"
#include "app/TkoPixDinCriarCobranca.h"
#include "app/ui/TkoAvisoCertificados.h"
#include "app/ui/TkoAvisoDiscreto.h"
#include "app/ui/TkoExibicaoContingencia.h"
#include "app/ui/TkoExibicaoDevolucao.h"
#include "app/ui/TkoGridLayout.h"
#include "app/ui/TkoPerguntas.h"
#include "domain/TkoAmbiente.h"
#include "domain/TkoAvisos.h"
#include "domain/TkoClients.h"
#include "domain/TkoRelogio.h"
#include "domain/TkoTransacao.h"
#include "domain/TkoUtil.h"
#include "forms/TAlerta2.h"
#include "forms/TkoErroPadrao.h"
#include "forms/TkoModeloTabela.h"
#include "forms/TkoQRCode.h"
#include "platform/TkoFontes.h"
#include "platform/TkoInstanciaUnica.h"
#include "platform/TkoPlataforma.h"
#include "storage/TkoCadIni.h"
#include "storage/TkoConfig.h"
#include "storage/TkoSQLite.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFontInfo>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <map>
#include <thread>

// The artwork lives in this static library; register it before the first window needs it.
static void IniciarImagens()
{
    Q_INIT_RESOURCE(imagens);
}

namespace tecoro {

namespace {

const QColor kAmarelo(245, 230, 99);
const QColor kVerde(131, 216, 188);
const QColor kVermelho(255, 112, 112);
const QColor kCinza(200, 200, 200); // a charge the PSP has not confirmed yet
const QColor kAzulCobranca(5, 3, 52);
const QColor kCinzaQR(102, 102, 102);
const QColor kMarinho(0, 0, 128);
constexpr int kAtivacaoSemPinturaMs = 500;

// The family the window's text asks for, or, where it is not installed, the one the system shows in its place:
// found once, so each size after the first asks for an installed family instead of having the missing name
// substituted again.
const QString& FamiliaDaJanela()
{
    static const QString familia = [] {
        QFont pedida(QStringLiteral("Verdana"));
        pedida.setStyleHint(QFont::SansSerif);
        pedida.setPixelSize(12);
        return QFontInfo(pedida).family();
    }();
    return familia;
}

// One font object per size and weight, shared by every widget that shows it. Window thread only; kept for the
// process's life, as the application's own font cache keeps what they hold.
const QFont& Verdana(int pixels, bool negrito = false)
{
    static auto& fontes = *new std::map<std::pair<int, bool>, QFont>();
    auto it = fontes.find({pixels, negrito});
    if (it == fontes.end()) {
        QFont f(FamiliaDaJanela());
        f.setStyleHint(QFont::SansSerif);
        f.setPixelSize(pixels);
        f.setBold(negrito);
        it = fontes.emplace(std::make_pair(pixels, negrito), f).first;
    }
    return it->second;
}

QLabel* Rotulo(QWidget* pai, const QString& texto, const QRect& geo, int pixels, const QColor& cor,
               bool negrito = false)
{
    auto* l = new QLabel(texto, pai);
    l->setGeometry(geo);
    l->setFont(Verdana(pixels, negrito));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, cor);
    l->setPalette(p);
    return l;
}

QFrame* Painel(QWidget* pai, const QRect& geo, const QColor& fundo)
{
    auto* f = new QFrame(pai);
    f->setGeometry(geo);
    f->setAutoFillBackground(true);
    QPalette p = f->palette();
    p.setColor(QPalette::Window, fundo);
    f->setPalette(p);
    return f;
}

// Colours every cell by its row's status, as the counter reads them at a glance. A received row with refunds
// shows their situation instead: the row stays received in the store, the refunds are its own table's.
class TkoCoresPorStatus : public QIdentityProxyModel
{
public:
    TkoCoresPorStatus(TkoTabela& tabela, const std::map<std::string, TkoResumoDevolucoes>& devolucoes, QObject* pai)
        : QIdentityProxyModel(pai), FTabela(tabela), FDevolucoes(devolucoes)
    {
        FCampoStatus = tabela.FieldByName("status").Indice();
        FCampoPK = tabela.FieldByName("pk").Indice();
        FCampoAmbiente = tabela.FieldByName("ambiente").Indice();
    }

    QVariant data(const QModelIndex& indice, int papel) const override
    {
        if (papel == Qt::BackgroundRole) {
            const std::int64_t status = Status(indice.row());
            if (const TkoResumoDevolucoes* r = Devolucao(indice.row()); status == kStatusRecebido && r != nullptr) {
                return CorDaSituacao(*r);
            }
            if (status == kStatusPendente) {
                return kAmarelo;
            }
            if (status == kStatusContingencia) {
                return CorDaContingencia();
            }
            if (status == kStatusRecebido) {
                return kVerde;
            }
            if (status == 0) {
                return QColor(Qt::white);
            }
            if (status == kStatusNaoConfirmado) {
                return kCinza;
            }
            return kVermelho;
        }
        if (papel == Qt::ForegroundRole) {
            return QColor(Qt::black);
        }
        // A test charge says so on its own row, in words, wherever the operator looks.
        if (Homologacao(indice.row())) {
            if (papel == Qt::DisplayRole && EhColuna(indice.column(), "comentario")) {
                return QString::fromUtf8(kMarcaHomologacao.data(), static_cast<qsizetype>(kMarcaHomologacao.size())) +
                       QStringLiteral(" · ") + QIdentityProxyModel::data(indice, papel).toString();
            }
            if (papel == Qt::ToolTipRole && !EhColuna(indice.column(), "status_int")) {
                return QString::fromUtf8(kMarcaHomologacao.data(), static_cast<qsizetype>(kMarcaHomologacao.size()));
            }
            if (papel == Qt::FontRole) {
                QFont f = QIdentityProxyModel::data(indice, papel).value<QFont>();
                f.setItalic(true);
                return f;
            }
        }
        // The grid marks it "Contingência" in the status column's width; the tip and the banner say it waits.
        if (papel == Qt::ToolTipRole && EhColunaStatus(indice.column()) &&
            Status(indice.row()) == kStatusContingencia) {
            return QString::fromUtf8(kTextoContingenciaAguardando);
        }
        if ((papel == Qt::DisplayRole || papel == Qt::ToolTipRole) && EhColunaStatus(indice.column()) &&
            Status(indice.row()) == kStatusRecebido) {
            if (const TkoResumoDevolucoes* r = Devolucao(indice.row())) {
                return papel == Qt::DisplayRole ? TextoSituacao(*r) : TextoBannerDevolucao(*r);
            }
        }
        if (papel == Qt::ToolTipRole) {
            // A text the column is too narrow for is elided on screen; the pointer shows it whole.
            return QIdentityProxyModel::data(indice, Qt::DisplayRole);
        }
        return QIdentityProxyModel::data(indice, papel);
    }

private:
    std::int64_t Status(int linha) const
    {
        const auto v = FTabela.ValorEm(linha, FCampoStatus);
        const std::int64_t* s = std::get_if<std::int64_t>(&v);
        return s != nullptr ? *s : 0;
    }

    const TkoResumoDevolucoes* Devolucao(int linha) const
    {
        if (FDevolucoes.empty()) {
            return nullptr;
        }
        const auto v = FTabela.ValorEm(linha, FCampoPK);
        const std::string* pk = std::get_if<std::string>(&v);
        if (pk == nullptr) {
            return nullptr;
        }
        const auto achado = FDevolucoes.find(*pk);
        return achado == FDevolucoes.end() ? nullptr : &achado->second;
    }

    bool EhColunaStatus(int coluna) const { return EhColuna(coluna, "status_int"); }

    bool EhColuna(int coluna, const char* campo) const
    {
        const auto* modelo = static_cast<const TkoModeloTabela*>(sourceModel());
        return modelo != nullptr && coluna == modelo->ColunaDoCampo(campo);
    }

    bool Homologacao(int linha) const
    {
        const auto v = FTabela.ValorEm(linha, FCampoAmbiente);
        const std::int64_t* a = std::get_if<std::int64_t>(&v);
        return a != nullptr && EmHomologacao(static_cast<int>(*a));
    }

    TkoTabela& FTabela;
    const std::map<std::string, TkoResumoDevolucoes>& FDevolucoes;
    int FCampoStatus = 0;
    int FCampoPK = 0;
    int FCampoAmbiente = 0;
};

// The row numbers' header, whose width AjustarLargurasGrid fixes for the largest number the grid shows: it
// does not measure the number of every row (twice, before the first frame) for a width it will not take.
class TkoCabecalhoLinhas : public QHeaderView
{
public:
    explicit TkoCabecalhoLinhas(QWidget* pai) : QHeaderView(Qt::Vertical, pai)
    {
        // As the table's own row header.
        setSectionsClickable(true);
        setHighlightSections(true);
    }

    QSize sizeHint() const override
    {
        if (minimumWidth() > 0 && minimumWidth() == maximumWidth()) {
            return {minimumWidth(), defaultSectionSize()};
        }
        return QHeaderView::sizeHint();
    }
};

struct TColunaGrid
{
    const char* Campo;
    const char* Titulo;
    int Largura;
};

constexpr TColunaGrid kColunas[] = {{"codmeio_int", "Meio Pgto.", 107},
                                    {"datahora", "Data/Hora", 120},
                                    {"valor", "Valor", 69},
                                    {"comentario", "Comentario", 307},
                                    {"status_int", "Status", 119}};

// The payment methods' names the grid shows whole: the stored ones and the demonstration's, the longest cut
// where a long name would take the comment's room (it is elided, whole in the tooltip).
QStringList NomesDosMeios(const TkoMeios& meios)
{
    constexpr int kMaiorNome = 18;
    QStringList nomes{QStringLiteral("Demonstração")};
    for (const auto& meio : meios) {
        nomes << QString::fromStdString(meio->Descricao).left(kMaiorNome);
    }
    return nomes;
}

// Every text the status column shows: a charge's status or what its refunds came to.
QStringList TextosDeStatus()
{
    QStringList textos;
    auto juntar = [&textos](std::string_view nome) {
        textos << QString::fromUtf8(nome.data(), static_cast<qsizetype>(nome.size()));
    };
    for (int status = kStatusPendente; status <= kStatusContingencia; ++status) {
        juntar(NomeDoStatus(status));
    }
    for (auto s : {TkoSituacaoDevolucao::sdEmProcessamento, TkoSituacaoDevolucao::sdParcial,
                   TkoSituacaoDevolucao::sdDevolvido, TkoSituacaoDevolucao::sdNaoRealizada,
                   TkoSituacaoDevolucao::sdDevolvidoBanco, TkoSituacaoDevolucao::sdValorDiferente}) {
        juntar(NomeDaSituacao(s));
    }
    return textos;
}

} // namespace

TFrmPIX::TFrmPIX(TkoTelasPrincipal telas, QWidget* parent) : QMainWindow(parent), FTelas(std::move(telas))
{
    FDemo = LerConfigSim(config::wDemo);

    FCliEmpresa = TkoClients::CriaCliEmpresa();
    FCliTransacao = TkoClients::CriaCliTransacao();
    FCliTransacoes = TkoClients::CriaCliTransacoes();
    FCliStatus = TkoClients::CriaCliStatus();
    FCliMeios = TkoClients::CriaCliMeioPgto();

    FCliTransacao->Close();
    FCliTransacoes->Close();
    DefinirLookup(*FCliTransacoes, *FCliStatus, "status", true, "descricao", "codstatus");
    DefinirLookup(*FCliTransacoes, *FCliMeios, "codmeio", false, "descricao", "cod");
    FCliTransacao->Open();
    FCliTransacoes->Open();
    for (int i = 0; i < FCliTransacoes->FieldCount(); ++i) {
        FCliTransacoes->Field(i).SetVisible(false);
    }
    for (const auto& c : kColunas) {
        auto& campo = FCliTransacoes->FieldByName(c.Campo);
        campo.SetVisible(true);
        campo.SetDisplayLabel(c.Titulo);
    }
    FCliTransacoes->FieldByName("valor").SetDisplayFormat("#,0.00");
    // Counters that share a server see which of them made each charge.
    FCliTransacoes->FieldByName("caixa").SetVisible(TkoSQLite::NoServidor());
    FCliTransacoes->FieldByName("caixa").SetDisplayLabel("Caixa");

    TkoCadIni cadIni;
    cadIni.Demo = FDemo;
    cadIni.Executar();

    {
        TkoSQLite banco;
        banco.CarregarEmpresa(*FCliEmpresa);
        banco.CarregarMeioPgto(FMeios, false);
        banco.CarregarMeioPgto(*FCliMeios, false);
        const auto filtro = FiltroDaGrade();
        banco.CarregarTransacoes(*FCliTransacoes, filtro.Texto, filtro.Parametros);
        CarregarDevolucoesDaGrade(banco);
    }
    FCliTransacoes->First();
    EscolherLinhaInicial();

    IniciarImagens();
    Construir();

    if (FMeios.GetCount() == 1) {
        DefinirMeio(FMeios.GetIndice(0)->Cod);
    }
    else if (const std::string ultimo = LerConfig(config::wUltimoMeio);
             !ultimo.empty() &&
             std::any_of(FMeios.begin(), FMeios.end(), [&ultimo](const auto& m) { return m->Cod == ultimo; })) {
        DefinirMeio(ultimo);
    }
    FSituacao = TkoSituacao::kotBrowse;
    DefinirEstadoControles();
    MostrarLinhaAtual();

    TimerElapsed = new QTimer(this);
    TimerElapsed->setObjectName("TimerElapsed");
    TimerElapsed->setInterval(50);
    connect(TimerElapsed, &QTimer::timeout, this, &TFrmPIX::TimerElapsedTimer);
    TimerElapsed->start();
    DefinirJanelaDosAlertas(this);
    if (!FDemo) {
        new TkoAvisoCertificados(this); // owned by the window
    }
}

TFrmPIX::~TFrmPIX()
{
    PararMonitor();
    // The views go before the tables they show.
    delete dbGridTransacoes;
    dbGridTransacoes = nullptr;
    delete FModelo;
    FModelo = nullptr;
    delete dbValor;
    delete dbMensagem;
    dbValor = dbMensagem = nullptr;
}

void TFrmPIX::Construir()
{
    plataforma::AguardarFontes(); // the font configuration read ahead at start, taken before the first text
    setWindowTitle(QStringLiteral("Tecoro - Varenta"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFont(Verdana(12));

    auto* centro = new QWidget(this);
    centro->setObjectName("centro");
    centro->setFixedSize(894, 530);
    centro->setAutoFillBackground(true);
    QPalette pc = centro->palette();
    pc.setColor(QPalette::Window, Qt::white);
    centro->setPalette(pc);
    setCentralWidget(centro);
    centro->installEventFilter(this); // its first paint starts the work the first frame does without

    // 1. Status banner and countdown.
    PnStatus = Painel(centro, {0, 0, 894, 39}, palette().color(QPalette::Highlight));
    PnStatus->setObjectName("PnStatus");
    LbStatus = Rotulo(PnStatus, QString(), {8, 0, 700, 39}, 29, Qt::white);
    LbStatus->setObjectName("LbStatus");
    LbTimer = Rotulo(PnStatus, QStringLiteral("00:00:00"), {700, 0, 186, 39}, 19, kMarinho, true);
    LbTimer->setObjectName("LbTimer");
    LbTimer->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LbTimer->hide();

    // 2. Left part of the middle band.
    ImgLogo = new QLabel(centro);
    ImgLogo->setObjectName("ImgLogo");
    ImgLogo->setAccessibleName(QStringLiteral("Logotipo; clique para abrir o site"));
    ImgLogo->setGeometry(4, 41, 400, 140);
    ImgLogo->setCursor(Qt::PointingHandCursor);
    ImgLogo->installEventFilter(this);

    LbDemo = Rotulo(centro, QStringLiteral("Demonstração"), {336, 41, 236, 36}, 29, Qt::red, true);
    LbDemo->setObjectName("LbDemo");
    LbDemo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LbDemo->hide();
    LbContato =
        Rotulo(centro, QString::fromStdString(LerConfig(config::wContatoFabricante)), {8, 183, 400, 14}, 11, kMarinho);
    LbContato->setObjectName("LbContato");

    PnCobranca = Painel(centro, {4, 199, 565, 120}, kAzulCobranca);
    PnCobranca->setObjectName("PnCobranca");
    LbDescrMeio = Rotulo(PnCobranca, QStringLiteral("-"), {8, 4, 549, 22}, 16, Qt::white, true);
    LbDescrMeio->setObjectName("LbDescrMeio");
    LbDescrMeio->setAccessibleDescription(QStringLiteral("Meio de pagamento; clique para trocar (F10)"));
    LbDescrMeio->setCursor(Qt::PointingHandCursor);
    LbDescrMeio->installEventFilter(this);
    Rotulo(PnCobranca, QStringLiteral("Valor:"), {8, 34, 100, 24}, 14, Qt::white);
    Rotulo(PnCobranca, QStringLiteral("Comentário:"), {8, 64, 100, 24}, 14, Qt::white);
    dbValor = new TkoEditCampo(*FCliTransacao, "valor", PnCobranca);
    dbValor->setObjectName("dbValor");
    dbValor->setAccessibleName(QStringLiteral("Valor"));
    dbValor->setFont(Verdana(15, true));
    // Wide enough for the largest amount a charge may have, whole.
    dbValor->setGeometry(
        110, 32,
        std::max(140, QFontMetrics(dbValor->font()).horizontalAdvance(QStringLiteral("9.999.999.999,99")) + 16), 26);
    dbValor->setAlignment(Qt::AlignRight);
    dbValor->installEventFilter(this);
    dbMensagem = new TkoEditCampo(*FCliTransacao, "mensagem", PnCobranca);
    dbMensagem->setObjectName("dbMensagem");
    dbMensagem->setAccessibleName(QStringLiteral("Comentário"));
    dbMensagem->setGeometry(110, 62, 360, 26);
    dbMensagem->setFont(Verdana(13));
    dbMensagem->installEventFilter(this);
    // The charge keeps what the field holds: the box takes no more, and says how much is left as it fills.
    const int maxComentario = FCliTransacao->FieldByName("mensagem").Size();
    dbMensagem->setMaxLength(maxComentario);
    LbLimiteComentario = Rotulo(PnCobranca, QString(), {290, 90, 180, 18}, 12, Qt::white);
    LbLimiteComentario->setObjectName("LbLimiteComentario");
    LbLimiteComentario->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LbLimiteComentario->hide();
    connect(dbMensagem, &QLineEdit::textChanged, this, [this, maxComentario](const QString& texto) {
        const auto n = texto.size();
        LbLimiteComentario->setText(n >= maxComentario
                                        ? QStringLiteral("limite de %1 caracteres").arg(maxComentario)
                                        : QStringLiteral("%1 de %2 caracteres").arg(n).arg(maxComentario));
        QPalette p = LbLimiteComentario->palette();
        p.setColor(QPalette::WindowText, n >= maxComentario ? QColor(255, 200, 0) : QColor(Qt::white));
        LbLimiteComentario->setPalette(p);
    });
    btWhatsApp = new QPushButton(PnCobranca);
    btWhatsApp->setObjectName("btWhatsApp");
    btWhatsApp->setAccessibleName(QStringLiteral("Enviar por WhatsApp"));
    btWhatsApp->setGeometry(482, 44, 32, 32);
    btWhatsApp->setIconSize({32, 32});
    btWhatsApp->setFlat(true);
    btWhatsApp->setCursor(Qt::PointingHandCursor);
    btWhatsApp->setToolTip(QStringLiteral("Enviar o Pix Copia e Cola por WhatsApp"));
    connect(btWhatsApp, &QPushButton::clicked, this, Protegido(this, &TFrmPIX::btWhatsAppClick));
    btCopiaECola = new QPushButton(PnCobranca);
    btCopiaECola->setObjectName("btCopiaECola");
    btCopiaECola->setAccessibleName(QStringLiteral("Copiar o Pix Copia e Cola"));
    btCopiaECola->setGeometry(522, 44, 32, 32);
    btCopiaECola->setIconSize({32, 32});
    btCopiaECola->setFlat(true);
    btCopiaECola->setCursor(Qt::PointingHandCursor);
    btCopiaECola->setToolTip(QStringLiteral("Copiar o Pix Copia e Cola"));
    connect(btCopiaECola, &QPushButton::clicked, this, Protegido(this, &TFrmPIX::btCopiaEColaClick));
    LbCamera = Rotulo(PnCobranca, QStringLiteral("Escaneie o QRCode com a câmera do seu celular ->"), {8, 94, 549, 22},
                      14, Qt::yellow, true);
    LbCamera->setObjectName("LbCamera");
    LbCamera->hide();

    struct TBotao
    {
        QPushButton*& Botao;
        const char* Nome;
        const char* Texto;
        void (TFrmPIX::*Acao)();
    };
    const TBotao botoes[] = {{btNovo, "btNovo", "&Novo", &TFrmPIX::btNovoClick},
                             {btCriar, "btCriar", "&Criar QRCode", &TFrmPIX::btCriarClick},
                             {btImprimir, "btImprimir", "&Imprimir", &TFrmPIX::btImprimirClick},
                             {btCancelar, "btCancelar", "Canc&elar", &TFrmPIX::btCancelarClick}};
    int x = 4;
    for (const auto& b : botoes) {
        b.Botao = new QPushButton(QString::fromUtf8(b.Texto), centro);
        b.Botao->setObjectName(b.Nome);
        b.Botao->setGeometry(x, 323, 136, 34);
        b.Botao->setFont(Verdana(14, true));
        connect(b.Botao, &QPushButton::clicked, this, Protegido(this, b.Acao));
        x += 143;
    }

    // 3. Right part: the QR code over the maker's address.
    PnQRCode = Painel(centro, {573, 39, 321, 322}, kCinzaQR);
    PnQRCode->setObjectName("PnQRCode");
    LbSite = Rotulo(PnQRCode, "[ " + QString::fromStdString(LerConfig(config::wSiteFabricante)) + " ]",
                    {0, 0, 321, 322}, 13, Qt::white);
    LbSite->setAlignment(Qt::AlignCenter);
    imgQrCode = new QLabel(PnQRCode);
    imgQrCode->setObjectName("imgQrCode");
    imgQrCode->setGeometry(2, 3, 316, 316);
    imgQrCode->setAlignment(Qt::AlignCenter);
    imgQrCode->hide();
    // Below the code, never over it: the quiet zone and the modules stay whole.
    LbHomologacaoQR =
        Rotulo(PnQRCode, QString::fromUtf8(kMarcaHomologacao.data(), static_cast<qsizetype>(kMarcaHomologacao.size())),
               {2, 276, 316, 44}, 15, Qt::white, true);
    LbHomologacaoQR->setObjectName("LbHomologacaoQR");
    LbHomologacaoQR->setAlignment(Qt::AlignCenter);
    LbHomologacaoQR->setWordWrap(true);
    LbHomologacaoQR->setAutoFillBackground(true);
    {
        QPalette p = LbHomologacaoQR->palette();
        p.setColor(QPalette::Window, QColor(0xB0, 0x00, 0x20));
        LbHomologacaoQR->setPalette(p);
    }
    LbHomologacaoQR->hide();

    // 4. The transactions grid.
    dbGridTransacoes = new QTableView(centro);
    dbGridTransacoes->setObjectName("dbGridTransacoes");
    dbGridTransacoes->setAccessibleName(QStringLiteral("Cobranças"));
    dbGridTransacoes->setVerticalHeader(new TkoCabecalhoLinhas(dbGridTransacoes));
    dbGridTransacoes->setGeometry(0, 361, 894, 169);
    dbGridTransacoes->setFont(Verdana(16));
    dbGridTransacoes->horizontalHeader()->setFont(Verdana(17));
    dbGridTransacoes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbGridTransacoes->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbGridTransacoes->setSelectionMode(QAbstractItemView::SingleSelection);
    dbGridTransacoes->setShowGrid(true);
    dbGridTransacoes->verticalHeader()->setDefaultSectionSize(22);
    dbGridTransacoes->verticalHeader()->setFixedWidth(14);
    dbGridTransacoes->horizontalHeader()->setSectionsMovable(true);
    dbGridTransacoes->horizontalHeader()->setHighlightSections(false);
    QPalette pg = dbGridTransacoes->palette();
    pg.setColor(QPalette::Highlight, kMarinho);
    pg.setColor(QPalette::HighlightedText, Qt::white);
    dbGridTransacoes->setPalette(pg);
    FModelo = new TkoModeloTabela(*FCliTransacoes, this);
    auto* cores = new TkoCoresPorStatus(*FCliTransacoes, FDevolucoes, this);
    cores->setSourceModel(FModelo);
    dbGridTransacoes->setModel(cores);
    for (int i = 0; i < static_cast<int>(std::size(kColunas)); ++i) {
        dbGridTransacoes->setColumnWidth(i, kColunas[i].Largura);
    }
    AjustarLargurasGrid(
        *dbGridTransacoes,
        {{0, NomesDosMeios(FMeios)}, {1, {MaiorDataHoraGrid()}}, {2, {MaiorValorGrid()}}, {4, TextosDeStatus()}}, 3);
    connect(dbGridTransacoes->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& atual) {
                Protegido([this, atual] {
                    if (atual.isValid() && atual.row() != FCliTransacoes->Linha()) {
                        FCliTransacoes->MoveTo(atual.row());
                    }
                    else if (atual.isValid() && (FSemLinha || FLinhaEscolhida)) {
                        // the operator chose the row the table already stood on
                        FSemLinha = false;
                        FLinhaEscolhida = false;
                        MostrarLinhaAtual();
                    }
                })();
            });
    connect(FModelo, &TkoModeloTabela::LinhaAtualMudou, this, [this](int linha) {
        Protegido([this, linha] {
            if (linha >= 0 && !FSemLinha && dbGridTransacoes->currentIndex().row() != linha) {
                dbGridTransacoes->setCurrentIndex(dbGridTransacoes->model()->index(linha, 0));
            }
            MostrarLinhaAtual();
        })();
    });
    dbGridTransacoes->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* salvarGrid = new QAction(QStringLiteral("&Salvar Grid"), dbGridTransacoes);
    salvarGrid->setObjectName("actSalvarGrid");
    connect(salvarGrid, &QAction::triggered, this, Protegido(this, &TFrmPIX::SalvarGridClick));
    dbGridTransacoes->addAction(salvarGrid);
    if (FCliTransacoes->RecordCount() > 0 && !FSemLinha) {
        dbGridTransacoes->setCurrentIndex(dbGridTransacoes->model()->index(FCliTransacoes->Linha(), 0));
    }
    dbGridTransacoes->viewport()->installEventFilter(this);
    dbGridTransacoes->installEventFilter(this);

    ConstruirMenu();
    PrepararTeclado();
    adjustSize();
    setFixedSize(sizeHint());
    if (const QScreen* tela = QGuiApplication::primaryScreen()) {
        move(tela->availableGeometry().center() - rect().center());
    }
}

void TFrmPIX::ConstruirMenu()
{
    auto acao = [this](QMenu* menu, const QString& texto, const char* nome, auto funcao) {
        QAction* a = menu->addAction(texto);
        a->setObjectName(nome);
        connect(a, &QAction::triggered, this, Protegido(funcao));
        return a;
    };
    QMenu* util = menuBar()->addMenu(QStringLiteral("&Utilitários"));
    acao(util, QStringLiteral("&Atualizar"), "actAtualizar", [this] {
        AtualizarTransacoes();
    })->setShortcut(Qt::Key_F5);
    QAction* todos =
        acao(util, QStringLiteral("&Mostrar todos os caixas"), "actTodosCaixas", [this] { AtualizarTransacoes(); });
    todos->setCheckable(true);
    FTodosCaixas = todos;
    util->addSeparator();
    acao(util, QStringLiteral("Selecionar meio de &Pagamento"), "actSelecionarMeio", [this] {
        SelecionarMeio();
    })->setShortcut(Qt::Key_F10);
    acao(util, QStringLiteral("&Devolver"), "actDevolver", [this] { btDevolverClick(); })->setShortcut(Qt::Key_F8);
    QMenu* rel = menuBar()->addMenu(QStringLiteral("&Relatórios"));
    acao(rel, QStringLiteral("&Lista de Conferência"), "actLista", [this] { ListaClick(); });
    acao(rel, QStringLiteral("&Conciliação com o banco"), "actConciliacao", [this] { ConciliacaoClick(); });
    QMenu* conf = menuBar()->addMenu(QStringLiteral("C&onfiguração")); // Alt+C is "Criar QRCode"
    acao(conf, QStringLiteral("Configurar &meios de pagamento"), "actConfigurar", [this] { ConfigurarClick(); });
    acao(conf, QStringLiteral("Configurar &Impressora"), "actImpressora", [this] {
        if (FTelas.ConfigurarImpressora) {
            FTelas.ConfigurarImpressora();
        }
        else {
            Avisar("Função ainda não disponível.");
        }
    });
    acao(conf, QStringLiteral("Configurar &Senha Mestre"), "actSenha", [this] {
        if (FTelas.TrocarSenha) {
            FTelas.TrocarSenha();
        }
        else {
            Avisar("Função ainda não disponível.");
        }
    });
    acao(conf, QStringLiteral("&Tamanho do texto"), "actTamanhoTexto", [this] {
        const auto escolhido = PerguntarTamanhoTexto(this, LerConfigInteiro(config::wTamanhoTexto));
        if (escolhido) {
            GravarConfig(config::wTamanhoTexto, std::to_string(*escolhido));
            Avisar("O novo tamanho do texto vale a partir da próxima abertura do Tecoro.");
        }
    });
    QAction* sair = menuBar()->addAction(QStringLiteral("&Sair"));
    sair->setObjectName("actSair");
    connect(sair, &QAction::triggered, this, Protegido(this, &TFrmPIX::SairClick));
}

void TFrmPIX::showEvent(QShowEvent* evento)
{
    QMainWindow::showEvent(evento);
    if (!FAtivado) {
        FAtivado = true;
        // Normally the first paint starts it; this covers a window that is shown but never painted.
        QTimer::singleShot(kAtivacaoSemPinturaMs, this, &TFrmPIX::PrimeiraAtivacao);
    }
}

void TFrmPIX::CarregarImagens()
{
    // Drawn at build time at the size shown, the icons also at twice that for a high-density screen. Read as PNG by
    // name: an icon made from a file name would first try every image reader installed on its contents.
    FLogo =
        QImage(QStringLiteral(":/tecoro/imagens/logo.png"), "PNG").convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ImgLogo->setPixmap(QPixmap::fromImage(FLogo));
    const auto icone = [](const char* nome) {
        QIcon i;
        for (const char* tamanho : {"", "@2x"}) {
            i.addPixmap(QPixmap(
                QStringLiteral(":/tecoro/imagens/%1%2.png").arg(QLatin1String(nome), QLatin1String(tamanho)), "PNG"));
        }
        return i;
    };
    btWhatsApp->setIcon(icone("whatsapp"));
    btCopiaECola->setIcon(icone("copiar"));
}

// Runs once the window is on screen, so the settings screen opens over it; what the first frame does not
// need waits for it: the pictures, the purge of old rows and the monitor's first load.
void TFrmPIX::PrimeiraAtivacao()
{
    if (FPrimeiraAtivacaoFeita) {
        return;
    }
    FPrimeiraAtivacaoFeita = true;
    CarregarImagens();
    try {
        TkoSQLite banco;
        banco.DeletarTransacoes();
    }
    catch (const std::exception& e) {
        // The rows stay where they are and move at the next start; the counter must not lose its monitor.
        Avisar(std::string("Os lançamentos antigos não foram arquivados.\r\n") + e.what(), "&OK", "cor=VERMELHO");
    }
    AtualizarTransacoes();
    if (FDemo) {
        LbDemo->show();
    }
    else if (!ValidarCNPJ(FCliEmpresa->RecordCount() > 0 ? FCliEmpresa->FieldByName("cnpj").AsString() : "") ||
             FMeios.GetCount() == 0) {
        if (FTelas.ConfigurarMeios) {
            FSituacao = TkoSituacao::kotConfigurar;
            const bool gravou = FTelas.ConfigurarMeios();
            FSituacao = TkoSituacao::kotBrowse;
            if (gravou) {
                RecarregarCadastro();
            }
        }
    }
    // Shows what the monitor records while the next charge is typed; its style sheet waits for the first frame.
    // Over the logo and the contact line: away from the QR code and from the boxes being typed.
    FAvisoPagamento = new TkoAvisoDiscreto(centralWidget(), {4, 41, 565, 156});
    FThreadConsulta = std::make_unique<TkoConsultaCobranca>(FDemo, FabricaPixDin());
    LerLayoutGrid(*dbGridTransacoes, QString::fromStdString(PastaDoPrograma() + "grid.grd"));
}

void TFrmPIX::closeEvent(QCloseEvent* evento)
{
    if (!FSaidaConfirmada && !ConfirmarSaida(false)) {
        evento->ignore();
        return;
    }
    TimerElapsed->stop();
    PararMonitor();
    QMainWindow::closeEvent(evento);
}

void TFrmPIX::PararMonitor()
{
    if (FThreadConsulta) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        FThreadConsulta.reset(); // asks it to end and waits a bounded time for the pass in flight
        QApplication::restoreOverrideCursor();
    }
}

// The keys that move the grid's current row.
static bool MoveALinha(int tecla)
{
    return tecla == Qt::Key_Up || tecla == Qt::Key_Down || tecla == Qt::Key_PageUp || tecla == Qt::Key_PageDown ||
           tecla == Qt::Key_Home || tecla == Qt::Key_End;
}

bool TFrmPIX::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::Paint && objeto == centralWidget() && FAtivado && !FPrimeiraAtivacaoFeita) {
        QTimer::singleShot(0, this, &TFrmPIX::PrimeiraAtivacao);
    }
    if (FSemLinha && (evento->type() == QEvent::MouseButtonPress || evento->type() == QEvent::KeyPress) &&
        (objeto == dbGridTransacoes || objeto == dbGridTransacoes->viewport())) {
        // The operator picks a row (click on one, or a key that moves): from now on the grid's row is the one on
        // screen, shown as the grid moves to it; a row already current is shown once the press is handled.
        const bool escolhe =
            evento->type() == QEvent::MouseButtonPress
                ? objeto == dbGridTransacoes->viewport() &&
                      dbGridTransacoes->indexAt(static_cast<QMouseEvent*>(evento)->position().toPoint()).isValid()
                : MoveALinha(static_cast<QKeyEvent*>(evento)->key());
        if (escolhe) {
            FSemLinha = false;
            FLinhaEscolhida = true;
        }
        QTimer::singleShot(0, this, [this] {
            if (FLinhaEscolhida) {
                FLinhaEscolhida = false;
                MostrarLinhaAtual();
                return;
            }
            if (FSemLinha && dbGridTransacoes->currentIndex().isValid()) {
                FSemLinha = false;
                MostrarLinhaAtual();
            }
        });
    }
    if (evento->type() == QEvent::MouseButtonRelease) {
        if (objeto == ImgLogo) {
            Protegido([] { plataforma::AbrirEndereco(LerConfig(config::wSiteFabricante)); })();
            return true;
        }
        if (objeto == LbDescrMeio) {
            Protegido(this, &TFrmPIX::SelecionarMeio)();
            return true;
        }
    }
    if (evento->type() == QEvent::KeyPress && (objeto == dbValor || objeto == dbMensagem)) {
        const auto* tecla = static_cast<QKeyEvent*>(evento);
        // Alt with a letter is a command, never text, even when the command cannot run now (Alt+N while a
        // charge is typed). Ctrl+Alt stays text: it is AltGr on some keyboards.
        if ((tecla->modifiers() & Qt::AltModifier) && !(tecla->modifiers() & Qt::ControlModifier) &&
            !tecla->text().isEmpty()) {
            return true;
        }
        if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) {
            static_cast<TkoEditCampo*>(objeto)->Gravar();
            if (objeto == dbMensagem) {
                btCriarClick(); // the last box: the charge is complete
            }
            else {
                focusNextChild();
            }
            return true;
        }
    }
    return QMainWindow::eventFilter(objeto, evento);
}

void TFrmPIX::DefinirEsperaMonitor(int tentativas, int intervaloMs)
{
    FEsperaTentativas = tentativas;
    FEsperaIntervaloMs = intervaloMs;
}

bool TFrmPIX::AguardarMonitor()
{
    if (!FThreadConsulta) {
        return true; // nothing runs beside the window yet
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool emEspera = false;
    for (int i = 0; i < FEsperaTentativas; ++i) {
        if (FThreadConsulta->EmEspera()) {
            emEspera = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(FEsperaIntervaloMs));
    }
    QApplication::restoreOverrideCursor();
    return emEspera;
}

void TFrmPIX::AtualizarTransacoes()
{
    const std::string pk = TextoAtual("pk");
    {
        TkoSQLite banco;
        const auto filtro = FiltroDaGrade();
        banco.CarregarTransacoes(*FCliTransacoes, filtro.Texto, filtro.Parametros);
        CarregarDevolucoesDaGrade(banco);
    }
    FCliTransacoes->First();
    if (!pk.empty()) {
        MoverParaPK(pk);
    }
    MostrarLinhaAtual();
}

TkoFiltroSQL TFrmPIX::FiltroDaGrade() const
{
    const bool todos = FTodosCaixas != nullptr && FTodosCaixas->isChecked();
    return FiltroTransacoes(Agora(), todos ? std::string() : TkoSQLite::CaixaAtual());
}

bool TFrmPIX::MoverParaPK(const std::string& pk)
{
    FSemLinha = false;
    return FCliTransacoes->Locate("pk", TkoValor{pk});
}

// At start the first banner must not be an old charge's end, red or green: the newest charge still awaited
// (payable, a contingency code still in its time, or a create the PSP has not confirmed yet) is shown, else none.
void TFrmPIX::EscolherLinhaInicial()
{
    const TDataHora agora = Agora();
    for (int linha = 0; linha < FCliTransacoes->RecordCount(); ++linha) {
        FCliTransacoes->MoveTo(linha);
        const auto status = FCliTransacoes->FieldByName("status").AsInteger();
        const bool noPrazo = FCliTransacoes->FieldByName("dataexpiracao").AsDataHora() > agora;
        if (status == kStatusNaoConfirmado ||
            ((status == kStatusPendente || status == kStatusContingencia) && noPrazo)) {
            FSemLinha = false;
            return;
        }
    }
    FCliTransacoes->First();
    FSemLinha = FCliTransacoes->RecordCount() > 0;
}

void TFrmPIX::VoltarConsulta()
{
    FSituacao = TkoSituacao::kotBrowse;
    DefinirEstadoControles();
    MostrarLinhaAtual();
}

void TFrmPIX::DefinirEstadoControles()
{
    const bool novo = FSituacao == TkoSituacao::kotNovo;
    dbGridTransacoes->setEnabled(!novo);
    btNovo->setEnabled(!novo);
    dbValor->setEnabled(novo);
    dbMensagem->setEnabled(novo);
    btCriar->setEnabled(novo);
    LbLimiteComentario->setVisible(novo);
    if (!novo) {
        dbMensagem->setCursorPosition(0);
    }
    btImprimir->setEnabled(!novo);
    btWhatsApp->setEnabled(!novo);
    btCopiaECola->setEnabled(!novo);
    btCancelar->setEnabled(true);
}

int TFrmPIX::StatusAtual() const
{
    if (FCliTransacoes->RecordCount() == 0 || FSemLinha) {
        return 0;
    }
    auto& campo = FCliTransacoes->FieldByName("status");
    return campo.IsNull() ? 0 : static_cast<int>(campo.AsInteger());
}

std::string TFrmPIX::TextoAtual(const char* campo) const
{
    if (FCliTransacoes->RecordCount() == 0 || FSemLinha) {
        return {};
    }
    return FCliTransacoes->FieldByName(campo).AsString();
}

bool TFrmPIX::HomologacaoNaTela() const
{
    if (FSituacao == TkoSituacao::kotNovo) {
        for (const auto& m : FMeios) {
            if (m->Cod == FCod) {
                return EmHomologacao(m->Ambiente);
            }
        }
        return false;
    }
    return FCliTransacoes->RecordCount() > 0 &&
           EmHomologacao(static_cast<int>(FCliTransacoes->FieldByName("ambiente").AsInteger()));
}

void TFrmPIX::DefinirBanner(const QString& texto, const QColor& fundo, const QColor& letra)
{
    // A test charge's banner keeps its status and says, on a second line, that no money moves.
    const bool homologacao = HomologacaoNaTela();
    QFont fonte = LbStatus->font();
    fonte.setPixelSize(homologacao ? 15 : 29);
    LbStatus->setFont(fonte);
    LbStatus->setText(
        homologacao ? texto + QLatin1Char('\n') +
                          QString::fromUtf8(kMarcaHomologacao.data(), static_cast<qsizetype>(kMarcaHomologacao.size()))
                    : texto);
    QPalette p = PnStatus->palette();
    p.setColor(QPalette::Window, fundo);
    PnStatus->setPalette(p);
    QPalette pl = LbStatus->palette();
    pl.setColor(QPalette::WindowText, letra);
    LbStatus->setPalette(pl);
}

void TFrmPIX::DefinirMeio(const std::string& cod)
{
    FCod = cod;
    if (TkoMeioPgto* meio = FMeios.GetCod(cod)) {
        LbDescrMeio->setText(QString::fromStdString(meio->Descricao));
    }
}

void TFrmPIX::MostrarQRCode(const std::string& texto)
{
    // A test charge's code gives room to its mark below it.
    const bool homologacao = HomologacaoNaTela();
    const int lado = homologacao ? 272 : 316;
    imgQrCode->setGeometry(2, 3, 316, lado);
    // Drawn at its final size, whole pixels per module: a reader that samples the grid finds every module.
    const QImage qr = DesenharQRCode(texto, lado);
    if (qr.isNull()) {
        LimparQRCode();
        return;
    }
    imgQrCode->setPixmap(QPixmap::fromImage(qr));
    imgQrCode->show();
    LbHomologacaoQR->setVisible(homologacao);
}

void TFrmPIX::LimparQRCode()
{
    imgQrCode->clear();
    imgQrCode->hide();
    LbHomologacaoQR->hide();
}

void TFrmPIX::MostrarLinhaAtual()
{
    if (FSituacao != TkoSituacao::kotBrowse || FCliTransacoes->RecordCount() == 0) {
        return;
    }
    if (FSemLinha) {
        // No row chosen yet: nothing on screen may be read as a charge.
        FCliTransacao->Edit();
        FCliTransacao->FieldByName("valor").SetAsMoeda(TkoMoeda());
        FCliTransacao->FieldByName("mensagem").Clear();
        FCliTransacao->Post();
        LbCamera->hide();
        LimparQRCode();
        DefinirBanner(QString(), palette().color(QPalette::Highlight), Qt::white);
        if (FThreadConsulta) {
            FThreadConsulta->DefinirNaTela(std::string());
        }
        return;
    }
    auto& atual = *FCliTransacoes;
    FCliTransacao->Edit();
    FCliTransacao->FieldByName("valor").SetAsMoeda(atual.FieldByName("valor").AsMoeda());
    FCliTransacao->FieldByName("mensagem").SetAsString(atual.FieldByName("comentario").AsString());
    FCliTransacao->Post();

    const std::string codMeio = atual.FieldByName("codmeio").AsString();
    if (!Aparar(codMeio).empty()) {
        if (TkoMeioPgto* meio = FMeios.GetCod(codMeio)) {
            LbDescrMeio->setText(QString::fromStdString(meio->Descricao));
        }
    }
    const int status = StatusAtual();
    FVencidaMostrada = false;
    if (FThreadConsulta) {
        // The charge whose QR the customer is looking at is checked first and most often.
        FThreadConsulta->DefinirNaTela(AguardaPagamento(status) && !Vencida() ? atual.FieldByName("pk").AsString()
                                                                              : std::string());
    }
    if (status == kStatusPendente && Vencida()) {
        MostrarVencida();
        return;
    }
    if (status == kStatusContingencia) {
        MostrarContingencia();
        return;
    }
    if (status == kStatusPendente) {
        MostrarQRCode(atual.FieldByName("qrcode").AsString());
        DefinirBanner(QStringLiteral("Aguardando Pagamento"), kAmarelo, Qt::black);
        LbCamera->setVisible(FDemo);
        return;
    }
    LbCamera->hide();
    LimparQRCode();
    if (status == kStatusRecebido && MostrarDevolucaoAtual()) {
        return;
    }
    if (status == kStatusRecebido) {
        DefinirBanner("PIX Recebido com sucesso: R$ " +
                          QString::fromStdString(atual.FieldByName("valor").AsMoeda().FormatarSemGrupo()),
                      kVerde, Qt::black);
    }
    else if (status == kStatusExpirado) {
        DefinirBanner(QStringLiteral("Expirado"), kVermelho, Qt::black);
    }
    else if (status == kStatusCancelado) {
        DefinirBanner(QStringLiteral("Cancelado"), kVermelho, Qt::black);
    }
    else if (status == kStatusNaoConfirmado) {
        // No QR code: nobody may pay a charge the PSP has not confirmed.
        DefinirBanner(QStringLiteral("Não confirmado"), kCinza, Qt::black);
    }
    else if (status == kStatusFalhou) {
        DefinirBanner(QStringLiteral("Falhou"), kVermelho, Qt::black);
    }
}

void TFrmPIX::TimerElapsedTimer()
{
    TratarConclusoes();
    InformarCliente();
    if (FSituacao == TkoSituacao::kotNovo) {
        LbTimer->hide(); // no pending charge is in view while the next one is typed
        return;
    }
    if (AguardaPagamento(StatusAtual())) {
        const TDataHora expira = FCliTransacoes->FieldByName("dataexpiracao").AsDataHora();
        const auto resta = std::chrono::duration_cast<std::chrono::seconds>(expira - Agora()).count();
        if (resta <= 0) {
            LbTimer->setText(QStringLiteral("00:00:00"));
            if (!FVencidaMostrada && FSituacao == TkoSituacao::kotBrowse) {
                if (StatusAtual() == kStatusContingencia) {
                    FVencidaMostrada = true;
                    MostrarContingencia();
                }
                else {
                    MostrarVencida();
                }
            }
        }
        else {
            const long long s = resta % 86400;
            LbTimer->setText(QString::asprintf("%02lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60));
        }
        LbTimer->show();
    }
    else {
        LbTimer->clear();
        LbTimer->hide();
    }
    if (FSituacao == TkoSituacao::kotBrowse && FThreadConsulta && FThreadConsulta->Qtde() > 0 &&
        FRitmoAtualizacao.PodeTentar(Agora())) {
        // Taken and zeroed in one step, so a completion counted meanwhile waits for the next tick.
        const int tomadas = FThreadConsulta->ZerarQuantidade();
        try {
            AtualizarTransacoes();
            FRitmoAtualizacao.Funcionou();
        }
        catch (const std::exception& e) {
            // Retried quietly with a growing pause: a damaged or locked store must not bury the window in
            // notices, one per tick.
            FThreadConsulta->DevolverQuantidade(tomadas);
            if (FRitmoAtualizacao.Falhou(Agora())) {
                TimerElapsed->stop();
                Avisar(e.what(), "&OK", "cor=VERMELHO");
                TimerElapsed->start();
            }
        }
    }
}

void TFrmPIX::SalvarGridClick()
{
    GravarLayoutGrid(*dbGridTransacoes, QString::fromStdString(PastaDoPrograma() + "grid.grd"));
}

} // namespace tecoro
