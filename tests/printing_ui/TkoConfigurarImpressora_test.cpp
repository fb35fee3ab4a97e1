/*
 * Drives the printer settings dialog the way an operator does, by finding its child widgets by
 * object name and clicking, typing or picking items in them. Each test gets a fresh temporary
 * folder, a fake clock and a recorder of warnings from init, and cleanup drops them afterwards.
 * The tests cover the defaults, loading config.ini, the rule that ties the roll-only controls to
 * the print type, saving without disturbing other lines, validation, the master password, Cancel
 * and Esc, the test print and the port listing. TControles aborts the run if any widget name is
 * missing, so a renamed control fails every test at once.
 */
#include "TkoConfigurarImpressora_test.h"

#include "domain/TkoClients.h"
#include "printing/TDevice.h"
#include "printing/ui/TkoConfigurarImpressora.h"
#include "settings/TkoSenhaMestre.h"
#include "settings/TkoSenhaTeste.h"
#include "storage/TkoSQLite.h"
#include "support/TkoSeriaisFalsas.h"
#include "support/TkoTesteAmbiente.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

using namespace tecoro;

namespace {

// The slots are declared in the header with no data members, so the fixtures live here at file
// scope. init creates them anew for each test, so no test sees another's files, time or warnings.
std::unique_ptr<teste::TPastaTemporaria> gPasta;
std::unique_ptr<teste::TRelogioFalso> gRelogio;
std::unique_ptr<teste::TAvisosGravados> gAvisos;

// Fake Bluetooth layer that always grants permission and reports one paired device, which the port
// list then shows with the BTH: prefix.
class TBluetoothPareados final : public plataforma::TkoBluetooth
{
public:
    bool Permitido() override { return true; }
    std::vector<plataforma::TkoDispositivoBluetooth> Pareados() override
    {
        return {{"MPT-II Térmica", "66:77:88:99:AA:BB"}};
    }
    // Throws on any connection attempt, so a test that opened the device would end in an error
    // instead of passing silently.
    std::unique_ptr<plataforma::TkoCanal> Conectar(const plataforma::TkoDispositivoBluetooth&, int) override
    {
        throw plataforma::EPlataforma(0, "não usado");
    }
};

// Returns every item text of the combo in display order, so a test can compare the whole port list
// at once.
QStringList Itens(const QComboBox& caixa)
{
    QStringList itens;
    for (int i = 0; i < caixa.count(); ++i) {
        itens << caixa.itemText(i);
    }
    return itens;
}

// qFatal ends the whole test run instead of returning null, so the callers never need a null
// check.
template <typename T> T* Filho(QWidget& tela, const char* nome)
{
    T* w = tela.findChild<T*>(QString::fromLatin1(nome));
    if (w == nullptr) {
        qFatal("controle %s não encontrado", nome);
    }
    return w;
}

// Non-owning pointers to the dialog's controls; they stay valid only while the dialog they were
// taken from exists.
struct TControles
{
    explicit TControles(QWidget& tela)
        : Impressao(Filho<QComboBox>(tela, "cbImpressao")), Modelo(Filho<QComboBox>(tela, "cbModelo")),
          Porta(Filho<QComboBox>(tela, "cbPorta")), Colunas(Filho<QLineEdit>(tela, "edColunas")),
          Linhas(Filho<QLineEdit>(tela, "EdLinhasEntreCupons")), Testar(Filho<QToolButton>(tela, "imgTestar")),
          Gravar(Filho<QPushButton>(tela, "btGravar")), Cancelar(Filho<QPushButton>(tela, "btCancelar"))
    {
    }
    // True only when all five roll-only controls are enabled; Impressao, Gravar and Cancelar are
    // left out because the rule does not govern them.
    bool RoloHabilitado() const
    {
        return Modelo->isEnabled() && Porta->isEnabled() && Colunas->isEnabled() && Linhas->isEnabled() &&
               Testar->isEnabled();
    }
    // Not the negation of RoloHabilitado: a mixed state makes both false, so tests that check both
    // catch controls left half switched.
    bool RoloDesabilitado() const
    {
        return !Modelo->isEnabled() && !Porta->isEnabled() && !Colunas->isEnabled() && !Linhas->isEnabled() &&
               !Testar->isEnabled();
    }
    QComboBox* Impressao;
    QComboBox* Modelo;
    QComboBox* Porta;
    QLineEdit* Colunas;
    QLineEdit* Linhas;
    QToolButton* Testar;
    QPushButton* Gravar;
    QPushButton* Cancelar;
};

// A CRLF config with a comment line, sections before and after [Impressora], an unknown key
// wOutra, and a value in brackets that must not be taken for a section header. Save and cancel
// tests compare the file byte for byte against it.
const char* const kOutrasLinhas = "; configuração da loja\r\n[config]\r\nwDemo=NAO\r\nwLog=SIM\r\n\r\n"
                                  "[Impressora]\r\nwModelo=ppEscPosEpson\r\nwPorta=COM3\r\nwOutra=manter\r\n"
                                  "\r\n[TkoRestClient]\r\nFClient_SecureProtocols=[null]\r\n";

} // namespace

void TkoConfigurarImpressoraTeste::init()
{
    // A new folder per test means each test starts with no config.ini unless it writes one.
    gPasta = std::make_unique<teste::TPastaTemporaria>();
    // The fixed time is what the test print shows as its date and time; its expiry line comes out
    // one day later.
    gRelogio = std::make_unique<teste::TRelogioFalso>(TDataHora::Criar(2026, 12, 31, 22, 30, 0));
    gAvisos = std::make_unique<teste::TAvisosGravados>();
}

void TkoConfigurarImpressoraTeste::cleanup()
{
    // The listing hook set in listaDePortasDoSistemaSemAbrirNenhuma captures that test's local
    // fake serial tree by reference, so it must be cleared before the tree is gone and later tests
    // must list ports the default way.
    DefinirListagemDePortas({});
    // Released in reverse order of creation, the temporary folder last.
    gAvisos.reset();
    gRelogio.reset();
    gPasta.reset();
}

// No config.ini exists here, so every value comes from the dialog's own defaults.
void TkoConfigurarImpressoraTeste::abreComOsPadroes()
{
    TkoConfigurarImpressora tela;
    TControles c(tela);
    QCOMPARE(tela.windowTitle(), QStringLiteral("Tecoro — Configuração da impressora"));
    QCOMPARE(c.Impressao->currentText(), QStringLiteral("A4"));
    // Index -1 means no model is picked until the operator chooses one.
    QCOMPARE(c.Modelo->currentIndex(), -1);
    QCOMPARE(c.Modelo->count(), 14);
    // The models by the names the shop knows; the settings keep the internal ones.
    QCOMPARE(c.Modelo->itemText(0), QStringLiteral("Texto simples (sem comandos)"));
    QCOMPARE(c.Modelo->itemData(0).toString(), QStringLiteral("ppTexto"));
    QCOMPARE(c.Modelo->itemText(1), QStringLiteral("Epson (ESC/POS)"));
    QCOMPARE(c.Modelo->itemData(13).toString(), QStringLiteral("ppExterno"));
    // Every displayed model name must read as the shop knows it; the internal pp names sit only in
    // each item's data.
    for (int i = 0; i < c.Modelo->count(); ++i) {
        QVERIFY2(!c.Modelo->itemText(i).startsWith(QStringLiteral("pp")), qPrintable(c.Modelo->itemText(i)));
    }
    QCOMPARE(c.Porta->currentText(), QString());
    QCOMPARE(c.Colunas->text(), QStringLiteral("48"));
    QCOMPARE(c.Linhas->text(), QStringLiteral("0"));
    // A4 is the default print type, so all roll-only controls start disabled.
    QVERIFY(c.RoloDesabilitado());
    // The fixed examples close the port list.
    QCOMPARE(c.Porta->itemText(c.Porta->count() - 1), QStringLiteral("TCP:192.168.0.31:9100"));

    tela.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tela));
    // Focus is set once the window is shown, so QTRY_COMPARE keeps polling instead of checking
    // once.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(c.Impressao));
    // Opening and showing the dialog must not create the settings file.
    QVERIFY(!gPasta->Caminho().empty() && !std::filesystem::exists(gPasta->Arquivo("config.ini")));
}

// The rows show that the saved print type matches case-insensitively ("KOIBOBINA" gives Bobina)
// while the model must match exactly ("ppescposepson" selects nothing). An unknown print type
// leaves the combo's text empty, and ppTexto still selects index 0.
void TkoConfigurarImpressoraTeste::abreComOQueEstaGravado_data()
{
    QTest::addColumn<QString>("impressao");
    QTest::addColumn<QString>("modelo");
    QTest::addColumn<QString>("esperadaImpressao");
    QTest::addColumn<int>("esperadoModelo");
    QTest::addRow("bobina em outra caixa") << "KOIBOBINA"
                                           << "ppEscBematech"
                                           << "Bobina" << 2;
    QTest::addRow("modelo em outra caixa não é escolhido") << "koiBobina"
                                                           << "ppescposepson"
                                                           << "Bobina" << -1;
    QTest::addRow("impressão desconhecida") << "laser"
                                            << "ppTexto"
                                            << "" << 0;
}

void TkoConfigurarImpressoraTeste::abreComOQueEstaGravado()
{
    QFETCH(QString, impressao);
    QFETCH(QString, modelo);
    QFETCH(QString, esperadaImpressao);
    QFETCH(int, esperadoModelo);
    // Writes a CRLF [Impressora] section holding the row's print type and model, plus a port,
    // columns and lines that every row expects back in the controls.
    gPasta->Escrever("config.ini", ("[Impressora]\r\nwImpressao=" + impressao + "\r\nwModelo=" + modelo +
                                    "\r\nwPorta=TCP:10.0.0.5\r\nwColunasFonteNormal=42\r\nwLinhasEntreCupons=4\r\n")
                                       .toStdString());
    TkoConfigurarImpressora tela;
    TControles c(tela);
    QCOMPARE(c.Impressao->currentText(), esperadaImpressao);
    QCOMPARE(c.Modelo->currentIndex(), esperadoModelo);
    QCOMPARE(c.Porta->currentText(), QStringLiteral("TCP:10.0.0.5"));
    QCOMPARE(c.Colunas->text(), QStringLiteral("42"));
    QCOMPARE(c.Linhas->text(), QStringLiteral("4"));
    // The roll controls follow the loaded print type, so they are enabled only in the rows that
    // end on Bobina.
    QCOMPARE(c.RoloHabilitado(), esperadaImpressao == QStringLiteral("Bobina"));
    QCOMPARE(c.RoloDesabilitado(), esperadaImpressao != QStringLiteral("Bobina"));
}

void TkoConfigurarImpressoraTeste::regraDeHabilitacao()
{
    TkoConfigurarImpressora tela;
    TControles c(tela);
    tela.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tela));
    c.Impressao->setFocus();
    // From A4 at index 0, Key_Down selects Bobina at index 1; the enable rule must react to a
    // keyboard change, not just to setCurrentIndex.
    QTest::keyClick(c.Impressao, Qt::Key_Down);
    QCOMPARE(c.Impressao->currentText(), QStringLiteral("Bobina"));
    QVERIFY(c.RoloHabilitado());
    QTest::keyClick(c.Impressao, Qt::Key_Up);
    QCOMPARE(c.Impressao->currentText(), QStringLiteral("A4"));
    QVERIFY(c.RoloDesabilitado());
}

void TkoConfigurarImpressoraTeste::gravarMantemAsOutrasLinhas()
{
    gPasta->Escrever("config.ini", kOutrasLinhas);
    TkoConfigurarImpressora tela;
    TControles c(tela);
    // Index 1 is Bobina, saved as koiBobina in the expected file below.
    c.Impressao->setCurrentIndex(1);
    c.Modelo->setCurrentIndex(-1); // none: written empty, and the prints use plain text
    c.Porta->setEditText(QStringLiteral("TCP:127.0.0.1:9100"));
    c.Colunas->setText(QStringLiteral("42"));
    c.Linhas->setText(QStringLiteral("3"));
    QTest::mouseClick(c.Gravar, Qt::LeftButton);
    QCOMPARE(tela.result(), int(QDialog::Accepted));
    // Keys that were already in [Impressora] (wModelo, wPorta) are rewritten in place, with no
    // model written as an empty value. New keys are appended after the last existing key, wOutra,
    // and before the blank line. The comment line, the other sections and the CRLF endings come
    // back unchanged.
    QCOMPARE(QString::fromStdString(gPasta->Ler("config.ini")),
             QStringLiteral("; configuração da loja\r\n[config]\r\nwDemo=NAO\r\nwLog=SIM\r\n\r\n"
                            "[Impressora]\r\nwModelo=\r\nwPorta=TCP:127.0.0.1:9100\r\nwOutra=manter\r\n"
                            "wImpressao=koiBobina\r\nwColunasFonteNormal=42\r\nwLinhasEntreCupons=3\r\n"
                            "\r\n[TkoRestClient]\r\nFClient_SecureProtocols=[null]\r\n"));
    // A successful save raises no warning at all.
    QVERIFY(gAvisos->Avisos().empty());
}

// An emptied numeric field must stop the save before anything reaches the file.
void TkoConfigurarImpressoraTeste::gravarComNumeroInvalidoNaoGravaNada()
{
    gPasta->Escrever("config.ini", kOutrasLinhas);
    TkoConfigurarImpressora tela;
    TControles c(tela);
    tela.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tela));
    c.Impressao->setCurrentIndex(1);
    c.Porta->setEditText(QStringLiteral("COM9"));
    c.Linhas->clear();
    QTest::mouseClick(c.Gravar, Qt::LeftButton);
    // A failed save keeps the dialog open so the operator can correct the field.
    QVERIFY(tela.isVisible());
    QCOMPARE(gPasta->Ler("config.ini"), std::string(kOutrasLinhas));
    const auto avisos = gAvisos->Avisos();
    QCOMPARE(avisos.size(), size_t{1});
    // Exactly one warning, shown in red and naming the field that failed.
    QCOMPARE(avisos[0].Parametros, std::string("cor=VERMELHO"));
    QVERIFY(QString::fromStdString(avisos[0].Texto).contains(QStringLiteral("Linhas entre cupons:")));
}

void TkoConfigurarImpressoraTeste::gravarPedeASenhaMestre()
{
    gPasta->Escrever("config.ini", kOutrasLinhas);
    // Stores the hash of the master password that ExigirSenhaMestre checks against.
    teste::GuardarSenhaMestre(TkoValidarSenha::ValidarMD5("Mestra"));
    TkoConfigurarImpressora tela;
    // The hook runs when Gravar is clicked; the file is written only if it returns true.
    tela.ConferirSenha = [&tela] { return ExigirSenhaMestre(&tela); }; // as the main window gives it
    TControles c(tela);
    tela.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tela));
    c.Porta->setEditText(QStringLiteral("COM9"));
    {
        // Answers the password prompts in order; three wrong answers lead to three prompts, after
        // which the save gives up.
        teste::TRespostasSenha respostas({"a", "b", "c"});
        QTest::mouseClick(c.Gravar, Qt::LeftButton);
        QCOMPARE(respostas.Mostradas(), 3);
    }
    // After the refusals the dialog is still open and the file is byte for byte as before.
    QVERIFY(tela.isVisible());
    QCOMPARE(gPasta->Ler("config.ini"), std::string(kOutrasLinhas));
    {
        // The right password on the first prompt shows it once and lets the save go through.
        teste::TRespostasSenha respostas({"Mestra"});
        QTest::mouseClick(c.Gravar, Qt::LeftButton);
        QCOMPARE(respostas.Mostradas(), 1);
    }
    QCOMPARE(tela.result(), int(QDialog::Accepted));
    QVERIFY(gPasta->Ler("config.ini").find("wPorta=COM9") != std::string::npos);
}

void TkoConfigurarImpressoraTeste::cancelarEEscNaoGravam()
{
    gPasta->Escrever("config.ini", kOutrasLinhas);
    // Runs once with the Cancel button and once with Esc, each time on a fresh dialog with changed
    // values.
    for (bool esc : {false, true}) {
        TkoConfigurarImpressora tela;
        TControles c(tela);
        c.Impressao->setCurrentIndex(1);
        c.Porta->setEditText(QStringLiteral("COM9"));
        // Executar blocks in the dialog's own event loop, so the click or key is queued to run
        // inside that loop once it starts.
        QTimer::singleShot(0, &tela, [&] {
            if (esc) {
                QTest::keyClick(&tela, Qt::Key_Escape);
            }
            else {
                QTest::mouseClick(c.Cancelar, Qt::LeftButton);
            }
        });
        // Executar returns false when the dialog is closed without saving.
        QVERIFY(!tela.Executar());
    }
    QCOMPARE(gPasta->Ler("config.ini"), std::string(kOutrasLinhas));
}

// Stores the shop's company data in the database, so the test print has real company details
// behind it.
void TkoConfigurarImpressoraTeste::impressaoTesteUsaOsValoresDaTela()
{
    {
        auto empresa = TkoClients::CriaCliEmpresa();
        empresa->Append();
        empresa->FieldByName("cnpj").SetAsString("11222333000181");
        empresa->FieldByName("nome").SetAsString("PADARIA PAO QUENTE");
        empresa->FieldByName("site").SetAsString("www.paoquente.com.br");
        empresa->FieldByName("fone1").SetAsString("11934567890");
        empresa->Post();
        TkoSQLite().GravarEmpresa(*empresa);
    }
    TkoConfigurarImpressora tela;
    TControles c(tela);
    c.Impressao->setCurrentIndex(1);
    c.Modelo->setCurrentIndex(c.Modelo->findData(QStringLiteral("ppTexto")));
    // Sends the print to a file in the folder's impressoes directory, read back below.
    c.Porta->setEditText(QString::fromStdString(gPasta->Impressao("teste.prn")));
    c.Colunas->setText(QStringLiteral("32"));
    QTest::mouseClick(c.Testar, Qt::LeftButton);
    QVERIFY(gAvisos->Avisos().empty());
    const std::string bytes = gPasta->Ler("impressoes/teste.prn");
    for (const std::string& esperado : std::initializer_list<std::string>{
             "Nome da Empresa (teste)", "R$ 1,23", "Data/Hora: 31/12/26 22:30:00", "Expira...: 01/01/27 22:30:00",
             // The plain-text model prints the QR's content, the shop's site, on its own line, then its contact.
             "\nwww.paoquente.com.br\nwww.paoquente.com.br - (11) 93456-7890", std::string(32, '=')}) {
        QVERIFY2(bytes.find(esperado) != std::string::npos, esperado.c_str());
    }
    // The program's name in lower case must not appear anywhere in the printed bytes.
    QVERIFY(bytes.find("tecoro") == std::string::npos);
    QVERIFY(bytes.find(std::string(33, '=')) == std::string::npos);
    // The test print uses the screen's values without writing config.ini.
    QVERIFY(!std::filesystem::exists(gPasta->Arquivo("config.ini"))); // the test print saves nothing
}

// Two failing test prints in a row; each must add exactly one warning and leave the dialog open.
void TkoConfigurarImpressoraTeste::impressaoTesteComFalhaMostraErroEFicaAberta()
{
    TkoConfigurarImpressora tela;
    TControles c(tela);
    tela.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tela));
    c.Impressao->setCurrentIndex(1);
    // The external model with no external model assigned fails before anything is printed.
    c.Modelo->setCurrentIndex(c.Modelo->findData(QStringLiteral("ppExterno")));
    c.Porta->setEditText(QString::fromStdString(gPasta->Impressao("teste.prn")));
    QTest::mouseClick(c.Testar, Qt::LeftButton);
    c.Modelo->setCurrentIndex(0);
    // The second attempt fails on the empty port instead.
    c.Porta->setEditText(QString());
    QTest::mouseClick(c.Testar, Qt::LeftButton);
    QVERIFY(tela.isVisible());
    const auto avisos = gAvisos->Avisos();
    QCOMPARE(avisos.size(), size_t{2});
    QCOMPARE(avisos[0].Texto, std::string("Nenhum Modelo Externo atribuído"));
    QCOMPARE(avisos[1].Texto, std::string("Porta não definida"));
}

// The three targets are a file that exists but holds other content, the database in the program
// folder, and a directory.
void TkoConfigurarImpressoraTeste::impressaoTesteNuncaDestroiUmArquivo_data()
{
    QTest::addColumn<QString>("nome"); // in the program folder; "impressoes/..." below it
    QTest::addColumn<QString>("motivo");
    QTest::newRow("arquivo de outro conteúdo")
        << "impressoes/planilha.csv" << QStringLiteral("já existe e não é uma impressão do Tecoro");
    QTest::newRow("banco de dados") << "database.sqlite" << QStringLiteral("fica na pasta do Tecoro");
    QTest::newRow("pasta") << "impressoes" << QStringLiteral("é uma pasta");
}

void TkoConfigurarImpressoraTeste::impressaoTesteNuncaDestroiUmArquivo()
{
    QFETCH(QString, nome);
    QFETCH(QString, motivo);
    { // the shop's data, with a master password set, as a real counter has them
        TkoSQLite banco;
        teste::GuardarSenhaMestre(TkoValidarSenha::ValidarMD5("Mestra"));
    }
    gPasta->Impressao("");
    gPasta->Escrever("impressoes/planilha.csv", "data;valor\r\n13/12/2026;25,90\r\n");
    // Joins both files' contents with a separator, so a change in either one breaks the
    // comparison.
    const auto conteudo = [] {
        std::string tudo;
        for (const char* n : {"database.sqlite", "impressoes/planilha.csv"}) {
            tudo += gPasta->Ler(n) + '|';
        }
        return tudo;
    };
    const std::string antes = conteudo();
    TkoConfigurarImpressora tela;
    TControles c(tela);
    tela.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tela));
    c.Impressao->setCurrentIndex(1);
    c.Modelo->setCurrentIndex(c.Modelo->findText(QStringLiteral("ppEscPosEpson")));
    // Points the port straight at the row's target inside the temporary folder.
    c.Porta->setEditText(QString::fromStdString(gPasta->Arquivo(nome.toStdString())));
    QTest::mouseClick(c.Testar, Qt::LeftButton);
    QVERIFY(tela.isVisible());
    const auto avisos = gAvisos->Avisos();
    QCOMPARE(avisos.size(), size_t{1});
    // The single warning must give the row's reason for refusing the target.
    QVERIFY2(QString::fromStdString(avisos[0].Texto).contains(motivo), avisos[0].Texto.c_str());
    QVERIFY(conteudo() == antes);
    // The directory target is still a directory after the attempt.
    QVERIFY(std::filesystem::is_directory(gPasta->Arquivo("impressoes")));
}

QTEST_MAIN(TkoConfigurarImpressoraTeste)

void TkoConfigurarImpressoraTeste::listaDePortasDoSistemaSemAbrirNenhuma()
{
    // A fake serial device tree under the temporary folder; Tocados records any node that gets
    // opened, read or configured.
    const teste::TSeriaisFalsas seriais(gPasta->Caminho());
    // The hook configures each TDevice used for listing: the fake sysfs and dev roots, a single
    // print queue that is also the default, and the fake Bluetooth.
    DefinirListagemDePortas([&](TDevice& d) {
        d.RaizSysfs = seriais.Sys();
        d.RaizDev = seriais.Dev();
        d.ListarFilas = [] { return plataforma::TkoFilas{{"termica"}, "termica"}; };
        d.SetBluetooth(std::make_unique<TBluetoothPareados>());
    });
    TkoConfigurarImpressora tela;
    TControles c(tela);
    const auto no = [&](const char* nome) { return QString::fromStdString(seriais.No(nome)); };
    // Expected order: COM1, the fake serial nodes, the RAW queue, the paired Bluetooth device,
    // then the fixed examples ending with the TCP one.
    QCOMPARE(Itens(*c.Porta),
             (QStringList{"COM1", no("ttyACM0"), no("ttyUSB0"), "RAW:termica", QStringLiteral("BTH:MPT-II Térmica"),
                          "/dev/usb/lp0", "/dev/lp0", "RAW:impressora", "/tmp/cupom.txt", "TCP:192.168.0.31:9100"}));
    // Listing the lines left them as they were: nothing opened, read or reconfigured them.
    QCOMPARE(seriais.Tocados(), std::vector<std::string>{});

    // The operator picks the paired printer and saves it.
    c.Impressao->setCurrentIndex(c.Impressao->findData(QStringLiteral("koiBobina")));
    // Choosing the paired printer is done by its listed text, BTH: prefix included.
    c.Porta->setCurrentIndex(c.Porta->findText(QStringLiteral("BTH:MPT-II Térmica")));
    QTest::mouseClick(c.Gravar, Qt::LeftButton);
    // Only the part before the accented letter is matched, so the check does not depend on how
    // that letter is encoded in the file.
    QVERIFY(gPasta->Ler("config.ini").find("wPorta=BTH:MPT-II T") != std::string::npos);
}
