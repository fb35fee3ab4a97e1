// What the small picker windows share: the navy title strip and the placement beside the "..." button.
#pragma once

#include <QDialog>

class QLabel;

namespace tecoro {

// A modal tool window with a navy title strip (FFaixa) at the top showing the caption.
class TkoJanelaPicker : public QDialog
{
    Q_OBJECT
public:
    explicit TkoJanelaPicker(const QString& titulo, QWidget* parent = nullptr);
    // Screen position of the window's top-left corner; -1 keeps it centred. Applied when shown: the window is
    // moved left so that its right edge stays 10 pixels inside the primary screen, and up so that its bottom
    // stays 60 pixels inside it.
    int Esquerda = -1;
    int Topo = -1;

protected:
    void showEvent(QShowEvent* evento) override;
    // Height of the title strip; content starts below it.
    static constexpr int kAlturaFaixa = 22;
    QLabel* FFaixa = nullptr;
};

} // namespace tecoro
