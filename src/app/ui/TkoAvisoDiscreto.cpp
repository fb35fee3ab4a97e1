/*
 * A framed list of lines that shows over its parent without taking activation or focus, so typing
 * elsewhere goes on. Mostrar appends a line to both FLinhas and the list widget, retitles by the
 * count, raises and shows the frame, then fits the type to the room. Esconder empties both copies
 * and hides the frame, so the next Mostrar counts from one again.
 */
#include "app/ui/TkoAvisoDiscreto.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tecoro {

TkoAvisoDiscreto::TkoAvisoDiscreto(QWidget* pai, const QRect& geometria)
    : QFrame(pai), FTitulo(new QLabel(this)), FLista(new QListWidget(this)), FVisto(new QPushButton(this))
{
    setGeometry(geometria);
    setFocusPolicy(Qt::NoFocus);
    // show() in Mostrar would otherwise activate the frame's window and pull the keyboard away
    // from the charge being typed.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAccessibleName(QStringLiteral("Pagamentos recebidos de cobranças anteriores"));
    setObjectName("AvisoPagamento");
    // The border is tied to the frame's object name, so the label and list inside it draw no frame
    // of their own.
    setStyleSheet(QStringLiteral("#AvisoPagamento { background-color: white; "
                                 "border: 3px solid rgb(5, 3, 52); }"
                                 "QLabel { border: none; font-family: Verdana; font-size: 14px; font-weight: bold; "
                                 "color: rgb(5, 3, 52); }"
                                 "QListWidget { border: none; font-family: Verdana; font-size: 15px; color: black; "
                                 "background-color: white; }"));
    FTitulo->setObjectName("TituloAvisoPagamento");
    FLista->setObjectName("ListaAvisoPagamento");
    FLista->setFocusPolicy(Qt::NoFocus);
    FLista->setSelectionMode(QAbstractItemView::NoSelection);
    FLista->setWordWrap(true);
    FLista->setAccessibleName(QStringLiteral("Pagamentos recebidos"));
    FVisto->setObjectName("btVistoAvisoPagamento");
    // The "&" makes Alt+V the button's mnemonic, the shortcut the tooltip names.
    FVisto->setText(QStringLiteral("&Visto"));
    FVisto->setFocusPolicy(Qt::NoFocus);
    FVisto->setAccessibleName(QStringLiteral("Visto"));
    FVisto->setToolTip(QStringLiteral("Tira a lista de pagamentos da tela (Alt+V)"));
    connect(FVisto, &QPushButton::clicked, this, &TkoAvisoDiscreto::Esconder);

    auto* topo = new QHBoxLayout;
    topo->addWidget(FTitulo, 1);
    topo->addWidget(FVisto);
    auto* coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(8, 4, 8, 6);
    coluna->setSpacing(2);
    coluna->addLayout(topo);
    coluna->addWidget(FLista, 1);
    // Stays hidden until the first Mostrar.
    hide();
}

void TkoAvisoDiscreto::Mostrar(const QString& linha)
{
    FLinhas.append(linha);
    FLista->addItem(linha);
    // One line gives the singular title; with three lines it reads "3 pagamentos recebidos de
    // cobranças anteriores:".
    FTitulo->setText(FLinhas.size() == 1
                         ? QStringLiteral("Pagamento recebido de cobrança anterior:")
                         : QStringLiteral("%1 pagamentos recebidos de cobranças anteriores:").arg(FLinhas.size()));
    // Raised before showing, so it covers the siblings it was placed over.
    raise();
    show();
    Encaixar();
}

void TkoAvisoDiscreto::Encaixar()
{
    // Every payment whole in view: the type shrinks, down to a size still read at arm's length, before a line
    // is scrolled out. Only past that does the list scroll, showing the newest.
    constexpr int kMaiorLetra = 15, kMenorLetra = 11;
    // Settles the layout first, so the viewport has its final size before any item is measured
    // against it.
    layout()->activate();
    for (int px = kMaiorLetra; px >= kMenorLetra; --px) {
        // The list's own sheet overrides the frame's 15px, trying 15, 14, 13, 12 and then 11px:
        // five tries at most.
        FLista->setStyleSheet(QStringLiteral("QListWidget { font-size: %1px; }").arg(px));
        // Recomputes the item rectangles for the new size; they are measured from the top.
        FLista->doItemsLayout();
        FLista->scrollToTop();
        const QRect visivel = FLista->viewport()->rect();
        bool cabe = true;
        for (int i = 0; i < FLista->count() && cabe; ++i) {
            // An item fits only when its whole rectangle lies inside the viewport; the scan stops
            // at the first that does not.
            cabe = visivel.contains(FLista->visualItemRect(FLista->item(i)));
        }
        if (cabe) {
            return;
        }
    }
    // Reached only when even 11px leaves a line out; the list keeps 11px and shows its last,
    // newest lines.
    FLista->scrollToBottom();
}

void TkoAvisoDiscreto::Esconder()
{
    FLinhas.clear();
    FLista->clear();
    hide();
}

} // namespace tecoro
