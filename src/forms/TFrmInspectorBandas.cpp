// Bands and layout: the table behind the rows, the band headings, the rows' places and the window's size.
#include "domain/TkoClients.h"
#include "domain/TkoUtil.h"
#include "forms/TFrmInspectorInterno.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTextEdit>

namespace tecoro {

using namespace inspector;

// Builds the column list one "Nome,Tipo,Tamanho,Decimal;" per field. For example a field cod of
// kind C, size 10 and no decimals gives "cod,C,10,0;"; headings get no column.
void TFrmInspector::CriarTabela()
{
    std::string lista;
    for (int i = 0; i < Campos.Count(); ++i) {
        const TCampo& c = *Campos.Campo(i);
        if (c.IntTipo == TIntTipo::IntBanda) {
            continue;
        }
        lista += c.Nome + "," + c.Tipo() + "," + std::to_string(c.Tamanho) + "," + std::to_string(c.Decimal) + ";";
        // List and tree fields also get a 70-character cod_int column for the shown description.
        if (c.IntTipo == TIntTipo::IntLookUpList || c.IntTipo == TIntTipo::IntTree) {
            lista += c.Nome + "_int,C,70;";
        }
        if (c.IntTipo == TIntTipo::IntPopUp) {
            // Popup fields get one 50-character column per description entry, named after the
            // entry's second part: the entry "Nome,nome" on field cli gives cli_int_nome.
            for (const std::string& e : SepararTexto(c.IntPopUp_CampoDescricao, ";")) {
                lista += c.Nome + "_int_" + Aparar(ParteDoTexto(e, ",", 2)) + ",C,50;";
            }
        }
    }
    if (!lista.empty()) {
        // Drops the trailing ';'; with no fields the list stays empty.
        lista.pop_back();
    }
    auto tabela = CriaTabela(lista, true);
    // The table stays closed while captions and lookups are set, and opens once at the end.
    tabela->Close();
    // Whatever names a column to the operator names it by its caption.
    for (int i = 0; i < Campos.Count(); ++i) {
        const TCampo& c = *Campos.Campo(i);
        if (c.IntTipo != TIntTipo::IntBanda && !c.Titulo.empty()) {
            tabela->FieldByName(c.Nome).SetDisplayLabel(c.Titulo);
        }
    }
    // Pickers are made only for visible list fields and in field order; CriarEditor finds each one
    // by counting in the same way, so the two loops must keep the same rule.
    for (int i = 0; i < Campos.Count(); ++i) {
        const TCampo& c = *Campos.Campo(i);
        if (c.IntTipo != TIntTipo::IntLookUpList || c.Oculto) {
            continue;
        }
        // Picker columns are codigo (of the field's kind and size), descricao and filtro1, filled
        // from parts 1 to 3 of each IntList entry.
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
        // Each lookup definition leaves the table open, so it is closed again before the next one.
        tabela->Close();
        FPickers.push_back(std::move(picker));
    }
    tabela->Open();
    FDataSet = std::move(tabela);
    // The single answer row is appended and posted at once; the dialog edits only this row from
    // then on, and notifications start after it exists.
    FDataSet->Append();
    FDataSet->Post();
    FDataSet->AdicionarObservador(this);
}

TFrmInspector::TBanda& TFrmInspector::NovaBanda(TCampo* campo, const QString& titulo)
{
    auto b = std::make_unique<TBanda>();
    b->Campo = campo;
    // "Cliente<*>Endereço" gives "Cliente" to the caption column and "Endereço" to the editor
    // column; without the marker the whole title goes left and the right part is empty.
    const qsizetype corte = titulo.indexOf("<*>");
    b->Esquerda = new QWidget(FColTitulos);
    b->Direita = new QWidget(FColEditores);
    // The default band has no description and is named DADOS.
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
    b->Alternar->setAccessibleName("Abrir ou fechar a seção " + b->TituloEsquerda->text().trimmed());
    // The raw pointer in the lambda stays valid because FBandas keeps the band for the dialog's
    // whole life; moving the unique_ptr does not move the band.
    TBanda* banda = b.get();
    connect(b->Alternar, &QToolButton::clicked, this, [this, banda] { AlternarBanda(*banda, !banda->Aberta); });
    FBandas.push_back(std::move(b));
    return *banda;
}

void TFrmInspector::CriarLinhas()
{
    // When the descriptions do not start with a heading, or there are none, a default band is
    // opened so the first rows have one.
    if (Campos.Count() == 0 || Campos.Campo(0)->IntTipo != TIntTipo::IntBanda) {
        NovaBanda(nullptr, "Dados básicos");
    }
    for (int i = 0; i < Campos.Count(); ++i) {
        TCampo& c = *Campos.Campo(i);
        if (c.IntTipo == TIntTipo::IntBanda) {
            TBanda& b = NovaBanda(&c, QString::fromStdString(c.Titulo));
            // A hidden heading still becomes a band, and the fields after it still join it; only
            // its titles and its toggle are hidden.
            if (c.Oculto) {
                b.Oculta = true;
                b.TituloEsquerda->hide();
                b.TituloDireita->hide();
                b.Alternar->hide();
            }
            continue;
        }
        // A hidden field gets no row but keeps its column in the table.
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
    // Stacks the bands from the top using each band's own header and total height; rows start one
    // pixel below the header and step down by kPassoLinha.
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
            // A collapsed band's rows are hidden but still placed.
            l->Legenda->setVisible(b->Aberta);
            l->Editor->setVisible(b->Aberta);
            l->Legenda->setGeometry(4, ly, we - 4, kAlturaEditor);
            // The editor leaves room for the "..." button and is kept at least 10 pixels wide when
            // the column is very narrow.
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
    // Leaves 22 pixels below the last band.
    FPainel->resize(FPainel->width(), y + 22);
    FDivisor->setGeometry(0, 0, FPainel->width(), y + 22);
}

void TFrmInspector::AjustarAltura()
{
    int h = 0;
    for (auto& b : FBandas) {
        h += b->Altura();
    }
    // A band total of 300 gives a 457-pixel window; 450 gives the cap of 550, and the rest is
    // reached by scrolling.
    const int alturaJanela = h + 125 > 550 ? 550 : h + 157;
    const int larguraJanela = largura + FLarguraLateral;
    setFixedSize(larguraJanela, alturaJanela);
    // The scroll area is 20 pixels narrower than largura; the reserved side width lies beyond it.
    const int larguraRolagem = largura - 20;
    FBarraTitulo->setGeometry(0, 0, larguraJanela, kAlturaBarra);
    FLbAjuda->setGeometry(larguraJanela - 80, 0, 76, kAlturaBarra);
    FLbAjuda->setVisible(!Aparar(Ajuda).empty());
    FRolagem->setGeometry(7, kAlturaBarra + 3, larguraRolagem, alturaJanela - kAlturaBarra - 3 - 95);
    FPainel->resize(larguraRolagem - 30, h + 22);
    FLinhaAjuda->setGeometry(7, alturaJanela - 92, larguraRolagem, 20);
    const int util = larguraRolagem - 7;
    // OK takes 60% of the usable width and Cancel the rest after a 7-pixel gap: with largura 520
    // the usable width is 493, OK is 295 wide and Cancel 198 wide at x 309.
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
    // With largura 520 the panel is 470 wide, and percLarguraDireito 65 splits it into 164 for
    // captions and 305 for editors.
    const int larguraPainel = largura - 20 - 30;
    FPainel->resize(larguraPainel, 100);
    FDivisor->setGeometry(0, 0, larguraPainel, 100);
    FDivisor->setSizes({larguraPainel * (100 - percLarguraDireito) / 100, larguraPainel * percLarguraDireito / 100});
    CriarLinhas();
    // Defaults are loaded after the rows exist, so the editors are there for the values.
    CarregaValoresDefault();
    if (!FTextoLateral.isEmpty()) {
        FLateral = new QTextEdit(this);
        FLateral->setObjectName("TextoLateral");
        FLateral->setReadOnly(true);
        FLateral->setHtml(FTextoLateral);
    }
    // Dragging the divider places the rows again for the new column widths.
    connect(FDivisor, &QSplitter::splitterMoved, this, [this] { Dispor(); });
}

void TFrmInspector::AplicarLeitura(TLinha& l)
{
    QFont f = l.Legenda->font();
    f.setItalic(l.Campo->Leitura);
    l.Legenda->setFont(f);
    QPalette p = l.Legenda->palette();
    // Read-only rows get an italic caption in kCorLeitura, and their editor and button are
    // disabled.
    p.setColor(QPalette::WindowText, l.Campo->Leitura ? kCorLeitura : QColor(Qt::black));
    l.Legenda->setPalette(p);
    l.Editor->setEnabled(!l.Campo->Leitura);
    if (l.Botao != nullptr) {
        l.Botao->setEnabled(!l.Campo->Leitura);
    }
}

void TFrmInspector::AlternarBanda(TBanda& banda, bool aberta)
{
    banda.Aberta = aberta;
    banda.Alternar->setText(aberta ? "-" : "+");
    Dispor();
}

} // namespace tecoro
