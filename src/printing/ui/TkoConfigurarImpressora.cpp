/*
 * Builds the modal printer-settings dialog in code, fills it from the configuration file and
 * writes it back. The constructor runs Construir, which creates and places the widgets and wires
 * the signals, and then Carregar, which fills the model and port lists and selects the stored
 * values. That order matters because Carregar uses the widgets Construir creates. Saving validates
 * both numeric fields, runs the optional password check and writes five keys, accepting the dialog
 * only on success. The test button prints a sample slip with the values on screen rather than
 * those saved; a hook set by DefinirListagemDePortas can prepare the device before ports are
 * listed.
 */
#include "printing/ui/TkoConfigurarImpressora.h"

#include "domain/TkoAvisos.h"
#include "domain/TkoMoeda.h"
#include "domain/TkoRelogio.h"
#include "domain/TkoUtil.h"
#include "forms/TkoTituloJanela.h"
#include "printing/TDevice.h"
#include "printing/ui/TkoCargaDocumentos.h"
#include "printing/ui/TkoDocumento.h"
#include "printing/ui/TkoImpressaoBobina.h"
#include "storage/TkoConfig.h"
#include "storage/TkoSQLite.h"

#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QToolButton>

#include <exception>
#include <utility>

namespace tecoro {

namespace {

// Label column at 20, control column at 169 and control width 255, in pixels of the fixed 444 by
// 285 dialog.
constexpr int kEsquerdaRotulo = 20;
constexpr int kEsquerdaControle = 169;
constexpr int kLarguraControle = 255;

// The two entries of "Impressão:" and the value names they stand for.
const char* const kImpressoes[][2] = {{"A4", "koiA4"}, {"Bobina", "koiBobina"}};

// A 44 by 35 printer icon drawn at run time, the same size the test button shows it at.
QPixmap DesenharImpressora()
{
    QPixmap p(44, 35);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(0x30, 0x30, 0x30), 1.2));
    g.setBrush(Qt::white);
    g.drawRect(QRectF(12.5, 2.5, 19, 12)); // paper coming out
    g.setBrush(QColor(0x55, 0x5F, 0x6E));
    g.drawRoundedRect(QRectF(4.5, 12.5, 35, 15), 3, 3); // body
    g.setBrush(Qt::white);
    g.drawRect(QRectF(11.5, 22.5, 21, 10)); // slip
    g.setPen(QPen(QColor(0x99, 0x99, 0x99), 1));
    g.drawLine(QPointF(14, 26), QPointF(30, 26));
    g.drawLine(QPointF(14, 29), QPointF(27, 29));
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(0x4C, 0xD9, 0x64));
    g.drawEllipse(QPointF(35, 16.5), 1.6, 1.6);
    return p;
}

// Sample slip: fixed texts for the name, comment and amount, the current time as start and one day
// later as expiry, with the shop's real contact and QR content.
QString TextoTeste()
{
    const std::vector<std::string> linhas{
        "</zera></ce><a><e></fn>Impressão Teste</e></a>",
        "</ce></linha_dupla>",
        "<n>[#nome#]</n>",
        "</ae>  [#inicio#]",
        "</ae>  [#termino#]",
        "<a>[#infAdic#]</a>",
        "</ce></linha_dupla>",
        "<e><a>[#valor#]</a></e>",
        "",
        "<qrcode_error>0</qrcode_error><qrcode>[#qrCode#]</qrcode></ce>[#contato#]",
        "",
        "</corte_parcial>",
    };
    std::string modelo;
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        modelo += (i > 0 ? "\n" : "") + linhas[i];
    }
    const TDataHora agora = Agora();
    // The shop's own data: its site in the QR (else its contact or name), so the test shows what its customers
    // will scan and read.
    TkoLoja loja;
    {
        TkoSQLite banco;
        loja = CarregarLoja(banco);
    }
    // Falls back from site to contact to trimmed name to a fixed text, so the QR content is never
    // empty.
    const std::string qr = !loja.Site.empty()           ? loja.Site
                           : !loja.Contato.empty()      ? loja.Contato
                           : !Aparar(loja.Nome).empty() ? Aparar(loja.Nome)
                                                        : std::string("Impressão teste");
    return QString::fromStdString(
        PreencherModelo(modelo, {{"[#nome#]", "Nome da Empresa (teste)"},
                                 {"[#infAdic#]", "Comentário (teste)"},
                                 {"[#valor#]", "R$ " + TkoMoeda::DeCentavos(123).Formatar()},
                                 {"[#qrcode#]", qr},
                                 {"[#contato#]", loja.Contato},
                                 {"[#inicio#]", "Data/Hora: " + agora.Formatar("dd/mm/yy hh:nn:ss")},
                                 {"[#termino#]", "Expira...: " + agora.IncDias(1).Formatar("dd/mm/yy hh:nn:ss")}}));
}

// One hook shared by every dialog for the life of the program; it stays empty until
// DefinirListagemDePortas sets it.
std::function<void(TDevice&)>& PreparoDaListagem()
{
    static std::function<void(TDevice&)> preparo;
    return preparo;
}

// Appends what one listing finds; a listing that fails adds nothing and leaves the others.
template <typename F> void Acrescentar(std::vector<std::string>& portas, F&& listar)
{
    try {
        listar(portas);
    }
    catch (const std::exception&) {
        // The operator may still type any port.
    }
}

} // namespace

void DefinirListagemDePortas(std::function<void(TDevice&)> preparar)
{
    // Replaces any earlier hook; Carregar calls it on each new TDevice before the listings run.
    PreparoDaListagem() = std::move(preparar);
}

TkoConfigurarImpressora::TkoConfigurarImpressora(QWidget* pai) : QDialog(pai)
{
    Construir();
    Carregar();
}

// A name missing from the table is returned unchanged, so a model without a friendly name still
// shows its internal name.
QString TkoConfigurarImpressora::NomeDoModelo(const QString& interno)
{
    // What the shop knows the printer by; the settings keep the internal name.
    static const std::pair<const char*, const char*> kNomes[] = {
        {"ppTexto", "Texto simples (sem comandos)"},
        {"ppEscPosEpson", "Epson (ESC/POS)"},
        {"ppEscBematech", "Bematech"},
        {"ppEscDaruma", "Daruma"},
        {"ppEscVox", "Vox"},
        {"ppEscDiebold", "Diebold"},
        {"ppEscEpsonP2", "Epson P2"},
        {"ppCustomPos", "Custom"},
        {"ppEscPosStar", "Star"},
        {"ppEscZJiang", "ZJiang"},
        {"ppEscGPrinter", "GPrinter"},
        {"ppEscDatecs", "Datecs"},
        {"ppEscSunmi", "Sunmi"},
        {"ppExterno", "Modelo externo (arquivo)"},
    };
    for (const auto& [nome, legivel] : kNomes) {
        if (interno == QLatin1String(nome)) {
            return QString::fromUtf8(legivel);
        }
    }
    return interno;
}

QStringList TkoConfigurarImpressora::Modelos()
{
    // Every entry of kNomesModelos, converted as Latin-1, in order; Carregar stores each one as
    // the item data behind its friendly name.
    QStringList nomes;
    for (const auto nome : kNomesModelos) {
        nomes << QString::fromLatin1(nome.data(), static_cast<int>(nome.size()));
    }
    return nomes;
}

void TkoConfigurarImpressora::Construir()
{
    setObjectName(QStringLiteral("TkoConfigurarImpressora"));
    setWindowTitle(TituloJanela(QStringLiteral("Configuração da impressora")));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    setFixedSize(444, 285);
    setFont(QFont(QStringLiteral("Verdana"), 9));
    setAutoFillBackground(true);
    QPalette fundo = palette();
    fundo.setColor(QPalette::Window, QColor(0x87, 0xCE, 0xEB));
    setPalette(fundo);

    auto* faixa = new QLabel(QStringLiteral("Configuração de Impressora"), this);
    faixa->setObjectName(QStringLiteral("lbTitulo"));
    faixa->setGeometry(0, 0, 444, 29);
    faixa->setAutoFillBackground(true);
    QPalette corFaixa = faixa->palette();
    corFaixa.setColor(QPalette::Window, QColor(0x00, 0x00, 0x80));
    corFaixa.setColor(QPalette::WindowText, QColor(0xF3, 0xF3, 0xF3));
    faixa->setPalette(corFaixa);
    faixa->setFont(QFont(QStringLiteral("Verdana"), 12, QFont::Bold));
    faixa->setIndent(10);

    auto* area = new QFrame(this);
    area->setGeometry(8, 37, 428, 196);
    area->setAutoFillBackground(true);
    QPalette branco = area->palette();
    branco.setColor(QPalette::Window, Qt::white);
    area->setPalette(branco);

    int y = 45;
    // Each row puts a label and its control at y and moves down 30: the five rows start at 45, 75,
    // 105, 135 and 165, leaving y at 195 for the test row.
    auto linha = [this, &y](const QString& rotulo, QWidget* controle) {
        auto* r = new QLabel(rotulo, this);
        r->setGeometry(kEsquerdaRotulo, y, kEsquerdaControle - kEsquerdaRotulo - 4, 24);
        r->setBuddy(controle);
        controle->setGeometry(kEsquerdaControle, y, kLarguraControle, 24);
        y += 30;
    };
    cbImpressao = new QComboBox(this);
    cbImpressao->setObjectName(QStringLiteral("cbImpressao"));
    for (const auto& par : kImpressoes) {
        cbImpressao->addItem(QString::fromUtf8(par[0]), QString::fromUtf8(par[1]));
    }
    linha(QStringLiteral("Impressão:"), cbImpressao);
    cbModelo = new QComboBox(this);
    cbModelo->setObjectName(QStringLiteral("cbModelo"));
    linha(QStringLiteral("Modelo:"), cbModelo);
    cbPorta = new QComboBox(this);
    cbPorta->setObjectName(QStringLiteral("cbPorta"));
    cbPorta->setEditable(true);
    // Typed text is not added to the list; the port is read back with currentText.
    cbPorta->setInsertPolicy(QComboBox::NoInsert);
    linha(QStringLiteral("Porta:"), cbPorta);
    // Up to four digits, and an empty field also passes the validator; LerNumero refuses the empty
    // case because toInt fails on it.
    auto* soDigitos = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), this);
    edColunas = new QLineEdit(QStringLiteral("48"), this);
    edColunas->setObjectName(QStringLiteral("edColunas"));
    edColunas->setAlignment(Qt::AlignRight);
    edColunas->setValidator(soDigitos);
    linha(QStringLiteral("Largura bobina:"), edColunas);
    EdLinhasEntreCupons = new QLineEdit(QStringLiteral("0"), this);
    EdLinhasEntreCupons->setObjectName(QStringLiteral("EdLinhasEntreCupons"));
    EdLinhasEntreCupons->setAlignment(Qt::AlignRight);
    EdLinhasEntreCupons->setValidator(soDigitos);
    linha(QStringLiteral("Linhas entre cupons:"), EdLinhasEntreCupons);

    auto* rotuloTeste = new QLabel(QStringLiteral("Testar Impressão em bobina:"), this);
    // The label at y + 6 = 201 lines up with the 35-high button placed at 195.
    rotuloTeste->setGeometry(kEsquerdaRotulo, y + 6, kEsquerdaControle - kEsquerdaRotulo + 40, 24);
    imgTestar = new QToolButton(this);
    imgTestar->setObjectName(QStringLiteral("imgTestar"));
    imgTestar->setAccessibleName(QStringLiteral("Testar a impressora"));
    imgTestar->setGeometry(kEsquerdaControle + 60, y, 44, 35);
    imgTestar->setAutoRaise(true);
    imgTestar->setIcon(DesenharImpressora());
    imgTestar->setIconSize(QSize(44, 35));
    imgTestar->setCursor(Qt::PointingHandCursor);
    imgTestar->setFocusPolicy(Qt::NoFocus);
    imgTestar->setToolTip(QStringLiteral("Imprimir uma folha de teste na bobina"));

    btGravar = new QPushButton(QStringLiteral("&Gravar"), this);
    btGravar->setObjectName(QStringLiteral("btGravar"));
    btGravar->setGeometry(8, 243, 300, 34);
    btCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    btCancelar->setGeometry(316, 243, 120, 34);
    // Neither button is auto-default, so pressing Enter in a field does not save.
    btGravar->setAutoDefault(false);
    btCancelar->setAutoDefault(false);

    setTabOrder(cbImpressao, cbModelo);
    setTabOrder(cbModelo, cbPorta);
    setTabOrder(cbPorta, edColunas);
    setTabOrder(edColunas, EdLinhasEntreCupons);
    setTabOrder(EdLinhasEntreCupons, btGravar);
    setTabOrder(btGravar, btCancelar);

    // Switching between A4 and roll enables or disables the roll fields at once.
    connect(cbImpressao, &QComboBox::currentIndexChanged, this, [this] { AplicarHabilitacao(); });
    connect(btGravar, &QPushButton::clicked, this, [this] { btGravarClick(); });
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(imgTestar, &QToolButton::clicked, this, [this] { imgTestarClick(); });
}

void TkoConfigurarImpressora::Carregar()
{
    for (const QString& interno : Modelos()) {
        cbModelo->addItem(NomeDoModelo(interno), interno);
    }
    std::vector<std::string> portas;
    TDevice device;
    // The hook runs before any listing, so its setup applies to all four.
    if (PreparoDaListagem()) {
        PreparoDaListagem()(device);
    }
    // Each kind of port is listed separately, so one failing listing does not cost the others.
    Acrescentar(portas, [&](auto& l) { device.AcharPortasSeriais(l, 64); });
    Acrescentar(portas, [&](auto& l) { device.AcharPortasRAW(l); });
    Acrescentar(portas, [&](auto& l) { device.AcharPortasUSB(l); });
    Acrescentar(portas, [&](auto& l) { device.AcharPortasBlueTooth(l); });
    for (const auto& p : portas) {
        cbPorta->addItem(QString::fromStdString(p));
    }
    // Platform examples follow the ports found, whether or not any were found.
    for (const auto& p : plataforma::ExemplosDePortas()) {
        cbPorta->addItem(QString::fromStdString(p));
    }

    const QString impressao = QString::fromStdString(LerConfig(config::wImpressao));
    // Clearing first leaves nothing selected when the stored value matches no entry; the match
    // ignores case, so "KOIBOBINA" selects Bobina.
    cbImpressao->setCurrentIndex(-1);
    for (int i = 0; i < cbImpressao->count(); ++i) {
        if (cbImpressao->itemData(i).toString().compare(impressao, Qt::CaseInsensitive) == 0) {
            cbImpressao->setCurrentIndex(i);
        }
    }
    // The model must match exactly, case included; an unknown stored model leaves no selection,
    // and saving then writes an empty model.
    cbModelo->setCurrentIndex(cbModelo->findData(QString::fromStdString(LerConfig(config::wModelo)), Qt::UserRole,
                                                 Qt::MatchExactly | Qt::MatchCaseSensitive));
    // Set as edit text, so a stored port that was not found still shows.
    cbPorta->setEditText(QString::fromStdString(LerConfig(config::wPorta)));
    edColunas->setText(QString::number(LerConfigInteiro(config::wColunasFonteNormal)));
    EdLinhasEntreCupons->setText(QString::number(LerConfigInteiro(config::wLinhasEntreCupons)));
    // Applies the enabled state for the final selection; with nothing selected the roll fields end
    // disabled.
    AplicarHabilitacao();
}

void TkoConfigurarImpressora::AplicarHabilitacao()
{
    // Compares the item data, not the shown text; with no selection the data is empty and the roll
    // controls are disabled.
    const bool bobina = cbImpressao->currentData().toString() == QStringLiteral("koiBobina");
    for (QWidget* w : std::initializer_list<QWidget*>{cbModelo, cbPorta, edColunas, EdLinhasEntreCupons, imgTestar}) {
        w->setEnabled(bobina);
    }
}

bool TkoConfigurarImpressora::LerNumero(QLineEdit* caixa, const QString& rotulo, int& valor)
{
    bool ok = false;
    // The text is trimmed first; a failed conversion leaves valor at 0 and returns false after the
    // red warning.
    valor = caixa->text().trimmed().toInt(&ok);
    if (!ok) {
        Avisar("Informe um número inteiro em \"" + rotulo.toStdString() + "\".", "&OK", "cor=VERMELHO");
        // Under A4 the fields are disabled but still checked, and focus moves only to an enabled
        // field.
        if (caixa->isEnabled()) {
            caixa->setFocus();
        }
    }
    return ok;
}

void TkoConfigurarImpressora::btGravarClick()
{
    // Both numbers are checked before anything is written, so a refused save leaves the file as it was.
    int colunas = 0;
    int linhas = 0;
    if (!LerNumero(edColunas, QStringLiteral("Largura bobina:"), colunas) ||
        !LerNumero(EdLinhasEntreCupons, QStringLiteral("Linhas entre cupons:"), linhas)) {
        return;
    }
    // The password check runs only after both numbers pass, and only when a check was provided; a
    // refusal returns without writing.
    if (ConferirSenha && !ConferirSenha()) {
        return;
    }
    try {
        // Stores the item data, koiA4 or koiBobina, which LerTipoImpressao reads back; the model
        // likewise stores its internal name, not the friendly one.
        GravarConfig(config::wImpressao, cbImpressao->currentData().toString().toStdString());
        GravarConfig(config::wModelo, cbModelo->currentData().toString().toStdString());
        GravarConfig(config::wPorta, cbPorta->currentText().toStdString());
        GravarConfig(config::wColunasFonteNormal, std::to_string(colunas));
        GravarConfig(config::wLinhasEntreCupons, std::to_string(linhas));
    }
    catch (const std::exception& e) {
        // A failed write keeps the dialog open with the error shown in red.
        Avisar(e.what(), "&OK", "cor=VERMELHO");
        return;
    }
    accept();
}

void TkoConfigurarImpressora::imgTestarClick()
{
    // Built from the fields on screen, so the test uses unsaved settings; fields not set here keep
    // TkoConfigBobina's defaults.
    TkoConfigBobina config;
    if (!LerNumero(edColunas, QStringLiteral("Largura bobina:"), config.ColunasFonteNormal) ||
        !LerNumero(EdLinhasEntreCupons, QStringLiteral("Linhas entre cupons:"), config.LinhasEntreCupons)) {
        return;
    }
    config.Modelo = cbModelo->currentData().toString().toStdString();
    config.Porta = cbPorta->currentText().toStdString();
    try {
        ImprimirNaBobina(config, TextoTeste().toStdString());
    }
    catch (const std::exception& e) {
        // Model, port or activation refused: the screen stays open for the operator to fix it.
        Avisar(e.what(), "&OK", "cor=VERMELHO");
    }
}

void TkoConfigurarImpressora::showEvent(QShowEvent* evento)
{
    QDialog::showEvent(evento);
    if (const QScreen* tela = screen()) {
        // Centres the dialog on its screen once it has its size, then puts the focus on Impressão.
        move(tela->availableGeometry().center() - rect().center());
    }
    cbImpressao->setFocus();
}

bool TkoConfigurarImpressora::Executar()
{
    // True only when Gravar saved everything; Cancelar or closing the window gives false.
    return exec() == QDialog::Accepted;
}

void ExecutarConfigurarImpressora(QWidget* pai, std::function<bool()> conferirSenha)
{
    // A dialog on the stack for one run; an empty conferirSenha means no password is asked.
    TkoConfigurarImpressora tela(pai);
    tela.ConferirSenha = std::move(conferirSenha);
    tela.Executar();
}

} // namespace tecoro
