// Image editor for picture ("G") fields: open a JPEG file or clear the picture.
#pragma once

#include "forms/TkoJanelaPicker.h"

#include <QImage>

class QLabel;

namespace tecoro {

class TFrmImagem : public TkoJanelaPicker
{
    Q_OBJECT
public:
    explicit TFrmImagem(const QImage& imagem, QWidget* parent = nullptr);
    const QImage& Imagem() const { return FImagem; }
    // Loads a picture file; false (and a message) when it cannot be read.
    bool Abrir(const QString& arquivo);
    void Limpar();
    // Closing asks whether to save: Accepted ("Salvar e Fechar"), Rejected ("Fechar"), or stays open.
    void reject() override;

private:
    void Mostrar();
    QImage FImagem;
    QLabel* FFoto = nullptr;
};

} // namespace tecoro
