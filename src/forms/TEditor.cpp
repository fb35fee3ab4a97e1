/*
 * Modal editor for long text: a plain text box with OK and Cancel buttons, opened with the current
 * text, whose Texto() reports the edited text only after a confirmed OK. An event filter on the
 * text box turns F9 into accept and Escape into reject, and forces typed letters to the chosen
 * case. reject asks what to do with unsaved changes before discarding them.
 */
#include "forms/TEditor.h"

#include "domain/TkoAvisos.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>

namespace tecoro {

namespace {

// Accented letters of Portuguese and their upper-case forms, position by position.
const QString kMinusculas = QString::fromUtf8("abcdefghijklmnopqrstuvxyzáàäãâéèëêíìïîóòöôõúùüûçw");
const QString kMaiusculas = QString::fromUtf8("ABCDEFGHIJKLMNOPQRSTUVXYZÁÀÄÃÂÉÈËÊÍÌÏÎÓÒÖÔÕÚÙÜÛÇW");

// Replaces each character found in de with the character at the same position in para, so the two
// tables must be the same length; other characters stay.
QString Converter(const QString& texto, const QString& de, const QString& para)
{
    QString r = texto;
    for (QChar& c : r) {
        const qsizetype i = de.indexOf(c);
        if (i >= 0) {
            c = para[i];
        }
    }
    return r;
}

} // namespace

TEditor::TEditor(const QString& texto, QWidget* parent) : TkoJanelaPicker("Editor de Texto", parent), FOriginal(texto)
{
    setObjectName("Editor");
    setFixedSize(520, 360);
    FTexto = new QPlainTextEdit(texto, this);
    FTexto->setObjectName("Texto");
    FTexto->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FTexto->setGeometry(8, kAlturaFaixa + 6, width() - 16, height() - kAlturaFaixa - 52);
    FTexto->installEventFilter(this);
    // Connected after the box got its initial text, so only edits by the operator mark the text as
    // changed.
    connect(FTexto, &QPlainTextEdit::textChanged, this, [this] { FAlterado = true; });
    // OK takes 70% of the usable width and Cancel the rest: 520 - 16 = 504, so OK is 348 wide and
    // Cancel starts at x 360 with width 152.
    const int util = width() - 16;
    auto* ok = new QPushButton("OK [F9]", this);
    ok->setObjectName("BtOK");
    ok->setGeometry(8, height() - 40, util * 70 / 100 - 4, 32);
    auto* cancelar = new QPushButton("&Cancelar [ESC]", this);
    cancelar->setObjectName("BtCancelar");
    cancelar->setGeometry(8 + util * 70 / 100, height() - 40, util - util * 70 / 100, 32);
    connect(ok, &QPushButton::clicked, this, &TEditor::accept);
    connect(cancelar, &QPushButton::clicked, this, &TEditor::reject);
    FTexto->setFocus();
}

void TEditor::SetSomenteLeitura(bool sim)
{
    FTexto->setReadOnly(sim);
}

QString TEditor::Texto() const
{
    return FResultado ? FTexto->toPlainText() : FOriginal;
}

void TEditor::accept()
{
    // Blank text, whitespace only included, keeps the editor open.
    if (Obrigatorio && FTexto->toPlainText().trimmed().isEmpty()) {
        Avisar("Preenchimento obrigatório!", "OK", "cor=VERMELHO");
        FTexto->setFocus();
        return;
    }
    FResultado = true;
    TkoJanelaPicker::accept();
}

void TEditor::reject()
{
    if (FAlterado && !FTexto->isReadOnly()) {
        // 1 saves through accept, which may still refuse blank obligatory text; 2 discards; 3,
        // also chosen by Escape, and any other answer keep editing.
        switch (Avisar("O que deseja fazer ?", "Salvar;Cancelar;Voltar", "btEsc=3")) {
        case 1:
            accept();
            return;
        case 2:
            break;
        default:
            return;
        }
    }
    FResultado = false;
    // The box is reset as well, though Texto() already answers FOriginal while FResultado is
    // false.
    FTexto->setPlainText(FOriginal);
    TkoJanelaPicker::reject();
}

bool TEditor::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == FTexto && evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        if (tecla->key() == Qt::Key_F9) {
            accept();
            return true;
        }
        if (tecla->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
        const QString texto = tecla->text();
        // Only typed letters in an editable box are converted. When the table changes the letter,
        // the converted text is inserted and the key is consumed; otherwise the key goes on
        // normally.
        if (Caixa != TCaixaEditor::Normal && !texto.isEmpty() && texto[0].isLetter() && !FTexto->isReadOnly()) {
            const QString convertido = Caixa == TCaixaEditor::Maiusculas ? Converter(texto, kMinusculas, kMaiusculas)
                                                                         : Converter(texto, kMaiusculas, kMinusculas);
            if (convertido != texto) {
                FTexto->insertPlainText(convertido);
                return true;
            }
        }
    }
    return TkoJanelaPicker::eventFilter(objeto, evento);
}

} // namespace tecoro
