// Tests of the printed documents' content: templates, roll texts, A4 pages, CSV (declared apart so that moc
// never parses the standard library).
#pragma once

#include <QObject>

class TkoDocumentosTeste : public QObject
{
    Q_OBJECT

private slots:
    void preencherModelo_data();
    void preencherModelo();
    void comprovanteBobina_data();
    void comprovanteBobina();
    void comprovanteComTextosDoPSPNaoAbreAGaveta();
    void comprovanteA4EmPdf_data();
    void comprovanteA4EmPdf();
    void comprovanteA4Pago();
    void nomeDaEmpresaNaoCobreOLogo();
    void filtroDaLista_data();
    void filtroDaLista();
    void listaBobinaSemLinhas();
    void periodoECabecalhoDasListas();
    void listaBobinaTresDias();
    void listaA4TresPaginas();
    void listaCSV();
};
