#include "settings/TkoConfiguracao.h"

#include "domain/TkoAmbiente.h"
#include "domain/TkoAvisos.h"
#include "domain/TkoClients.h"
#include "domain/TkoRelogio.h"
#include "domain/TkoTabela.h"
#include "domain/TkoUtil.h"
#include "forms/TkoModeloTabela.h"
#include "forms/TkoTituloJanela.h"
#include "settings/TkoGravacaoConfiguracao.h"
#include "settings/TkoJanelaTesteConexao.h"
#include "settings/TkoRegrasConfiguracao.h"
#include "settings/TkoTecoroCredenciais.h"
#include "storage/TkoMeioDaLinha.h"
#include "storage/TkoSQLite.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>
#include <functional>

namespace tecoro {

namespace {

// In the order the drop-down offers them (by the states' names).
constexpr std::array<const char*, 27> kUFs = {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO",
                                              "MA", "MT", "MS", "MG", "PA", "PB", "PR", "PE", "PI",
                                              "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"};

constexpr const char* kCampoConvenio = "convenio_int";
constexpr const char* kCampoAmbiente = "ambiente_int";

// A column that shows a picker's description and stores its code in the row's key field (the picker's field of
// the same name).
struct TColunaPicker
{
    const char* Campo;
    const char* Chave;
    TkoTabela* Picker;
};

class TObservador final : public TkoObservadorTabela
{
public:
    explicit TObservador(std::function<void()> aviso) : FAviso(std::move(aviso)) {}

private:
    void LinhaAlterada(int /*linha*/) override { FAviso(); }
    void CursorMovido(int /*linha*/) override { FAviso(); }
    void TabelaReiniciada() override { FAviso(); }
    std::function<void()> FAviso;
};

// The methods grid: cells change the current row without posting it, so a row is checked once, when it is
// left or posted; the PSP and environment columns take a picker's description and store its code.
class TModeloMeios final : public TkoModeloTabela
{
public:
    TModeloMeios(TkoTabela& meios, std::vector<TColunaPicker> pickers, std::function<bool()> postar, QObject* parent)
        : TkoModeloTabela(meios, parent), FPickers(std::move(pickers)), FPostar(std::move(postar))
    {
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = TkoModeloTabela::flags(index);
        if (index.isValid() && Tabela() != nullptr) {
            f |= Qt::ItemIsEditable;
        }
        return f;
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::EditRole && index.isValid() && PickerDe(CampoDaColuna(index.column())) != nullptr) {
            return TkoModeloTabela::data(index, Qt::DisplayRole);
        }
        return TkoModeloTabela::data(index, role);
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        TkoTabela* t = Tabela();
        if (role != Qt::EditRole || !index.isValid() || t == nullptr) {
            return false;
        }
        if (index.row() != t->Linha()) {
            if (!FPostar()) {
                return false;
            }
            t->MoveTo(index.row());
        }
        const std::string texto = value.toString().toStdString();
        try {
            TkoCampo& campo = CampoDaColuna(index.column());
            const TColunaPicker* picker = PickerDe(campo);
            std::string codigo;
            if (picker != nullptr) {
                const int cChave = picker->Picker->FieldByName(picker->Chave).Indice();
                const int cDescricao = picker->Picker->FieldByName("descricao").Indice();
                for (int i = 0; i < picker->Picker->RecordCount(); ++i) {
                    if (picker->Picker->TextoEm(i, cDescricao) == texto) {
                        codigo = picker->Picker->TextoEm(i, cChave);
                    }
                }
                if (codigo.empty()) {
                    return false;
                }
            }
            if (t->State() == TEstadoTabela::etNavegando) {
                t->Edit();
            }
            if (picker != nullptr) {
                t->FieldByName(picker->Chave).SetAsString(codigo);
            }
            else {
                campo.SetAsString(texto);
            }
        }
        catch (const ETecoro&) {
            return false;
        }
        return true;
    }

private:
    const TColunaPicker* PickerDe(const TkoCampo& campo) const
    {
        for (const auto& p : FPickers) {
            if (campo.FieldName() == p.Campo) {
                return &p;
            }
        }
        return nullptr;
    }

    std::vector<TColunaPicker> FPickers;
    std::function<bool()> FPostar;
};

// A drop-down of a picker's descriptions (the six PSP names, the environments) in its column.
class TDelegadoPicker final : public QStyledItemDelegate
{
public:
    TDelegadoPicker(TkoTabela& picker, const char* nome, QObject* parent)
        : QStyledItemDelegate(parent), FPicker(picker), FNome(nome)
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& /*option*/,
                          const QModelIndex& /*index*/) const override
    {
        auto* combo = new QComboBox(parent);
        combo->setObjectName(FNome);
        const int c = FPicker.FieldByName("descricao").Indice();
        for (int i = 0; i < FPicker.RecordCount(); ++i) {
            combo->addItem(QString::fromStdString(FPicker.TextoEm(i, c)));
        }
        return combo;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        static_cast<QComboBox*>(editor)->setCurrentText(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
    }

private:
    TkoTabela& FPicker;
    QString FNome;
};

QFont Verdana(int pontos)
{
    QFont f("Verdana");
    f.setPointSize(pontos);
    return f;
}

} // namespace

TkoConfiguracao::TkoConfiguracao(QWidget* parent) : QDialog(parent)
{
    FEmpresa = TkoClients::CriaCliEmpresa();
    FEstados = CriaTabela("estado,C,2");
    for (const char* uf : kUFs) {
        FEstados->Append();
        FEstados->FieldByName("estado").SetAsString(uf);
        FEstados->Post();
    }
    FEstados->First();
    DefinirLookup(*FEmpresa, *FEstados, "estado", true, "estado", "estado");
    FEmpresa->FieldByName("cep").SetEditMask("99.999-999;0; ");
    for (const char* fone : {"fone1", "fone2", "fone3"}) {
        FEmpresa->FieldByName(fone).SetEditMask("(99) 999999999;0; ");
    }

    FMeios = TkoClients::CriaCliMeioPgto();
    FConvenios = TkoClients::CriaCliConvenios();
    DefinirLookup(*FMeios, *FConvenios, "convenio", true, "descricao", "convenio");
    FAmbientes = TkoClients::CriaCliAmbientes();
    DefinirLookup(*FMeios, *FAmbientes, "ambiente", true, "descricao", "ambiente");
    for (int i = 0; i < FMeios->FieldCount(); ++i) {
        FMeios->Field(i).SetVisible(false);
    }
    for (const auto& [campo, rotulo] :
         {std::pair{"descricao", "Descrição"}, std::pair{kCampoConvenio, "Convênio"},
          std::pair{kCampoAmbiente, "Ambiente"}, std::pair{"timeout", "Tempo de Espera (s)"}}) {
        FMeios->FieldByName(campo).SetVisible(true);
        FMeios->FieldByName(campo).SetDisplayLabel(rotulo);
    }

    {
        TkoSQLite banco;
        banco.CarregarEmpresa(*FEmpresa);
        banco.CarregarMeioPgto(*FMeios, false);
    }
    FEmpresa->First();
    FMeios->First();
    Construir();
}

TkoConfiguracao::~TkoConfiguracao()
{
    if (FObservadorUF != nullptr) {
        FEmpresa->RemoverObservador(FObservadorUF.get());
    }
    // The grid model and the boxes watch the tables; they go before the tables do.
    const auto filhos = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* w : filhos) {
        delete w;
    }
    delete FModelo;
}

void TkoConfiguracao::Construir()
{
    setWindowTitle(TituloJanela(QStringLiteral("Configuração")));
    setFixedSize(840, 372);
    setAutoFillBackground(true);
    QPalette fundo = palette();
    fundo.setColor(QPalette::Window, QColor(0xFC, 0xF7, 0xF8));
    setPalette(fundo);

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(4);

    auto* painel = new QFrame(this);
    painel->setObjectName("pnEmpresa");
    painel->setFixedHeight(185);
    painel->setAutoFillBackground(true);
    QPalette cinza = painel->palette();
    cinza.setColor(QPalette::Window, QColor(0xCE, 0xD3, 0xDC));
    painel->setPalette(cinza);
    painel->setFont(Verdana(12));
    auto* grade = new QGridLayout(painel);
    grade->setContentsMargins(10, 8, 10, 8);
    grade->setVerticalSpacing(6);

    auto caixa = [&](const char* campo) {
        auto* e = new TkoEditCampo(*FEmpresa, campo, painel);
        e->installEventFilter(this);
        // What a screen reader says for the box: the caption beside it.
        static const std::pair<const char*, const char*> kNomes[] = {
            {"cnpj", "CNPJ"},    {"nome", "Nome da empresa"}, {"cidade", "Cidade"}, {"cep", "CEP"},
            {"fone1", "Fone 1"}, {"fone2", "Fone 2"},         {"fone3", "Fone 3"},  {"site", "Site"}};
        for (const auto& [nome, rotulo] : kNomes) {
            if (std::string_view(nome) == campo) {
                e->setAccessibleName(QString::fromUtf8(rotulo));
            }
        }
        return e;
    };
    auto rotulo = [&](const char* texto) { return new QLabel(texto, painel); };

    TkoEditCampo* cnpj = caixa("cnpj");
    cnpj->SetCaixa(TkoValidadorCaixa::TCaixaTexto::Maiusculas);
    grade->addWidget(rotulo("CNPJ:"), 0, 0);
    grade->addWidget(cnpj, 0, 1);
    grade->addWidget(rotulo("Nome(Empresa):"), 1, 0);
    grade->addWidget(caixa("nome"), 1, 1, 1, 3);

    FUF = new QComboBox(painel);
    FUF->setObjectName("estado");
    FUF->setAccessibleName(QStringLiteral("UF"));
    for (const char* uf : kUFs) {
        FUF->addItem(uf);
    }
    FUF->installEventFilter(this);
    connect(FUF, &QComboBox::activated, this, [this](int indice) {
        if (FEmpresa->State() == TEstadoTabela::etNavegando) {
            FEmpresa->Edit();
        }
        FEmpresa->FieldByName("estado").SetAsString(kUFs.at(static_cast<std::size_t>(indice)));
    });
    FObservadorUF = std::make_unique<TObservador>([this] { AtualizarUF(); });
    FEmpresa->AdicionarObservador(FObservadorUF.get());
    AtualizarUF();

    auto* linhaUF = new QHBoxLayout;
    linhaUF->addWidget(FUF);
    linhaUF->addWidget(rotulo("Cidade:"));
    linhaUF->addWidget(caixa("cidade"), 1);
    grade->addWidget(rotulo("UF:"), 2, 0);
    grade->addLayout(linhaUF, 2, 1, 1, 3);
    grade->addWidget(rotulo("CEP:"), 3, 0);
    grade->addWidget(caixa("cep"), 3, 1);
    grade->addWidget(rotulo("Fone1:"), 0, 2, Qt::AlignRight);
    grade->addWidget(caixa("fone1"), 0, 3);
    // The name spans the right column, so the other telephones sit beside the state and postal code rows.
    grade->addWidget(rotulo("Fone2:"), 3, 2, Qt::AlignRight);
    grade->addWidget(caixa("fone2"), 3, 3);
    grade->addWidget(rotulo("Fone3:"), 4, 2, Qt::AlignRight);
    grade->addWidget(caixa("fone3"), 4, 3);
    // The shop's own contact: the receipts end with it.
    grade->addWidget(rotulo("Site:"), 4, 0);
    grade->addWidget(caixa("site"), 4, 1);
    grade->setColumnStretch(1, 1);
    grade->setColumnStretch(3, 1);
    raiz->addWidget(painel);

    FGrade = new QTableView(this);
    FGrade->setObjectName("gradeMeios");
    FGrade->setAccessibleName(QStringLiteral("Meios de pagamento"));
    FModelo = new TModeloMeios(
        *FMeios,
        std::vector<TColunaPicker>{{kCampoConvenio, "convenio", FConvenios.get()},
                                   {kCampoAmbiente, "ambiente", FAmbientes.get()}},
        [this] { return PostarMeio(); }, nullptr);
    FGrade->setModel(FModelo);
    FGrade->setItemDelegateForColumn(FModelo->ColunaDoCampo(kCampoConvenio),
                                     new TDelegadoPicker(*FConvenios, kCampoConvenio, FGrade));
    FGrade->setItemDelegateForColumn(FModelo->ColunaDoCampo(kCampoAmbiente),
                                     new TDelegadoPicker(*FAmbientes, kCampoAmbiente, FGrade));
    FGrade->setSelectionMode(QAbstractItemView::SingleSelection);
    FGrade->verticalHeader()->setDefaultSectionSize(22);
    FGrade->setColumnWidth(0, 330);
    FGrade->setColumnWidth(1, 150);
    FGrade->setColumnWidth(2, 130);
    FGrade->horizontalHeader()->setStretchLastSection(true);
    FGrade->installEventFilter(this);
    connect(FGrade->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& atual, const QModelIndex&) { LinhaDaGradeMudou(atual.row()); });
    connect(FModelo, &TkoModeloTabela::LinhaAtualMudou, this, [this](int linha) { SincronizarGrade(linha); });
    raiz->addWidget(FGrade, 1);

    auto* barraGrade = new QHBoxLayout;
    barraGrade->setContentsMargins(8, 0, 8, 0);
    auto botaoNavegador = [&](const char* nome, const char* texto, const char* dica, std::function<void()> acao) {
        auto* b = new QToolButton(this);
        b->setObjectName(nome);
        b->setText(texto);
        b->setToolTip(dica);
        b->setAccessibleName(QString::fromUtf8(dica));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setMinimumHeight(24);
        connect(b, &QToolButton::clicked, this, std::move(acao));
        barraGrade->addWidget(b);
    };
    botaoNavegador("btInserir", "+ &Inserir", "Inserir um meio de pagamento", [this] { InserirMeio(); });
    botaoNavegador("btExcluir", "\u2212 E&xcluir", "Excluir o meio de pagamento selecionado",
                   [this] { ExcluirMeio(); });
    botaoNavegador("btPostar", "\u2713 Con&firmar", "Confirmar a linha editada", [this] { PostarMeio(); });
    botaoNavegador("btCancelarLinha", "\u2717 Desfa&zer", "Desfazer a edição da linha", [this] { CancelarMeio(); });
    auto* credenciais = new QPushButton("Editar C&redenciais", this);
    credenciais->setObjectName("btCredenciais");
    credenciais->setAutoDefault(false); // Enter in the grid must not open the dialog
    connect(credenciais, &QPushButton::clicked, this, [this] { EditarCredenciais(); });
    barraGrade->addSpacing(12);
    barraGrade->addWidget(credenciais);
    auto* testar = new QPushButton("&Testar conexão", this);
    testar->setObjectName("btTestarConexao");
    testar->setAutoDefault(false);
    connect(testar, &QPushButton::clicked, this, [this] { TestarConexao(); });
    barraGrade->addWidget(testar);
    barraGrade->addStretch(1);
    raiz->addLayout(barraGrade);

    auto* rodape = new QFrame(this);
    rodape->setObjectName("pnBotoes");
    auto* barra = new QHBoxLayout(rodape);
    barra->setContentsMargins(8, 4, 8, 6);
    barra->addStretch(1);
    auto* gravar = new QPushButton("&Gravar Dados", rodape);
    gravar->setObjectName("btGravar");
    gravar->setAutoDefault(false);
    connect(gravar, &QPushButton::clicked, this, [this] { Gravar(); });
    auto* cancelar = new QPushButton("&Cancelar", rodape);
    cancelar->setObjectName("btCancelar");
    cancelar->setAutoDefault(false);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    barra->addWidget(gravar);
    barra->addWidget(cancelar);
    raiz->addWidget(rodape);

    if (FMeios->RecordCount() > 0) {
        SincronizarGrade(FMeios->Linha());
    }
}

void TkoConfiguracao::AtualizarUF()
{
    if (FUF == nullptr) {
        return;
    }
    const QString uf = QString::fromStdString(FEmpresa->FieldByName("estado_int").AsString());
    const QSignalBlocker bloqueio(FUF);
    FUF->setCurrentIndex(FUF->findText(uf));
}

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
    if (FMeios->State() != TEstadoTabela::etEditando && FMeios->State() != TEstadoTabela::etInserindo) {
        return true;
    }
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
    if (!PostarMeio()) {
        return;
    }
    FMeios->Append();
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
    if (!PostarMeio() || FMeios->RecordCount() == 0) {
        return;
    }
    TkoMeioPgto meio;
    MeioDaLinha(*FMeios, meio);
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
    if (auto* w = findChild<QWidget*>(QString::fromStdString(campo))) {
        w->setFocus();
    }
}

bool TkoConfiguracao::Gravar()
{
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
    FMeios->DisableControls();
    bool ok = true;
    std::string ilegiveis;
    std::string certificados;
    std::vector<TkoMeioPgto> gravados;
    for (FMeios->First(); ok && !FMeios->Eof(); FMeios->Next()) {
        std::string configuracao;
        const TkoProblema p = ConferirCredenciais(*FMeios, configuracao);
        const bool bb = Aparar(FMeios->FieldByName("convenio").AsString()) == "BB";
        if (p.Existe()) {
            Avisar(p.Mensagem, bb ? "OK" : "&OK", "cor=VERMELHO");
            ok = false;
            break;
        }
        const auto faltam = ArquivosIlegiveis(*FMeios);
        for (const auto& a : faltam) {
            ilegiveis += "\r\n" + FMeios->FieldByName("descricao").AsString() + " - " + a;
        }
        if (const std::string p2 = faltam.empty() ? ProblemaDoCertificado(*FMeios, Agora()) : std::string();
            !p2.empty()) {
            certificados += "\r\n" + FMeios->FieldByName("descricao").AsString() + " - " + p2;
        }
        if (!bb) {
            FMeios->Edit();
            FMeios->FieldByName("configuracao").SetAsString(configuracao);
            FMeios->Post();
        }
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
    if (parentWidget() == nullptr) {
        if (const QScreen* tela = QGuiApplication::primaryScreen()) {
            move(tela->availableGeometry().center() - rect().center());
        }
    }
    if (auto* cnpj = findChild<QWidget*>("cnpj")) {
        cnpj->setFocus();
    }
}

bool TkoConfiguracao::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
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
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

} // namespace tecoro
