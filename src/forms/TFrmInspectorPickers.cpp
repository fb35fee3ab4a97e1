// The "..." pickers of the rows: calendar, text and image editors, multi-choice, tree and search popup.
#include "domain/TkoAvisos.h"
#include "domain/TkoExcecao.h"
#include "domain/TkoRelogio.h"
#include "domain/TkoUtil.h"
#include "forms/TEditor.h"
#include "forms/TFrmDateTime.h"
#include "forms/TFrmImagem.h"
#include "forms/TFrmInspectorInterno.h"
#include "forms/TFrmPopUpBasico.h"
#include "forms/TFrmccchoise.h"
#include "forms/TIntTree.h"
#include "forms/TkoModeloTabela.h"
#include "forms/TkoSelect.h"

namespace tecoro {

using namespace inspector;

// Builds the search popup from the field's IntPopUp_ settings and places it at the given screen
// point. It returns whether the operator accepted. On acceptance it writes the chosen row's return
// column into the field's column. It does not refresh editors or call Verificar, so its callers do
// that themselves.
bool TFrmInspector::AbrirPopUp(TCampo& c, const QString& texto, QPoint tela)
{
    // A field without its own connection uses the program's default one.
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
    // The text typed in the box is handed over, so the search starts from what the operator
    // already wrote.
    popup.ValorInicial = texto;
    popup.Esquerda = tela.x();
    popup.Topo = tela.y();
    const bool ok = popup.exec() == QDialog::Accepted;
    // Runs whether or not the popup was accepted, so the inspector gets the window back after the
    // modal dialog.
    activateWindow();
    if (ok) {
        // Edit is called only while browsing. A dataset already editing or inserting is written as
        // it stands.
        if (FDataSet->State() == TEstadoTabela::etNavegando) {
            FDataSet->Edit();
        }
        Coluna(c).SetAsString(popup.Valor(QString::fromStdString(c.IntPopUp_CampoRetorno)).toStdString());
    }
    return ok;
}

// Picks the dialog by the field's IntTipo and type letter. Every branch writes through gravar,
// except the search popup, which writes inside AbrirPopUp.
void TFrmInspector::AbrirPicker(TLinha& l)
{
    TCampo& c = *l.Campo;
    TkoCampo& coluna = Coluna(c);
    // Taken before any dialog opens, so Verificar compares against the value the field had before
    // the picker.
    const TkoValor anterior = coluna.Valor();
    // Every dialog opens at the top-left of the row's "..." button, or at the inspector's own
    // top-left when the row has no button.
    const QPoint tela = l.Botao != nullptr ? l.Botao->mapToGlobal(QPoint(0, 0)) : mapToGlobal(QPoint(0, 0));
    // If the write throws ETecoro, the operator is warned and the lambda returns without
    // refreshing or checking. Otherwise it refreshes the row's box, then all editors, then runs
    // Verificar against anterior.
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
        // A null column starts the calendar on today's date, and a zero date does the same on the
        // next line.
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
        // A read-only field can still be viewed and accepted in the editor, but nothing is written
        // back.
        if (editor.exec() == QDialog::Accepted && !c.Leitura) {
            gravar([&] { coluna.SetAsString(editor.Texto().toStdString()); });
        }
    }
    else if (c.IntTipo == TIntTipo::IntNormal && t == "G") {
        TFrmImagem imagem(TextoParaImagem(coluna.AsString()), this);
        if (imagem.exec() == QDialog::Accepted) {
            gravar([&] {
                // An image emptied in the dialog clears the column instead of storing an encoded
                // empty image.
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
        // The column holds codes separated by ";". SkipEmptyParts makes "A;;B" give A and B, and
        // an empty column gives no codes.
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
            // The name after the first "=" in IntLookUp_Filtro is another column, for example
            // "x=UF" gives UF. Entries are kept only when their third list part equals that
            // column's current text. A missing column gives an empty text.
            filtroCampo = Aparar(c.IntLookUp_Filtro.substr(c.IntLookUp_Filtro.find('=') + 1));
            const TkoCampo* outro = FDataSet->FindField(filtroCampo);
            filtroValor = outro != nullptr ? outro->AsString() : std::string();
        }
        for (const std::string& e : c.IntList) {
            if (!filtroCampo.empty() && TCampo::ParteDaLista(e, 3) != filtroValor) {
                continue;
            }
            const QString codigo = QString::fromStdString(TCampo::ParteDaLista(e, 1));
            // Each entry becomes "code=code;description". Codes already in the column get "<*>"
            // after them, for example "A<*>=A;Alfa".
            linhas << codigo + (atuais.contains(codigo) ? "<*>" : "") + "=" + codigo + ";" +
                          QString::fromStdString(TCampo::ParteDaLista(e, 2));
        }
        TFrmccchoise escolha(linhas, this);
        if (escolha.exec() == QDialog::Accepted) {
            QStringList codigos;
            for (const QString& l : linhas) {
                codigos << l.section(u'=', 0, 0);
            }
            // Joined with ";", the same separator the column was split on when the dialog opened.
            gravar([&] { coluna.SetAsString(codigos.join(u';').toStdString()); });
        }
    }
    else if (c.IntTipo == TIntTipo::IntTree) {
        TIntTree arvore(QString::fromStdString(c.Titulo), this);
        for (const std::string& e : c.IntList) {
            try {
                // The tree takes list parts 4, 1, 2 and whether part 5 is "S". A failing Add warns
                // and leaves at once, which also skips the refocus at the end.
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
        // The trimmed column text seeds the search. AbrirPopUp has already written the column, so
        // only this row's box is refreshed here; other editors are not.
        if (AbrirPopUp(c, QString::fromStdString(Aparar(coluna.AsString())), tela)) {
            if (auto* e = qobject_cast<TkoEditCampo*>(l.Editor)) {
                e->Atualizar();
            }
            Verificar(l, anterior);
        }
    }
    // Runs after every branch, whether the dialog was accepted or cancelled, and puts the focus
    // back on the row's box.
    activateWindow();
    l.Editor->setFocus();
}

// Checks that the column's code exists in IntPopUp_TabelaPai. Then it copies the first matching
// row into the companion columns named Nome + "_int_" + name.
void TFrmInspector::ChecarPopUp(TCampo& campo, TkoCampo& coluna)
{
    TkoConexao* conexao = campo.IntPopUp_Conexao != nullptr ? campo.IntPopUp_Conexao : ConexaoPadrao();
    const std::string codigo = Aparar(coluna.AsString());
    // Empty means blank text, or a zero in a non-text column. For example, "0" in a numeric column
    // is not looked up.
    const bool vazio = codigo.empty() || (coluna.Tipo() != TTipoCampo::tcTexto && coluna.AsFloat() == 0);
    if (vazio || conexao == nullptr || Aparar(campo.IntPopUp_TabelaPai).empty()) {
        return;
    }
    // Table and column names come from the program's own field descriptions; the code is bound.
    const std::string sql = "select * from " + campo.IntPopUp_TabelaPai + " where " + campo.IntPopUp_CampoRetorno +
                            " = :codigo " + campo.IntPopUp_Filtro;
    TResultadoSelect r = ExecutarSelect(*conexao, sql, {{"codigo", codigo}});
    if (r.Linhas.empty()) {
        // Before the dialog has started, no popup is offered, and a missing code counts as not
        // chosen.
        const bool escolheu = FIniciado && AbrirPopUp(campo, QString::fromStdString(codigo), mapToGlobal(QPoint()));
        if (!escolheu) {
            // Only text columns reject a missing code. A numeric code that is not found is left as
            // it is, and the companions are not filled.
            if (coluna.Tipo() == TTipoCampo::tcTexto) {
                throw ETecoro("Valor [" + codigo + "] do campo [" + campo.Titulo + "] não encontrado.");
            }
            return;
        }
        // Looked up again with the code the popup just wrote into the column.
        r = ExecutarSelect(*conexao, sql, {{"codigo", Aparar(coluna.AsString())}});
    }
    // Each ";"-separated entry names a result column as its second ","-part. Destinations that do
    // not exist in the dataset are skipped.
    for (const std::string& e : SepararTexto(campo.IntPopUp_CampoDescricao, ";")) {
        const std::string nome = Aparar(ParteDoTexto(e, ",", 2));
        TkoCampo* destino = FDataSet->FindField(campo.Nome + "_int_" + nome);
        const int i = r.Coluna(nome);
        if (destino != nullptr) {
            if (FDataSet->State() == TEstadoTabela::etNavegando) {
                FDataSet->Edit();
            }
            // The destination gets an empty text when the result has no such column or no row.
            destino->SetAsString(i >= 0 && !r.Linhas.empty() ? r.Linhas[0][static_cast<std::size_t>(i)] : "");
        }
    }
}

} // namespace tecoro
