// Declared apart so that moc never parses the standard library headers the code under test pulls in.
#pragma once

#include <QObject>

class TCampoTeste : public QObject
{
    Q_OBJECT
private slots:
    void ValorLidoConformeOTipo();
    void ValorStrDeLarguraFixa();
    void SenhaECaixa();
    void EntradasDaLista();
    void NavegacaoEntreBandas();
    void ListasVindasDoBanco();
    void ConsultarValorComPadrao();
    void CopiarMantemODono();
};
