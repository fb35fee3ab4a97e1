// The settings screen's commands: the methods navigator, credentials, the connection test and the save.
#include "domain/TkoAmbiente.h"
#include "domain/TkoAvisos.h"
#include "domain/TkoRelogio.h"
#include "domain/TkoTabela.h"
#include "domain/TkoUtil.h"
#include "forms/TkoModeloTabela.h"
#include "settings/TkoConfiguracao.h"
#include "settings/TkoGravacaoConfiguracao.h"
#include "settings/TkoJanelaTesteConexao.h"
#include "settings/TkoRegrasConfiguracao.h"
#include "settings/TkoTecoroCredenciais.h"
#include "storage/TkoMeioDaLinha.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTableView>
#include <QTimer>

namespace tecoro {

void TkoConfiguracao::AtualizarUF()
{
    // Nothing to sync before Construir has made the combo.
    if (FUF == nullptr) {
        return;
    }
    const QString uf = QString::fromStdString(FEmpresa->FieldByName("estado_int").AsString());
    // The signals are blocked so that selecting the state does not trigger the combo's own
    // handlers. When findText finds nothing it returns -1, which clears the selection.
    const QSignalBlocker bloqueio(FUF);
    FUF->setCurrentIndex(FUF->findText(uf));
}

// Puts the grid's current cell on the table's row, keeping the column (or column 0 when there is
// none). FSincronizando marks the move as programmatic so LinhaDaGradeMudou ignores it and does
// not post again.
void TkoConfiguracao::SincronizarGrade(int linha)
{
    if (FGrade == nullptr || linha < 0) {
        return;
    }
    FSincronizando = true;
    const int coluna = FGrade->currentIndex().isValid() ? FGrade->currentIndex().column() : 0;
    FGrade->setCurrentIndex(FModelo->index(linha, coluna));
    FSincronizando = false;
}

void TkoConfiguracao::LinhaDaGradeMudou(int linha)
{
    // Ignores the moves SincronizarGrade makes, invalid rows, and the row the table already stands
    // on.
    if (FSincronizando || linha < 0 || linha == FMeios->Linha()) {
        return;
    }
    if (!PostarMeio()) {
        // Back to the refused row once the grid has finished moving.
        QTimer::singleShot(0, this, [this] { SincronizarGrade(FMeios->Linha()); });
        return;
    }
    FMeios->MoveTo(linha);
}

bool TkoConfiguracao::PostarMeio()
{
    // Only a row being edited or inserted has anything to post; while navigating this succeeds
    // without any check.
    if (FMeios->State() != TEstadoTabela::etEditando && FMeios->State() != TEstadoTabela::etInserindo) {
        return true;
    }
    // Checked before Post, so a refused row is never posted and stays in edit so the user can
    // correct it.
    const TkoProblema p = ConferirLinhaMeio(*FMeios);
    if (p.Existe()) {
        Avisar(p.Mensagem, "&OK", "cor=VERMELHO");
        return false;
    }
    FMeios->Post();
    return true;
}

void TkoConfiguracao::InserirMeio()
{
    // A refused current row blocks the new one.
    if (!PostarMeio()) {
        return;
    }
    FMeios->Append();
    // The defaults are filled after Append, on the new row. The grid is then moved to that row,
    // since the table moved without it.
    FMeios->FieldByName("cod").SetAsString(NovoGuid());
    FMeios->FieldByName("convenio").SetAsString("BB");
    FMeios->FieldByName("timeout").SetAsInteger(60);
    FMeios->FieldByName("ambiente").SetAsInteger(kAmbienteProducao);
    SincronizarGrade(FMeios->Linha());
    FGrade->setFocus();
}

void TkoConfiguracao::ExcluirMeio()
{
    if (FMeios->RecordCount() == 0) {
        return;
    }
    // Only the first button, "&Sim", deletes; "btDefault=2" makes "&Não" the default.
    if (Avisar("Excluir o meio de pagamento?", "&Sim;&Não", "btDefault=2") != 1) {
        return;
    }
    FMeios->Delete();
}

void TkoConfiguracao::CancelarMeio()
{
    FMeios->Cancel();
}

void TkoConfiguracao::EditarCredenciais()
{
    TkoTecoroCredenciais credenciais(this);
    // The editor gets this screen's live methods table, not a copy, plus whether the password was
    // already checked.
    credenciais.CliMeios = FMeios.get();
    credenciais.SenhaConferida = SenhaConferida;
    credenciais.Executar();
}

TkoJanelaTesteConexao* TkoConfiguracao::JanelaTeste() const
{
    return FJanelaTeste.data();
}

void TkoConfiguracao::TestarConexao()
{
    // Posting first makes the test see the latest edits; a refused row or an empty table tests
    // nothing.
    if (!PostarMeio() || FMeios->RecordCount() == 0) {
        return;
    }
    TkoMeioPgto meio;
    // The row is copied into a TkoMeioPgto, so the test thread never reads the table.
    MeioDaLinha(*FMeios, meio);
    // One window is reused across runs; Iniciar abandons any check still under way in it.
    if (!FJanelaTeste) {
        FJanelaTeste = new TkoJanelaTesteConexao(this);
    }
    FJanelaTeste->TempoLimiteMs = TempoLimiteTesteMs;
    FJanelaTeste->show();
    FJanelaTeste->raise();
    FJanelaTeste->Iniciar({meio});
}

void TkoConfiguracao::Focar(const std::string& campo)
{
    // A problem's field name is looked up as a widget's object name; a name with no widget is
    // ignored.
    if (auto* w = findChild<QWidget*>(QString::fromStdString(campo))) {
        w->setFocus();
    }
}

bool TkoConfiguracao::Gravar()
{
    // A pending company edit is posted before the check, so the check reads the posted values.
    if (FEmpresa->State() != TEstadoTabela::etNavegando) {
        FEmpresa->Post();
    }
    if (const TkoProblema p = ConferirEmpresa(*FEmpresa); p.Existe()) {
        Avisar(p.Mensagem, "OK", "cor=VERMELHO");
        Focar(p.Campo);
        return false;
    }
    if (!PostarMeio()) {
        return false;
    }
    // Stops the grid from following the cursor while the loop walks every row. EnableControls
    // below runs on each path after this point, including a refusal.
    FMeios->DisableControls();
    bool ok = true;
    std::string ilegiveis;
    std::string certificados;
    std::vector<TkoMeioPgto> gravados;
    // Walks every row in table order and stops at the first row with missing credentials, telling
    // only that one.
    for (FMeios->First(); ok && !FMeios->Eof(); FMeios->Next()) {
        std::string configuracao;
        const TkoProblema p = ConferirCredenciais(*FMeios, configuracao);
        const bool bb = Aparar(FMeios->FieldByName("convenio").AsString()) == "BB";
        if (p.Existe()) {
            // The same warning is shown with "OK" for a "BB" row and with "&OK" for the others.
            Avisar(p.Mensagem, bb ? "OK" : "&OK", "cor=VERMELHO");
            ok = false;
            break;
        }
        const auto faltam = ArquivosIlegiveis(*FMeios);
        for (const auto& a : faltam) {
            ilegiveis += "\r\n" + FMeios->FieldByName("descricao").AsString() + " - " + a;
        }
        // The certificate is looked at only when all of the row's files are readable, so a missing
        // file is not reported twice.
        if (const std::string p2 = faltam.empty() ? ProblemaDoCertificado(*FMeios, Agora()) : std::string();
            !p2.empty()) {
            certificados += "\r\n" + FMeios->FieldByName("descricao").AsString() + " - " + p2;
        }
        // Non-"BB" rows get "configuracao" rebuilt from their credential fields; a PSP code with
        // no entry in Exigencias gets it blanked. "BB" rows keep theirs.
        if (!bb) {
            FMeios->Edit();
            FMeios->FieldByName("configuracao").SetAsString(configuracao);
            FMeios->Post();
        }
        // Each row is copied as validated, to be handed to AoGravar after the save.
        MeioDaLinha(*FMeios, gravados.emplace_back());
    }
    if (ok && !ilegiveis.empty()) {
        // Told, not refused: the files may live on a drive that is not mounted right now.
        Avisar("Arquivo(s) não encontrado(s) ou sem permissão de leitura; os dados serão gravados assim mesmo:" +
                   ilegiveis,
               "&OK");
    }
    if (ok && !certificados.empty()) {
        Avisar("Certificado(s) que não puderam ser usados; os dados serão gravados assim mesmo:" + certificados, "&OK");
    }
    // Nothing is written unless every row passed. A store error is told and leaves the screen
    // open, not accepted.
    if (ok) {
        try {
            GravarConfiguracao(*FEmpresa, *FMeios);
        }
        catch (const ETecoro& e) {
            Avisar(e.what(), "&OK", "cor=VERMELHO");
            ok = false;
        }
    }
    FMeios->EnableControls();
    if (ok) {
        // The screen is accepted before AoGravar runs, and AoGravar is not called when no method
        // remains.
        accept();
        if (AoGravar && !gravados.empty()) {
            AoGravar(std::move(gravados));
        }
    }
    return ok;
}

void TkoConfiguracao::showEvent(QShowEvent* evento)
{
    QDialog::showEvent(evento);
    // Centred on the primary screen only when there is no parent window to place it relative to.
    if (parentWidget() == nullptr) {
        if (const QScreen* tela = QGuiApplication::primaryScreen()) {
            move(tela->availableGeometry().center() - rect().center());
        }
    }
    // Each time the screen is shown, focus starts on the CNPJ field.
    if (auto* cnpj = findChild<QWidget*>("cnpj")) {
        cnpj->setFocus();
    }
}

bool TkoConfiguracao::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        // In the grid, Ctrl+Del deletes and a plain Insert adds a row; every other key, Enter
        // included, reaches the grid untouched.
        if (objeto == FGrade) {
            if (tecla->key() == Qt::Key_Delete && tecla->modifiers() == Qt::ControlModifier) {
                ExcluirMeio();
                return true;
            }
            if (tecla->key() == Qt::Key_Insert && tecla->modifiers() == Qt::NoModifier) {
                InserirMeio();
                return true;
            }
        }
        else if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) {
            // Everywhere else, Enter moves to the next field instead of reaching the dialog's
            // default button, and the key is consumed.
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

} // namespace tecoro
