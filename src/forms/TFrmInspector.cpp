#include "forms/TFrmInspector.h"

#include "domain/TkoAvisos.h"
#include "domain/TkoClients.h"
#include "domain/TkoExcecao.h"
#include "domain/TkoRelogio.h"
#include "domain/TkoUtil.h"
#include "forms/TEditor.h"
#include "forms/TFrmDateTime.h"
#include "forms/TFrmImagem.h"
#include "forms/TFrmPopUpBasico.h"
#include "forms/TFrmccchoise.h"
#include "forms/TIntTree.h"
#include "forms/TkoModeloTabela.h"
#include "forms/TkoSelect.h"
#include "forms/TkoTituloJanela.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

namespace tecoro {

namespace {

constexpr int kAlturaBarra = 27;
constexpr int kAlturaCabecalho = 21;
constexpr int kPassoLinha = 20;
constexpr int kAlturaEditor = 19;
constexpr int kLarguraBotao = 18;
const QColor kCorFoco(0xFF, 0xFF, 0xBF);
const QColor kCorLeitura(0x75, 0x75, 0x75);

QFont Verdana(int pontos, bool negrito = false, bool italico = false)
{
    QFont f("Verdana", pontos);
    f.setBold(negrito);
    f.setItalic(italico);
    return f;
}

void Fundo(QWidget* w, const QColor& cor, QPalette::ColorRole papel = QPalette::Window)
{
    QPalette p = w->palette();
    p.setColor(papel, cor);
    w->setPalette(p);
    if (papel == QPalette::Window) {
        w->setAutoFillBackground(true);
    }
}

// Value of a name in a "name=value;..." text, names without regard to case.
std::string ValorDoParametro(const std::string& parametros, const std::string& nome)
{
    for (const std::string& e : SepararTexto(parametros, ";")) {
        const std::size_t igual = e.find('=');
        if (igual != std::string::npos && IgualSemCaixa(Aparar(e.substr(0, igual)), nome)) {
            return e.substr(igual + 1);
        }
    }
    return {};
}

// Drop-down of a list field: shows the picker table's descriptions and stores the code in the field's column.
// Re-reads the entries each time it drops down so that the filter follows the other fields.
class TkoComboLista final : public QComboBox
{
public:
    TkoComboLista(TkoTabela& picker, std::function<bool(int)> filtro, QWidget* parent)
        : QComboBox(parent), FPicker(picker), FFiltro(std::move(filtro))
    {
        Recarregar();
    }
    void Recarregar()
    {
        const QVariant atual = currentData();
        clear();
        for (int i = 0; i < FPicker.RecordCount(); ++i) {
            if (FFiltro && !FFiltro(i)) {
                continue;
            }
            addItem(QString::fromStdString(FPicker.TextoEm(i, 1)), QString::fromStdString(FPicker.TextoEm(i, 0)));
        }
        setCurrentIndex(findData(atual));
    }
    void Mostrar(const QString& codigo)
    {
        int i = findData(codigo);
        if (i < 0 && !codigo.isEmpty()) {
            // Filtered out now: still show what the column holds.
            Recarregar();
            i = findData(codigo);
        }
        setCurrentIndex(i);
    }
    void showPopup() override
    {
        const QString atual = currentData().toString();
        Recarregar();
        setCurrentIndex(findData(atual));
        QComboBox::showPopup();
    }

private:
    TkoTabela& FPicker;
    std::function<bool(int)> FFiltro;
};

} // namespace

std::string ImagemParaTexto(const QImage& imagem)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    imagem.save(&buffer, "JPG");
    return bytes.toStdString();
}

QImage TextoParaImagem(const std::string& bytes)
{
    QImage imagem;
    imagem.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
    return imagem;
}

struct TFrmInspector::TBanda
{
    TCampo* Campo = nullptr; // none for the "Dados básicos" heading made by the dialog
    QWidget* Esquerda = nullptr;
    QWidget* Direita = nullptr;
    QLabel* TituloEsquerda = nullptr;
    QLabel* TituloDireita = nullptr;
    QToolButton* Alternar = nullptr;
    std::vector<TLinha*> Linhas;
    bool Aberta = true;
    bool Oculta = false; // a hidden band shows its rows without a heading
    int Cabecalho() const { return Oculta ? 0 : kAlturaCabecalho; }
    int Altura() const { return Cabecalho() + (Aberta ? static_cast<int>(Linhas.size()) * kPassoLinha + 2 : 1); }
};

struct TFrmInspector::TLinha
{
    TCampo* Campo = nullptr;
    TBanda* Banda = nullptr;
    QLabel* Legenda = nullptr;
    QWidget* Editor = nullptr;
    QToolButton* Botao = nullptr;
    bool Extra = false; // a read-only description row under a popup or tree field
    TkoValor ValorAoEntrar;
};

TFrmInspector::TFrmInspector(QWidget* parent) : QDialog(parent), FCorTitulo(0x05, 0x03, 0x34)
{
    setObjectName("FrmInspector");
    setFont(Verdana(8));
    setModal(true);
    FBarraTitulo = new QLabel(this);
    FBarraTitulo->setObjectName("BarraTitulo");
    FBarraTitulo->setFont(Verdana(9, true));
    FLbAjuda = new QLabel("F1-Ajuda", FBarraTitulo);
    FLbAjuda->setObjectName("LbAjuda");
    FLbAjuda->setFont(Verdana(8, true));
    SetCorTitulo(FCorTitulo);

    FRolagem = new QScrollArea(this);
    FRolagem->setObjectName("Rolagem");
    FRolagem->setFocusPolicy(Qt::NoFocus);
    FRolagem->setWidgetResizable(false);
    FPainel = new QWidget;
    FPainel->setObjectName("PainelLinhas");
    FDivisor = new QSplitter(Qt::Horizontal, FPainel);
    FDivisor->setObjectName("Divisor");
    FDivisor->setChildrenCollapsible(false);
    FColTitulos = new QWidget;
    FColTitulos->setObjectName("ColunaTitulos");
    FColEditores = new QWidget;
    FColEditores->setObjectName("ColunaEditores");
    FDivisor->addWidget(FColTitulos);
    FDivisor->addWidget(FColEditores);
    FColEditores->installEventFilter(this);
    FColTitulos->installEventFilter(this);
    FRolagem->setWidget(FPainel);

    FLinhaAjuda = new QLabel(this);
    FLinhaAjuda->setObjectName("LinhaAjuda");
    FLinhaAjuda->setFont(Verdana(8, true));
    Fundo(FLinhaAjuda, Qt::white);
    FBtOK = new QPushButton("&OK [F9]", this);
    FBtOK->setObjectName("BtOK");
    FBtOK->setAutoDefault(false);
    FBtOK->installEventFilter(this);
    FBtCancelar = new QPushButton("&Cancelar [ESC]", this);
    FBtCancelar->setObjectName("BtCancelar");
    FBtCancelar->setAutoDefault(false);
    connect(FBtOK, &QPushButton::clicked, this, [this] { Confirmar(); });
    connect(FBtCancelar, &QPushButton::clicked, this, &TFrmInspector::reject);

    const QKeySequence teclas[] = {Qt::Key_F1, Qt::Key_F3, Qt::Key_F9};
    for (const QKeySequence& t : teclas) {
        auto* atalho = new QShortcut(t, this);
        atalho->setContext(Qt::WindowShortcut);
        atalho->setEnabled(false);
        if (t == QKeySequence(Qt::Key_F9)) {
            connect(atalho, &QShortcut::activated, this, [this] { Confirmar(); });
        }
        FAtalhos.push_back(atalho);
    }
    auto* agora = new QShortcut(QKeySequence("Ctrl+D"), this);
    connect(agora, &QShortcut::activated, this, [this] {
        TLinha* l = LinhaDoEditor(QApplication::focusWidget());
        if (!CtrlD || l == nullptr || l->Campo->Leitura) {
            return;
        }
        TkoCampo& coluna = Coluna(*l->Campo);
        const TkoValor anterior = coluna.Valor();
        try {
            if (coluna.Tipo() == TTipoCampo::tcTexto || coluna.Tipo() == TTipoCampo::tcMemo) {
                coluna.SetAsString(Agora().Formatar("dd/mm/yyyy hh:nn:ss"));
            }
            else {
                coluna.SetAsDataHora(Agora());
            }
        }
        catch (const ETecoro&) {
            return;
        }
        Verificar(*l, anterior);
    });
    resize(largura, 200);
}

TFrmInspector::~TFrmInspector()
{
    if (FDataSet) {
        FDataSet->RemoverObservador(this);
    }
    // The editors observe the table: they go before it, without this filter watching them go.
    for (auto& l : FLinhas) {
        l->Editor->removeEventFilter(this);
        if (auto* combo = qobject_cast<QComboBox*>(l->Editor); combo != nullptr && combo->lineEdit() != nullptr) {
            combo->lineEdit()->removeEventFilter(this);
        }
    }
    FColEditores->removeEventFilter(this);
    FColTitulos->removeEventFilter(this);
    FLinhas.clear();
    delete FRolagem;
    FRolagem = nullptr;
}

void TFrmInspector::SetTitulo(const QString& titulo)
{
    FTitulo = titulo;
    setWindowTitle(TituloJanela(titulo));
    FBarraTitulo->setText(" " + titulo);
}

void TFrmInspector::SetCorTitulo(const QColor& cor)
{
    FCorTitulo = cor;
    QPalette p = FBarraTitulo->palette();
    p.setColor(QPalette::Window, cor);
    p.setColor(QPalette::WindowText, Qt::white);
    FBarraTitulo->setPalette(p);
    FBarraTitulo->setAutoFillBackground(true);
    FLbAjuda->setPalette(p);
}

QString TFrmInspector::TextoLateral()
{
    if (FIniciado) {
        Avisar("Desenvolver");
        return {};
    }
    return FTextoLateral;
}

void TFrmInspector::SetTextoLateral(const QString& texto)
{
    if (FIniciado) {
        Avisar("Desenvolver");
        return;
    }
    FTextoLateral = texto;
    FLarguraLateral = 250;
}

TCampo* TFrmInspector::AdicionarBanda(const std::string& nome, const std::string& titulo)
{
    TCampo* c = Campos.Add();
    c->Nome = nome;
    c->Titulo = titulo;
    c->IntTipo = TIntTipo::IntBanda;
    return c;
}

TkoCampo& TFrmInspector::Coluna(const TCampo& campo) const
{
    return FDataSet->FieldByName(campo.Nome);
}

void TFrmInspector::CriarTabela()
{
    std::string lista;
    for (int i = 0; i < Campos.Count(); ++i) {
        const TCampo& c = *Campos.Campo(i);
        if (c.IntTipo == TIntTipo::IntBanda) {
            continue;
        }
        lista += c.Nome + "," + c.Tipo() + "," + std::to_string(c.Tamanho) + "," + std::to_string(c.Decimal) + ";";
        if (c.IntTipo == TIntTipo::IntLookUpList || c.IntTipo == TIntTipo::IntTree) {
            lista += c.Nome + "_int,C,70;";
        }
        if (c.IntTipo == TIntTipo::IntPopUp) {
            for (const std::string& e : SepararTexto(c.IntPopUp_CampoDescricao, ";")) {
                lista += c.Nome + "_int_" + Aparar(ParteDoTexto(e, ",", 2)) + ",C,50;";
            }
        }
    }
    if (!lista.empty()) {
        lista.pop_back();
    }
    auto tabela = CriaTabela(lista, true);
    tabela->Close();
    for (int i = 0; i < Campos.Count(); ++i) {
        const TCampo& c = *Campos.Campo(i);
        if (c.IntTipo != TIntTipo::IntLookUpList || c.Oculto) {
            continue;
        }
        auto picker =
            CriaTabela("codigo," + c.Tipo() + "," + std::to_string(c.Tamanho) + ";descricao,C,100;filtro1,C,50", true);
        for (const std::string& e : c.IntList) {
            picker->Append();
            picker->Field(0).SetAsString(TCampo::ParteDaLista(e, 1));
            picker->Field(1).SetAsString(TCampo::ParteDaLista(e, 2));
            picker->Field(2).SetAsString(TCampo::ParteDaLista(e, 3));
            picker->Post();
        }
        DefinirLookup(*tabela, *picker, c.Nome, true, "descricao", "codigo");
        tabela->Close();
        FPickers.push_back(std::move(picker));
    }
    tabela->Open();
    FDataSet = std::move(tabela);
    FDataSet->Append();
    FDataSet->Post();
    FDataSet->AdicionarObservador(this);
}

TFrmInspector::TBanda& TFrmInspector::NovaBanda(TCampo* campo, const QString& titulo)
{
    auto b = std::make_unique<TBanda>();
    b->Campo = campo;
    const qsizetype corte = titulo.indexOf("<*>");
    b->Esquerda = new QWidget(FColTitulos);
    b->Direita = new QWidget(FColEditores);
    const QString nome = campo != nullptr ? QString::fromStdString(campo->Nome) : QString("DADOS");
    b->Esquerda->setObjectName("BandaEsq_" + nome);
    b->Direita->setObjectName("BandaDir_" + nome);
    b->TituloEsquerda = new QLabel(" " + (corte < 0 ? titulo : titulo.left(corte)), b->Esquerda);
    b->TituloEsquerda->setObjectName("TituloBanda_" + nome);
    b->TituloDireita = new QLabel(corte < 0 ? QString() : titulo.mid(corte + 3), b->Direita);
    b->TituloDireita->setObjectName("TituloBandaDir_" + nome);
    for (QLabel* l : {b->TituloEsquerda, b->TituloDireita}) {
        QPalette p = l->palette();
        p.setColor(QPalette::Window, palette().color(QPalette::Shadow));
        p.setColor(QPalette::WindowText, Qt::white);
        l->setPalette(p);
        l->setAutoFillBackground(true);
        l->setFont(Verdana(10, true, true));
    }
    b->Alternar = new QToolButton(b->Direita);
    b->Alternar->setObjectName("Alternar_" + nome);
    b->Alternar->setText("-");
    b->Alternar->setFocusPolicy(Qt::NoFocus);
    b->Alternar->setAutoRaise(true);
    TBanda* banda = b.get();
    connect(b->Alternar, &QToolButton::clicked, this, [this, banda] { AlternarBanda(*banda, !banda->Aberta); });
    FBandas.push_back(std::move(b));
    return *banda;
}

QWidget* TFrmInspector::CriarEditor(TLinha& l)
{
    TCampo& c = *l.Campo;
    QWidget* pai = l.Banda->Direita;
    const std::string& tipo = c.Tipo();
    if (l.Extra) {
        auto* e = new TkoEditCampo(*FDataSet, c.Nome, pai);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        return e;
    }
    switch (c.IntTipo) {
    case TIntTipo::IntLookUpList: {
        TkoTabela* picker = nullptr;
        // Pickers were made in field order: find this field's by position among visible list fields.
        int n = 0;
        for (int i = 0; i < Campos.Count(); ++i) {
            const TCampo* o = Campos.Campo(i);
            if (o == &c) {
                picker = FPickers.at(static_cast<std::size_t>(n)).get();
                break;
            }
            if (o->IntTipo == TIntTipo::IntLookUpList && !o->Oculto) {
                ++n;
            }
        }
        std::function<bool(int)> filtro;
        if (!Aparar(c.IntLookUp_Filtro).empty()) {
            const std::string f = c.IntLookUp_Filtro;
            const bool diferente = f.find("<>") != std::string::npos;
            const std::size_t op = diferente ? f.find("<>") : f.find('=');
            const int indice = std::atoi(f.substr(0, op).c_str());
            const std::string outro = Aparar(f.substr(op + (diferente ? 2 : 1)));
            filtro = [this, picker, indice, outro, diferente](int linha) {
                TkoCampo* o = FDataSet->FindField(outro);
                const std::string valor = o != nullptr ? o->AsString() : std::string();
                const bool igual = picker->TextoEm(linha, indice) == valor;
                return diferente ? !igual : igual;
            };
        }
        auto* combo = new TkoComboLista(*picker, filtro, pai);
        combo->setMaxVisibleItems(10);
        const std::string largura = ValorDoParametro(c.Parametros, "DropDownWidth");
        if (!largura.empty()) {
            combo->view()->setMinimumWidth(std::atoi(largura.c_str()));
        }
        TLinha* linha = &l;
        connect(combo, &QComboBox::activated, this, [this, combo, linha](int i) {
            TkoCampo& coluna = Coluna(*linha->Campo);
            const TkoValor anterior = coluna.Valor();
            try {
                coluna.SetAsString(combo->itemData(i).toString().toStdString());
            }
            catch (const ETecoro& e) {
                Avisar(e.what(), "&OK", "cor=VERMELHO");
                return;
            }
            Verificar(*linha, anterior);
        });
        return combo;
    }
    case TIntTipo::IntLookUpLow: {
        auto* combo = new QComboBox(pai);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setMaxVisibleItems(10);
        TLinha* linha = &l;
        connect(combo->lineEdit(), &QLineEdit::textEdited, this, [this, combo, linha](const QString& texto) {
            QStringList itens;
            try {
                for (const std::string& s : SepararTexto(linha->Campo->GetListaLow(texto.toStdString()), "\r\n")) {
                    if (!s.empty()) {
                        itens << QString::fromStdString(s);
                    }
                }
            }
            catch (const std::exception&) {
                // Without a database the box still takes typed text.
            }
            const QSignalBlocker bloqueio(combo);
            combo->clear();
            combo->addItems(itens);
            combo->setEditText(texto);
            try {
                Coluna(*linha->Campo).SetAsString(texto.toStdString());
            }
            catch (const ETecoro&) {
            }
            if (!itens.isEmpty()) {
                combo->showPopup();
            }
        });
        return combo;
    }
    case TIntTipo::IntCheck: {
        auto* chk = new QCheckBox(pai);
        TLinha* linha = &l;
        connect(chk, &QCheckBox::clicked, this, [this, linha](bool marcado) {
            TkoCampo& coluna = Coluna(*linha->Campo);
            const TkoValor anterior = coluna.Valor();
            if (coluna.Tipo() == TTipoCampo::tcLogico) {
                coluna.SetAsBoolean(marcado);
            }
            else if (coluna.Tipo() == TTipoCampo::tcTexto) {
                coluna.SetAsString(marcado ? "S" : "N");
            }
            else {
                coluna.SetAsInteger(marcado ? 1 : 0);
            }
            Verificar(*linha, anterior);
        });
        return chk;
    }
    default:
        break;
    }
    auto* e = new TkoEditCampo(*FDataSet, c.Nome, pai);
    e->setFont(Verdana(8));
    if (c.Senha()) {
        e->setEchoMode(QLineEdit::Password);
    }
    const auto caixa = c.Caixa == TCaixa::ecUpperCase   ? TkoValidadorCaixa::TCaixaTexto::Maiusculas
                       : c.Caixa == TCaixa::ecLowerCase ? TkoValidadorCaixa::TCaixaTexto::Minusculas
                                                        : TkoValidadorCaixa::TCaixaTexto::Normal;
    if (tipo == "C" || tipo == "M") {
        e->SetCaixa(caixa);
    }
    if (tipo == "C" && c.Tamanho > 0) {
        e->setMaxLength(c.Tamanho);
    }
    if (tipo == "W") {
        e->SetBrancoComoZero(true);
    }
    if (c.IntTipo == TIntTipo::IntNormal && (tipo == "M" || tipo == "G")) {
        e->setReadOnly(true);
    }
    connect(e, &TkoEditCampo::ValorRecusado, this,
            [](const QString& m) { Avisar(m.toStdString(), "&OK", "cor=VERMELHO"); });
    return e;
}

void TFrmInspector::CriarLinha(TCampo& campo)
{
    TBanda& banda = *FBandas.back();
    auto fazer = [&](TCampo& c, bool extra, const QString& legenda) -> TLinha& {
        auto l = std::make_unique<TLinha>();
        l->Campo = &c;
        l->Banda = &banda;
        l->Extra = extra;
        l->Legenda = new QLabel(legenda, banda.Esquerda);
        l->Legenda->setFont(Verdana(8));
        l->Editor = CriarEditor(*l);
        l->Editor->setObjectName(QString::fromStdString(c.Nome) + (extra ? "_extra" : ""));
        l->Editor->setFont(Verdana(8));
        if (!extra) {
            l->Legenda->setObjectName("Legenda_" + QString::fromStdString(c.Nome));
            l->Editor->installEventFilter(this);
            if (auto* combo = qobject_cast<QComboBox*>(l->Editor); combo != nullptr && combo->lineEdit() != nullptr) {
                combo->lineEdit()->installEventFilter(this);
            }
            const std::string& t = c.Tipo();
            const bool picker = (c.IntTipo == TIntTipo::IntNormal && (t == "D" || t == "W" || t == "M" || t == "G")) ||
                                c.IntTipo == TIntTipo::IntPopUp || c.IntTipo == TIntTipo::IntCat ||
                                c.IntTipo == TIntTipo::IntTree;
            if (picker) {
                l->Botao = new QToolButton(banda.Direita);
                l->Botao->setObjectName("Botao_" + QString::fromStdString(c.Nome));
                l->Botao->setText("...");
                l->Botao->setFocusPolicy(Qt::NoFocus);
                TLinha* linha = l.get();
                connect(l->Botao, &QToolButton::clicked, this, [this, linha] { AbrirPicker(*linha); });
            }
        }
        banda.Linhas.push_back(l.get());
        FLinhas.push_back(std::move(l));
        return *FLinhas.back();
    };
    QString legenda = QString::fromStdString(campo.Titulo);
    const bool marcaPai = campo.IntTipo == TIntTipo::IntLookUpList || campo.IntTipo == TIntTipo::IntLookUpLow ||
                          campo.IntTipo == TIntTipo::IntTree || campo.IntTipo == TIntTipo::IntCat ||
                          campo.IntTipo == TIntTipo::IntCheck;
    if (marcaPai && !campo.cadastroPai.empty()) {
        legenda += " (*)";
    }
    TLinha& l = fazer(campo, false, legenda);
    AplicarLeitura(l);
    // Description rows read columns of their own; extra field descriptions carry those column names.
    if (campo.IntTipo == TIntTipo::IntPopUp) {
        for (const std::string& e : SepararTexto(campo.IntPopUp_CampoDescricao, ";")) {
            auto extra = std::make_unique<TCampo>();
            extra->Nome = campo.Nome + "_int_" + Aparar(ParteDoTexto(e, ",", 2));
            extra->Titulo = ParteDoTexto(e, ",", 1);
            TCampo& ref = *extra;
            FExtras.push_back(std::move(extra));
            fazer(ref, true, QString::fromStdString(ref.Titulo));
        }
    }
    if (campo.IntTipo == TIntTipo::IntTree) {
        auto extra = std::make_unique<TCampo>();
        extra->Nome = campo.Nome + "_int";
        extra->Titulo = "Descrição";
        TCampo& ref = *extra;
        FExtras.push_back(std::move(extra));
        fazer(ref, true, QString::fromStdString(ref.Titulo));
    }
}

void TFrmInspector::CriarLinhas()
{
    if (Campos.Count() == 0 || Campos.Campo(0)->IntTipo != TIntTipo::IntBanda) {
        NovaBanda(nullptr, "Dados básicos");
    }
    for (int i = 0; i < Campos.Count(); ++i) {
        TCampo& c = *Campos.Campo(i);
        if (c.IntTipo == TIntTipo::IntBanda) {
            TBanda& b = NovaBanda(&c, QString::fromStdString(c.Titulo));
            if (c.Oculto) {
                b.Oculta = true;
                b.TituloEsquerda->hide();
                b.TituloDireita->hide();
                b.Alternar->hide();
            }
            continue;
        }
        if (c.Oculto) {
            continue;
        }
        CriarLinha(c);
    }
}

void TFrmInspector::Dispor()
{
    const int we = FColTitulos->width();
    const int wd = FColEditores->width();
    int y = 0;
    for (auto& b : FBandas) {
        const int topoLinhas = b->Cabecalho();
        const int altura = b->Altura();
        b->Esquerda->setGeometry(0, y, we, altura);
        b->Direita->setGeometry(0, y, wd, altura);
        b->TituloEsquerda->setGeometry(0, 0, we, kAlturaCabecalho);
        b->TituloDireita->setGeometry(0, 0, wd, kAlturaCabecalho);
        b->Alternar->setGeometry(wd - kAlturaCabecalho, 0, kAlturaCabecalho, kAlturaCabecalho);
        b->Alternar->raise();
        int ly = topoLinhas + 1;
        for (TLinha* l : b->Linhas) {
            l->Legenda->setVisible(b->Aberta);
            l->Editor->setVisible(b->Aberta);
            l->Legenda->setGeometry(4, ly, we - 4, kAlturaEditor);
            const int larguraEditor = l->Botao != nullptr ? wd - kLarguraBotao : wd;
            l->Editor->setGeometry(0, ly, std::max(larguraEditor, 10), kAlturaEditor);
            if (l->Botao != nullptr) {
                l->Botao->setVisible(b->Aberta);
                l->Botao->setGeometry(wd - kLarguraBotao, ly, kLarguraBotao, kAlturaEditor);
            }
            ly += kPassoLinha;
        }
        y += altura;
    }
    FColTitulos->setMinimumHeight(y);
    FColEditores->setMinimumHeight(y);
    FPainel->resize(FPainel->width(), y + 22);
    FDivisor->setGeometry(0, 0, FPainel->width(), y + 22);
}

void TFrmInspector::AjustarAltura()
{
    int h = 0;
    for (auto& b : FBandas) {
        h += b->Altura();
    }
    const int alturaJanela = h + 125 > 550 ? 550 : h + 157;
    const int larguraJanela = largura + FLarguraLateral;
    setFixedSize(larguraJanela, alturaJanela);
    const int larguraRolagem = largura - 20;
    FBarraTitulo->setGeometry(0, 0, larguraJanela, kAlturaBarra);
    FLbAjuda->setGeometry(larguraJanela - 80, 0, 76, kAlturaBarra);
    FLbAjuda->setVisible(!Aparar(Ajuda).empty());
    FRolagem->setGeometry(7, kAlturaBarra + 3, larguraRolagem, alturaJanela - kAlturaBarra - 3 - 95);
    FPainel->resize(larguraRolagem - 30, h + 22);
    FLinhaAjuda->setGeometry(7, alturaJanela - 92, larguraRolagem, 20);
    const int util = larguraRolagem - 7;
    const int larguraOK = util * 60 / 100;
    FBtOK->setGeometry(7, alturaJanela - 64, larguraOK, 34);
    FBtCancelar->setGeometry(7 + larguraOK + 7, alturaJanela - 64, util - larguraOK, 34);
    if (FLateral != nullptr) {
        FLateral->setGeometry(FRolagem->geometry().right() + 10, FRolagem->y(), 240, FRolagem->height());
    }
    Dispor();
    FRolagem->verticalScrollBar()->setValue(5);
}

void TFrmInspector::Construir()
{
    CriarTabela();
    const int larguraPainel = largura - 20 - 30;
    FPainel->resize(larguraPainel, 100);
    FDivisor->setGeometry(0, 0, larguraPainel, 100);
    FDivisor->setSizes({larguraPainel * (100 - percLarguraDireito) / 100, larguraPainel * percLarguraDireito / 100});
    CriarLinhas();
    CarregaValoresDefault();
    if (!FTextoLateral.isEmpty()) {
        FLateral = new QTextEdit(this);
        FLateral->setObjectName("TextoLateral");
        FLateral->setReadOnly(true);
        FLateral->setHtml(FTextoLateral);
    }
    connect(FDivisor, &QSplitter::splitterMoved, this, [this] { Dispor(); });
}

void TFrmInspector::CarregaValoresDefault()
{
    if (!FDataSet) {
        return;
    }
    FAtualizando = true;
    FDataSet->Edit();
    for (int i = 0; i < Campos.Count(); ++i) {
        TCampo& c = *Campos.Campo(i);
        if (c.IntTipo == TIntTipo::IntBanda) {
            continue;
        }
        TkoCampo& coluna = Coluna(c);
        try {
            if (c.Tipo() == "G") {
                if (!c.ValorGrafico.isNull()) {
                    coluna.SetAsString(ImagemParaTexto(c.ValorGrafico));
                }
            }
            else {
                coluna.SetValor(c.Valor());
            }
        }
        catch (const std::exception& e) {
            FAtualizando = false;
            throw ETecoro(std::string(e.what()) + "\r\n" + c.Nome);
        }
    }
    FDataSet->Post();
    FAtualizando = false;
    // Fields that check late hear nothing of their defaults; the others check them now.
    for (int i = 0; i < Campos.Count(); ++i) {
        TCampo& c = *Campos.Campo(i);
        if (c.IntTipo != TIntTipo::IntBanda && !c.ValidTardio) {
            ExecutarChecagem(c);
        }
    }
    AtualizarEditores();
}

void TFrmInspector::LimparCampos()
{
    if (!FDataSet) {
        return;
    }
    FDataSet->Edit();
    for (int i = 0; i < FDataSet->FieldCount(); ++i) {
        if (!FDataSet->Field(i).ReadOnly()) {
            FDataSet->Field(i).Clear();
        }
    }
    FDataSet->Post();
    CarregaValoresDefault();
}

void TFrmInspector::AtualizarEditores()
{
    if (!FDataSet) {
        return;
    }
    for (auto& l : FLinhas) {
        if (l->Extra) {
            continue;
        }
        const TkoCampo& coluna = Coluna(*l->Campo);
        if (auto* combo = dynamic_cast<TkoComboLista*>(l->Editor)) {
            combo->Mostrar(QString::fromStdString(coluna.AsString()));
        }
        else if (auto* chk = qobject_cast<QCheckBox*>(l->Editor)) {
            const std::string v = coluna.AsString();
            chk->setChecked(coluna.Tipo() == TTipoCampo::tcLogico ? (!coluna.IsNull() && coluna.AsBoolean())
                                                                  : (v == "S" || v == "1"));
        }
        else if (auto* low = qobject_cast<QComboBox*>(l->Editor)) {
            if (low->currentText() != QString::fromStdString(coluna.AsString())) {
                low->setEditText(QString::fromStdString(coluna.AsString()));
            }
        }
        else if (auto* edit = qobject_cast<TkoEditCampo*>(l->Editor); edit != nullptr && edit->isReadOnly()) {
            const std::string& t = l->Campo->Tipo();
            if (t == "M") {
                edit->setText(QString::fromStdString(coluna.AsString()).section(u'\n', 0, 0));
            }
            else if (t == "G") {
                edit->setText(coluna.IsNull() || coluna.AsString().empty() ? QString() : QString("(imagem)"));
            }
        }
    }
}

void TFrmInspector::LinhaAlterada(int /*linha*/)
{
    if (!FAtualizando) {
        AtualizarEditores();
    }
}

void TFrmInspector::TabelaReiniciada()
{
    AtualizarEditores();
}

void TFrmInspector::AplicarLeitura(TLinha& l)
{
    QFont f = l.Legenda->font();
    f.setItalic(l.Campo->Leitura);
    l.Legenda->setFont(f);
    QPalette p = l.Legenda->palette();
    p.setColor(QPalette::WindowText, l.Campo->Leitura ? kCorLeitura : QColor(Qt::black));
    l.Legenda->setPalette(p);
    l.Editor->setEnabled(!l.Campo->Leitura);
    if (l.Botao != nullptr) {
        l.Botao->setEnabled(!l.Campo->Leitura);
    }
}

TFrmInspector::TLinha* TFrmInspector::LinhaDoEditor(QObject* objeto)
{
    for (auto& l : FLinhas) {
        if (l->Extra) {
            continue;
        }
        if (l->Editor == objeto) {
            return l.get();
        }
        if (auto* combo = qobject_cast<QComboBox*>(l->Editor); combo != nullptr && combo->lineEdit() == objeto) {
            return l.get();
        }
    }
    return nullptr;
}

TFrmInspector::TLinha* TFrmInspector::LinhaDoCampo(const std::string& nome)
{
    for (auto& l : FLinhas) {
        if (!l->Extra && IgualSemCaixa(l->Campo->Nome, nome)) {
            return l.get();
        }
    }
    return nullptr;
}

void TFrmInspector::Leitura(const std::string& nome, bool flag)
{
    TCampo* c = Campos.FieldByName(nome);
    if (c == nullptr) {
        return;
    }
    c->Leitura = flag;
    if (TLinha* l = LinhaDoCampo(nome)) {
        AplicarLeitura(*l);
    }
}

void TFrmInspector::Caixa(const std::string& nome, TCaixa caixa)
{
    TCampo* c = Campos.FieldByName(nome);
    if (c == nullptr) {
        return;
    }
    c->Caixa = caixa;
    if (TLinha* l = LinhaDoCampo(nome)) {
        if (auto* e = qobject_cast<TkoEditCampo*>(l->Editor)) {
            e->SetCaixa(caixa == TCaixa::ecUpperCase   ? TkoValidadorCaixa::TCaixaTexto::Maiusculas
                        : caixa == TCaixa::ecLowerCase ? TkoValidadorCaixa::TCaixaTexto::Minusculas
                                                       : TkoValidadorCaixa::TCaixaTexto::Normal);
        }
    }
}

bool TFrmInspector::Focalizar(const std::string& nomeDoCampo)
{
    TLinha* l = LinhaDoCampo(nomeDoCampo);
    if (l == nullptr || !l->Editor->isEnabled() || l->Campo->Leitura) {
        return false;
    }
    if (!l->Banda->Aberta) {
        AlternarBanda(*l->Banda, true);
    }
    l->Editor->setFocus();
    FRolagem->ensureWidgetVisible(l->Editor);
    return true;
}

void TFrmInspector::AtivarAtalhos()
{
    for (QShortcut* a : FAtalhos) {
        a->setEnabled(true);
    }
}

void TFrmInspector::DesativarAtalhos()
{
    for (QShortcut* a : FAtalhos) {
        a->setEnabled(false);
    }
}

void TFrmInspector::AlternarBanda(TBanda& banda, bool aberta)
{
    banda.Aberta = aberta;
    banda.Alternar->setText(aberta ? "-" : "+");
    Dispor();
}

QWidget* TFrmInspector::FocoInicial() const
{
    for (const auto& l : FLinhas) {
        if (!l->Extra && l->Campo->Foco && !l->Campo->Leitura) {
            return l->Editor;
        }
    }
    return FBtOK;
}

int TFrmInspector::exec()
{
    QApplication::setOverrideCursor(Qt::BusyCursor);
    QWidget* foco = nullptr;
    try {
        if (!FIniciado) {
            Construir();
            foco = FocoInicial();
        }
        else {
            for (const auto& l : FLinhas) {
                if (!l->Extra && !l->Campo->Leitura) {
                    foco = l->Editor;
                    break;
                }
            }
            if (foco == nullptr) {
                foco = FBtOK;
            }
        }
    }
    catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    if (!FIniciado && FLateral != nullptr) {
        FLateral->show();
    }
    AjustarAltura();
    FIniciado = true;
    if (BandaFlex) {
        for (auto& b : FBandas) {
            AlternarBanda(*b, false);
        }
        FBandaAberta = nullptr;
    }
    QApplication::restoreOverrideCursor();
    FDataSet->Edit();
    AtualizarEditores();
    if (TLinha* l = LinhaDoEditor(foco); l != nullptr && !l->Banda->Aberta) {
        AlternarBanda(*l->Banda, true);
    }
    foco->setFocus();
    AtivarAtalhos();
    const int r = QDialog::exec();
    DesativarAtalhos();
    return r;
}

void TFrmInspector::reject()
{
    if (FDataSet && FDataSet->State() != TEstadoTabela::etNavegando) {
        FDataSet->Post();
    }
    QDialog::reject();
}

bool TFrmInspector::Confirmar()
{
    if (!FDataSet) {
        return false;
    }
    // A box that still has the focus writes what it shows before anything is checked.
    if (auto* e = qobject_cast<TkoEditCampo*>(QApplication::focusWidget()); e != nullptr && e->isModified()) {
        e->Gravar();
    }
    FDataSet->Post();
    std::vector<TCampo*> faltando;
    for (int i = 0; i < Campos.Count(); ++i) {
        TCampo& c = *Campos.Campo(i);
        if (c.IntTipo == TIntTipo::IntBanda || !c.Obrigatorio || c.Leitura) {
            continue;
        }
        const TkoCampo& coluna = Coluna(c);
        const std::string& t = c.Tipo();
        bool falta = false;
        if (t == "C" || t == "M") {
            falta = Aparar(coluna.AsString()).empty();
        }
        else if (t == "N") {
            falta = coluna.IsNull() || coluna.AsFloat() == 0;
        }
        else if (t == "D" || t == "W") {
            falta = coluna.IsNull() || coluna.AsDataHora().Zero();
        }
        if (falta) {
            faltando.push_back(&c);
        }
    }
    if (!faltando.empty()) {
        std::string texto = "Campo(s) Obrigatório(s):\r\n";
        for (std::size_t i = 0; i < faltando.size(); ++i) {
            texto += (i > 0 ? ", " : "") + faltando[i]->Titulo;
        }
        Avisar(texto, "OK", "cor=VERMELHO");
        FDataSet->Edit();
        FocoInicial()->setFocus();
        if (faltando.front()->IntTipo != TIntTipo::IntBanda) {
            Focalizar(faltando.front()->Nome);
        }
        return false;
    }
    if (Valid) {
        try {
            Valid(*FDataSet);
        }
        catch (const std::exception& e) {
            Avisar(e.what(), "&OK", "cor=VERMELHO");
            FDataSet->Edit();
            return false;
        }
    }
    accept();
    return true;
}

void TFrmInspector::ExecutarChecagem(TCampo& campo)
{
    TkoCampo& coluna = Coluna(campo);
    if (campo.IntTipo == TIntTipo::IntTree) {
        TkoCampo* exibicao = FDataSet->FindField(campo.Nome + "_int");
        const std::string valor = Aparar(coluna.AsString());
        std::string descricao;
        bool achou = valor.empty();
        for (const std::string& e : campo.IntList) {
            if (TCampo::ParteDaLista(e, 1) == valor) {
                descricao = TCampo::ParteDaLista(e, 2);
                achou = true;
                break;
            }
        }
        if (!achou && FIniciado) {
            throw ETecoro("Valor [" + valor + "] do campo [" + campo.Titulo + "] não encontrado.");
        }
        if (exibicao != nullptr) {
            if (FDataSet->State() == TEstadoTabela::etNavegando) {
                FDataSet->Edit();
            }
            exibicao->SetAsString(descricao);
        }
    }
    if (campo.IntTipo == TIntTipo::IntPopUp) {
        ChecarPopUp(campo, coluna);
    }
    if (campo.ValidExt) {
        campo.ValidExt(coluna);
    }
    if (campo.ValidObj) {
        campo.ValidObj(coluna);
    }
}

bool TFrmInspector::Verificar(TLinha& linha, const TkoValor& anterior)
{
    TkoCampo& coluna = Coluna(*linha.Campo);
    try {
        ExecutarChecagem(*linha.Campo);
    }
    catch (const std::exception& e) {
        if (FDataSet->State() == TEstadoTabela::etNavegando) {
            FDataSet->Edit();
        }
        coluna.SetValor(anterior);
        if (auto* edit = qobject_cast<TkoEditCampo*>(linha.Editor)) {
            edit->Atualizar();
        }
        AtualizarEditores();
        // Told and refocused once the focus change that ran the check is over.
        const std::string mensagem = e.what();
        QWidget* editor = linha.Editor;
        QTimer::singleShot(0, editor, [editor, mensagem] {
            Avisar(mensagem, "&OK", "cor=VERMELHO");
            editor->setFocus();
        });
        return false;
    }
    linha.ValorAoEntrar = coluna.Valor();
    return true;
}

bool TFrmInspector::AbrirPopUp(TCampo& c, const QString& texto, QPoint tela)
{
    TkoConexao* conexao = c.IntPopUp_Conexao != nullptr ? c.IntPopUp_Conexao : ConexaoPadrao();
    TFrmPopUpBasico popup(conexao, QString::fromStdString(c.Titulo), this);
    popup.SQL = QString::fromStdString(c.IntPopUp_SQL);
    popup.CamposLike = QString::fromStdString(c.IntPopUp_CamposLike);
    popup.CamposIgual = QString::fromStdString(c.IntPopUp_CamposIgual);
    popup.CamposInicio = QString::fromStdString(c.IntPopUp_CamposInicio);
    popup.CamposFullText = QString::fromStdString(c.IntPopUp_CamposFullText);
    popup.CamposGrid = QString::fromStdString(c.IntPopUp_CamposGrid);
    popup.SQLWhere = QString::fromStdString(c.IntPopUp_SQLWhere);
    popup.Grupo = QString::fromStdString(c.IntPopUp_Grupo);
    popup.Ordem = QString::fromStdString(c.IntPopUp_Ordem);
    popup.FiltroInicial = QString::fromStdString(c.IntPopUp_FiltroInicial);
    popup.ValorInicial = texto;
    popup.Esquerda = tela.x();
    popup.Topo = tela.y();
    const bool ok = popup.exec() == QDialog::Accepted;
    activateWindow();
    if (ok) {
        if (FDataSet->State() == TEstadoTabela::etNavegando) {
            FDataSet->Edit();
        }
        Coluna(c).SetAsString(popup.Valor(QString::fromStdString(c.IntPopUp_CampoRetorno)).toStdString());
    }
    return ok;
}

void TFrmInspector::ChecarPopUp(TCampo& campo, TkoCampo& coluna)
{
    TkoConexao* conexao = campo.IntPopUp_Conexao != nullptr ? campo.IntPopUp_Conexao : ConexaoPadrao();
    const std::string codigo = Aparar(coluna.AsString());
    const bool vazio = codigo.empty() || (coluna.Tipo() != TTipoCampo::tcTexto && coluna.AsFloat() == 0);
    if (vazio || conexao == nullptr || Aparar(campo.IntPopUp_TabelaPai).empty()) {
        return;
    }
    // Table and column names come from the program's own field descriptions; the code is bound.
    const std::string sql = "select * from " + campo.IntPopUp_TabelaPai + " where " + campo.IntPopUp_CampoRetorno +
                            " = :codigo " + campo.IntPopUp_Filtro;
    TResultadoSelect r = ExecutarSelect(*conexao, sql, {{"codigo", codigo}});
    if (r.Linhas.empty()) {
        const bool escolheu = FIniciado && AbrirPopUp(campo, QString::fromStdString(codigo), mapToGlobal(QPoint()));
        if (!escolheu) {
            if (coluna.Tipo() == TTipoCampo::tcTexto) {
                throw ETecoro("Valor [" + codigo + "] do campo [" + campo.Titulo + "] não encontrado.");
            }
            return;
        }
        r = ExecutarSelect(*conexao, sql, {{"codigo", Aparar(coluna.AsString())}});
    }
    for (const std::string& e : SepararTexto(campo.IntPopUp_CampoDescricao, ";")) {
        const std::string nome = Aparar(ParteDoTexto(e, ",", 2));
        TkoCampo* destino = FDataSet->FindField(campo.Nome + "_int_" + nome);
        const int i = r.Coluna(nome);
        if (destino != nullptr) {
            if (FDataSet->State() == TEstadoTabela::etNavegando) {
                FDataSet->Edit();
            }
            destino->SetAsString(i >= 0 && !r.Linhas.empty() ? r.Linhas[0][static_cast<std::size_t>(i)] : "");
        }
    }
}

void TFrmInspector::AbrirPicker(TLinha& l)
{
    TCampo& c = *l.Campo;
    TkoCampo& coluna = Coluna(c);
    const TkoValor anterior = coluna.Valor();
    const QPoint tela = l.Botao != nullptr ? l.Botao->mapToGlobal(QPoint(0, 0)) : mapToGlobal(QPoint(0, 0));
    auto gravar = [&](auto&& escrever) {
        if (FDataSet->State() == TEstadoTabela::etNavegando) {
            FDataSet->Edit();
        }
        try {
            escrever();
        }
        catch (const ETecoro& e) {
            Avisar(e.what(), "&OK", "cor=VERMELHO");
            return;
        }
        if (auto* e = qobject_cast<TkoEditCampo*>(l.Editor)) {
            e->Atualizar();
        }
        AtualizarEditores();
        Verificar(l, anterior);
    };
    const std::string& t = c.Tipo();
    if (c.IntTipo == TIntTipo::IntNormal && (t == "D" || t == "W")) {
        const TDataHora valor = coluna.IsNull() ? Agora().Data() : coluna.AsDataHora();
        TFrmDateTime calendario(QString::fromStdString(t), valor.Zero() ? Agora().Data() : valor, this);
        calendario.Esquerda = tela.x();
        calendario.Topo = tela.y();
        if (calendario.exec() == QDialog::Accepted) {
            gravar([&] { coluna.SetAsDataHora(calendario.GetDateTime()); });
        }
    }
    else if (c.IntTipo == TIntTipo::IntNormal && t == "M") {
        TEditor editor(QString::fromStdString(coluna.AsString()), this);
        editor.Obrigatorio = c.Obrigatorio;
        editor.SetSomenteLeitura(c.Leitura);
        editor.Caixa = c.Caixa == TCaixa::ecUpperCase   ? TEditor::TCaixaEditor::Maiusculas
                       : c.Caixa == TCaixa::ecLowerCase ? TEditor::TCaixaEditor::Minusculas
                                                        : TEditor::TCaixaEditor::Normal;
        editor.Esquerda = tela.x();
        editor.Topo = tela.y();
        if (editor.exec() == QDialog::Accepted && !c.Leitura) {
            gravar([&] { coluna.SetAsString(editor.Texto().toStdString()); });
        }
    }
    else if (c.IntTipo == TIntTipo::IntNormal && t == "G") {
        TFrmImagem imagem(TextoParaImagem(coluna.AsString()), this);
        if (imagem.exec() == QDialog::Accepted) {
            gravar([&] {
                if (imagem.Imagem().isNull()) {
                    coluna.Clear();
                }
                else {
                    coluna.SetAsString(ImagemParaTexto(imagem.Imagem()));
                }
            });
        }
    }
    else if (c.IntTipo == TIntTipo::IntCat) {
        const QStringList atuais = QString::fromStdString(coluna.AsString()).split(u';', Qt::SkipEmptyParts);
        QStringList linhas = {"<titulo>=" + QString::fromStdString(c.Titulo),
                              "<colunas>=Código;Descrição",
                              "<largura>=350",
                              "<multescolha>=*",
                              QString("<left>=%1").arg(tela.x()),
                              QString("<top>=%1").arg(tela.y()),
                              "<fontegrid>=9"};
        if (c.Obrigatorio) {
            linhas << "<obrigatorio>=*";
        }
        std::string filtroCampo, filtroValor;
        if (!Aparar(c.IntLookUp_Filtro).empty()) {
            filtroCampo = Aparar(c.IntLookUp_Filtro.substr(c.IntLookUp_Filtro.find('=') + 1));
            const TkoCampo* outro = FDataSet->FindField(filtroCampo);
            filtroValor = outro != nullptr ? outro->AsString() : std::string();
        }
        for (const std::string& e : c.IntList) {
            if (!filtroCampo.empty() && TCampo::ParteDaLista(e, 3) != filtroValor) {
                continue;
            }
            const QString codigo = QString::fromStdString(TCampo::ParteDaLista(e, 1));
            linhas << codigo + (atuais.contains(codigo) ? "<*>" : "") + "=" + codigo + ";" +
                          QString::fromStdString(TCampo::ParteDaLista(e, 2));
        }
        TFrmccchoise escolha(linhas, this);
        if (escolha.exec() == QDialog::Accepted) {
            QStringList codigos;
            for (const QString& l : linhas) {
                codigos << l.section(u'=', 0, 0);
            }
            gravar([&] { coluna.SetAsString(codigos.join(u';').toStdString()); });
        }
    }
    else if (c.IntTipo == TIntTipo::IntTree) {
        TIntTree arvore(QString::fromStdString(c.Titulo), this);
        for (const std::string& e : c.IntList) {
            try {
                arvore.Arvore.Itens.Add(QString::fromStdString(TCampo::ParteDaLista(e, 4)),
                                        QString::fromStdString(TCampo::ParteDaLista(e, 1)),
                                        TCampo::ParteDaLista(e, 5) == "S",
                                        QString::fromStdString(TCampo::ParteDaLista(e, 2)));
            }
            catch (const ETecoro& erro) {
                Avisar(erro.what(), "&OK", "cor=VERMELHO");
                return;
            }
        }
        arvore.Resultado = QString::fromStdString(coluna.AsString());
        arvore.Esquerda = tela.x();
        arvore.Topo = tela.y();
        if (arvore.exec() == QDialog::Accepted) {
            gravar([&] { coluna.SetAsString(arvore.Resultado.toStdString()); });
        }
    }
    else if (c.IntTipo == TIntTipo::IntPopUp) {
        if (AbrirPopUp(c, QString::fromStdString(Aparar(coluna.AsString())), tela)) {
            if (auto* e = qobject_cast<TkoEditCampo*>(l.Editor)) {
                e->Atualizar();
            }
            Verificar(l, anterior);
        }
    }
    activateWindow();
    l.Editor->setFocus();
}

void TFrmInspector::Proximo(QWidget* atual, bool voltar)
{
    std::vector<QWidget*> ordem;
    for (const auto& l : FLinhas) {
        if (!l->Extra && l->Banda->Aberta && l->Editor->isEnabled()) {
            ordem.push_back(l->Editor);
        }
    }
    ordem.push_back(FBtOK);
    auto it = std::find(ordem.begin(), ordem.end(), atual);
    if (it == ordem.end()) {
        return;
    }
    if (voltar) {
        if (it != ordem.begin()) {
            (*(it - 1))->setFocus();
        }
        return;
    }
    QWidget* proximo = *(it + 1 == ordem.end() ? it : it + 1);
    proximo->setFocus();
    if (proximo == FBtOK) {
        Confirmar();
    }
}

void TFrmInspector::FocalizarCampoDeBanda(const std::string& nome)
{
    if (!Focalizar(nome)) {
        FBtOK->setFocus();
    }
}

void TFrmInspector::Entrou(TLinha& l)
{
    QFont f = l.Legenda->font();
    f.setBold(true);
    l.Legenda->setFont(f);
    Fundo(l.Editor, kCorFoco, QPalette::Base);
    if (qobject_cast<QComboBox*>(l.Editor) != nullptr || qobject_cast<QCheckBox*>(l.Editor) != nullptr) {
        Fundo(l.Editor, kCorFoco, QPalette::Button);
    }
    const std::string& ajuda = Aparar(l.Campo->Hint).empty() ? l.Campo->Titulo : l.Campo->Hint;
    FLinhaAjuda->setText(" " + QString::fromStdString(ajuda));
    l.ValorAoEntrar = Coluna(*l.Campo).Valor();
    if (BandaFlex && FBandaAberta != l.Banda) {
        if (FBandaAberta != nullptr) {
            AlternarBanda(*FBandaAberta, false);
        }
        AlternarBanda(*l.Banda, true);
        FBandaAberta = l.Banda;
    }
}

void TFrmInspector::Saiu(TLinha& l)
{
    QFont f = l.Legenda->font();
    f.setBold(false);
    l.Legenda->setFont(f);
    Fundo(l.Editor, Qt::white, QPalette::Base);
    if (qobject_cast<QComboBox*>(l.Editor) != nullptr || qobject_cast<QCheckBox*>(l.Editor) != nullptr) {
        Fundo(l.Editor, palette().color(QPalette::Button), QPalette::Button);
    }
    FLinhaAjuda->clear();
    if (Coluna(*l.Campo).Valor() != l.ValorAoEntrar) {
        Verificar(l, l.ValorAoEntrar);
    }
}

bool TFrmInspector::TeclaNoEditor(TLinha& l, QKeyEvent* tecla)
{
    const Qt::KeyboardModifiers mod = tecla->modifiers() & ~Qt::KeypadModifier;
    const bool ctrl = mod & Qt::ControlModifier;
    const bool alt = mod & Qt::AltModifier;
    auto* combo = qobject_cast<QComboBox*>(l.Editor);
    const bool lista = combo != nullptr;
    const bool texto = qobject_cast<QLineEdit*>(l.Editor) != nullptr;
    const bool check = qobject_cast<QCheckBox*>(l.Editor) != nullptr;
    auto limpar = [&] {
        TkoCampo& coluna = Coluna(*l.Campo);
        const TkoValor anterior = coluna.Valor();
        if (FDataSet->State() == TEstadoTabela::etNavegando) {
            FDataSet->Edit();
        }
        coluna.Clear();
        if (auto* e = qobject_cast<TkoEditCampo*>(l.Editor)) {
            e->Atualizar();
        }
        AtualizarEditores();
        Verificar(l, anterior);
    };
    switch (tecla->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (texto || lista) {
            Proximo(l.Editor, false);
            return true;
        }
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (alt && tecla->key() == Qt::Key_Down && texto) {
            if (l.Botao != nullptr && l.Botao->isEnabled()) {
                AbrirPicker(l);
            }
            return true;
        }
        if ((texto || lista) && !ctrl && !alt) {
            Proximo(l.Editor, tecla->key() == Qt::Key_Up);
            return true;
        }
        break;
    case Qt::Key_PageDown:
        if (ctrl) {
            const std::string proxima = Campos.proximaBanda(l.Campo->Nome);
            if (IgualSemCaixa(proxima, l.Campo->Nome)) {
                FBtOK->setFocus();
            }
            else {
                FocalizarCampoDeBanda(proxima);
            }
        }
        else {
            FBtOK->setFocus();
        }
        return true;
    case Qt::Key_PageUp:
        if (ctrl) {
            FocalizarCampoDeBanda(Campos.anteriorBanda(l.Campo->Nome, false));
            return true;
        }
        break;
    case Qt::Key_Y:
        if (ctrl && (texto || lista)) {
            limpar();
            return true;
        }
        break;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        if (check || (lista && !combo->isEditable())) {
            limpar();
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

bool TFrmInspector::eventFilter(QObject* objeto, QEvent* evento)
{
    if ((objeto == FColEditores || objeto == FColTitulos) && evento->type() == QEvent::Resize && FIniciado) {
        Dispor();
        return false;
    }
    if (objeto == FBtOK && evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        if (tecla->key() == Qt::Key_PageUp && Campos.Count() > 0) {
            // From the last field, with the flag set: the first field of the last band.
            std::string ultimo;
            for (int i = Campos.Count() - 1; i >= 0 && ultimo.empty(); --i) {
                if (Campos.Campo(i)->IntTipo != TIntTipo::IntBanda) {
                    ultimo = Campos.Campo(i)->Nome;
                }
            }
            FocalizarCampoDeBanda(Campos.anteriorBanda(ultimo, true));
            return true;
        }
        if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) {
            Confirmar();
            return true;
        }
        if (tecla->key() == Qt::Key_Up) {
            Proximo(FBtOK, true);
            return true;
        }
        return false;
    }
    TLinha* l = LinhaDoEditor(objeto);
    if (l == nullptr) {
        return QDialog::eventFilter(objeto, evento);
    }
    switch (evento->type()) {
    case QEvent::FocusIn:
        Entrou(*l);
        break;
    case QEvent::FocusOut:
        Saiu(*l);
        break;
    case QEvent::KeyPress:
        if (TeclaNoEditor(*l, static_cast<QKeyEvent*>(evento))) {
            return true;
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(objeto, evento);
}

} // namespace tecoro
