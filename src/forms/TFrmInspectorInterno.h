// What the Inspector's files share: the row and band records, the metrics and the look of the rows.
// Internal to the form toolkit.
#pragma once

#include "forms/TFrmInspector.h"

#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace tecoro::inspector {

inline constexpr int kAlturaBarra = 27;
inline constexpr int kAlturaCabecalho = 21;
inline constexpr int kPassoLinha = 20;
inline constexpr int kAlturaEditor = 19;
inline constexpr int kLarguraBotao = 18;
inline const QColor kCorFoco(0xFF, 0xFF, 0xBF);
inline const QColor kCorLeitura(0x75, 0x75, 0x75);

inline QFont Verdana(int pontos, bool negrito = false, bool italico = false)
{
    QFont f("Verdana", pontos);
    f.setBold(negrito);
    f.setItalic(italico);
    return f;
}

inline void Fundo(QWidget* w, const QColor& cor, QPalette::ColorRole papel = QPalette::Window)
{
    QPalette p = w->palette();
    p.setColor(papel, cor);
    w->setPalette(p);
    if (papel == QPalette::Window) {
        w->setAutoFillBackground(true);
    }
}

// Drop-down of a list field: shows the picker table's descriptions and stores the code in the field's column.
// Re-reads the entries each time it drops down so that the filter follows the other fields.
class TkoComboLista final : public QComboBox
{
public:
    TkoComboLista(TkoTabela& picker, std::function<bool(int)> filtro, QWidget* parent)
        : QComboBox(parent), FPicker(picker), FFiltro(std::move(filtro))
    {
        Recarregar();
    }
    void Recarregar()
    {
        const QVariant atual = currentData();
        clear();
        for (int i = 0; i < FPicker.RecordCount(); ++i) {
            if (FFiltro && !FFiltro(i)) {
                continue;
            }
            addItem(QString::fromStdString(FPicker.TextoEm(i, 1)), QString::fromStdString(FPicker.TextoEm(i, 0)));
        }
        setCurrentIndex(findData(atual));
    }
    void Mostrar(const QString& codigo)
    {
        int i = findData(codigo);
        if (i < 0 && !codigo.isEmpty()) {
            // Filtered out now: still show what the column holds.
            Recarregar();
            i = findData(codigo);
        }
        setCurrentIndex(i);
    }
    void showPopup() override
    {
        const QString atual = currentData().toString();
        Recarregar();
        setCurrentIndex(findData(atual));
        QComboBox::showPopup();
    }

private:
    TkoTabela& FPicker;
    std::function<bool(int)> FFiltro;
};

} // namespace tecoro::inspector

namespace tecoro {

struct TFrmInspector::TBanda
{
    TCampo* Campo = nullptr; // none for the "Dados básicos" heading made by the dialog
    QWidget* Esquerda = nullptr;
    QWidget* Direita = nullptr;
    QLabel* TituloEsquerda = nullptr;
    QLabel* TituloDireita = nullptr;
    QToolButton* Alternar = nullptr;
    std::vector<TLinha*> Linhas;
    bool Aberta = true;
    bool Oculta = false; // a hidden band shows its rows without a heading
    int Cabecalho() const { return Oculta ? 0 : inspector::kAlturaCabecalho; }
    int Altura() const
    {
        return Cabecalho() + (Aberta ? static_cast<int>(Linhas.size()) * inspector::kPassoLinha + 2 : 1);
    }
};

struct TFrmInspector::TLinha
{
    TCampo* Campo = nullptr;
    TBanda* Banda = nullptr;
    QLabel* Legenda = nullptr;
    QWidget* Editor = nullptr;
    QToolButton* Botao = nullptr;
    bool Extra = false; // a read-only description row under a popup or tree field
    TkoValor ValorAoEntrar;
};

} // namespace tecoro
