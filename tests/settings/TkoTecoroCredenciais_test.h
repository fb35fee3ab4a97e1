// Declared apart so that moc never parses the standard library headers the code under test pulls in.
#pragma once

#include <QObject>

class TkoTecoroCredenciaisTeste : public QObject
{
    Q_OBJECT
private slots:
    void CadaPSPIdaEVoltaPeloBanco();
    void SemDialogoParaOCodigo();
    void ObrigatoriosECancelar();
    void RespostasLongasSaoRecusadas();
    void ProcurarArquivo();
    void SenhaMestreAntesDoEditor();
};
