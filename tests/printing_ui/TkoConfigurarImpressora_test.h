// The printer settings screen, driven as the operator does (declared apart so that moc never parses the
// standard library).
#pragma once

#include <QObject>

class TkoConfigurarImpressoraTeste : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void abreComOsPadroes();
    void abreComOQueEstaGravado_data();
    void abreComOQueEstaGravado();
    void regraDeHabilitacao();
    void gravarMantemAsOutrasLinhas();
    void gravarComNumeroInvalidoNaoGravaNada();
    void gravarPedeASenhaMestre();
    void cancelarEEscNaoGravam();
    void impressaoTesteUsaOsValoresDaTela();
    void impressaoTesteComFalhaMostraErroEFicaAberta();
    void impressaoTesteNuncaDestroiUmArquivo_data();
    void impressaoTesteNuncaDestroiUmArquivo();
    void listaDePortasDoSistemaSemAbrirNenhuma();
};
