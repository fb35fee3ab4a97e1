// The money side of TkoEditCampo: card-terminal typing, Brazilian reading of pasted and set text, and the
// "#,0.00" display.
#include "domain/TkoAvisos.h"
#include "forms/TkoModeloTabela.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>

#include <memory>
#include <string>

namespace tecoro {

namespace {

// Digits the field holds (its size in the field list: 12 for "N,12,2"), within what fits the amount.
int DigitosMaximos(const TkoCampo& campo)
{
    return campo.Size() > 0 && campo.Size() < 15 ? campo.Size() : 15;
}

int Digitos(std::int64_t centavos)
{
    return static_cast<int>(std::to_string(centavos).size());
}

} // namespace

void TkoEditCampo::PrepararMoeda()
{
    setMaxLength(32767);
    setAcceptDrops(false);
    // Text put in by code or by the toolkit (a paste through insert) is read the Brazilian way and shown in
    // the money format; what does not read stays visible so that it is refused, never replaced silently.
    connect(this, &QLineEdit::textChanged, this, [this] { TextoMoedaDefinido(); });
}

void TkoEditCampo::MostrarMoeda(const QString& texto)
{
    if (texto == text()) {
        return;
    }
    FFormatando = true;
    setText(texto);
    FFormatando = false;
}

void TkoEditCampo::AtualizarMoeda()
{
    const TkoMoeda valor = FCampo->AsMoeda();
    // While the operator edits, text that was refused stays in sight until it is corrected: another field of
    // the row changing must not quietly put back the last amount that was accepted.
    const bool editando = isEnabled() && !isReadOnly();
    if (editando && valor == FMoedaMostrada && !TkoMoeda::LerBrasileiro(text().toStdString())) {
        return;
    }
    FMoedaMostrada = valor;
    MostrarMoeda(QString::fromStdString(valor.Formatar()));
}

void TkoEditCampo::TextoMoedaDefinido()
{
    if (FFormatando || FCampo == nullptr) {
        return;
    }
    const auto valor = TkoMoeda::LerBrasileiro(text().toStdString());
    if (valor && Digitos(valor->Centavos()) <= DigitosMaximos(*FCampo)) {
        MostrarMoeda(QString::fromStdString(valor->Formatar()));
        if (!isReadOnly()) {
            GravarMoeda();
        }
    }
}

bool TkoEditCampo::GravarMoeda()
{
    const auto valor = TkoMoeda::LerBrasileiro(text().toStdString());
    if (!valor || Digitos(valor->Centavos()) > DigitosMaximos(*FCampo)) {
        return false;
    }
    FAtualizando = true;
    bool ok = true;
    try {
        if (FTabela->State() == TEstadoTabela::etNavegando) {
            FTabela->Edit();
        }
        FCampo->SetAsMoeda(*valor);
        FMoedaMostrada = *valor;
    }
    catch (const ETecoro&) {
        ok = false;
    }
    FAtualizando = false;
    return ok;
}

void TkoEditCampo::DigitarMoeda(int digito)
{
    // A box wholly selected (as it is when the focus arrives) starts a new amount, as a terminal's clear key.
    const bool tudo = hasSelectedText() && selectedText() == text();
    const auto atual = TkoMoeda::LerBrasileiro(text().toStdString());
    const std::int64_t centavos = (tudo || !atual) ? 0 : atual->Centavos();
    const std::int64_t novo = centavos * 10 + digito;
    if (Digitos(novo) > DigitosMaximos(*FCampo)) {
        return;
    }
    MostrarMoeda(QString::fromStdString(TkoMoeda::DeCentavos(novo).Formatar()));
    setModified(true);
    GravarMoeda();
}

void TkoEditCampo::ApagarDigitoMoeda()
{
    const bool tudo = hasSelectedText() && selectedText() == text();
    const auto atual = TkoMoeda::LerBrasileiro(text().toStdString());
    const std::int64_t centavos = (tudo || !atual) ? 0 : atual->Centavos() / 10;
    MostrarMoeda(QString::fromStdString(TkoMoeda::DeCentavos(centavos).Formatar()));
    setModified(true);
    GravarMoeda();
}

void TkoEditCampo::ColarMoeda()
{
    const QString colado = QGuiApplication::clipboard()->text().trimmed();
    const auto valor = TkoMoeda::LerBrasileiro(colado.toStdString());
    if (!valor || Digitos(valor->Centavos()) > DigitosMaximos(*FCampo)) {
        Avisar("Valor inválido", "&OK", "cor=VERMELHO");
        return;
    }
    MostrarMoeda(QString::fromStdString(valor->Formatar()));
    setModified(true);
    GravarMoeda();
}

void TkoEditCampo::keyPressEvent(QKeyEvent* evento)
{
    if (!FMoeda || isReadOnly()) {
        QLineEdit::keyPressEvent(evento);
        return;
    }
    if (evento->matches(QKeySequence::Paste)) {
        ColarMoeda();
        return;
    }
    const QString texto = evento->text();
    const bool comando = (evento->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0;
    if (!comando && texto.size() == 1 && texto[0] >= u'0' && texto[0] <= u'9') {
        DigitarMoeda(texto[0].unicode() - u'0');
        return;
    }
    if (evento->key() == Qt::Key_Backspace && !comando) {
        ApagarDigitoMoeda();
        return;
    }
    // Copying, selecting and moving the cursor keep working; anything that would change the text some other
    // way (letters, separators, Delete, cut, undo) does nothing.
    if (evento->matches(QKeySequence::Copy) || evento->matches(QKeySequence::SelectAll)) {
        QLineEdit::keyPressEvent(evento);
        return;
    }
    const bool altera =
        (!texto.isEmpty() && texto[0].isPrint()) || evento->key() == Qt::Key_Delete ||
        evento->key() == Qt::Key_Backspace || evento->matches(QKeySequence::Cut) ||
        evento->matches(QKeySequence::Undo) || evento->matches(QKeySequence::Redo) ||
        evento->matches(QKeySequence::DeleteEndOfWord) || evento->matches(QKeySequence::DeleteStartOfWord) ||
        evento->matches(QKeySequence::DeleteEndOfLine) || evento->matches(QKeySequence::DeleteCompleteLine);
    if (altera) {
        evento->accept();
        return;
    }
    QLineEdit::keyPressEvent(evento);
}

void TkoEditCampo::inputMethodEvent(QInputMethodEvent* evento)
{
    if (!FMoeda || isReadOnly()) {
        QLineEdit::inputMethodEvent(evento);
        return;
    }
    for (const QChar c : evento->commitString()) {
        if (c >= u'0' && c <= u'9') {
            DigitarMoeda(c.unicode() - u'0');
        }
    }
    evento->accept();
}

void TkoEditCampo::changeEvent(QEvent* evento)
{
    QLineEdit::changeEvent(evento);
    if (FMoeda && evento->type() == QEvent::EnabledChange && !isEnabled()) {
        // Editing is over: whatever was refused gives way to the field's amount.
        FMoedaMostrada.reset();
        AtualizarMoeda();
    }
}

void TkoEditCampo::contextMenuEvent(QContextMenuEvent* evento)
{
    if (!FMoeda || isReadOnly()) {
        QLineEdit::contextMenuEvent(evento);
        return;
    }
    std::unique_ptr<QMenu> menu(createStandardContextMenu());
    for (QAction* acao : menu->actions()) {
        const QString nome = acao->objectName();
        if (nome == QLatin1String("edit-paste")) {
            disconnect(acao, &QAction::triggered, this, &QLineEdit::paste);
            connect(acao, &QAction::triggered, this, [this] { ColarMoeda(); });
        }
        else if (nome == QLatin1String("edit-cut") || nome == QLatin1String("edit-delete") ||
                 nome == QLatin1String("edit-undo") || nome == QLatin1String("edit-redo")) {
            acao->setEnabled(false);
        }
    }
    menu->exec(evento->globalPos());
}

} // namespace tecoro
