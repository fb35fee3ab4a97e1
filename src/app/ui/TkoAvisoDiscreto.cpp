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
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAccessibleName(QStringLiteral("Pagamentos recebidos de cobranças anteriores"));
    setObjectName("AvisoPagamento");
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
    hide();
}

void TkoAvisoDiscreto::Mostrar(const QString& linha)
{
    FLinhas.append(linha);
    FLista->addItem(linha);
    FLista->scrollToBottom();
    FTitulo->setText(FLinhas.size() == 1
                         ? QStringLiteral("Pagamento recebido de cobrança anterior:")
                         : QStringLiteral("%1 pagamentos recebidos de cobranças anteriores:").arg(FLinhas.size()));
    raise();
    show();
}

void TkoAvisoDiscreto::Esconder()
{
    FLinhas.clear();
    FLista->clear();
    hide();
}

} // namespace tecoro
