// What the main window shows of the current row: the first row at start, the controls of each state, the banner,
// the QR code and the countdown.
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
