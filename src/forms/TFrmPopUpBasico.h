// Search popup: a search box over a grid of rows of a select; the typed text is bound as a parameter.
#pragma once

#include "forms/TkoJanelaPicker.h"

#include <QStringList>

class QLineEdit;
class QStandardItemModel;
class QTableView;

namespace tecoro {

class TkoConexao;

class TFrmPopUpBasico : public TkoJanelaPicker
{
    Q_OBJECT
public:
    // titulo is the field's caption; the window reads "Busca Especial - " + titulo.
    TFrmPopUpBasico(TkoConexao* conexao, const QString& titulo, QWidget* parent = nullptr);

    // The select up to its "where"; the search adds "where ( 1=2 or ... )" and then the fixed parts.
    QString SQL;
    // Columns separated by ";" compared with the typed text: contains, equal, starts with. The full-text
    // columns are searched as contains-matches too (SQLite has no such clause).
    QString CamposLike, CamposIgual, CamposInicio, CamposFullText;
    // "caption,column;..." shown in the grid; all columns of the result when empty.
    QString CamposGrid;
    QString SQLWhere, Grupo, Ordem, FiltroInicial, ValorInicial;
    int Largura = 500;

    // The select a search runs; the typed text travels in the parameters :t (equal), :inicio (starts with)
    // and :meio (contains), never in the text.
    QString MontarSQL() const;
    // Runs the search with the box's trimmed text; false (and a message) when the select fails.
    bool Pesquisar();
    // Value of a column in the chosen row (after OK); empty when there is none.
    QString Valor(const QString& coluna) const;
    int exec() override;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void Escolher();

    TkoConexao* FConexao;
    QLineEdit* FPesquisa = nullptr;
    QTableView* FGrade = nullptr;
    QStandardItemModel* FModelo = nullptr;
    QStringList FColunas;
    QList<QStringList> FLinhas;
    int FEscolhida = -1;
};

} // namespace tecoro
