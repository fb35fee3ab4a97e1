// The operator's flow around the main window's commands: payments and expiries heard and shown in any
// state, the keyboard, settings that take effect at once, the charge whose countdown ran out, and leaving
// with charges still pending.
#include "app/TkoConsultaCobranca.h"
#include "app/ui/TFrmPIX.h"
#include "app/ui/TkoAvisoDiscreto.h"
#include "app/ui/TkoEstiloFoco.h"
#include "domain/TkoAvisos.h"
#include "domain/TkoRelogio.h"
#include "domain/TkoTransacao.h"
#include "domain/TkoUtil.h"
#include "forms/TkoModeloTabela.h"
#include "platform/TkoSom.h"
#include "storage/TkoSQLite.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include <algorithm>

namespace tecoro {

void TFrmPIX::TratarConclusoes()
{
    if (!FThreadConsulta) {
        return;
    }
    for (const TkoConclusao& c : FThreadConsulta->TomarConclusoes()) {
        if (c.Status != kStatusRecebido) {
            TocarSom(TkoSom::Expiracao);
            continue;
        }
        TocarSom(TkoSom::Pagamento);
        // In browse the banner already tells it when the paid charge is the one on screen.
        if (FSituacao == TkoSituacao::kotBrowse && TextoAtual("pk") == c.PK) {
            continue;
        }
        QString linha = QStringLiteral("PIX recebido: R$ ") + QString::fromStdString(c.Valor.Formatar());
        if (!Aparar(c.Comentario).empty()) {
            linha += QStringLiteral(" — ") + QString::fromStdString(Aparar(c.Comentario));
        }
        if (FAvisoPagamento == nullptr) {
            // Made at the first payment heard while typing: most starts never need it.
            // Over the logo and the contact line: away from the QR code and from the boxes being typed.
            FAvisoPagamento = new TkoAvisoDiscreto(centralWidget(), {4, 41, 565, 156});
        }
        FAvisoPagamento->Mostrar(linha);
    }
}

void TFrmPIX::PrepararTeclado()
{
    // Owned by the central widget, created after the buttons: it goes after them.
    auto* foco = new TkoEstiloFoco(centralWidget());
    for (QPushButton* b : centralWidget()->findChildren<QPushButton*>()) {
        b->setStyle(foco);
    }
    btCopiaECola->setShortcut(QKeySequence(Qt::Key_F6));
    btCopiaECola->setToolTip(QStringLiteral("Copiar o Pix Copia e Cola (F6)"));
    btWhatsApp->setShortcut(QKeySequence(Qt::Key_F7));
    btWhatsApp->setToolTip(QStringLiteral("Enviar o Pix Copia e Cola por WhatsApp (F7)"));
    // The grid is one stop of the Tab order; the arrows move inside it.
    dbGridTransacoes->setTabKeyNavigation(false);
    QWidget* ordem[] = {dbValor,    dbMensagem, btNovo,       btCriar,         btImprimir,
                        btCancelar, btWhatsApp, btCopiaECola, dbGridTransacoes};
    for (std::size_t i = 1; i < std::size(ordem); ++i) {
        setTabOrder(ordem[i - 1], ordem[i]);
    }
}

void TFrmPIX::RecarregarCadastro()
{
    try {
        {
            TkoSQLite banco;
            banco.CarregarEmpresa(*FCliEmpresa);
            banco.CarregarMeioPgto(FMeios, false);
            banco.CarregarMeioPgto(*FCliMeios, false);
        }
        // GetCod would make up an empty method for a code it lacks; the chosen one may have been deleted.
        const bool existe = std::any_of(FMeios.begin(), FMeios.end(), [this](const auto& m) { return m->Cod == FCod; });
        if (!existe) {
            FCod.clear();
            LbDescrMeio->setText(QStringLiteral("-"));
        }
        if (FCod.empty() && FMeios.GetCount() == 1) {
            DefinirMeio(FMeios.GetIndice(0)->Cod);
        }
        else if (!FCod.empty()) {
            DefinirMeio(FCod); // its description may have changed
        }
        AtualizarTransacoes(); // and the grid's names of the methods
    }
    catch (const std::exception& e) {
        Avisar(e.what(), "&OK", "cor=VERMELHO");
    }
}

bool TFrmPIX::Vencida() const
{
    if (!AguardaPagamento(StatusAtual())) {
        return false;
    }
    const TDataHora expira = FCliTransacoes->FieldByName("dataexpiracao").AsDataHora();
    // The same whole seconds the countdown shows: expired the moment it reads 00:00:00.
    return std::chrono::duration_cast<std::chrono::seconds>(expira - Agora()).count() <= 0;
}

void TFrmPIX::MostrarVencida()
{
    // The monitor records the expiry at its next pass; the customer must not scan the code meanwhile.
    FVencidaMostrada = true;
    LbCamera->hide();
    LimparQRCode();
    DefinirBanner(QStringLiteral("Expirado"), QColor(255, 112, 112), Qt::black);
}

bool TFrmPIX::ConfirmarSaida(bool perguntarSempre)
{
    // Exactly what this counter's monitor follows at its next start: its pending charges still payable, the
    // ones the bank has not confirmed yet and the contingency ones still waiting for the bank's word; not a charge
    // already shown expired, nor another counter's.
    int pendentes = 0;
    try {
        TkoTransacoes lista;
        TkoSQLite().CarregarTransacoes(lista,
                                       "where (status=1 or status=5 or status=7) and (caixa=:caixa or caixa is null)",
                                       {{"caixa", TkoSQLite::CaixaAtual()}});
        const TDataHora agora = Agora();
        pendentes = static_cast<int>(std::count_if(lista.begin(), lista.end(), [&agora](const auto& t) {
            return t->Status != kStatusPendente || t->DataExpiracao > agora;
        }));
    }
    catch (const std::exception&) {
        // A store that cannot be read now must not keep the program from closing.
    }
    if (pendentes == 0) {
        return !perguntarSempre || Avisar("Encerrar o Tecoro?", "&Sim;&Não", "btDefault=2") == 1;
    }
    const std::string texto =
        pendentes == 1 ? "Há 1 cobrança pendente. Ela será acompanhada quando o Tecoro for aberto novamente."
                       : "Há " + std::to_string(pendentes) +
                             " cobranças pendentes. Elas serão acompanhadas quando o Tecoro for aberto novamente.";
    return Avisar(texto + "\r\nEncerrar o Tecoro?", "&Sim;&Não", "btDefault=2") == 1;
}

} // namespace tecoro
