/*
 * Settings dialog that edits the company record and the list of payment means. The constructor
 * creates the client tables and an in-memory table of the 27 state codes used as the company's
 * state lookup. It also sets the field masks and the grid's visible columns, loads both tables
 * from SQLite and then builds the window. The state box and the company table stay in step both
 * ways: choosing a state writes the field, and any row change or cursor move refreshes the box
 * through an observer. The destructor unhooks that observer and deletes the child widgets before
 * the tables they watch are destroyed.
 */
#include "settings/TkoConfiguracao.h"

#include "domain/TkoAmbiente.h"
#include "domain/TkoAvisos.h"
#include "domain/TkoClients.h"
#include "domain/TkoRelogio.h"
#include "domain/TkoTabela.h"
#include "domain/TkoUtil.h"
#include "forms/TkoModeloTabela.h"
#include "forms/TkoTituloJanela.h"
#include "settings/TkoGradeMeios.h"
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

// Turns all three table notifications into one callback, ignoring which row was involved.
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
    // Filled in kUFs order, so its rows line up with the drop-down's entries.
    FEstados = CriaTabela("estado,C,2");
    for (const char* uf : kUFs) {
        FEstados->Append();
        FEstados->FieldByName("estado").SetAsString(uf);
        FEstados->Post();
    }
    // Back to the first record after the appends.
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
    // Everything is hidden first, so the grid shows only the four fields listed below, with these
    // captions.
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
        // The database object lives only for this block. Both tables are loaded before Construir
        // runs, since it reads their contents.
        TkoSQLite banco;
        banco.CarregarEmpresa(*FEmpresa);
        banco.CarregarMeioPgto(*FMeios, false);
    }
    // Both cursors start on the first record, which the boxes and the grid show first.
    FEmpresa->First();
    FMeios->First();
    Construir();
}

TkoConfiguracao::~TkoConfiguracao()
{
    // Unhooks the state observer before the widgets go, so a table event during teardown cannot
    // reach AtualizarUF.
    if (FObservadorUF != nullptr) {
        FEmpresa->RemoverObservador(FObservadorUF.get());
    }
    // The grid model and the boxes watch the tables; they go before the tables do.
    const auto filhos = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* w : filhos) {
        delete w;
    }
    // The model has no parent, so it is deleted by hand after the grid that shows it.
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

    // Creates a box bound to a company field and routes its events through this dialog's filter.
    // Only fields listed in kNomes get an accessible name.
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
    // The CNPJ box enters text in upper case.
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
    // activated fires only on the user's choice, not when AtualizarUF sets the index, so
    // refreshing the box never writes back. The record is put in edit mode only while browsing,
    // and the index maps into kUFs because the box was filled in that order.
    connect(FUF, &QComboBox::activated, this, [this](int indice) {
        if (FEmpresa->State() == TEstadoTabela::etNavegando) {
            FEmpresa->Edit();
        }
        FEmpresa->FieldByName("estado").SetAsString(kUFs.at(static_cast<std::size_t>(indice)));
    });
    // Created after FUF exists and followed by a direct refresh, so the box shows the loaded
    // record before any table event.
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
    // The model edits FMeios with two picker columns backed by the convenio and ambiente tables,
    // and receives PostarMeio as a callback.
    FModelo = new TModeloMeios(
        *FMeios,
        std::vector<TColunaPicker>{{kCampoConvenio, "convenio", FConvenios.get()},
                                   {kCampoAmbiente, "ambiente", FAmbientes.get()}},
        [this] { return PostarMeio(); }, nullptr);
    FGrade->setModel(FModelo);
    // Placed by the model's own column lookup, so the delegates follow the fields wherever the
    // model puts them.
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
    // The grid's current row and the table's current row are linked both ways: a row picked in the
    // grid goes to LinhaDaGradeMudou, and the model's row change goes to SincronizarGrade.
    connect(FGrade->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& atual, const QModelIndex&) { LinhaDaGradeMudou(atual.row()); });
    connect(FModelo, &TkoModeloTabela::LinhaAtualMudou, this, [this](int linha) { SincronizarGrade(linha); });
    raiz->addWidget(FGrade, 1);

    auto* barraGrade = new QHBoxLayout;
    barraGrade->setContentsMargins(8, 0, 8, 0);
    // Text-only tool buttons; the tooltip doubles as the accessible name.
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
    // Not auto-default either, so Enter stays with the grid.
    gravar->setAutoDefault(false);
    connect(gravar, &QPushButton::clicked, this, [this] { Gravar(); });
    auto* cancelar = new QPushButton("&Cancelar", rodape);
    cancelar->setObjectName("btCancelar");
    cancelar->setAutoDefault(false);
    // Cancel only rejects the dialog; nothing here stores the edits.
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    barra->addWidget(gravar);
    barra->addWidget(cancelar);
    raiz->addWidget(rodape);

    // The grid is synced to the table's current row only when there is at least one row.
    if (FMeios->RecordCount() > 0) {
        SincronizarGrade(FMeios->Linha());
    }
}

} // namespace tecoro
