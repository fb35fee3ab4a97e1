/*
 * Asks for a refund's amount and reason in a modal dialog, keeping both in a one-row TkoTabela
 * that two TkoEditCampo boxes edit. The row starts with the refundable remainder as its amount.
 * Enter in the amount box writes it and moves on to the reason. Enter in the reason, or the
 * Devolver button, runs Confirmar, which writes both boxes, posts the row and accepts only an
 * amount above zero and not above the remainder. Valor and Motivo read the row once Executar
 * returns.
 */
#include "app/ui/TFrmDevolucao.h"

#include "domain/TkoAvisos.h"
#include "domain/TkoClients.h"
#include "domain/TkoUtil.h"
#include "forms/TkoErroPadrao.h"
#include "forms/TkoModeloTabela.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tecoro {

// The row is appended and posted holding the remainder before the boxes are made, so the amount
// box opens on it.
TFrmDevolucao::TFrmDevolucao(TkoMoeda recebido, TkoMoeda restante, const std::string& comentario, QWidget* pai)
    : QDialog(pai), FTabela(CriaTabela("valor,N,12,2;motivo,C,140")), FRestante(restante)
{
    setObjectName("TFrmDevolucao");
    setWindowTitle(QStringLiteral("Tecoro — Devolver PIX"));
    FTabela->Append();
    FTabela->FieldByName("valor").SetAsMoeda(restante);
    FTabela->Post();

    auto* grade = new QGridLayout;
    auto rotulo = [this](const QString& texto) { return new QLabel(texto, this); };
    grade->addWidget(rotulo(QStringLiteral("PIX recebido:")), 0, 0);
    auto* lbRecebido = rotulo(QStringLiteral("R$ ") + QString::fromStdString(recebido.Formatar()));
    lbRecebido->setObjectName("LbRecebido");
    grade->addWidget(lbRecebido, 0, 1);
    // The comment row is added only when the comment has text after trimming; otherwise grid row 1
    // stays empty.
    const std::string coment = Aparar(comentario);
    if (!coment.empty()) {
        grade->addWidget(rotulo(QString::fromStdString(coment)), 1, 1);
    }
    grade->addWidget(rotulo(QStringLiteral("Pode devolver:")), 2, 0);
    auto* lbRestante = rotulo(QStringLiteral("R$ ") + QString::fromStdString(restante.Formatar()));
    lbRestante->setObjectName("LbRestante");
    grade->addWidget(lbRestante, 2, 1);
    grade->addWidget(rotulo(QStringLiteral("Valor a devolver:")), 3, 0);
    dbValor = new TkoEditCampo(*FTabela, "valor", this);
    dbValor->setObjectName("dbValor");
    dbValor->setAccessibleName(QStringLiteral("Valor a devolver"));
    dbValor->setAlignment(Qt::AlignRight);
    QFont negrito = dbValor->font();
    negrito.setBold(true);
    dbValor->setFont(negrito);
    dbValor->setMaximumWidth(160);
    grade->addWidget(dbValor, 3, 1);
    grade->addWidget(rotulo(QStringLiteral("Motivo:")), 4, 0);
    dbMotivo = new TkoEditCampo(*FTabela, "motivo", this);
    dbMotivo->setObjectName("dbMotivo");
    dbMotivo->setAccessibleName(QStringLiteral("Motivo"));
    dbMotivo->setMinimumWidth(420);
    grade->addWidget(dbMotivo, 4, 1);

    btDevolver = new QPushButton(QStringLiteral("&Devolver"), this);
    btDevolver->setObjectName("btDevolver");
    btDevolver->setDefault(true);
    auto* btCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    btCancelar->setObjectName("btCancelar");
    connect(btDevolver, &QPushButton::clicked, this, Protegido([this] { Confirmar(); }));
    // Cancelar rejects at once, so nothing is written or checked.
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btDevolver);
    botoes->addWidget(btCancelar);

    auto* coluna = new QVBoxLayout(this);
    coluna->addLayout(grade);
    coluna->addLayout(botoes);
    // The filter sees Enter in both boxes before the boxes handle it.
    dbValor->installEventFilter(this);
    dbMotivo->installEventFilter(this);
    setTabOrder(dbValor, dbMotivo);
    setTabOrder(dbMotivo, btDevolver);
    setTabOrder(btDevolver, btCancelar);
}

TFrmDevolucao::~TFrmDevolucao()
{
    // The boxes go before the table they show.
    delete dbValor;
    delete dbMotivo;
}

bool TFrmDevolucao::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress && (objeto == dbValor || objeto == dbMotivo)) {
        const auto* tecla = static_cast<QKeyEvent*>(evento);
        if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) {
            if (objeto == dbValor) {
                // The typed amount is written to the row before the focus moves on.
                dbValor->Gravar();
                dbMotivo->setFocus();
            }
            else {
                Protegido([this] { Confirmar(); })();
            }
            // Returning true stops the key here, so it reaches neither the box nor the dialog's
            // default button.
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

bool TFrmDevolucao::Executar()
{
    // The remainder starts selected, so typing replaces it.
    dbValor->setFocus();
    dbValor->selectAll();
    return exec() == QDialog::Accepted;
}

TkoMoeda TFrmDevolucao::Valor() const
{
    return FTabela->FieldByName("valor").AsMoeda();
}

std::string TFrmDevolucao::Motivo() const
{
    return Aparar(FTabela->FieldByName("motivo").AsString());
}

void TFrmDevolucao::Confirmar()
{
    // Gravar's result tells whether the typed amount could be read; an unreadable amount is
    // refused whatever the row still holds.
    const bool valorLido = dbValor->Gravar();
    dbMotivo->Gravar();
    // The row is posted only if writing left it out of browsing, so that Valor reads what was
    // typed.
    if (FTabela->State() != TEstadoTabela::etNavegando) {
        FTabela->Post();
    }
    const TkoMoeda valor = Valor();
    // Any amount not above TkoMoeda() is refused, and the amount box takes the focus back.
    if (!valorLido || valor <= TkoMoeda()) {
        Avisar("Valor inválido", "&OK", "cor=VERMELHO");
        dbValor->setFocus();
        return;
    }
    // The remainder itself is allowed: with 30,00 left, 30,00 is accepted and 30,01 is refused,
    // with the remainder shown in the warning.
    if (valor > FRestante) {
        Avisar("O valor passa do que ainda pode ser devolvido deste PIX: R$ " + FRestante.Formatar() + ".", "&OK",
               "cor=VERMELHO");
        dbValor->setFocus();
        return;
    }
    accept();
}

} // namespace tecoro
