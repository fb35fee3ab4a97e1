/*
 * Builds a tree of coded entries and lets the operator pick the choosable ones. Entries go into
 * TkoTrees with a parent code. TkoTreesToTreeView turns them into tree items that carry each code
 * in Qt::UserRole. TIntTree fills its control from those entries in exec, preselects an item from
 * Resultado and, on confirmation, writes the selected choosable codes back to Resultado.
 */
#include "forms/TIntTree.h"

#include "domain/TkoAvisos.h"
#include "domain/TkoExcecao.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>

#include <functional>

namespace tecoro {

TkoTree* TkoTrees::Add(const QString& codPai, const QString& codigo, bool concilia, const QString& texto)
{
    // Uniqueness is what lets a tree item be mapped back to exactly one entry through the code it
    // carries.
    if (Localizar(codigo) != nullptr) {
        throw ETecoro("Existe um menu com o mesmo nome");
    }
    auto t = std::make_unique<TkoTree>();
    t->CodPai = codPai;
    t->Codigo = codigo;
    t->Concilia = concilia;
    t->Texto = texto;
    FItens.push_back(std::move(t));
    return FItens.back().get();
}

TkoTree* TkoTrees::Localizar(const QString& codigo) const
{
    for (const auto& t : FItens) {
        if (t->Codigo == codigo) {
            return t.get();
        }
    }
    return nullptr;
}

void TkoTreesToTreeView::Executar(QTreeWidget* arvore) const
{
    arvore->clear();
    // Depth-first fill: for a parent code, every entry naming it is added in entry order, followed
    // at once by its own children, so a child may sit before or after its parent in the list.
    std::function<void(const QString&, QTreeWidgetItem*)> filhos = [&](const QString& pai, QTreeWidgetItem* item) {
        for (int i = 0; i < Itens.Count(); ++i) {
            const TkoTree& t = *Itens.Item(i);
            if (t.CodPai != pai) {
                continue;
            }
            auto* novo = item != nullptr ? new QTreeWidgetItem(item) : new QTreeWidgetItem(arvore);
            novo->setText(0, t.Texto);
            novo->setData(0, Qt::UserRole, t.Codigo);
            novo->setForeground(0, t.Concilia ? QColor(Qt::blue) : QColor(Qt::black));
            filhos(t.Codigo, novo);
        }
    };
    // Roots are entries with an empty parent code; an entry whose parent code matches no entry's
    // code is never shown.
    filhos(QString(), nullptr);
    arvore->expandAll();
}

TIntTree::TIntTree(const QString& titulo, QWidget* parent) : TkoJanelaPicker(titulo, parent)
{
    setObjectName("IntTree");
    setFixedSize(360, 420);
    FArvore = new QTreeWidget(this);
    FArvore->setObjectName("Arvore");
    FArvore->setHeaderHidden(true);
    FArvore->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FArvore->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FArvore->setGeometry(8, kAlturaFaixa + 6, width() - 16, height() - kAlturaFaixa - 52);
    FArvore->installEventFilter(this);
    connect(FArvore, &QTreeWidget::itemDoubleClicked, this, [this] { Confirmar(); });
    auto* ok = new QPushButton("OK [F9]", this);
    ok->setObjectName("BtOK");
    ok->setGeometry(8, height() - 40, width() - 16, 32);
    connect(ok, &QPushButton::clicked, this, [this] { Confirmar(); });
}

QString TIntTree::GetInterroga(const QString& codigo) const
{
    const TkoTree* t = Arvore.Itens.Localizar(codigo);
    return t != nullptr && t->Concilia ? t->Texto : QString();
}

int TIntTree::exec()
{
    Arvore.Executar(FArvore);
    // Only the first item in tree order whose code appears in Resultado becomes current and
    // selected; e.g. Resultado "B;A" selects A when A comes before B in the tree.
    const QStringList codigos = Resultado.split(u';', Qt::SkipEmptyParts);
    for (QTreeWidgetItemIterator it(FArvore); *it; ++it) {
        if (codigos.contains((*it)->data(0, Qt::UserRole).toString())) {
            FArvore->setCurrentItem(*it);
            (*it)->setSelected(true);
            break;
        }
    }
    FArvore->setFocus();
    return TkoJanelaPicker::exec();
}

bool TIntTree::Confirmar()
{
    QStringList escolhidos;
    for (QTreeWidgetItemIterator it(FArvore); *it; ++it) {
        const QString codigo = (*it)->data(0, Qt::UserRole).toString();
        const TkoTree* t = Arvore.Itens.Localizar(codigo);
        // Selected entries that are not choosable are skipped, so a mixed selection yields only
        // the choosable codes.
        if ((*it)->isSelected() && t != nullptr && t->Concilia) {
            escolhidos << codigo;
        }
    }
    // With nothing choosable selected the window stays open and Resultado keeps its earlier value.
    if (escolhidos.isEmpty()) {
        return false;
    }
    Resultado = escolhidos.join(u';');
    accept();
    return true;
}

void TIntTree::reject()
{
    // Esc and the window's close button also end here in a QDialog; only answer 1, the first
    // listed button, actually closes.
    if (Avisar("Fechar janela?", "&Sim;&Não", "btDefault=2") == 1) {
        TkoJanelaPicker::reject();
    }
}

bool TIntTree::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == FArvore && evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        // Return, Enter and F9 are consumed here even when Confirmar refuses, so the tree never
        // sees them.
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter || tecla == Qt::Key_F9) {
            Confirmar();
            return true;
        }
        // Space confirms only when the current item is choosable and already selected; otherwise
        // the event is passed to the base filter.
        if (tecla == Qt::Key_Space) {
            const QTreeWidgetItem* atual = FArvore->currentItem();
            const TkoTree* t =
                atual != nullptr ? Arvore.Itens.Localizar(atual->data(0, Qt::UserRole).toString()) : nullptr;
            if (t != nullptr && t->Concilia && atual->isSelected()) {
                Confirmar();
                return true;
            }
        }
    }
    return TkoJanelaPicker::eventFilter(objeto, evento);
}

} // namespace tecoro
