// Keys and focus: moving between rows and bands, the keys that clear a field, and the look of the focused row.
#include "domain/TkoUtil.h"
#include "forms/TFrmInspectorInterno.h"
#include "forms/TkoModeloTabela.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>

namespace tecoro {

using namespace inspector;

// Returns false when there is no row for the name, or its box is disabled, or the field is
// read-only. A closed band is opened first, so the box can take the focus and be scrolled into
// view.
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

// The first non-extra row flagged Foco that is not read-only, in FLinhas order. When there is
// none, the OK button gets the focus.
QWidget* TFrmInspector::FocoInicial() const
{
    for (const auto& l : FLinhas) {
        if (!l->Extra && l->Campo->Foco && !l->Campo->Leitura) {
            return l->Editor;
        }
    }
    return FBtOK;
}

// The tab order is the enabled boxes of non-extra rows in open bands, followed by OK. A widget
// outside that order does nothing. Going back from the first box stays put. Going forward onto OK
// also confirms, and so does going forward while already on OK.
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

// When the band's field cannot take the focus, OK gets it instead.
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
    // Combo boxes and check boxes also get their Button role colored, on the next line.
    Fundo(l.Editor, kCorFoco, QPalette::Base);
    if (qobject_cast<QComboBox*>(l.Editor) != nullptr || qobject_cast<QCheckBox*>(l.Editor) != nullptr) {
        Fundo(l.Editor, kCorFoco, QPalette::Button);
    }
    const std::string& ajuda = Aparar(l.Campo->Hint).empty() ? l.Campo->Titulo : l.Campo->Hint;
    FLinhaAjuda->setText(" " + QString::fromStdString(ajuda));
    // Saved so that Saiu only checks the field when leaving actually changed the value.
    l.ValorAoEntrar = Coluna(*l.Campo).Valor();
    // With BandaFlex set, entering a row in another band closes the band that was open and opens
    // this one, so one band stays open at a time.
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
    // While cancelling or refusing, leaving a box neither reads nor checks it.
    if (FCancelando || FRecusando) {
        return;
    }
    // Read before the box writes itself on losing the focus, so a number goes in as it was meant.
    if (const std::string erro = ConferirTexto(l); !erro.empty()) {
        // The error is passed to RecusarDepois, and Verificar is skipped for a text that could not
        // be read.
        RecusarDepois(l, erro);
        return;
    }
    if (Coluna(*l.Campo).Valor() != l.ValorAoEntrar) {
        Verificar(l, l.ValorAoEntrar);
    }
}

// Returns true when the key was handled, so the box never sees it.
bool TFrmInspector::TeclaNoEditor(TLinha& l, QKeyEvent* tecla)
{
    // The keypad flag is dropped, so keypad Enter and arrows act like the main keys.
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
        // Only text and list boxes move on with Enter; check boxes keep the key.
        if (texto || lista) {
            Proximo(l.Editor, false);
            return true;
        }
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Alt+Down in a text box opens the picker when the button is enabled. The key is swallowed
        // even when there is no button.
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
            // proximaBanda gives back the same name when there is no further band, and then OK
            // gets the focus. A plain PageDown always goes to OK.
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
        // Delete and Backspace clear only check boxes and non-editable combos. Editable boxes keep
        // them for editing text.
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
    // Returns false so the resize still reaches the column widget after the layout is redone.
    if ((objeto == FColEditores || objeto == FColTitulos) && evento->type() == QEvent::Resize && FIniciado) {
        Dispor();
        return false;
    }
    if (objeto == FBtOK && evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        if (tecla->key() == Qt::Key_PageUp && Campos.Count() > 0) {
            // From the last field, with the flag set: the first field of the last band.
            std::string ultimo;
            // Scans backward for the last field that is not a band. If every field is a band,
            // ultimo stays empty.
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
        // Focus events are never swallowed. Only keys that TeclaNoEditor handled stop here.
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
