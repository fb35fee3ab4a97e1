// Declared apart so that moc never parses the standard library headers the code under test pulls in.
#pragma once

#include <QObject>

class TFrmPopUpBasicoTeste : public QObject
{
    Q_OBJECT
private slots:
    void PesquisaPeloTeclado();
    void CampoDoInspectorConsultaEPesquisa();
    void ListaQueBuscaAoDigitar();
};
