/*
 * Tests the credentials editor that TkoConfiguracao opens from its "btCredenciais" button. Six
 * PSPs each go through a full round trip: they are saved, read back and checked for secrets stored
 * in clear. Other tests cover codes without a dialog, required fields and cancel, length limits,
 * the file-browse actions and the master-password gate. Dialog contents are driven by
 * AoAbrirDialogo handlers registered before the click, and TAvisosGravados collects the notices.
 * Each case gets its own TPastaTemporaria.
 */
#include "TkoTecoroCredenciais_test.h"

#include "TkoAjudaConfiguracao.h"
#include "TkoSenhaTeste.h"

#include "forms/TFrmInspector.h"
#include "forms/TkoDialogoTeste.h"
#include "settings/TkoSenhaMestre.h"
#include "settings/TkoTecoroCredenciais.h"
#include "support/pki/TPKITeste.h"

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

using namespace tecoro;
using namespace tecoro::teste;

namespace {

// Secrets with the characters the scrambler's alphabet lacks.
std::string Segredo(int i)
{
    return "Ab+/c-d_e.f" + std::to_string(i) + "çÃo=";
}

// Runs "Editar Credenciais" and acao on the dialog once it is up.
void EditarCredenciais(TkoConfiguracao& tela, std::function<void(TFrmInspector&)> acao)
{
    // The handler is registered before the click because the dialog is shown from inside Clicar.
    AoAbrirDialogo([acao](QWidget* w) { acao(*static_cast<TFrmInspector*>(w)); }, "tecoro::TFrmInspector");
    Clicar(tela, "btCredenciais");
}

// Clears the box with select-all and Backspace, then types the value through Teclar.
void Responder(TFrmInspector& f, const char* campo, const std::string& valor)
{
    auto* e = f.findChild<QLineEdit*>(campo);
    QVERIFY2(e != nullptr, campo);
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    Teclar(e, QString::fromStdString(valor));
}

void NovaLinha(TkoConfiguracao& tela, const char* psp)
{
    Clicar(tela, "btInserir");
    // Both Celula calls must succeed; the PSP chosen in column 1 sets the row's convenio, which
    // later picks the credentials dialog.
    QVERIFY(Celula(tela, tela.CliMeios().Linha(), 0, "Conta"));
    QVERIFY(Celula(tela, tela.CliMeios().Linha(), 1, psp));
}

} // namespace

// For each PSP, every field is filled, the screen is saved without notices, and a new screen reads
// each typed value back from its table field. Then each masked secret is searched for in the raw
// listed columns.
void TkoTecoroCredenciaisTeste::CadaPSPIdaEVoltaPeloBanco()
{
    struct
    {
        const char* Nome; // in the grid's drop-down
        const char* Titulo;
        const char* Secretos; // table columns that must not be stored in clear, ";"-separated
    } casos[] = {
        {"Banco do Brasil", "Credenciais Banco do Brasil", "bb_clientid;bb_clientsecret"},
        {"Sicoob", "Credenciais Sicoob", "configuracao"},
        {"Sicredi", "Credenciais Sicredi", "configuracao"},
        {"Santander", "Credenciais Santander", "configuracao"},
        {"Itau", "Credenciais Itau", "configuracao"},
        {"PagSeguro", "Credenciais PagSeguro", "configuracao"},
    };
    for (const auto& c : casos) {
        TPastaTemporaria pasta;
        // Provides real client key, certificate and PFX files, because saving reads the
        // certificate.
        TPKITeste pki(pasta.Caminho());
        TAvisosGravados avisos;
        std::vector<std::pair<std::string, std::string>> esperado; // table field, typed value
        std::vector<std::string> segredos;
        {
            TkoConfiguracao tela;
            tela.show();
            PreencherEmpresa(tela);
            NovaLinha(tela, c.Nome);
            const std::string convenio = tela.CliMeios().FieldByName("convenio").AsString();
            const TkoDialogoCredenciais* d = DialogoCredenciais(convenio);
            QVERIFY(d != nullptr);
            QString titulo;
            EditarCredenciais(tela, [&](TFrmInspector& f) {
                titulo = f.Titulo();
                int i = 0;
                for (const auto& campo : d->Campos) {
                    // Real client material: the save reads the certificate.
                    const std::string nome = campo.Nome;
                    const std::string valor = nome == "arquivoChavePrivada"  ? pki.ArquivoClienteChave()
                                              : nome == "arquivoCertificado" ? pki.ArquivoClienteCertificado()
                                              : nome == "ArquivoPFX"         ? pki.ArquivoClientePFX()
                                              : nome == "SenhaPFX"           ? TPKITeste::SenhaPFX()
                                                                             : Segredo(++i);
                    // Masking of each box must match the field's Mascarado flag.
                    QCOMPARE(f.findChild<QLineEdit*>(campo.Nome)->echoMode() == QLineEdit::Password, campo.Mascarado);
                    Responder(f, campo.Nome, valor);
                    esperado.emplace_back(campo.CampoDaTabela, valor);
                    // Masked values other than chavePix are the ones that must not appear in clear
                    // in the raw columns.
                    if (campo.Mascarado && std::string(campo.Nome) != "chavePix") {
                        segredos.push_back(valor);
                    }
                }
                QTest::mouseClick(f.findChild<QPushButton*>("BtOK"), Qt::LeftButton);
            });
            QCOMPARE(titulo, QString(c.Titulo));
            QVERIFY(tela.Gravar());
            QVERIFY(avisos.Avisos().empty());
        }
        TkoConfiguracao reaberta;
        QCOMPARE(reaberta.CliMeios().RecordCount(), 1);
        for (const auto& [campo, valor] : esperado) {
            QCOMPARE(reaberta.CliMeios().FieldByName(campo).AsString(), valor);
        }
        for (const QString& coluna : QString(c.Secretos).split(';')) {
            // A plain SQL select bypasses the screen's decoding, so a secret found as a substring
            // means it was stored in clear.
            const std::string guardado = Consultar("select " + coluna.toStdString() + " from meiopgto");
            for (const auto& s : segredos) {
                QVERIFY2(guardado.find(s) == std::string::npos, s.c_str());
            }
        }
    }
}

// Both without a row and with a row whose convenio "XYZ" has no dialog, the button gives one "&OK"
// notice and no editor.
void TkoTecoroCredenciaisTeste::SemDialogoParaOCodigo()
{
    TPastaTemporaria pasta;
    for (const bool comLinha : {false, true}) {
        TAvisosGravados avisos;
        TkoConfiguracao tela;
        tela.show();
        if (comLinha) {
            NovaLinha(tela, "Sicoob");
            Definir(tela.CliMeios(), {{"convenio", "XYZ"}});
        }
        Clicar(tela, "btCredenciais");
        QCOMPARE(Textos(avisos), std::vector<std::string>{"Meio de Pagamento não implementado"});
        QCOMPARE(avisos.Avisos()[0].Opcoes, std::string("&OK"));
    }
}

// Stored values appear in masked boxes (shown with "*"). Clearing Client Secret and pressing F9
// gives the required-field notice while the dialog stays open. Rejecting then leaves the row
// unchanged, so the "outra" typed into chavePix is not kept.
void TkoTecoroCredenciaisTeste::ObrigatoriosECancelar()
{
    TPastaTemporaria pasta;
    TAvisosGravados avisos;
    TkoConfiguracao tela;
    tela.show();
    NovaLinha(tela, "Banco do Brasil");
    Definir(tela.CliMeios(), {{"bb_chavePIX", "chave"}, {"bb_clientID", "id"}, {"bb_clientSecret", "sec"}});
    QStringList mostrados;
    bool aberto = false;
    EditarCredenciais(tela, [&](TFrmInspector& f) {
        for (const char* campo : {"chavePix", "clientID", "clientSecret"}) {
            auto* e = f.findChild<QLineEdit*>(campo);
            mostrados << e->text() + (e->echoMode() == QLineEdit::Password ? "*" : "");
        }
        Responder(f, "chavePix", "outra");
        Responder(f, "clientSecret", "");
        QTest::keyClick(f.findChild<QLineEdit*>("clientSecret"), Qt::Key_F9);
        aberto = f.isVisible();
        static_cast<QDialog&>(f).reject();
    });
    QCOMPARE(mostrados, QStringList({"chave*", "id*", "sec*"}));
    QVERIFY(aberto);
    QCOMPARE(Textos(avisos), std::vector<std::string>{"Campo(s) Obrigatório(s):\r\nClient Secret"});
    QCOMPARE(tela.CliMeios().FieldByName("bb_chavePIX").AsString(), std::string("chave"));
    QCOMPARE(tela.CliMeios().FieldByName("bb_clientSecret").AsString(), std::string("sec"));
}

// A value over the field's limit is refused with a red notice that names the field title and the
// limit, and the dialog stays open. A value of exactly the limit is then accepted and kept whole,
// and the row is left in insert state.
void TkoTecoroCredenciaisTeste::RespostasLongasSaoRecusadas()
{
    struct
    {
        const char* Psp;
        const char* Campo;
        const char* Titulo;
        const char* CampoDaTabela;
        int Limite; // the row's field width
    } casos[] = {
        {"Sicoob", "arquivoChavePrivada", "Arquivo Chave Privada", "sicoobArquivoChavePrivada", 200},
        {"Santander", "SenhaPFX", "Senha PFX", "santanderSenhaPFX", 64},
    };
    for (const auto& c : casos) {
        TPastaTemporaria pasta;
        TAvisosGravados avisos;
        TkoConfiguracao tela;
        tela.show();
        NovaLinha(tela, c.Psp);
        // Sicoob: 206 'v' characters are refused, and 200 'w' characters fit.
        const std::string longo(static_cast<std::size_t>(c.Limite) + 6, 'v');
        const std::string cabe(static_cast<std::size_t>(c.Limite), 'w');
        const TkoDialogoCredenciais* d = DialogoCredenciais(tela.CliMeios().FieldByName("convenio").AsString());
        bool ficouAberto = false;
        EditarCredenciais(tela, [&](TFrmInspector& f) {
            for (const auto& campo : d->Campos) {
                // The other fields get "x" so that only the length rule can refuse the first OK.
                Responder(f, campo.Nome, std::string(campo.Nome) == c.Campo ? longo : "x");
            }
            QTest::mouseClick(f.findChild<QPushButton*>("BtOK"), Qt::LeftButton);
            ficouAberto = f.isVisible();
            Responder(f, c.Campo, cabe);
            QTest::mouseClick(f.findChild<QPushButton*>("BtOK"), Qt::LeftButton);
        });
        QVERIFY(ficouAberto);
        const auto ditos = avisos.Avisos();
        // Exactly one notice: the second OK, with a value that fits, adds none.
        QCOMPARE(ditos.size(), std::size_t{1});
        QCOMPARE(ditos[0].Texto, std::string("O campo \"") + c.Titulo + "\" aceita no máximo " +
                                     std::to_string(c.Limite) + " caracteres.");
        QCOMPARE(ditos[0].Parametros, std::string("cor=VERMELHO"));
        // What fits is kept whole; nothing was ever cut.
        QCOMPARE(tela.CliMeios().FieldByName(c.CampoDaTabela).AsString(), cabe);
        QCOMPARE(tela.CliMeios().State(), TEstadoTabela::etInserindo); // not posted by the dialog
    }
}

// Only the two file fields get a browse action. Triggering it opens a modal file chooser, so a 10
// ms timer searches the top-level widgets for a visible QFileDialog, selects the file and accepts
// it.
void TkoTecoroCredenciaisTeste::ProcurarArquivo()
{
    TPastaTemporaria pasta;
    pasta.Escrever("banco.pem", "c");
    TAvisosGravados avisos;
    TkoConfiguracao tela;
    tela.show();
    NovaLinha(tela, "Sicoob");
    std::vector<bool> botoes;
    EditarCredenciais(tela, [&](TFrmInspector& f) {
        // Waits until the browse actions exist before counting them.
        QTRY_VERIFY(f.findChild<QAction*>("Procurar_arquivoCertificado") != nullptr);
        for (const char* campo : {"chavePix", "clientID", "arquivoChavePrivada", "arquivoCertificado"}) {
            botoes.push_back(f.findChild<QAction*>(QString("Procurar_") + campo) != nullptr);
        }
        // The file chooser is found among the windows: it need not be the active one.
        QTimer escolher;
        QObject::connect(&escolher, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* escolha = qobject_cast<QFileDialog*>(w); escolha != nullptr && escolha->isVisible()) {
                    escolher.stop();
                    escolha->selectFile(QString::fromStdString(pasta.Arquivo("banco.pem")));
                    static_cast<QDialog*>(escolha)->accept();
                    return;
                }
            }
        });
        escolher.start(10);
        f.findChild<QAction*>("Procurar_arquivoCertificado")->trigger();
        for (const char* campo : {"chavePix", "clientID", "arquivoChavePrivada"}) {
            Responder(f, campo, "v");
        }
        QTest::mouseClick(f.findChild<QPushButton*>("BtOK"), Qt::LeftButton);
    });
    // chavePix and clientID have no browse action; the key and certificate fields do.
    QCOMPARE(botoes, (std::vector<bool>{false, false, true, true}));
    QCOMPARE(tela.CliMeios().FieldByName("sicoobArquivoCertificado").AsString(), pasta.Arquivo("banco.pem"));
}

// With a master password set, three wrong answers open no editor and give three errors. A right
// answer opens the PagSeguro editor, and a screen with SenhaConferida set skips the question.
void TkoTecoroCredenciaisTeste::SenhaMestreAntesDoEditor()
{
    TPastaTemporaria pasta;
    TAvisosGravados avisos;
    GuardarSenhaMestre(TkoValidarSenha::Validar("Mestra"));
    TkoConfiguracao tela;
    tela.show();
    NovaLinha(tela, "PagSeguro");
    // Records and cancels the next credentials dialog; the password question is left to TRespostasSenha.
    auto abertos = std::make_shared<QStringList>();
    auto ativo = std::make_shared<bool>(true);
    // Re-arms itself on the password question, leaving that question to TRespostasSenha, then
    // records and rejects the next other dialog.
    auto registrar = std::make_shared<std::function<void()>>();
    *registrar = [abertos, ativo, registrar] {
        AoAbrirDialogo(
            [abertos, ativo, registrar](QWidget* w) {
                if (!*ativo) {
                    return;
                }
                if (w->windowTitle() == QStringLiteral("Tecoro — Senha mestre")) {
                    (*registrar)();
                    return;
                }
                *abertos << w->windowTitle();
                static_cast<QDialog*>(w)->reject();
            },
            "tecoro::TFrmInspector");
    };
    {
        TRespostasSenha respostas({"x", "y", "z"});
        Clicar(tela, "btCredenciais");
        QCOMPARE(respostas.Mostradas(), 3);
        QCOMPARE(Textos(avisos), std::vector<std::string>(3, "Senha não confere"));
    }
    {
        (*registrar)();
        TRespostasSenha respostas({"Mestra"});
        Clicar(tela, "btCredenciais");
        QCOMPARE(respostas.Mostradas(), 1);
        // Waits, because the editor may open only after the password dialog has closed.
        QTRY_COMPARE(*abertos, QStringList{"Tecoro — Credenciais PagSeguro"});
    }
    // A screen opened behind the password does not ask again.
    tela.SenhaConferida = true;
    {
        (*registrar)();
        TRespostasSenha respostas({"Mestra"});
        Clicar(tela, "btCredenciais");
        QCOMPARE(respostas.Mostradas(), 0);
        // The question was skipped (zero showings), yet a second editor was recorded.
        QTRY_COMPARE(abertos->size(), 2);
    }
    *ativo = false;
    *registrar = nullptr;
}

QTEST_MAIN(TkoTecoroCredenciaisTeste)
