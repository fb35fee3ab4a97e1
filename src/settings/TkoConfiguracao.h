// The company and payment-method settings screen: modal, edits the company and the list of payment methods in
// in-memory tables loaded when it is made, validates everything on "Gravar Dados" and saves both in one
// transaction. Window thread only.
#pragma once

#include "domain/TkoMeioPgto.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QPushButton;
class QTableView;
class QToolButton;

namespace tecoro {

class TkoJanelaTesteConexao;
class TkoTabela;
class TkoModeloTabela;
class TkoObservadorTabela;

class TkoConfiguracao : public QDialog
{
    Q_OBJECT
public:
    // Builds the tables and loads the company and the active payment methods. Store errors reach the caller.
    explicit TkoConfiguracao(QWidget* parent = nullptr);
    ~TkoConfiguracao() override;

    // Set by the caller that has already asked for the master password: the credentials editor then does
    // not ask again.
    bool SenhaConferida = false;

    int TempoLimiteTesteMs = 15000; // per request of "Testar conexão"
    // Called after a save with every active method as saved, so the caller checks them without blocking.
    std::function<void(std::vector<TkoMeioPgto>)> AoGravar;

    TkoTabela& CliEmpresa() const { return *FEmpresa; }
    TkoTabela& CliMeios() const { return *FMeios; }

    // "Gravar Dados": every check in order (each failure told and focused, nothing written), then the save;
    // true when saved, and the screen is then accepted. A store error is told and the screen stays open.
    bool Gravar();
    // Posts a pending change of the current payment method after the row check; false (told) when refused.
    bool PostarMeio();
    // Navigator: a new row (after posting the current one) with a new key, "BB" and 60 minutes.
    void InserirMeio();
    // Navigator: asks, then removes the current row from the table (the save retires it in the database).
    void ExcluirMeio();
    void CancelarMeio();
    // "Editar Credenciais" for the current row.
    void EditarCredenciais();
    // "Testar conexão": posts the current row, then checks it as it stands on the screen, in a window that
    // does not block this one.
    void TestarConexao();
    // The window of the last "Testar conexão", or null.
    TkoJanelaTesteConexao* JanelaTeste() const;

protected:
    void showEvent(QShowEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void Construir();
    void Focar(const std::string& campo);
    void SincronizarGrade(int linha);
    void LinhaDaGradeMudou(int linha);
    void AtualizarUF();

    std::unique_ptr<TkoTabela> FEmpresa;
    std::unique_ptr<TkoTabela> FMeios;
    std::unique_ptr<TkoTabela> FEstados;
    std::unique_ptr<TkoTabela> FConvenios;
    std::unique_ptr<TkoTabela> FAmbientes;
    std::unique_ptr<TkoObservadorTabela> FObservadorUF;

    TkoModeloTabela* FModelo = nullptr;
    QTableView* FGrade = nullptr;
    QComboBox* FUF = nullptr;
    bool FSincronizando = false;
    QPointer<TkoJanelaTesteConexao> FJanelaTeste;
};

} // namespace tecoro
