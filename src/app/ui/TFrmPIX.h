// The main window: the transactions view, the status banner, the QR code and its countdown, the charge
// entry, and the commands of the counter. Window thread only; the charge monitor runs beside it and shares
// only the database file, its completion counter and the pause handshake.
#pragma once

#ifndef Q_MOC_RUN
#include "app/ui/TkoVistaCliente.h"
#include "domain/TDataHora.h"
#include "domain/TkoDevolucao.h"
#include "domain/TkoMeioPgto.h"
#include "domain/TkoRitmoDeFalhas.h"
#include "domain/TkoTabela.h"
#include "domain/TkoTransacao.h"
#endif

#include <QImage>
#include <QMainWindow>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class QLabel;
class QPushButton;
class QTableView;
class QTimer;
class QFrame;
class QAction;

namespace tecoro {

class TkoAvisoDiscreto;
class TkoCanalCobranca;
class TkoCanalDevolucao;
class TkoConsultaCobranca;
class TkoEditCampo;
class TkoModeloTabela;
struct TkoFiltroSQL;
class TkoSQLite;

enum class TkoSituacao { kotBrowse, kotNovo, kotCancelar, kotConfigurar };

// What the window needs from outside screens; each may be missing until its screen exists.
struct TkoTelasPrincipal
{
    std::function<bool()> ConfigurarMeios;      // the payment-method settings, modal
    std::function<void()> ConfigurarImpressora; // the printer settings, modal
    std::function<void()> TrocarSenha;          // the master-password change
    std::function<void(const std::string& pk, int status, const QImage& logo)> Imprimir; // slip or receipt
    // The reconciliation list; tipo "bobina", "a4" or "csv".
    std::function<void(const std::string& tipo, TDataHora ini, TDataHora fin, const std::string& codMeio, int codStatus,
                       const QImage& logo)>
        Lista;
    // The receipt of one refund, by its id, on the roll or as an A4 page.
    std::function<void(const std::string& idDevolucao, const QImage& logo)> ImprimirDevolucao;
};

class TFrmPIX : public QMainWindow
{
    Q_OBJECT
public:
    // Reads the demonstration flag, builds the tables, runs the seed step and loads the company, the payment
    // methods and the transactions view. Errors of the store reach the caller.
    explicit TFrmPIX(TkoTelasPrincipal telas = {}, QWidget* parent = nullptr);
    ~TFrmPIX() override;

    // Reloads the view keeping the current row when it is still there.
    void AtualizarTransacoes();
    // The grid's rows: this counter's charges, or every counter's while "Mostrar todos os caixas" is checked.
    TkoFiltroSQL FiltroDaGrade() const;
    void VoltarConsulta();
    // Waits (up to about 250 s, the window not repainting) until the monitor says it is waiting.
    bool AguardarMonitor();

    TkoSituacao Situacao() const { return FSituacao; }
    bool Demo() const { return FDemo; }
    const std::string& CodMeio() const { return FCod; }
    TkoTabela& CliTransacoes() { return *FCliTransacoes; }
    TkoTabela& CliTransacao() { return *FCliTransacao; }
    TkoConsultaCobranca* Monitor() const { return FThreadConsulta.get(); }
    // How long AguardarMonitor waits between looks and how often it looks (tests shorten it).
    void DefinirEsperaMonitor(int tentativas, int intervaloMs);
    // What the customer's screen should show of the charge on screen now.
    TkoVistaCliente VistaCliente() const;
    // Emits VistaClienteMudou when the view changed since last told (or always, for a screen just connected).
    void InformarCliente(bool sempre = false);

    // The commands (buttons, icons, menu).
    void btNovoClick();
    void btCriarClick();
    void btCancelarClick();
    void btImprimirClick();
    void btCopiaEColaClick();
    void btWhatsAppClick();
    bool SelecionarMeio();
    void ListaClick();
    void ConfigurarClick();
    void SairClick();
    void SalvarGridClick();
    void btDevolverClick();

signals:
    // The charge on screen, its status or the shop's name changed (seen at the timer's next tick).
    void VistaClienteMudou(const tecoro::TkoVistaCliente& vista);
    // The bank made a refund asked for at this counter.
    void DevolucaoRealizada(const tecoro::TkoMoeda& valor);

protected:
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    // Construction (TFrmPIXConstrucao.cpp): the window part by part, then its menu.
    void Construir();
    void ConstruirStatus(QWidget* centro);
    void ConstruirCobranca(QWidget* centro);
    void ConstruirBotoes(QWidget* centro);
    void ConstruirQRCode(QWidget* centro);
    void ConstruirGrade(QWidget* centro);
    void ConstruirMenu();
    void PrimeiraAtivacao();
    void CarregarImagens();
    void MostrarLinhaAtual();
    void TimerElapsedTimer();
    void DefinirBanner(const QString& texto, const QColor& fundo, const QColor& letra);
    void DefinirMeio(const std::string& cod);
    void DefinirEstadoControles();
    void MostrarQRCode(const std::string& texto);
    void LimparQRCode();
    void CancelarTransacao(const std::string& pk);
    bool MoverParaPK(const std::string& pk);
    void EscolherLinhaInicial();
    // The stored transaction pk as it is now; nullopt for an empty pk or a row that is gone.
    std::optional<TkoTransacao> TransacaoNaoConfirmada(const std::string& pk) const;
    int StatusAtual() const;
    // True when what the window shows is not real money: the current row's charge was made in homologation, or
    // while a new charge is typed, the chosen method is in homologation.
    bool HomologacaoNaTela() const;
    std::string TextoAtual(const char* campo) const;
    void PararMonitor();
    // Who answers the charges and refunds, as the notices name it: "o banco" or "o serviço de demonstração".
    QString Par() const;

    // Operator flow (TFrmPIXFluxo.cpp): the outcomes of the monitor heard and shown in any state, the
    // keyboard, the settings taking effect at once, the charge whose countdown ran out, leaving.
    void TratarConclusoes();
    void PrepararTeclado();
    void RecarregarCadastro();
    bool Vencida() const;
    void MostrarVencida();
    bool ConfirmarSaida(bool perguntarSempre);

    // Contingency (TFrmPIXContingencia.cpp): when canal's create could not reach the bank at all and the setting
    // allows it, asks "Cobrar com QR de contingência?" (default Não); on Sim marks the attempt tentativa (may be
    // null) failed, makes and shows the contingency charge. True when it was made; errors are shown in red.
    bool OferecerContingencia(const TkoCanalCobranca& canal, TkoTransacao* tentativa, const std::string& motivo);
    // A contingency row: its QR while within its expiry and the banner "Contingência — aguardando o banco".
    void MostrarContingencia();
    // Withdraws the contingency charge pk once the bank has said it was not paid; paid, it is recorded received.
    // When the bank cannot say, its code leaves the screen and the monitor settles it as soon as the bank answers.
    void CancelarContingencia(const std::string& pk);
    // "Conciliação com o banco" (TFrmPIXConciliacao.cpp): asks the period, method and output, lists what the bank
    // received, records what it finds and shows, prints or saves the list.
    void ConciliacaoClick();

    // Refunds (TFrmPIXDevolucao.cpp): the summaries of the received rows in view, in one query, and the banner
    // of a received row that has refunds (false when it has none).
    void CarregarDevolucoesDaGrade(TkoSQLite& banco);
    bool MostrarDevolucaoAtual();
    // Has the refund made through canal (its id stored before the request), refreshes the view and tells the
    // outcome: refusals and unknown outcomes in red with the PSP's detail; a refund made offers its receipt.
    void SolicitarDevolucao(TkoCanalDevolucao& canal, const TkoTransacao& transacao, TkoMoeda valor,
                            const std::string& motivo);
    // For a received row with refunds, asks which receipt to print and prints a refund's; true when the question
    // was asked and the payment's receipt is not wanted.
    bool ImprimirDevolucaoAtual();

    TkoTelasPrincipal FTelas;
    bool FDemo = false;
    TkoSituacao FSituacao = TkoSituacao::kotBrowse;
    std::unique_ptr<TkoTabela> FCliEmpresa;
    std::unique_ptr<TkoTabela> FCliTransacao;
    std::unique_ptr<TkoTabela> FCliTransacoes;
    std::unique_ptr<TkoTabela> FCliStatus;
    std::unique_ptr<TkoTabela> FCliMeios;
    TkoMeios FMeios;
    std::string FCod;
    std::string FNaoConfirmada; // the entry's transaction whose create got no clear answer: a retry resumes it
    std::unique_ptr<TkoConsultaCobranca> FThreadConsulta;
    bool FAtivado = false;
    bool FPrimeiraAtivacaoFeita = false;
    // About 250 s in all, looked at often: the monitor stands still within microseconds when idle.
    int FEsperaTentativas = 250000;
    int FEsperaIntervaloMs = 1;
    TkoRitmoDeFalhas FRitmoAtualizacao; // the timer's refresh while the store fails
    // What the refunds of the received rows in view amount to, by transaction key; reloaded with the view.
    std::map<std::string, TkoResumoDevolucoes> FDevolucoes;

    QFrame* PnStatus = nullptr;
    QLabel* LbStatus = nullptr;
    QLabel* LbTimer = nullptr;
    QLabel* ImgLogo = nullptr;
    QLabel* LbDemo = nullptr;
    QLabel* LbContato = nullptr;
    QFrame* PnCobranca = nullptr;
    QLabel* LbDescrMeio = nullptr;
    TkoEditCampo* dbValor = nullptr;
    TkoEditCampo* dbMensagem = nullptr;
    QLabel* LbLimiteComentario = nullptr;
    QPushButton* btWhatsApp = nullptr;
    QPushButton* btCopiaECola = nullptr;
    QLabel* LbCamera = nullptr;
    QPushButton* btNovo = nullptr;
    QPushButton* btCriar = nullptr;
    QPushButton* btImprimir = nullptr;
    QPushButton* btCancelar = nullptr;
    QFrame* PnQRCode = nullptr;
    QLabel* LbSite = nullptr;
    QLabel* imgQrCode = nullptr;
    QLabel* LbHomologacaoQR = nullptr; // under the QR of a test charge
    QTableView* dbGridTransacoes = nullptr;
    TkoModeloTabela* FModelo = nullptr;
    QTimer* TimerElapsed = nullptr;
    QImage FLogo;
    TkoAvisoDiscreto* FAvisoPagamento = nullptr;
    bool FArquivarAntigas = false; // the start found rows older than the archive's cut
    bool FVencidaMostrada = false; // the current pending row already shows the expired look
    bool FSaidaConfirmada = false; // "Sair" asked already; the close that follows does not ask again
    bool FSemLinha = false;        // started with no row worth showing: none is current until the operator picks one
    bool FLinhaEscolhida = false;  // the operator just picked the first row: shown once the grid has moved
    QAction* FTodosCaixas = nullptr;
    TkoVistaCliente FVistaCliente; // as last told
};

} // namespace tecoro
