// The editor of each row, by the field's kind, with its caption and its "..." button.
#include "domain/TkoAvisos.h"
#include "domain/TkoUtil.h"
#include "forms/TFrmInspectorInterno.h"
#include "forms/TkoModeloTabela.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QLineEdit>

namespace tecoro {

using namespace inspector;

namespace {

// Value of a name in a "name=value;..." text, names without regard to case.
std::string ValorDoParametro(const std::string& parametros, const std::string& nome)
{
    // For example "DropDownWidth=300;x=1" with name DropDownWidth gives "300". Names are trimmed
    // and the value is not; the first match wins and a missing name gives empty text.
    for (const std::string& e : SepararTexto(parametros, ";")) {
        const std::size_t igual = e.find('=');
        if (igual != std::string::npos && IgualSemCaixa(Aparar(e.substr(0, igual)), nome)) {
            return e.substr(igual + 1);
        }
    }
    return {};
}

} // namespace

QWidget* TFrmInspector::CriarEditor(TLinha& l)
{
    TCampo& c = *l.Campo;
    QWidget* pai = l.Banda->Direita;
    const std::string& tipo = c.Tipo();
    // Extra rows show their own column in a read-only box that never takes the focus.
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
                // n counts the visible list fields before this one; at() throws when that count
                // does not fit the pickers made.
                picker = FPickers.at(static_cast<std::size_t>(n)).get();
                break;
            }
            if (o->IntTipo == TIntTipo::IntLookUpList && !o->Oculto) {
                ++n;
            }
        }
        std::function<bool(int)> filtro;
        // A filter "2=UF" keeps the picker rows whose column 2 text equals the current text of the
        // answer column UF; "<>" keeps the others. The column is read at each call, so the list
        // follows the current answers, and a missing column compares with empty text.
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
        // With no filter an empty std::function is passed.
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
                // The item data holds the code; a value the column refuses gets a red notice and
                // no change check.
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
        // An editable combo that adds no items of its own; its list is rebuilt at each edit.
        auto* combo = new QComboBox(pai);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setMaxVisibleItems(10);
        TLinha* linha = &l;
        connect(combo->lineEdit(), &QLineEdit::textEdited, this, [this, combo, linha](const QString& texto) {
            QStringList itens;
            try {
                // GetListaLow's answer is split on CR LF and its empty lines are dropped.
                for (const std::string& s : SepararTexto(linha->Campo->GetListaLow(texto.toStdString()), "\r\n")) {
                    if (!s.empty()) {
                        itens << QString::fromStdString(s);
                    }
                }
            }
            catch (const std::exception&) {
                // Without a database the box still takes typed text.
            }
            // The blocker keeps the rebuild from emitting the combo's signals, and the typed text
            // is put back because clear() wipes it.
            const QSignalBlocker bloqueio(combo);
            combo->clear();
            combo->addItems(itens);
            combo->setEditText(texto);
            try {
                // The column takes the typed text as it is; a refusal is ignored here.
                Coluna(*linha->Campo).SetAsString(texto.toStdString());
            }
            catch (const ETecoro&) {
            }
            // The popup opens only when there is something to offer.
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
            // A checkbox is stored by the column's kind: true or false, "S" or "N", or 1 or 0.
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
    // Only text and memo boxes take the case, and only text boxes a length limit.
    if (tipo == "C" || tipo == "M") {
        e->SetCaixa(caixa);
    }
    if (tipo == "C" && c.Tamanho > 0) {
        e->setMaxLength(c.Tamanho);
    }
    if (tipo == "W") {
        e->SetBrancoComoZero(true);
    }
    // Plain memo and picture fields cannot be typed into; their "..." picker edits them.
    if (c.IntTipo == TIntTipo::IntNormal && (tipo == "M" || tipo == "G")) {
        e->setReadOnly(true);
    }
    TLinha* linha = &l;
    connect(e, &TkoEditCampo::ValorRecusado, this, [this, linha](const QString& m) {
        // Nothing is told while cancelling or while a refusal is pending or on screen; otherwise
        // the message that names the field is preferred, and the notice comes after the focus
        // change.
        if (!FCancelando && !FRecusaPendente && !FRecusando) {
            const std::string erro = ConferirTexto(*linha);
            RecusarDepois(*linha, erro.empty() ? m.toStdString() : erro);
        }
    });
    return e;
}

void TFrmInspector::CriarLinha(TCampo& campo)
{
    // Every row goes into the band created last.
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
        l->Editor->setAccessibleName(QString::fromStdString(c.Titulo.empty() ? c.Nome : c.Titulo));
        l->Editor->setFont(Verdana(8));
        if (!extra) {
            l->Legenda->setObjectName("Legenda_" + QString::fromStdString(c.Nome));
            // Only real rows are watched by the event filter, including an editable combo's inner
            // line edit.
            l->Editor->installEventFilter(this);
            if (auto* combo = qobject_cast<QComboBox*>(l->Editor); combo != nullptr && combo->lineEdit() != nullptr) {
                combo->lineEdit()->installEventFilter(this);
            }
            const std::string& t = c.Tipo();
            // Plain date, date-and-time, memo and picture fields, and popup, cat and tree fields
            // get a "..." button.
            const bool picker = (c.IntTipo == TIntTipo::IntNormal && (t == "D" || t == "W" || t == "M" || t == "G")) ||
                                c.IntTipo == TIntTipo::IntPopUp || c.IntTipo == TIntTipo::IntCat ||
                                c.IntTipo == TIntTipo::IntTree;
            if (picker) {
                l->Botao = new QToolButton(banda.Direita);
                l->Botao->setObjectName("Botao_" + QString::fromStdString(c.Nome));
                l->Botao->setText("...");
                l->Botao->setAccessibleName("Escolher " + QString::fromStdString(c.Titulo.empty() ? c.Nome : c.Titulo));
                l->Botao->setToolTip(l->Botao->accessibleName() + " (Alt+Seta para baixo)");
                l->Botao->setFocusPolicy(Qt::NoFocus);
                // The raw pointer stays valid because FLinhas keeps the row for the dialog's whole
                // life.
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
    // List, low list, tree, cat and check fields with a cadastroPai get " (*)" after their
    // caption.
    if (marcaPai && !campo.cadastroPai.empty()) {
        legenda += " (*)";
    }
    TLinha& l = fazer(campo, false, legenda);
    AplicarLeitura(l);
    // Description rows read columns of their own; extra field descriptions carry those column names.
    if (campo.IntTipo == TIntTipo::IntPopUp) {
        // The entry "Nome do cliente,nome" on field cli gives the row captioned "Nome do cliente"
        // reading cli_int_nome, the same name CriarTabela gave that column.
        for (const std::string& e : SepararTexto(campo.IntPopUp_CampoDescricao, ";")) {
            auto extra = std::make_unique<TCampo>();
            extra->Nome = campo.Nome + "_int_" + Aparar(ParteDoTexto(e, ",", 2));
            extra->Titulo = ParteDoTexto(e, ",", 1);
            TCampo& ref = *extra;
            FExtras.push_back(std::move(extra));
            fazer(ref, true, QString::fromStdString(ref.Titulo));
        }
    }
    // A tree field gets one read-only "Descrição" row for its _int column.
    if (campo.IntTipo == TIntTipo::IntTree) {
        auto extra = std::make_unique<TCampo>();
        extra->Nome = campo.Nome + "_int";
        extra->Titulo = "Descrição";
        TCampo& ref = *extra;
        FExtras.push_back(std::move(extra));
        fazer(ref, true, QString::fromStdString(ref.Titulo));
    }
}

} // namespace tecoro
