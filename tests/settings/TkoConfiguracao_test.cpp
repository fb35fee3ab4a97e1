/*
 * Tests for the settings screen: every test, or every case inside one, starts with a
 * TPastaTemporaria and, in most, a TAvisosGravados that records each notice the code shows. Each
 * test then opens a TkoConfiguracao and drives its boxes, methods grid and buttons through the
 * shared helpers. It checks the notices, the focus, the state of the methods table and what
 * Consultar reads back from the database. Semear writes a company and methods beforehand, so that
 * cancelling or a failed save can be shown to leave them unchanged. The last two tests go through
 * ExecutarConfiguracao, using AoAbrirDialogo to act on the screen once it opens.
 */
#include "TkoConfiguracao_test.h"

#include "TkoAjudaConfiguracao.h"
#include "TkoSenhaTeste.h"

#include "domain/TkoClients.h"
#include "settings/TkoSenhaMestre.h"
#include "settings/TkoTelasConfiguracao.h"
#include "support/pki/TPKITeste.h"

#include <QComboBox>
#include <QFile>
#include <QStyledItemDelegate>
#include <QTableView>

using namespace tecoro;
using namespace tecoro::teste;

namespace {

// A company and the given methods stored as if saved before.
void Semear(const std::vector<std::vector<std::pair<std::string, std::string>>>& meios)
{
    // Definir puts the company's values into the table's current row, and the Post below fixes
    // them as the row that GravarEmpresa writes.
    auto empresa = TkoClients::CriaCliEmpresa();
    Definir(
        *empresa,
        {{"cnpj", "99999999000191"}, {"nome", "Antiga"}, {"estado", "RJ"}, {"cidade", "Niterói"}, {"cep", "24020000"}});
    empresa->Post();
    // Each method becomes its own posted row of one table, so GravarMeioPgto writes them all in
    // one call.
    auto tabela = TkoClients::CriaCliMeioPgto();
    for (const auto& valores : meios) {
        tabela->Append();
        Definir(*tabela, valores);
        tabela->Post();
    }
    // Writes straight through TkoSQLite, so none of the screen's checks run on the seeded rows.
    TkoSQLite banco;
    banco.GravarEmpresa(*empresa);
    banco.GravarMeioPgto(*tabela);
}

// A Banco do Brasil method carrying the description, Pix key, ClientID and ClientSecret, the
// values the row check asks of BB in NovaLinhaEVerificacaoDaLinha.
std::vector<std::pair<std::string, std::string>> MeioBB(const std::string& cod, const std::string& descricao)
{
    return {{"cod", cod},
            {"descricao", descricao},
            {"convenio", "BB"},
            {"timeout", "30"},
            {"bb_chavePIX", "chave@bb"},
            {"bb_clientID", "id"},
            {"bb_clientSecret", "segredo"}};
}

// Counts the methods with no dataexc. Deleting on the screen sets dataexc and keeps the row, as
// ExcluirLinhaEGravar checks.
int MeiosAtivos()
{
    // count(*) always returns one row, so Consultar never yields "<nenhum>" here and stoi gets
    // digits.
    return std::stoi(Consultar("select count(*) from meiopgto where dataexc is null"));
}

} // namespace

void TkoConfiguracaoTeste::MensagensDaGravacaoEmOrdem()
{
    TPastaTemporaria pasta;
    TAvisosGravados avisos;
    TkoConfiguracao tela;
    tela.show();
    QVERIFY(QTest::qWaitForWindowActive(&tela));
    QCOMPARE(tela.windowTitle(), QStringLiteral("Tecoro — Configuração"));
    // The screen opens with focus on the CNPJ box.
    QCOMPARE(Foco(), QString("cnpj"));
    // Enter moves focus down the boxes in the same order that Tab would.
    for (const char* seguinte : {"nome", "estado", "cidade"}) { // Enter moves on like Tab
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(Foco(), QString(seguinte));
    }

    // Each step fixes only the field that failed the step before, so every save stops on the next
    // check in order: CNPJ, name, UF, city, CEP.
    struct
    {
        const char* Caixa; // typed before pressing "Gravar Dados"; nullptr: nothing
        const char* Texto;
        const char* Mensagem;
        const char* Foco;
    } passos[] = {
        {nullptr, "", "CNPJ não informado", "cnpj"},
        {"cnpj", "99.999.999/00", "Informe o CNPJ sem pontuação.", "cnpj"},
        {"cnpj", "99999999000190", "CNPJ inválido.", "cnpj"},
        {"cnpj", "99999999000191", "Nome da Empresa não informada.", "nome"},
        {"nome", "Padaria Sol", "UF não informada.", "estado"},
        {"estado", "SP", "Cidade não informada.", "cidade"},
        {"cidade", "Campinas", "CEP não informado.", "cep"},
    };
    for (const auto& p : passos) {
        // The UF is a combo box, so it is picked from the list rather than typed.
        if (p.Caixa != nullptr && QString(p.Caixa) == "estado") {
            EscolherUF(tela, p.Texto);
        }
        else if (p.Caixa != nullptr) {
            Digitar(tela, p.Caixa, p.Texto);
        }
        // Counting before and after each save proves that a refused save shows exactly one notice.
        const std::size_t antes = avisos.Avisos().size();
        QVERIFY(!tela.Gravar());
        QCOMPARE(avisos.Avisos().size(), antes + 1);
        QCOMPARE(avisos.Avisos().back().Texto, std::string(p.Mensagem));
        // Refusals use a single OK button and a red notice.
        QCOMPARE(avisos.Avisos().back().Opcoes, std::string("OK"));
        QCOMPARE(avisos.Avisos().back().Parametros, std::string("cor=VERMELHO"));
        QCOMPARE(Foco(), QString(p.Foco));
        QVERIFY(tela.isVisible());
        // While any check fails, nothing reaches the empresa table.
        QCOMPARE(Consultar("select count(*) from empresa"), std::string("0"));
    }
    // With the CEP filled every check passes. The phone is typed only to show that fone1 is stored
    // as well.
    Digitar(tela, "cep", "13010100");
    Digitar(tela, "fone1", "11987654321");
    QVERIFY(tela.Gravar());
    // A successful save accepts the dialog.
    QCOMPARE(tela.result(), int(QDialog::Accepted));
    QCOMPARE(Consultar("select cnpj || '|' || nome || '|' || estado || '|' || cidade || '|' || cep || '|' || fone1 "
                       "from empresa"),
             std::string("99999999000191|Padaria Sol|SP|Campinas|13010100|11987654321"));
}

void TkoConfiguracaoTeste::CasosDeCNPJ()
{
    TPastaTemporaria pasta;
    struct
    {
        const char* Digitado;
        const char* Mensagem; // the CNPJ passes when the next check (the name) speaks
    } casos[] = {
        {"99.999.999/0001-91", "Informe o CNPJ sem pontuação."},
        {"99999999000191", "Nome da Empresa não informada."},
        {"99999999000190", "CNPJ inválido."},
        {"191", "CNPJ inválido."}, // a company's CNPJ has fourteen characters, never padded
        {"00000000000191", "Nome da Empresa não informada."},
        {"12ABC34501DE35", "Nome da Empresa não informada."},
        {"12abc34501de35", "Nome da Empresa não informada."}, // the box takes letters in upper case
        {"12ABC34501DE36", "CNPJ inválido."},
        {"9999999900019X", "CNPJ inválido."},
        {"00000000000000", "CNPJ inválido."},
        {"123 456", "Informe o CNPJ sem pontuação."},
    };
    // A new screen and notice list for each case, so each list holds just the message of that one
    // save.
    for (const auto& c : casos) {
        TAvisosGravados avisos;
        TkoConfiguracao tela;
        tela.show();
        Digitar(tela, "cnpj", c.Digitado);
        QVERIFY(!tela.Gravar());
        // A single notice shows the checks stop at the first failure. Name's message means the
        // CNPJ itself passed.
        QCOMPARE(Textos(avisos), std::vector<std::string>{c.Mensagem});
    }
}

void TkoConfiguracaoTeste::NovaLinhaEVerificacaoDaLinha()
{
    TPastaTemporaria pasta;
    TAvisosGravados avisos;
    TkoConfiguracao tela;
    tela.show();
    TkoTabela& meios = tela.CliMeios();

    // A new row defaults its agreement to Banco do Brasil and its wait to 60, and gets a cod of 36
    // characters.
    Clicar(tela, "btInserir");
    QCOMPARE(meios.RecordCount(), 1);
    QCOMPARE(TextoDaCelula(tela, 0, 1), QString("Banco do Brasil"));
    QCOMPARE(TextoDaCelula(tela, 0, 2), QString("60"));
    const std::string cod = meios.FieldByName("cod").AsString();
    QCOMPARE(cod.size(), std::size_t{36});

    // Each refused post names the first missing value; the row stays in the table as typed.
    struct
    {
        std::vector<std::pair<std::string, std::string>> Valores;
        const char* Mensagem;
    } passos[] = {
        {{}, "Preencha a descrição do Meio de Pagamento"},
        {{{"descricao", "Caixa 1"}}, "Preencha a chave Pix do Meio de Pagamento"},
        {{{"bb_chavePIX", "chave"}}, "Preencha o ClientID do Meio de Pagamento"},
        {{{"bb_clientID", "id"}}, "Preencha o ClientSecret do Meio de Pagamento"},
        {{{"convenio", ""}}, "Preencha o convênio do Meio de Pagamento"},
    };
    // The row stays in etInserindo, so Definir does not call Edit, and each step's values add to
    // those set before.
    for (const auto& p : passos) {
        Definir(meios, p.Valores);
        const std::size_t antes = avisos.Avisos().size();
        Clicar(tela, "btPostar");
        QCOMPARE(avisos.Avisos().size(), antes + 1);
        QCOMPARE(avisos.Avisos().back().Texto, std::string(p.Mensagem));
        // A refused post leaves the row still being inserted, not discarded.
        QCOMPARE(meios.State(), TEstadoTabela::etInserindo);
    }
    // Another PSP needs no credentials to post: they are checked by the save.
    QVERIFY(Celula(tela, 0, 1, "Sicoob"));
    // Typing the bank's name in the cell stores the agreement code SICOOB.
    QCOMPARE(meios.FieldByName("convenio").AsString(), std::string("SICOOB"));
    Clicar(tela, "btPostar");
    QCOMPARE(meios.State(), TEstadoTabela::etNavegando);

    // Leaving a row that fails its check is refused and the grid comes back to it.
    Clicar(tela, "btInserir");
    // btInserir appends, so the new row is index 1 behind the posted one.
    QCOMPARE(meios.Linha(), 1);
    auto* grade = tela.findChild<QTableView*>("gradeMeios");
    const std::size_t antes = avisos.Avisos().size();
    // Moving the grid to row 0 tries to leave row 1, which has no description yet.
    grade->setCurrentIndex(grade->model()->index(0, 0));
    QCOMPARE(avisos.Avisos().size(), antes + 1);
    QCOMPARE(avisos.Avisos().back().Texto, std::string("Preencha a descrição do Meio de Pagamento"));
    QCOMPARE(meios.Linha(), 1);
    // QTRY_COMPARE processes events while it waits, so the grid may return to row 1 after a queued
    // step.
    QTRY_COMPARE(grade->currentIndex().row(), 1);
    QVERIFY(Celula(tela, 1, 0, "Caixa 2"));
    Definir(meios, {{"bb_chavePIX", "c"}, {"bb_clientID", "i"}, {"bb_clientSecret", "s"}});
    // With every BB value present the row passes its check, so leaving it posts it and the table
    // moves to row 0.
    grade->setCurrentIndex(grade->model()->index(0, 0));
    QCOMPARE(meios.Linha(), 0);
    QCOMPARE(meios.State(), TEstadoTabela::etNavegando);
    QCOMPARE(TextoDaCelula(tela, 1, 0), QString("Caixa 2"));
    // Row 0 keeps the cod it got on insertion.
    QVERIFY(meios.FieldByName("cod").AsString() == cod);
}

void TkoConfiguracaoTeste::CredenciaisExigidasNaGravacao()
{
    // Each row carries all but one credential of its agreement and is posted straight on the
    // table, skipping btPostar, so only the save's check reports the missing value. A PFX password
    // of blanks counts as missing, and the BB message uses a plain OK instead of &OK.
    struct
    {
        const char* Convenio;
        std::vector<std::pair<std::string, std::string>> Valores;
        const char* Mensagem;
        const char* Botao;
    } casos[] = {
        {"SICOOB",
         {{"sicoobChavePIX", "k"}, {"sicoobArquivoChavePrivada", "a.key"}, {"sicoobArquivoCertificado", "a.pem"}},
         "ClientID para Sicoob não localizado.",
         "&OK"},
        {"SANTAN",
         {{"santanderChavePIX", "k"},
          {"santanderConsumerKey", "ck"},
          {"santanderConsumerSecret", "cs"},
          {"santanderArquivoPFX", "a.pfx"},
          {"santanderSenhaPFX", "  "}},
         "Senha do Certificado para Santander não localizado.",
         "&OK"},
        {"PAGSEG",
         {{"pagSeguroChavePIX", "k"}, {"pagSeguroClientID", "i"}, {"pagSeguroClientSecret", "s"}},
         "Arquivo Chave Privada para Pag Seguro não localizado.",
         "&OK"},
        {"SICRED", {}, "Chave Pix para Sicredi não localizada.", "&OK"},
        {"ITAU", {{"itauChavePix", "k"}}, "ClientID para Itau não localizado.", "&OK"},
        // A stored row that was never posted on this screen still meets the save's own check.
        {"BB", {{"bb_chavePIX", "k"}, {"bb_clientID", "i"}}, "ClientSecret do Banco do Brasil não informado.", "OK"},
    };
    for (const auto& c : casos) {
        TPastaTemporaria pasta;
        TAvisosGravados avisos;
        TkoConfiguracao tela;
        tela.show();
        PreencherEmpresa(tela);
        TkoTabela& meios = tela.CliMeios();
        meios.Append();
        Definir(meios, {{"cod", "m1"}, {"descricao", "Conta"}, {"convenio", c.Convenio}, {"timeout", "10"}});
        Definir(meios, c.Valores);
        // Post on the table itself, not through the screen's button.
        meios.Post();
        QVERIFY(!tela.Gravar());
        QCOMPARE(Textos(avisos), std::vector<std::string>{c.Mensagem});
        QCOMPARE(avisos.Avisos().back().Opcoes, std::string(c.Botao));
        // A refused save writes neither the company nor the method.
        QCOMPARE(Consultar("select count(*) from empresa"), std::string("0"));
        QCOMPARE(Consultar("select count(*) from meiopgto"), std::string("0"));
    }
}

void TkoConfiguracaoTeste::ItauGravaCincoLinhas()
{
    TPastaTemporaria pasta;
    // TPKITeste puts a client key and certificate into the temporary folder for the save to read.
    TPKITeste pki(pasta.Caminho());
    TAvisosGravados avisos;
    TkoConfiguracao tela;
    tela.show();
    PreencherEmpresa(tela);
    Clicar(tela, "btInserir");
    QVERIFY(Celula(tela, 0, 0, "Itaú loja"));
    QVERIFY(Celula(tela, 0, 1, "Itau"));
    QVERIFY(Celula(tela, 0, 2, "15"));
    // The cell text "Itau" is stored as ITAU, and the credentials come from the dialog's fields.
    Definir(tela.CliMeios(), {{"itauChavePix", "+5511999990000"},
                              {"itauClientID", "cliente-itau"},
                              {"itauClientSecret", "segredo-itau"},
                              {"itauArquivoChavePrivada", pki.ArquivoClienteChave()},
                              {"itauArquivoCertificado", pki.ArquivoClienteCertificado()}});
    QVERIFY(tela.Gravar());
    QVERIFY(avisos.Avisos().empty());
    // configuracao holds one key=value line per credential.
    const std::string configuracao = Consultar("select configuracao from meiopgto");
    const QStringList linhas = QString::fromStdString(configuracao).split("\r\n");
    // Five lines each ended by CR LF split into six parts, the last one empty.
    QCOMPARE(linhas.size(), 6); // five lines, each ended by CR LF
    QVERIFY(linhas.last().isEmpty());
    // The Pix key is stored as typed, under the name itauChavePIX.
    QVERIFY(linhas[0] == "itauChavePIX=+5511999990000");
    QVERIFY(linhas[1].startsWith("itauClientID="));
    // The ClientID and secret never appear in the text as typed.
    QVERIFY(configuracao.find("cliente-itau") == std::string::npos);
    QVERIFY(configuracao.find("segredo-itau") == std::string::npos);
    QCOMPARE(Consultar("select descricao || '|' || convenio || '|' || timeout from meiopgto"),
             std::string("Itaú loja|ITAU|15"));
}

void TkoConfiguracaoTeste::AmbienteEscolhidoNaGradeEGravado()
{
    TPastaTemporaria pasta;
    TPKITeste pki(pasta.Caminho());
    TAvisosGravados avisos;
    TkoConfiguracao tela;
    tela.show();
    PreencherEmpresa(tela);
    Clicar(tela, "btInserir");
    // A new method is production; the drop-down offers the three environments.
    QCOMPARE(TextoDaCelula(tela, 0, 3), QString("Produção"));
    auto* grade = tela.findChild<QTableView*>("gradeMeios");
    // The editor is built straight from column 3's delegate just to read its choices, and is
    // deleted here since nothing else takes it.
    QWidget* editor = grade->itemDelegateForColumn(3)->createEditor(grade->viewport(), {}, grade->model()->index(0, 3));
    auto* combo = qobject_cast<QComboBox*>(editor);
    QVERIFY(combo != nullptr);
    QStringList opcoes;
    for (int i = 0; i < combo->count(); ++i) {
        opcoes << combo->itemText(i);
    }
    delete editor;
    QCOMPARE(opcoes, (QStringList{"Produção", "Homologação", "Homologação (sandbox)"}));

    QVERIFY(Celula(tela, 0, 0, "Sicredi teste"));
    QVERIFY(Celula(tela, 0, 1, "Sicredi"));
    // setData refuses a name outside the three environments and returns false.
    QVERIFY(!Celula(tela, 0, 3, "Desconhecido"));
    // The sandbox is Santander's alone.
    QVERIFY(Celula(tela, 0, 3, "Homologação (sandbox)"));
    Clicar(tela, "btPostar");
    // The sandbox choice is refused at post time for Sicredi, and the row stays in insertion.
    QCOMPARE(Textos(avisos), std::vector<std::string>{"O ambiente \"Homologação (sandbox)\" existe só no Santander: "
                                                      "escolha \"Homologação\" para os outros bancos"});
    QCOMPARE(tela.CliMeios().State(), TEstadoTabela::etInserindo);
    QVERIFY(Celula(tela, 0, 3, "Homologação"));
    QCOMPARE(TextoDaCelula(tela, 0, 3), QString("Homologação"));
    Definir(tela.CliMeios(), {{"sicrediChavePIX", "+5511999990000"},
                              {"sicrediClientID", "cliente"},
                              {"sicrediClientSecret", "segredo"},
                              {"sicrediArquivoChavePrivada", pki.ArquivoClienteChave()},
                              {"sicrediCertificado", pki.ArquivoClienteCertificado()}});
    QVERIFY(tela.Gravar());
    // Still just the post's notice: the save adds none.
    QCOMPARE(Textos(avisos).size(), std::size_t{1});
    // "Homologação" is stored as ambiente 1.
    QCOMPARE(Consultar("select descricao || '|' || ambiente from meiopgto"), std::string("Sicredi teste|1"));
}

void TkoConfiguracaoTeste::ExcluirLinhaEGravar()
{
    TPastaTemporaria pasta;
    Semear({MeioBB("a", "Primeiro"), MeioBB("b", "Segundo")});
    {
        TAvisosGravados avisos;
        avisos.Responder(2); // "Não": the row stays
        // The first confirmation gets 2 ("Não") and keeps the row; the second gets 1 and removes
        // it.
        avisos.Responder(1);
        TkoConfiguracao tela;
        tela.show();
        QCOMPARE(tela.CliMeios().RecordCount(), 2);
        // Selects the second row, "Segundo", so btExcluir acts on it.
        tela.findChild<QTableView*>("gradeMeios")
            ->setCurrentIndex(tela.findChild<QTableView*>("gradeMeios")->model()->index(1, 0));
        Clicar(tela, "btExcluir");
        QCOMPARE(tela.CliMeios().RecordCount(), 2);
        Clicar(tela, "btExcluir");
        QCOMPARE(tela.CliMeios().RecordCount(), 1);
        // One confirmation notice per press of btExcluir.
        QCOMPARE(avisos.Avisos().size(), std::size_t{2});
        // Deleting answers "Não" to a reflexive Enter.
        QCOMPARE(avisos.Avisos()[0].Parametros, std::string("btDefault=2"));
        // The screen and its notice list end with this block, before the database is read.
        QVERIFY(tela.Gravar());
    }
    QCOMPARE(MeiosAtivos(), 1);
    // The deleted method is kept with dataexc set, not removed.
    QCOMPARE(Consultar("select descricao from meiopgto where dataexc is not null"), std::string("Segundo"));
    TkoConfiguracao reaberta;
    // A reopened screen loads only the methods without dataexc.
    QCOMPARE(reaberta.CliMeios().RecordCount(), 1);
    QCOMPARE(reaberta.CliMeios().FieldByName("descricao").AsString(), std::string("Primeiro"));
}

// The first-run screen says what each column and button is: accents, the unit of the wait, buttons with a
// word and a tooltip besides their symbol.
void TkoConfiguracaoTeste::RotulosDizemOQueCadaCoisaE()
{
    // The screen is never shown: headers and labels are read from the built widgets.
    TPastaTemporaria pasta;
    TkoConfiguracao tela;
    const auto* modelo = tela.findChild<QTableView*>("gradeMeios")->model();
    QStringList cabecalhos;
    for (int i = 0; i < modelo->columnCount(); ++i) {
        cabecalhos << modelo->headerData(i, Qt::Horizontal).toString();
    }
    QCOMPARE(cabecalhos, (QStringList{"Descrição", "Convênio", "Tempo de Espera (s)", "Ambiente"}));
    const struct
    {
        const char* Nome;
        const char* Palavra;
    } botoes[] = {
        {"btInserir", "Inserir"}, {"btExcluir", "Excluir"}, {"btPostar", "Confirmar"}, {"btCancelarLinha", "Desfazer"}};
    for (const auto& b : botoes) {
        auto* botao = tela.findChild<QAbstractButton*>(b.Nome);
        // The & marks a shortcut letter, so it is removed before looking for the word.
        QVERIFY2(botao->text().remove(u'&').contains(QString::fromUtf8(b.Palavra)), b.Nome);
        QVERIFY2(!botao->toolTip().isEmpty() && !botao->accessibleName().isEmpty(), b.Nome);
    }
}

void TkoConfiguracaoTeste::CancelarNaoAltera()
{
    TPastaTemporaria pasta;
    Semear({MeioBB("a", "Primeiro")});
    TAvisosGravados avisos;
    TkoConfiguracao tela;
    tela.show();
    Digitar(tela, "nome", "Outra");
    // Changes to the company box and to the grid, deletion and insertion alike, are all undone by
    // btCancelar.
    Clicar(tela, "btExcluir");
    Clicar(tela, "btInserir");
    QVERIFY(Celula(tela, 0, 0, "Novo"));
    Clicar(tela, "btCancelar");
    QCOMPARE(tela.result(), int(QDialog::Rejected));
    QCOMPARE(Consultar("select nome from empresa"), std::string("Antiga"));
    QCOMPARE(Consultar("select group_concat(descricao) from meiopgto where dataexc is null"), std::string("Primeiro"));
    // Still one row in all: no new method and no deletion mark.
    QCOMPARE(Consultar("select count(*) from meiopgto"), std::string("1"));
}

void TkoConfiguracaoTeste::FalhaNoBancoNaoGravaNada()
{
    TPastaTemporaria pasta;
    Semear({MeioBB("a", "Primeiro"), MeioBB("b", "Segundo")});
    {
        TkoSQLite banco;
        // The trigger aborts inserting a method named Recusado, so the save fails after the
        // rename, the deletion and the company change are already underway.
        banco.Conexao().Executar("CREATE TRIGGER recusa BEFORE INSERT ON meiopgto WHEN NEW.descricao = 'Recusado' "
                                 "BEGIN SELECT RAISE(ABORT, 'gravação recusada'); END");
        // Closed before the screen opens its own connection.
        banco.Conexao().Fechar();
    }
    TAvisosGravados avisos;
    TkoConfiguracao tela;
    tela.show();
    Digitar(tela, "nome", "Nova");
    QVERIFY(Celula(tela, 0, 0, "Renomeado"));
    // MoveTo and Delete act on the table directly, skipping the grid's confirmation.
    tela.CliMeios().MoveTo(1);
    tela.CliMeios().Delete();
    Clicar(tela, "btInserir");
    // After the delete one row remains, so the inserted row is index 1.
    QVERIFY(Celula(tela, 1, 0, "Recusado"));
    Definir(tela.CliMeios(), {{"bb_chavePIX", "c"}, {"bb_clientID", "i"}, {"bb_clientSecret", "s"}});
    // The failed save keeps the screen open and shows the database's message in red.
    QVERIFY(!tela.Gravar());
    QVERIFY(tela.isVisible());
    QCOMPARE(avisos.Avisos().size(), std::size_t{1});
    QVERIFY(avisos.Avisos()[0].Texto.find("gravação recusada") != std::string::npos);
    QCOMPARE(avisos.Avisos()[0].Parametros, std::string("cor=VERMELHO"));
    // Nothing of the save remains: the old company name, both names unchanged, no deletion mark
    // and no new row.
    QCOMPARE(Consultar("select nome from empresa"), std::string("Antiga"));
    QCOMPARE(Consultar("select group_concat(descricao, ',') from (select descricao from meiopgto where dataexc is "
                       "null order by cod)"),
             std::string("Primeiro,Segundo"));
    QCOMPARE(Consultar("select count(*) from meiopgto"), std::string("2"));
}

void TkoConfiguracaoTeste::ArquivosIlegiveisSoAvisam()
{
    struct
    {
        const char* Caso;
        const char* Chave; // file names in the test PKI's folder; "" leaves the files missing
        const char* Certificado;
        int DiasAdiante;   // the clock, moved from today
        const char* Aviso; // part of the notice; nullptr: none
    } casos[] = {
        {"certificado bom", "cliente-chave.pem", "cliente.pem", 0, nullptr},
        {"certificado e chave DER", "cliente-chave.der", "cliente.der", 0, nullptr},
        {"arquivos ausentes", "", "", 0, "Arquivo(s) não encontrado(s)"},
        {"arquivos que não são certificados", "lixo.key", "lixo.pem", 0, "não é um certificado (PEM ou DER)"},
        {"chave de outro certificado", "cliente-estranho-chave.pem", "cliente.pem", 0,
         "a chave privada não pertence ao certificado"},
        {"certificado vencido", "cliente-chave.pem", "cliente.pem", 40, "certificado vencido em"},
    };
    for (const auto& c : casos) {
        TPastaTemporaria pasta;
        TPKITeste pki(pasta.Caminho());
        // One-character files that are neither a certificate nor a key.
        pasta.Escrever("lixo.key", "k");
        pasta.Escrever("lixo.pem", "c");
        // Only the vencido case moves the fake clock, 40 days ahead, and its notice expects the
        // certificate expired by then.
        TRelogioFalso relogio(Agora() + std::chrono::hours(24 * c.DiasAdiante));
        // An empty name points at ausente.pem, a file never written.
        auto arquivo = [&](const char* nome) { return pasta.Arquivo(*nome ? nome : "ausente.pem"); };
        TAvisosGravados avisos;
        TkoConfiguracao tela;
        tela.show();
        PreencherEmpresa(tela);
        Clicar(tela, "btInserir");
        QVERIFY(Celula(tela, 0, 0, "Sicoob"));
        QVERIFY(Celula(tela, 0, 1, "Sicoob"));
        Definir(tela.CliMeios(), {{"sicoobChavePIX", "k"},
                                  {"sicoobClientID", "i"},
                                  {"sicoobArquivoChavePrivada", arquivo(c.Chave)},
                                  {"sicoobArquivoCertificado", arquivo(c.Certificado)}});
        // Every case saves: unreadable or wrong files only give a notice.
        QVERIFY2(tela.Gravar(), c.Caso);
        // One notice for each faulty case and none for the good ones.
        QCOMPARE(avisos.Avisos().size(), std::size_t{c.Aviso != nullptr ? 1u : 0u});
        if (c.Aviso != nullptr) {
            const std::string texto = avisos.Avisos()[0].Texto;
            QVERIFY2(texto.find(c.Aviso) != std::string::npos, texto.c_str());
            QVERIFY2(texto.find("Sicoob - ") != std::string::npos, texto.c_str()); // names the method
        }
        // The method is stored even when its files drew a notice.
        QCOMPARE(MeiosAtivos(), 1);
    }
}

void TkoConfiguracaoTeste::SenhaMestreAntesDaTela()
{
    TPastaTemporaria pasta;
    TAvisosGravados avisos;
    // Stores the master password as ValidarMD5 gives it, so the screen asks for it before opening.
    GuardarSenhaMestre(TkoValidarSenha::ValidarMD5("Mestra"));
    // The screen, when it opens, is cancelled at once; the count tells whether it opened.
    auto telas = std::make_shared<int>(0);
    auto ativo = std::make_shared<bool>(true);
    auto fecharTela = [telas, ativo] {
        AoAbrirDialogo(
            [telas, ativo](QWidget* w) {
                if (*ativo) {
                    ++*telas;
                    static_cast<QDialog*>(w)->reject();
                }
            },
            "tecoro::TkoConfiguracao");
    };
    {
        // The hook is registered once, before all three blocks.
        fecharTela();
        TRespostasSenha respostas({"a", "b", "c"});
        // Three wrong answers, each refused with "Senha não confere", and the screen never opens.
        QVERIFY(!ExecutarConfiguracao(nullptr));
        QCOMPARE(respostas.Mostradas(), 3);
        QCOMPARE(*telas, 0);
        QCOMPARE(Textos(avisos), std::vector<std::string>(3, "Senha não confere"));
    }
    {
        // A prompt answered with no value ends after one showing, without opening the screen.
        TRespostasSenha respostas({std::nullopt});
        QVERIFY(!ExecutarConfiguracao(nullptr));
        QCOMPARE(respostas.Mostradas(), 1);
        QCOMPARE(*telas, 0);
    }
    {
        TRespostasSenha respostas({"Mestra"});
        // The right password opens the screen, but the hook rejects it, so ExecutarConfiguracao
        // returns false.
        QVERIFY(!ExecutarConfiguracao(nullptr)); // opened, then cancelled
        QCOMPARE(respostas.Mostradas(), 1);
        QTRY_COMPARE(*telas, 1);
    }
    *ativo = false;
}

void TkoConfiguracaoTeste::OfereceSenhaMestreUmaVezAoGravar()
{
    TPastaTemporaria pasta;
    TAvisosGravados avisos;
    // When the screen opens the hook fills a valid company and presses btGravar.
    auto gravarTela = [] {
        AoAbrirDialogo(
            [](QWidget* w) {
                auto& tela = *static_cast<TkoConfiguracao*>(w);
                PreencherEmpresa(tela);
                Clicar(tela, "btGravar");
            },
            "tecoro::TkoConfiguracao");
    };
    // The notice list is shared by both runs, so holding one text after the second run shows the
    // offer is made only once.
    for (int vez = 1; vez <= 2; ++vez) {
        avisos.Responder(2); // "&Não"
        gravarTela();
        QVERIFY(ExecutarConfiguracao(nullptr));
        const auto textos = Textos(avisos);
        QCOMPARE(textos.size(), std::size_t{1}); // the second save does not ask again
        QVERIFY(textos[0].find("Nenhuma senha mestre") != std::string::npos);
        QCOMPARE(avisos.Avisos()[0].Opcoes, std::string("&Sim;&Não"));
    }
    // Answering "&Não" leaves no master password defined.
    QVERIFY(!TkoValidarSenha::Definida());
}

// QTEST_MAIN makes the application and runs every private slot of the test class.
QTEST_MAIN(TkoConfiguracaoTeste)
