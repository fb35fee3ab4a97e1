/*
 * Describes, for each PSP code, which credentials its dialog asks for and which table field each
 * one fills, and uses that one description in three places. TkoTecoroCredenciais::Executar finds
 * the row's PSP, asks for the master password unless already checked, builds a TFrmInspector with
 * one field per credential, refuses over-long answers at OK and copies the answers into the
 * current row. ArquivosIlegiveis and ProblemaDoCertificado read the same descriptions to pick out
 * the row's file-path credentials, then test that those files open and that the certificate they
 * hold is readable and not expired.
 */
#include "settings/TkoTecoroCredenciais.h"

#include "domain/TkoAvisos.h"
#include "domain/TkoExcecao.h"
#include "domain/TkoTabela.h"
#include "domain/TkoUtil.h"
#include "forms/TFrmInspector.h"
#include "forms/TkoModeloTabela.h"
#include "pix/TValidadeCertificado.h"
#include "settings/TkoSenhaMestre.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QStyle>
#include <QTimer>

#include <algorithm>

namespace tecoro {

namespace {

// Far beyond any credential, so that nothing typed or pasted is cut before it is checked.
constexpr int kTamanhoDaCaixa = 4096;

// Templates shared by several PSPs: dialog field, caption, longest length, masked, file path; the
// table field stays empty here and is set per PSP by Em.
constexpr TkoCredencial kChavePix{"chavePix", "Chave PIX", 150, true, false, ""};
constexpr TkoCredencial kClientID{"clientID", "Client ID", 500, true, false, ""};
constexpr TkoCredencial kClientSecret{"clientSecret", "Client Secret", 500, true, false, ""};
constexpr TkoCredencial kConsumerKey{"ConsumerKey", "Consumer Key", 500, true, false, ""};
constexpr TkoCredencial kConsumerSecret{"ConsumerSecret", "Consumer Secret", 500, true, false, ""};
constexpr TkoCredencial kChavePrivada{"arquivoChavePrivada", "Arquivo Chave Privada", 500, false, true, ""};
constexpr TkoCredencial kCertificado{"arquivoCertificado", "Arquivo Certificado", 500, false, true, ""};
constexpr TkoCredencial kPFX{"ArquivoPFX", "Arquivo PFX", 200, false, true, ""};
constexpr TkoCredencial kSenhaPFX{"SenhaPFX", "Senha PFX", 100, true, false, ""};

// Takes the template by value, so each PSP gets its own copy with its table field set while the
// constexpr template stays unchanged.
TkoCredencial Em(TkoCredencial c, const char* campoDaTabela)
{
    c.CampoDaTabela = campoDaTabela;
    return c;
}

const std::vector<TkoDialogoCredenciais>& Dialogos()
{
    // Built on the first call and kept for the whole process, so the pointers DialogoCredenciais
    // returns stay valid; each Campos order is the order of the dialog's fields.
    static const std::vector<TkoDialogoCredenciais> dialogos = {
        {"BB",
         "Credenciais Banco do Brasil",
         {Em(kChavePix, "bb_chavePIX"), Em(kClientID, "bb_clientID"), Em(kClientSecret, "bb_clientSecret")}},
        {"SICOOB",
         "Credenciais Sicoob",
         {Em(kChavePix, "sicoobChavePIX"), Em(kClientID, "sicoobClientID"),
          Em(kChavePrivada, "sicoobArquivoChavePrivada"), Em(kCertificado, "sicoobArquivoCertificado")}},
        {"SICRED",
         "Credenciais Sicredi",
         {Em(kChavePix, "sicrediChavePIX"), Em(kClientID, "sicrediClientID"), Em(kClientSecret, "sicrediClientSecret"),
          Em(kChavePrivada, "sicrediArquivoChavePrivada"), Em(kCertificado, "sicrediCertificado")}},
        {"SANTAN",
         "Credenciais Santander",
         {Em(kChavePix, "santanderChavePIX"), Em(kConsumerKey, "santanderConsumerKey"),
          Em(kConsumerSecret, "santanderConsumerSecret"), Em(kPFX, "santanderArquivoPFX"),
          Em(kSenhaPFX, "santanderSenhaPFX")}},
        {"ITAU",
         "Credenciais Itau",
         {Em(kChavePix, "itauChavePix"), Em(kClientID, "itauClientID"), Em(kClientSecret, "itauClientSecret"),
          Em(kChavePrivada, "itauArquivoChavePrivada"), Em(kCertificado, "itauArquivoCertificado")}},
        {"PAGSEG",
         "Credenciais PagSeguro",
         {Em(kChavePix, "pagSeguroChavePIX"), Em(kClientID, "pagSeguroClientID"),
          Em(kClientSecret, "pagSeguroClientSecret"), Em(kChavePrivada, "pagSeguroArquivoChavePrivada"),
          Em(kCertificado, "pagSeguroCertificado")}},
    };
    return dialogos;
}

// A browse button inside each file-path box, once the dialog has built its rows.
void AdicionarProcurar(TFrmInspector& dialogo, const TkoDialogoCredenciais& d, int tentativas = 0)
{
    // Set when a file-path box has not been created yet, which schedules another try below.
    bool faltou = false;
    for (const auto& c : d.Campos) {
        if (!c.Arquivo) {
            continue;
        }
        // Boxes are found by the credential's Nome, the same name Executar gives the dialog field.
        auto* caixa = dialogo.findChild<QLineEdit*>(c.Nome);
        if (caixa == nullptr) {
            faltou = true;
            continue;
        }
        // A box that already has its button is skipped, so a retry caused by another missing box
        // never adds a second button.
        if (caixa->findChild<QAction*>(QString("Procurar_") + c.Nome) != nullptr) {
            continue;
        }
        QAction* procurar =
            caixa->addAction(caixa->style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
        procurar->setObjectName(QString("Procurar_") + c.Nome);
        procurar->setToolTip("Procurar arquivo");
        const QString titulo = c.Titulo;
        QObject::connect(procurar, &QAction::triggered, caixa, [caixa, titulo] {
            const QString atual = caixa->text();
            // The file dialog opens in the folder of the path already in the box; Cancel gives an
            // empty text and the box keeps its value.
            const QString arquivo = QFileDialog::getOpenFileName(caixa->window(), titulo, QFileInfo(atual).path(),
                                                                 "Certificados e chaves (*.pem *.crt *.cer *.key *.pfx "
                                                                 "*.p12 *.der);;Todos os arquivos (*)");
            if (arquivo.isEmpty()) {
                return;
            }
            caixa->setText(arquivo);
            if (auto* campo = qobject_cast<TkoEditCampo*>(caixa)) {
                campo->Gravar();
            }
        });
    }
    // Retries every 10 ms while a box is missing, at most 50 more times (about half a second);
    // after that those boxes get no button. Parenting the timer to the dialog drops pending
    // retries once it is destroyed.
    if (faltou && tentativas < 50) {
        QTimer::singleShot(10, &dialogo, [&dialogo, &d, tentativas] { AdicionarProcurar(dialogo, d, tentativas + 1); });
    }
}

} // namespace

const TkoDialogoCredenciais* DialogoCredenciais(const std::string& convenio)
{
    // Linear search with exact, case-sensitive comparison: "bb" or "Sicoob" find nothing.
    for (const auto& d : Dialogos()) {
        if (convenio == d.Convenio) {
            return &d;
        }
    }
    return nullptr;
}

bool TkoTecoroCredenciais::Executar()
{
    // No table, an inactive one or no rows leave d null, so the operator sees the same message as
    // for an unknown PSP code.
    const bool temLinha = CliMeios != nullptr && CliMeios->Active() && CliMeios->RecordCount() > 0;
    const TkoDialogoCredenciais* d =
        temLinha ? DialogoCredenciais(CliMeios->FieldByName("convenio").AsString()) : nullptr;
    if (d == nullptr) {
        Avisar("Meio de Pagamento não implementado", "&OK", "cor=VERMELHO");
        return false;
    }
    // The password is asked only after the PSP check, so a method with no dialog never prompts for
    // it.
    if (!SenhaConferida && !ExigirSenhaMestre(FPai)) {
        return false;
    }

    TFrmInspector dialogo(FPai);
    dialogo.SetTitulo(d->Titulo);
    for (const auto& c : d->Campos) {
        TCampo* campo = dialogo.Campos.Add();
        campo->Nome = c.Nome;
        campo->SetTipo("C");
        // The box takes what is typed or pasted whole; the check below refuses what the row cannot hold,
        // instead of a box or a field cutting a secret without a word.
        campo->Tamanho = std::max(c.Tamanho, kTamanhoDaCaixa);
        campo->Titulo = c.Titulo;
        campo->Obrigatorio = true;
        campo->SetSenha(c.Mascarado);
        campo->Caixa = TCaixa::ecNormal;
        // Each box starts with the row's current value, so reopening the dialog shows what is
        // already in the row.
        campo->SetValor(CliMeios->FieldByName(c.CampoDaTabela).AsString());
    }
    // Runs at OK; throwing ETecoro refuses the answers. The limit is the smaller of the
    // credential's length and the row field's size: a Client ID (500) in a field sized 300 is
    // capped at 300, in one sized 800 at 500.
    dialogo.Valid = [this, d](TkoTabela& respostas) {
        for (const auto& c : d->Campos) {
            const int limite = std::min(c.Tamanho, CliMeios->FieldByName(c.CampoDaTabela).Size());
            if (ContarCaracteres(respostas.FieldByName(c.Nome).AsString()) > static_cast<std::size_t>(limite)) {
                throw ETecoro(std::string("O campo \"") + c.Titulo + "\" aceita no máximo " + std::to_string(limite) +
                              " caracteres.");
            }
        }
    };
    // With zero delay this runs once exec's event loop starts, after the dialog has built its
    // rows; AdicionarProcurar retries itself when they are not there yet.
    QTimer::singleShot(0, &dialogo, [&dialogo, d] { AdicionarProcurar(dialogo, *d); });
    if (dialogo.exec() != QDialog::Accepted) {
        return false;
    }
    // A row already being edited or inserted keeps its state; only a browsing row is put into
    // edit, and nothing here posts it.
    if (CliMeios->State() == TEstadoTabela::etNavegando) {
        CliMeios->Edit();
    }
    for (const auto& c : d->Campos) {
        CliMeios->FieldByName(c.CampoDaTabela).SetAsString(dialogo.DataSet()->FieldByName(c.Nome).AsString());
    }
    return true;
}

std::vector<std::string> ArquivosIlegiveis(const TkoTabela& cliMeios)
{
    // Only file-path credentials are collected; an unknown PSP code leaves this empty, so the
    // result is empty too.
    std::vector<std::pair<std::string, std::string>> arquivos; // table field, caption
    const std::string convenio = cliMeios.FieldByName("convenio").AsString();
    if (const TkoDialogoCredenciais* d = DialogoCredenciais(convenio)) {
        for (const auto& c : d->Campos) {
            if (c.Arquivo) {
                arquivos.emplace_back(c.CampoDaTabela, c.Titulo);
            }
        }
    }
    std::vector<std::string> ilegiveis;
    for (const auto& [campo, titulo] : arquivos) {
        const std::string caminho = cliMeios.FieldByName(campo).AsString();
        // Blank paths are skipped, but the untrimmed path is the one opened and reported.
        if (Aparar(caminho).empty()) {
            continue;
        }
        QFile arquivo(QString::fromStdString(caminho));
        // A directory or a missing path fails isFile; a file that cannot be opened for reading
        // fails open. The file closes when arquivo leaves scope.
        if (!QFileInfo(arquivo).isFile() || !arquivo.open(QIODevice::ReadOnly)) {
            ilegiveis.push_back(titulo + ": " + caminho);
        }
    }
    return ilegiveis;
}

std::string ProblemaDoCertificado(const TkoTabela& cliMeios, TDataHora agora)
{
    const std::string convenio = cliMeios.FieldByName("convenio").AsString();
    const TkoDialogoCredenciais* d = DialogoCredenciais(convenio);
    if (d == nullptr) {
        return {};
    }
    // Values are matched by credential Nome, so each PSP fills either the PFX pair or the
    // certificate and key pair, whichever its description lists.
    std::string certificado, chave, pfx, senha;
    for (const auto& c : d->Campos) {
        const std::string valor = cliMeios.FieldByName(c.CampoDaTabela).AsString();
        const std::string_view nome = c.Nome;
        if (nome == "arquivoCertificado") {
            certificado = Aparar(valor);
        }
        else if (nome == "arquivoChavePrivada") {
            chave = Aparar(valor);
        }
        else if (nome == "ArquivoPFX") {
            pfx = Aparar(valor);
        }
        else if (nome == "SenhaPFX") {
            // The PFX password is kept exactly as stored, without trimming, unlike the paths.
            senha = valor;
        }
    }
    TLeituraCertificado l;
    // A filled PFX path wins over certificate and key; with only one of certificate or key filled,
    // both are still passed to the reader.
    if (!pfx.empty()) {
        l = LerCertificadoPFX(pfx, senha);
    }
    else if (!certificado.empty() || !chave.empty()) {
        l = LerCertificadoArquivo(certificado, chave);
    }
    else {
        return {};
    }
    // The reader's own Motivo text is returned as the problem.
    if (!l.Lido) {
        return l.Motivo;
    }
    // Expiry equal to agora counts as expired: a certificate valid until 10:00 checked at 10:00 is
    // reported, with its date shown as dd/mm/yyyy.
    if (l.Validade <= agora) {
        return "certificado vencido em " + l.Validade.Formatar("dd/mm/yyyy");
    }
    return {};
}

} // namespace tecoro
