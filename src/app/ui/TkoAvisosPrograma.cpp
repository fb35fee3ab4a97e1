/*
 * Gives the program's notice channel to the message dialog through the single static instance that
 * InstalarAvisosDoPrograma registers. A call from another thread is run on the window thread while
 * the caller waits. A notice whose parameters ask for red is passed through TraduzirErroTecnico
 * with the database's names; when the text changes, the original goes to LogErros.txt.
 */
#include "app/ui/TkoAvisosPrograma.h"

#include "domain/TkoAvisos.h"
#include "domain/TkoErrosTecnicos.h"
#include "domain/TkoRelogio.h"
#include "forms/TAlerta2.h"
#include "platform/TkoPlataforma.h"
#include "storage/TkoConfig.h"
#include "storage/TkoLogTxt.h"
#include "storage/TkoSQLite.h"

#include <QApplication>
#include <QString>
#include <QThread>

namespace tecoro {

namespace {

// Names the database file and, when it is on a server, host:port from the configuration; an
// exception leaves the fields as default-constructed.
TkoContextoErro Contexto()
{
    TkoContextoErro c;
    try {
        c.ArquivoBanco = TkoSQLite::ArquivoBanco();
        if (TkoSQLite::NoServidor()) {
            c.ServidorBanco = LerConfig(config::wBancoHost) + ":" + LerConfig(config::wBancoPorta);
        }
    }
    catch (const std::exception&) {
        // Without the names the cause is still told.
    }
    return c;
}

class TkoAvisosPrograma final : public TkoAvisos
{
public:
    int Mostrar(const std::string& texto, const std::string& opcoes, const std::string& parametros) override
    {
        if (QThread::currentThread() != qApp->thread()) {
            // Raised by work that runs beside the window (a request awaited): shown by the window's thread.
            int r = 0;
            // BlockingQueuedConnection keeps this thread waiting until the lambda has run on the
            // application's thread, so r and the captured references stay valid.
            QMetaObject::invokeMethod(
                qApp, [&] { r = Mostrar(texto, opcoes, parametros); }, Qt::BlockingQueuedConnection);
            return r;
        }
        std::string mostrado = texto;
        // Only notices marked red, matched in any case, are translated.
        if (QString::fromStdString(parametros).contains(QStringLiteral("cor=VERMELHO"), Qt::CaseInsensitive)) {
            mostrado = TraduzirErroTecnico(texto, Contexto());
            if (mostrado != texto) {
                // Only a changed text is logged, since an untranslated one is already shown as is.
                Registrar(texto);
            }
        }
        return MostrarAlerta(QString::fromStdString(mostrado), QString::fromStdString(opcoes),
                             QString::fromStdString(parametros));
    }

private:
    static void Registrar(const std::string& original)
    {
        try {
            TkoLogTxt log;
            log.Arquivo = PastaDoPrograma() + "LogErros.txt";
            log.MaximoDeLinhas = 10000;
            log.DiminuirPara = 5000;
            log.AddLog(Agora().Formatar("dd/mm/yy hh:nn:ss") + " " + original);
        }
        catch (const std::exception&) {
            // The notice matters more than its trace.
        }
    }
};

} // namespace

void InstalarAvisosDoPrograma()
{
    // Static, so the pointer given to DefinirAvisos stays valid for the rest of the program.
    static TkoAvisosPrograma avisos;
    DefinirAvisos(&avisos);
}

} // namespace tecoro
