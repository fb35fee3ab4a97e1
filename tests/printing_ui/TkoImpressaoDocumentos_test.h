// The documents printed end to end: rows in a real database, settings in "config.ini", bytes through real
// ports (declared apart so that moc never parses the standard library).
#pragma once

#include <QObject>

class TkoImpressaoDocumentosTeste : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void comprovanteNaBobina_data();
    void comprovanteNaBobina();
    void comprovanteNaPortaTCP();
    void comprovanteA4NaPrevia_data();
    void comprovanteA4NaPrevia();
    void comprovanteA4DoPagoDizPago();
    void statusSemImpressao();
    void listaNaBobina_data();
    void listaNaBobina();
    void listaA4NaPrevia();
    void listaA4AbreNaLarguraDaPagina();
    void listaCSVEmArquivo();
    void falhaAoEnviarAparece();
    void falhaAntesDeImprimirChegaAoChamador_data();
    void falhaAntesDeImprimirChegaAoChamador();
    void payloadLongoInteiroNaBobinaENoA4();
    void qrCodeNaBobinaLevaOsBytesUtf8();
    void listasLeemOHistorico();
    void listasEmOrdemDeDataNosDoisArquivos();
};
