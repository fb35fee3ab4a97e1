// Values: the defaults, the check of each change, and what OK checks before it closes the dialog.
#include "domain/TkoAvisos.h"
#include "domain/TkoExcecao.h"
#include "domain/TkoUtil.h"
#include "forms/TFrmInspectorInterno.h"
#include "forms/TkoModeloTabela.h"
#include "forms/TkoSelect.h"

#include <QApplication>
#include <QCheckBox>
#include <QTimer>

namespace tecoro {

using namespace inspector;

// Moves values between the field list, the dataset's one record and the editor rows. Defaults are
// written with FAtualizando raised, posted, and then checked through ExecutarChecagem for every
// field that does not check late; AtualizarEditores copies the record back into combos, check
// boxes and read-only boxes. Confirmar first reruns the pending check of each editable row through
// ConferirLinha, then posts, lists required fields that are blank, zero or hold a zero date, and
// only then calls the form-wide Valid. Each refusal raises FRecusando around its warning, reopens
// the record for editing and moves the focus. Verificar defers its refusal to the event loop, and
// FRecusaPendente keeps OK refused until that refusal has run.
void TFrmInspector::CarregaValoresDefault()
{
    if (!FDataSet) {
        return;
    }
    FAtualizando = true;
    FDataSet->Edit();
    for (int i = 0; i < Campos.Count(); ++i) {
        TCampo& c = *Campos.Campo(i);
        // Band fields have no column of their own, so they get no default.
        if (c.IntTipo == TIntTipo::IntBanda) {
            continue;
        }
        TkoCampo& coluna = Coluna(c);
        try {
            // Picture fields store their image as text, and a null default image leaves the column
            // as it is.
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
            // The flag is lowered before the exception leaves, since nothing else would lower it;
            // the message gains the field's name on a new line.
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

// Empties every column that is not read-only, posts, then reloads the defaults, so fields with a
// default get it back and the rest stay empty.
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
        // Extra rows are skipped.
        if (l->Extra) {
            continue;
        }
        const TkoCampo& coluna = Coluna(*l->Campo);
        if (auto* combo = dynamic_cast<TkoComboLista*>(l->Editor)) {
            combo->Mostrar(QString::fromStdString(coluna.AsString()));
        }
        else if (auto* chk = qobject_cast<QCheckBox*>(l->Editor)) {
            const std::string v = coluna.AsString();
            // Logical columns are checked by their boolean value, with null as unchecked; any
            // other column counts as checked only for the text "S" or "1", so "N" or "" leaves the
            // box unchecked.
            chk->setChecked(coluna.Tipo() == TTipoCampo::tcLogico ? (!coluna.IsNull() && coluna.AsBoolean())
                                                                  : (v == "S" || v == "1"));
        }
        else if (auto* low = qobject_cast<QComboBox*>(l->Editor)) {
            // The edit text is only rewritten when it differs from the column.
            if (low->currentText() != QString::fromStdString(coluna.AsString())) {
                low->setEditText(QString::fromStdString(coluna.AsString()));
            }
        }
        else if (auto* edit = qobject_cast<TkoEditCampo*>(l->Editor); edit != nullptr && edit->isReadOnly()) {
            const std::string& t = l->Campo->Tipo();
            if (t == "M") {
                // A memo shows only its first line: "a\nb" becomes "a".
                edit->setText(QString::fromStdString(coluna.AsString()).section(u'\n', 0, 0));
            }
            else if (t == "G") {
                // A picture is shown as a placeholder word, or as nothing when the column is null
                // or empty.
                edit->setText(coluna.IsNull() || coluna.AsString().empty() ? QString() : QString("(imagem)"));
            }
        }
    }
}

bool TFrmInspector::Confirmar()
{
    // A refusal still to be told (the focus left a box on its way to OK) keeps the dialog open.
    if (!FDataSet || FRecusaPendente) {
        return false;
    }
    for (auto& l : FLinhas) {
        // The first row that fails stops OK; ConferirLinha has already shown its refusal and moved
        // the focus.
        if (!l->Extra && !l->Campo->Leitura && !ConferirLinha(*l)) {
            return false;
        }
    }
    // Posting first means the required-field test below reads the values just entered.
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
            // Text and memo fields count as missing when they hold only spaces.
            falta = Aparar(coluna.AsString()).empty();
        }
        else if (t == "N") {
            // A numeric zero counts as missing, so a required number cannot be 0.
            falta = coluna.IsNull() || coluna.AsFloat() == 0;
        }
        else if (t == "D" || t == "W") {
            // Field types other than C, M, N, D and W are never reported as missing.
            falta = coluna.IsNull() || coluna.AsDataHora().Zero();
        }
        if (falta) {
            faltando.push_back(&c);
        }
    }
    if (!faltando.empty()) {
        std::string texto = "Campo(s) Obrigatório(s):\r\n";
        for (std::size_t i = 0; i < faltando.size(); ++i) {
            // Titles are joined with ", ", e.g. "Campo(s) Obrigatório(s):\r\nNome, Data".
            texto += (i > 0 ? ", " : "") + faltando[i]->Titulo;
        }
        FRecusando = true;
        Avisar(texto, "OK", "cor=VERMELHO");
        FRecusando = false;
        // The record is reopened so the user can fill the missing fields.
        FDataSet->Edit();
        FocoInicial()->setFocus();
        if (faltando.front()->IntTipo != TIntTipo::IntBanda) {
            Focalizar(faltando.front()->Nome);
        }
        return false;
    }
    // The form-wide check runs only after every required field is present; its exception text is
    // shown and the dialog stays open.
    if (Valid) {
        try {
            Valid(*FDataSet);
        }
        catch (const std::exception& e) {
            FRecusando = true;
            Avisar(e.what(), "&OK", "cor=VERMELHO");
            FRecusando = false;
            FDataSet->Edit();
            return false;
        }
    }
    accept();
    return true;
}

// Runs the row's text check, then its field check only when the column changed since the row was
// entered; any error is shown through Recusar and gives false.
bool TFrmInspector::ConferirLinha(TLinha& linha)
{
    std::string erro = ConferirTexto(linha);
    if (erro.empty() && Coluna(*linha.Campo).Valor() != linha.ValorAoEntrar) {
        // Typed into the box that still has the focus: its field's check has not run yet.
        Checar(linha, linha.ValorAoEntrar, erro);
    }
    if (!erro.empty()) {
        Recusar(linha, erro);
        return false;
    }
    return true;
}

void TFrmInspector::Recusar(TLinha& linha, const std::string& mensagem)
{
    // The record is put back into editing if it was left browsing, so the user can correct the
    // value.
    if (FDataSet->State() == TEstadoTabela::etNavegando) {
        FDataSet->Edit();
    }
    FRecusando = true;
    Avisar(mensagem, "&OK", "cor=VERMELHO");
    FRecusando = false;
    // Focus goes to the field by name, and to the row's own editor when Focalizar finds nothing.
    if (!Focalizar(linha.Campo->Nome)) {
        linha.Editor->setFocus();
    }
}

// Shows the refusal only after the current event has finished; until then FRecusaPendente makes
// Confirmar refuse. If the dialog is hidden by then, the message is dropped but the flag is still
// lowered.
void TFrmInspector::RecusarDepois(TLinha& linha, const std::string& mensagem)
{
    FRecusaPendente = true;
    TLinha* l = &linha;
    QTimer::singleShot(0, this, [this, l, mensagem] {
        FRecusaPendente = false;
        if (isVisible()) {
            Recusar(*l, mensagem);
        }
    });
}

// Keeps one value per column in column order, which RestaurarValores requires.
void TFrmInspector::GuardarValores()
{
    FValoresAoMostrar.clear();
    for (int i = 0; i < FDataSet->FieldCount(); ++i) {
        FValoresAoMostrar.push_back(FDataSet->Field(i).Valor());
    }
}

void TFrmInspector::RestaurarValores()
{
    // Nothing is restored without a snapshot or when the column count changed since it was taken.
    if (!FDataSet || FValoresAoMostrar.size() != static_cast<std::size_t>(FDataSet->FieldCount())) {
        return;
    }
    if (FDataSet->State() == TEstadoTabela::etNavegando) {
        FDataSet->Edit();
    }
    for (int i = 0; i < FDataSet->FieldCount(); ++i) {
        TkoCampo& coluna = FDataSet->Field(i);
        // Read-only columns and columns still holding their snapshot value are left untouched.
        if (!coluna.ReadOnly() && coluna.Valor() != FValoresAoMostrar[static_cast<std::size_t>(i)]) {
            coluna.SetValor(FValoresAoMostrar[static_cast<std::size_t>(i)]);
        }
    }
    FDataSet->Post();
    for (auto& l : FLinhas) {
        if (auto* edit = qobject_cast<TkoEditCampo*>(l->Editor)) {
            // Edit boxes reread their column and drop their modified flag, so the restored text
            // does not count as typed.
            edit->Atualizar();
            edit->setModified(false);
        }
    }
    AtualizarEditores();
}

void TFrmInspector::ExecutarChecagem(TCampo& campo)
{
    TkoCampo& coluna = Coluna(campo);
    // For tree fields, the trimmed value is looked up by the first part of each IntList entry, and
    // the second part becomes the description written to the "<name>_int" column when that column
    // exists. An empty value counts as found and clears the description.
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
        // An unknown value only throws once FIniciado is set; before that the description is just
        // cleared.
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
    // The popup check, ValidExt and ValidObj run in that order, and any exception stops the rest
    // and reaches the caller.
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

// On failure the column gets back the value held before the change, editors are refreshed and the
// message goes into erro. On success ValorAoEntrar takes the new value, so ConferirLinha will not
// check it again.
bool TFrmInspector::Checar(TLinha& linha, const TkoValor& anterior, std::string& erro)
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
            edit->setModified(false);
        }
        AtualizarEditores();
        erro = e.what();
        return false;
    }
    linha.ValorAoEntrar = coluna.Valor();
    return true;
}

// Same check, but a failure is shown later through RecusarDepois rather than at once.
bool TFrmInspector::Verificar(TLinha& linha, const TkoValor& anterior)
{
    std::string erro;
    if (Checar(linha, anterior, erro)) {
        return true;
    }
    RecusarDepois(linha, erro);
    return false;
}

} // namespace tecoro
