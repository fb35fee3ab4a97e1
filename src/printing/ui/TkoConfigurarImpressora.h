// The printer settings screen: A4 or paper roll, the roll printer's model, port, characters per line and
// blank lines before a cut; saves the "Impressora" section of "config.ini" and prints a test slip with the
// values on the screen. Modal; window thread only.
#pragma once

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace tecoro {

class TDevice;

class TkoConfigurarImpressora : public QDialog
{
    Q_OBJECT
public:
    explicit TkoConfigurarImpressora(QWidget* pai = nullptr);

    // The model names offered, in the screen's order.
    static QStringList Modelos();
    // The name the screen shows for a model's internal name ("ppEscPosEpson" -> "Epson (ESC/POS)").
    static QString NomeDoModelo(const QString& interno);

    // Shows the screen modally; true when it was saved.
    bool Executar();

    // Asked before "Gravar" writes anything (the master password); false leaves the file as it was.
    std::function<bool()> ConferirSenha;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void Construir();
    void Carregar();
    void AplicarHabilitacao();
    void btGravarClick();
    void imgTestarClick();
    // The number in a box; shows the error and gives false when the box does not hold a whole number.
    bool LerNumero(QLineEdit* caixa, const QString& rotulo, int& valor);

    QComboBox* cbImpressao = nullptr;
    QComboBox* cbModelo = nullptr;
    QComboBox* cbPorta = nullptr;
    QLineEdit* edColunas = nullptr;
    QLineEdit* EdLinhasEntreCupons = nullptr;
    QToolButton* imgTestar = nullptr;
    QPushButton* btGravar = nullptr;
    QPushButton* btCancelar = nullptr;
};

// The main window's "Configurar Impressora"; conferirSenha guards the save.
void ExecutarConfigurarImpressora(QWidget* pai = nullptr, std::function<bool()> conferirSenha = {});
// Prepares the device whose listings fill the port list (tests point it at a fake system); an empty
// function restores the system's own.
void DefinirListagemDePortas(std::function<void(TDevice&)> preparar);

} // namespace tecoro
