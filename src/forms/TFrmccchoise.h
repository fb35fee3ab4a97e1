// Grid chooser: one or several rows out of a list of "code=col1;col2" lines, with option lines
// ("<titulo>=...", "<multescolha>=*", ...). On OK the caller's list is replaced by the chosen lines.
#pragma once

#include "forms/TkoJanelaPicker.h"

#include <QStringList>

class QLabel;
class QLineEdit;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;

namespace tecoro {

class TFrmccchoise : public TkoJanelaPicker
{
    Q_OBJECT
public:
    // parametros is kept by reference and replaced on OK.
    explicit TFrmccchoise(QStringList& parametros, QWidget* parent = nullptr);
    // Without data lines tells "Dados não encontrados" and answers Rejected at once.
    int exec() override;
    // OK: with multi-choice, mandatory and nothing marked, tells the operator and stays open (false).
    bool Confirmar();
    // Path of the saved column layout ("Telas/" + Nome + ".ccc" in the program folder); empty without Nome.
    QString ArquivoDeLayout() const;
    void SalvarTela();
    void RestaurarPadrao();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    struct TLinhaDados
    {
        QString Codigo;
        QStringList Colunas;
        bool Marcada = false;
    };
    void Montar();
    void Marcar(int linha, bool marcada);
    void MarcarAtual();
    void AtualizarContador();
    void Filtrar();
    int LinhaAtual() const;
    void CarregarLayout();

    QStringList& FParametros;
    QList<TLinhaDados> FDados;
    QString FTitulo, FNome;
    QStringList FCaptions;
    bool FMulti = false, FObrigatorio = false, FUltima = false;
    int FMaximo = 0, FLargura = 0, FFonte = 0;
    int FFocada = -1;

    QStandardItemModel* FModelo = nullptr;
    QSortFilterProxyModel* FFiltro = nullptr;
    QTableView* FGrade = nullptr;
    QLineEdit* FPesquisa = nullptr;
    QLabel* FContador = nullptr;
};

} // namespace tecoro
