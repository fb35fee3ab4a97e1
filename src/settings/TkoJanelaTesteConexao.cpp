/*
 * Runs the connection checks on a worker thread and hands each method's lines, then the overall
 * result, back to the window thread through queued calls. Each call carries the number of the run
 * that made it, so output from an abandoned run is dropped. Parar raises the interrupt flag and
 * joins the worker, and Iniciar calls it before starting another. The constructor only lays out
 * the status label, the read-only monospaced text and the close button.
 */
#include "settings/TkoJanelaTesteConexao.h"

#include "app/TkoTesteConexao.h"
#include "pix/THttpCliente.h"

#include <QFontDatabase>
#include <QLabel>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tecoro {

TkoJanelaTesteConexao::TkoJanelaTesteConexao(QWidget* parent) : QDialog(parent)
{
    setObjectName("janelaTesteConexao");
    setWindowTitle(QStringLiteral("Testar conexão"));
    setModal(false);
    setWindowModality(Qt::NonModal);
    resize(760, 420);
    auto* raiz = new QVBoxLayout(this);
    FSituacao = new QLabel(this);
    FSituacao->setObjectName("situacaoTeste");
    FSituacao->setWordWrap(true);
    raiz->addWidget(FSituacao);
    FTexto = new QPlainTextEdit(this);
    FTexto->setObjectName("textoTeste");
    FTexto->setReadOnly(true);
    FTexto->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    FTexto->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    FTexto->setAccessibleName(QStringLiteral("Resultado do teste de conexão"));
    raiz->addWidget(FTexto, 1);
    auto* fechar = new QPushButton(QStringLiteral("&Fechar"), this);
    fechar->setObjectName("btFecharTeste");
    connect(fechar, &QPushButton::clicked, this, &QDialog::close);
    raiz->addWidget(fechar, 0, Qt::AlignRight);
}

TkoJanelaTesteConexao::~TkoJanelaTesteConexao()
{
    Parar();
}

// Raises the flag so the worker's loop and its pending requests give way, then joins it on the
// window thread, which waits until the current request returns. The flag is cleared afterwards so
// the next run starts uninterrupted.
void TkoJanelaTesteConexao::Parar()
{
    if (FTrabalho.joinable()) {
        FInterromper = true;
        FTrabalho.join();
    }
    FInterromper = false;
}

QString TkoJanelaTesteConexao::Texto() const
{
    return FTexto->toPlainText();
}

void TkoJanelaTesteConexao::Iniciar(std::vector<TkoMeioPgto> meios)
{
    // Assigning a new thread to FTrabalho while the old one is still joinable would call
    // std::terminate, so the old run is stopped and joined first.
    Parar();
    FTexto->clear();
    FEmAndamento = true;
    FSituacao->setStyleSheet({});
    FSituacao->setText(meios.size() == 1 ? QStringLiteral("Testando a conexão com o banco de \"%1\"...")
                                               .arg(QString::fromStdString(meios.front().Descricao))
                                         : QStringLiteral("Testando a conexão dos meios de pagamento gravados..."));
    // Copied so the worker never reads TempoLimiteMs, which the window thread may change while the
    // check runs.
    const int limite = TempoLimiteMs;
    // Answers of an abandoned run may still wait in the queue: they carry their run's number and are dropped.
    const int geracao = ++FGeracao;
    FTrabalho = std::thread([this, meios = std::move(meios), limite, geracao] {
        // The window may close while a bank is slow: its requests then give way at once.
        THttpCliente::DefinirInterrupcao(&FInterromper);
        bool todos = true;
        for (const auto& meio : meios) {
            if (FInterromper) {
                break;
            }
            // Each method's result arrives whole, so the window shows one method's lines at a
            // time, not one step at a time.
            const TkoResultadoConexao r = TestarConexao(meio, limite);
            QStringList linhas;
            for (const auto& l : r.Linhas()) {
                linhas << QString::fromStdString(l);
            }
            todos = todos && r.Ok();
            QMetaObject::invokeMethod(
                this,
                [this, linhas, geracao] {
                    if (geracao == FGeracao) {
                        Acrescentar(linhas);
                    }
                },
                Qt::QueuedConnection);
        }
        THttpCliente::DefinirInterrupcao(nullptr);
        // Queued after every line call from this run, so Terminar runs only once the last lines
        // have been appended.
        QMetaObject::invokeMethod(
            this,
            [this, todos, geracao] {
                if (geracao == FGeracao) {
                    Terminar(todos);
                }
            },
            Qt::QueuedConnection);
    });
}

void TkoJanelaTesteConexao::Acrescentar(const QStringList& linhas)
{
    // A blank line follows each method's block to separate methods in the text.
    for (const auto& l : linhas) {
        FTexto->appendPlainText(l);
    }
    FTexto->appendPlainText(QString());
}

void TkoJanelaTesteConexao::Terminar(bool ok)
{
    // By now the worker has posted its last call, so the join returns promptly.
    if (FTrabalho.joinable()) {
        FTrabalho.join();
    }
    FEmAndamento = false;
    FSituacao->setText(ok ? QStringLiteral("Conexão com o banco OK.")
                          : QStringLiteral("Falha na conexão com o banco: veja abaixo a etapa e o que fazer."));
    FSituacao->setStyleSheet(ok ? QStringLiteral("color: #1b5e20; font-weight: bold;")
                                : QStringLiteral("color: #b71c1c; font-weight: bold;"));
    emit Concluido(ok);
}

} // namespace tecoro
