// The main window built: its parts, panel by panel, and its menu.
#include "app/TkoConsultaCobranca.h"
#include "app/TkoPixDinCriarCobranca.h"
#include "app/ui/TFrmPIX.h"
#include "app/ui/TkoAparenciaPIX.h"
#include "app/ui/TkoAvisoCertificados.h"
#include "app/ui/TkoAvisoDiscreto.h"
#include "app/ui/TkoExibicaoContingencia.h"
#include "app/ui/TkoExibicaoDevolucao.h"
#include "app/ui/TkoGradeCobrancas.h"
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

namespace tecoro {

using namespace aparencia;

void TFrmPIX::Construir()
{
    plataforma::AguardarFontes(); // the font configuration read ahead at start, taken before the first text
    setWindowTitle(QStringLiteral("Tecoro - Varenta"));
    // The flags list no maximize button; the window is pinned to its built size further down.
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

    // Each part is placed at fixed pixel rectangles inside the 894x530 centre, and they tile it:
    // status rows 0–39, the middle band 39–361 (left column up to x 569, QR panel from x 573) and
    // the grid 361–530.
    ConstruirStatus(centro);
    ConstruirCobranca(centro);
    ConstruirBotoes(centro);
    ConstruirQRCode(centro);
    ConstruirGrade(centro);

    // The menu and the keys come after every widget, because the menu's actions call handlers that
    // use those widgets.
    ConstruirMenu();
    PrepararTeclado();
    // adjustSize sizes the window to the fixed centre plus the menu bar, and setFixedSize then
    // locks that size so the absolute geometry above never has to stretch.
    adjustSize();
    setFixedSize(sizeHint());
    // primaryScreen can return null; the window then keeps its default position. Otherwise its
    // centre is moved onto the centre of the usable screen area.
    if (const QScreen* tela = QGuiApplication::primaryScreen()) {
        move(tela->availableGeometry().center() - rect().center());
    }
}

// The status banner and the countdown across the top.
void TFrmPIX::ConstruirStatus(QWidget* centro)
{
    // The banner takes the palette's Highlight colour, so its shade follows the active style.
    PnStatus = Painel(centro, {0, 0, 894, 39}, palette().color(QPalette::Highlight));
    PnStatus->setObjectName("PnStatus");
    LbStatus = Rotulo(PnStatus, QString(), {8, 0, 700, 39}, 29, Qt::white);
    LbStatus->setObjectName("LbStatus");
    LbTimer = Rotulo(PnStatus, QStringLiteral("00:00:00"), {700, 0, 186, 39}, 19, kMarinho, true);
    LbTimer->setObjectName("LbTimer");
    LbTimer->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The countdown starts hidden; building leaves only the empty status text in the banner.
    LbTimer->hide();
}

// The left part of the middle band: the logo, the demonstration mark, the maker's contact and the charge being typed
// or shown, with its sending buttons.
void TFrmPIX::ConstruirCobranca(QWidget* centro)
{
    ImgLogo = new QLabel(centro);
    ImgLogo->setObjectName("ImgLogo");
    ImgLogo->setAccessibleName(QStringLiteral("Logotipo; clique para abrir o site"));
    ImgLogo->setGeometry(4, 41, 400, 140);
    ImgLogo->setCursor(Qt::PointingHandCursor);
    // A QLabel has no click signal, so clicks on the logo reach this window's event filter
    // instead.
    ImgLogo->installEventFilter(this);

    // The demonstration mark sits over the logo's right edge and starts hidden.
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
    // As with the logo, clicks on the method's name are caught by this window's event filter.
    LbDescrMeio->installEventFilter(this);
    Rotulo(PnCobranca, QStringLiteral("Valor:"), {8, 34, 100, 24}, 14, Qt::white);
    Rotulo(PnCobranca, QStringLiteral("Comentário:"), {8, 64, 100, 24}, 14, Qt::white);
    // The edit boxes are bound to fields of FCliTransacao and dereference it, so that table must
    // exist before Construir runs.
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
    // The counter under the comment starts hidden, and the handler below only changes its text and
    // colour, not whether it shows.
    LbLimiteComentario = Rotulo(PnCobranca, QString(), {290, 90, 180, 18}, 12, Qt::white);
    LbLimiteComentario->setObjectName("LbLimiteComentario");
    LbLimiteComentario->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LbLimiteComentario->hide();
    // maxComentario is captured by value. For a limit of 60, typing 12 characters gives "12 de 60
    // caracteres" in white, and reaching 60 gives "limite de 60 caracteres" in yellow-orange.
    // Since setMaxLength stops typing at the limit, the >= test in practice means equal.
    connect(dbMensagem, &QLineEdit::textChanged, this, [this, maxComentario](const QString& texto) {
        const auto n = texto.size();
        LbLimiteComentario->setText(n >= maxComentario
                                        ? QStringLiteral("limite de %1 caracteres").arg(maxComentario)
                                        : QStringLiteral("%1 de %2 caracteres").arg(n).arg(maxComentario));
        QPalette p = LbLimiteComentario->palette();
        p.setColor(QPalette::WindowText, n >= maxComentario ? QColor(255, 200, 0) : QColor(Qt::white));
        LbLimiteComentario->setPalette(p);
    });
    // The two send buttons carry no text and get no icon here, only a 32x32 icon size.
    btWhatsApp = new QPushButton(PnCobranca);
    btWhatsApp->setObjectName("btWhatsApp");
    btWhatsApp->setAccessibleName(QStringLiteral("Enviar por WhatsApp"));
    btWhatsApp->setGeometry(482, 44, 32, 32);
    btWhatsApp->setIconSize({32, 32});
    btWhatsApp->setFlat(true);
    btWhatsApp->setCursor(Qt::PointingHandCursor);
    btWhatsApp->setToolTip(QStringLiteral("Enviar o Pix Copia e Cola por WhatsApp"));
    // The click goes through Protegido(this, member), the same form used for the command buttons
    // and the Sair action.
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
    // The camera hint starts hidden.
    LbCamera = Rotulo(PnCobranca, QStringLiteral("Escaneie o QRCode com a câmera do seu celular ->"), {8, 94, 549, 22},
                      14, Qt::yellow, true);
    LbCamera->setObjectName("LbCamera");
    LbCamera->hide();
}

// The four command buttons under the charge.
void TFrmPIX::ConstruirBotoes(QWidget* centro)
{
    // Botao is a reference to the window's own member pointer, so assigning through it fills
    // btNovo, btCriar, btImprimir and btCancelar themselves.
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
    // x runs 4, 147, 290 and 433. Each button is 136 wide with a 7-pixel gap, so the last one ends
    // at 569, the right edge of PnCobranca.
    int x = 4;
    for (const auto& b : botoes) {
        b.Botao = new QPushButton(QString::fromUtf8(b.Texto), centro);
        b.Botao->setObjectName(b.Nome);
        b.Botao->setGeometry(x, 323, 136, 34);
        b.Botao->setFont(Verdana(14, true));
        connect(b.Botao, &QPushButton::clicked, this, Protegido(this, b.Acao));
        x += 143;
    }
}

// The right part: the QR code over the maker's address, and the test charges' mark below it.
void TFrmPIX::ConstruirQRCode(QWidget* centro)
{
    // The panel fills the right column from x 573 to 894 and from y 39 to 361, beside the charge
    // and the buttons.
    PnQRCode = Painel(centro, {573, 39, 321, 322}, kCinzaQR);
    PnQRCode->setObjectName("PnQRCode");
    // The site text fills the whole panel. imgQrCode, created after it, is stacked above it, so
    // the address shows only while the code is hidden.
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
    // Without autoFillBackground the label would stay transparent, and the dark red Window colour
    // set below would never be painted.
    LbHomologacaoQR->setAutoFillBackground(true);
    {
        QPalette p = LbHomologacaoQR->palette();
        p.setColor(QPalette::Window, QColor(0xB0, 0x00, 0x20));
        LbHomologacaoQR->setPalette(p);
    }
    LbHomologacaoQR->hide();
}

// The grid of charges along the bottom, its colours, columns and the row the operator picks.
void TFrmPIX::ConstruirGrade(QWidget* centro)
{
    dbGridTransacoes = new QTableView(centro);
    dbGridTransacoes->setObjectName("dbGridTransacoes");
    dbGridTransacoes->setAccessibleName(QStringLiteral("Cobranças"));
    dbGridTransacoes->setVerticalHeader(new TkoCabecalhoLinhas(dbGridTransacoes));
    dbGridTransacoes->setGeometry(0, 361, 894, 169);
    dbGridTransacoes->setFont(Verdana(16));
    dbGridTransacoes->horizontalHeader()->setFont(Verdana(17));
    // Read-only, whole rows, one at a time: each selection names exactly one row of
    // FCliTransacoes.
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
    // The view shows the TkoCoresPorStatus proxy over FModelo, fed by FCliTransacoes and
    // FDevolucoes. The handlers below pass row numbers between the view and FCliTransacoes
    // unchanged, so the proxy must keep rows one-to-one.
    FModelo = new TkoModeloTabela(*FCliTransacoes, this);
    auto* cores = new TkoCoresPorStatus(*FCliTransacoes, FDevolucoes, this);
    cores->setSourceModel(FModelo);
    dbGridTransacoes->setModel(cores);
    // Widths from kColunas come first; AjustarLargurasGrid then sizes columns 0, 1, 2 and 4 from
    // sample texts (method names, the widest date-time, the widest value and the status texts),
    // with 3 passed as its own argument.
    for (int i = 0; i < static_cast<int>(std::size(kColunas)); ++i) {
        dbGridTransacoes->setColumnWidth(i, kColunas[i].Largura);
    }
    AjustarLargurasGrid(
        *dbGridTransacoes,
        {{0, NomesDosMeios(FMeios)}, {1, {MaiorDataHoraGrid()}}, {2, {MaiorValorGrid()}}, {4, TextosDeStatus()}}, 3);
    // When the operator picks a row other than the table's cursor, only MoveTo runs here. When the
    // pick lands on the row the cursor already holds, no move happens, so the flags are cleared
    // and the row is shown directly.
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
            // The view's index is set only when it differs, and never while FSemLinha is set. The
            // currentRowChanged this setting fires then finds the row equal to Linha(), so MoveTo
            // is not called again. MostrarLinhaAtual runs in every case, including a negative row.
            if (linha >= 0 && !FSemLinha && dbGridTransacoes->currentIndex().row() != linha) {
                dbGridTransacoes->setCurrentIndex(dbGridTransacoes->model()->index(linha, 0));
            }
            MostrarLinhaAtual();
        })();
    });
    // ActionsContextMenu makes a right-click list the view's own actions, here just Salvar Grid.
    dbGridTransacoes->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* salvarGrid = new QAction(QStringLiteral("&Salvar Grid"), dbGridTransacoes);
    salvarGrid->setObjectName("actSalvarGrid");
    connect(salvarGrid, &QAction::triggered, this, Protegido(this, &TFrmPIX::SalvarGridClick));
    dbGridTransacoes->addAction(salvarGrid);
    // The first row is selected only when there are rows and FSemLinha is clear. The
    // currentRowChanged this fires matches Linha(), so the cursor does not move.
    if (FCliTransacoes->RecordCount() > 0 && !FSemLinha) {
        dbGridTransacoes->setCurrentIndex(dbGridTransacoes->model()->index(FCliTransacoes->Linha(), 0));
    }
    // Mouse events arrive on the viewport and keys on the view itself, so both are filtered.
    dbGridTransacoes->viewport()->installEventFilter(this);
    dbGridTransacoes->installEventFilter(this);
}

// acao adds a named action, connects it through the one-argument Protegido form that wraps the
// lambdas here, and returns the action so a shortcut can be chained onto it.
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
    // Toggling the check only reloads the transactions; the action itself is kept in FTodosCaixas.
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
        // A screen callback left empty in FTelas gives a notice instead of a call; the same rule
        // holds for TrocarSenha below.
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
        // An empty answer leaves the setting untouched. Only a chosen size is written, and it
        // takes effect at the next start, since fonts are fixed when the window is built.
        const auto escolhido = PerguntarTamanhoTexto(this, LerConfigInteiro(config::wTamanhoTexto));
        if (escolhido) {
            GravarConfig(config::wTamanhoTexto, std::to_string(*escolhido));
            Avisar("O novo tamanho do texto vale a partir da próxima abertura do Tecoro.");
        }
    });
    // Sair sits directly on the menu bar as an action, with no submenu.
    QAction* sair = menuBar()->addAction(QStringLiteral("&Sair"));
    sair->setObjectName("actSair");
    connect(sair, &QAction::triggered, this, Protegido(this, &TFrmPIX::SairClick));
}

} // namespace tecoro
