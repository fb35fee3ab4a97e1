// Tree picker: entries with parent codes shown as a tree; choosable entries can be selected.
#pragma once

#include "forms/TkoJanelaPicker.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace tecoro {

struct TkoTree
{
    QString Codigo;
    QString Texto;
    QString CodPai; // empty for a root
    bool Concilia = false;
};

// Owning list of entries, codes unique.
class TkoTrees
{
public:
    // Throws ETecoro("Existe um menu com o mesmo nome") when the code is already present.
    TkoTree* Add(const QString& codPai, const QString& codigo, bool concilia, const QString& texto);
    TkoTree* Localizar(const QString& codigo) const;
    int Count() const { return static_cast<int>(FItens.size()); }
    TkoTree* Item(int i) const { return FItens.at(static_cast<std::size_t>(i)).get(); }

private:
    std::vector<std::unique_ptr<TkoTree>> FItens;
};

// The entries and the tree control that shows them.
class TkoTreesToTreeView
{
public:
    TkoTrees Itens;
    // Fills the control: entries without a parent are roots, each entry's children follow in entry order.
    // Choosable entries are blue, others black. Item data (Qt::UserRole) holds the code.
    void Executar(QTreeWidget* arvore) const;
};

class TIntTree : public TkoJanelaPicker
{
    Q_OBJECT
public:
    explicit TIntTree(const QString& titulo, QWidget* parent = nullptr);
    TkoTreesToTreeView Arvore;
    // Codes separated by ";": the starting selection; after OK the chosen choosable codes.
    QString Resultado;
    // Description of the choosable entry with that code; empty when there is none.
    QString GetInterroga(const QString& codigo) const;
    int exec() override;
    // OK: stays open (false) when no choosable node is selected.
    bool Confirmar();
    void reject() override;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    QTreeWidget* FArvore = nullptr;
};

} // namespace tecoro
