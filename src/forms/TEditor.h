// Text editor for long-text ("M") fields.
#pragma once

#include "forms/TkoJanelaPicker.h"

class QPlainTextEdit;

namespace tecoro {

class TEditor : public TkoJanelaPicker
{
    Q_OBJECT
public:
    enum class TCaixaEditor { Normal, Maiusculas, Minusculas };
    explicit TEditor(const QString& texto, QWidget* parent = nullptr);

    bool Obrigatorio = false;
    TCaixaEditor Caixa = TCaixaEditor::Maiusculas;
    void SetSomenteLeitura(bool sim);
    // The edited text after OK; the text before editing otherwise.
    QString Texto() const;

    void accept() override;
    void reject() override;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    QString FOriginal;
    QPlainTextEdit* FTexto = nullptr;
    bool FAlterado = false;
    bool FResultado = false;
};

} // namespace tecoro
