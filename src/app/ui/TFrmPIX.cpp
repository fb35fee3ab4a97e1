#include "app/ui/TFrmPIX.h"

#include "app/TkoConsultaCobranca.h"
#include "app/TkoPixDinCriarCobranca.h"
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

// The artwork lives in this static library; register it before the first window needs it.
static void IniciarImagens()
{
    Q_INIT_RESOURCE(imagens);
}

namespace tecoro {

using namespace aparencia;

namespace {

constexpr int kAtivacaoSemPinturaMs = 500;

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
        const TkoManterAberta umaConexao(banco.Conexao()); // seven reads
        banco.CarregarEmpresa(*FCliEmpresa);
        banco.CarregarMeioPgto(FMeios, false);
        banco.CarregarMeioPgto(*FCliMeios, false);
        const auto filtro = FiltroDaGrade();
        banco.CarregarTransacoes(*FCliTransacoes, filtro.Texto, filtro.Parametros);
        CarregarDevolucoesDaGrade(banco);
        // Moved once the window is up, and only when there is something to move; a failure to count is left to
        // the move, which tells it without keeping the window from opening.
        try {
            FArquivarAntigas = banco.TransacoesParaArquivar() > 0;
        }
        catch (const std::exception&) {
            FArquivarAntigas = true;
        }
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
        new TkoAvisoCertificados(this, &FMeios); // owned by the window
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
    // Drawn at build time at the size shown, the icons also at twice that for a high-density screen.
    FLogo = aparencia::Figura(QStringLiteral("logo"));
    ImgLogo->setPixmap(QPixmap::fromImage(FLogo));
    const auto icone = [](const char* nome) {
        QIcon i;
        for (const char* tamanho : {"", "@2x"}) {
            i.addPixmap(QPixmap::fromImage(aparencia::Figura(QLatin1String(nome) + QLatin1String(tamanho))));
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
    int arquivadas = 0;
    try {
        if (FArquivarAntigas) {
            TkoSQLite banco;
            arquivadas = banco.DeletarTransacoes();
        }
    }
    catch (const std::exception& e) {
        // The rows stay where they are and move at the next start; the counter must not lose its monitor.
        Avisar(std::string("Os lançamentos antigos não foram arquivados.\r\n") + e.what(), "&OK", "cor=VERMELHO");
    }
    // The grid was loaded with the window; it changes only when rows left for the archive.
    if (arquivadas > 0) {
        AtualizarTransacoes();
    }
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
        const TkoManterAberta umaConexao(banco.Conexao()); // three reads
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

} // namespace tecoro
