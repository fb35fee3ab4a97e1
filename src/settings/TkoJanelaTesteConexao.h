// "Testar conexão": a small window that does not block the others, checking payment methods one after the other
// on a thread of its own and showing each step's line as each method's check ends. Window thread only.
#pragma once

#include "domain/TkoMeioPgto.h"

#include <QDialog>

#include <atomic>
#include <thread>
#include <vector>

class QLabel;
class QPlainTextEdit;

namespace tecoro {

class TkoJanelaTesteConexao : public QDialog
{
    Q_OBJECT
public:
    explicit TkoJanelaTesteConexao(QWidget* parent = nullptr);
    // Abandons a check under way (its requests give way within moments) and waits for its thread.
    ~TkoJanelaTesteConexao() override;

    int TempoLimiteMs = 15000; // per request

    // Starts checking meios (copies); a check still under way is abandoned first.
    void Iniciar(std::vector<TkoMeioPgto> meios);
    bool EmAndamento() const { return FEmAndamento; }
    QString Texto() const;

signals:
    // Every method was checked; ok when all passed.
    void Concluido(bool ok);

private:
    void Parar();
    void Acrescentar(const QStringList& linhas);
    void Terminar(bool ok);

    QPlainTextEdit* FTexto = nullptr;
    QLabel* FSituacao = nullptr;
    std::thread FTrabalho;
    std::atomic<bool> FInterromper{false};
    bool FEmAndamento = false;
    int FGeracao = 0;
};

} // namespace tecoro
