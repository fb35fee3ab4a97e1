// Declared apart so that moc never parses the standard library headers the code under test pulls in.
#pragma once

#include <QObject>

class TFrmInspectorTeste : public QObject
{
    Q_OBJECT
private slots:
    void CabecalhosDasBandas();
    void ObrigatoriosPeloTeclado();
    void ObrigatorioNumericoESomenteLeitura();
    void TabelaComColunasDeExibicao();
    void ReexibirMantemValores();
    void NavegacaoPorTeclas();
    void AlturaDaJanela();
    void DataHoraComBrancosECalendario();
    void FocoAjudaECaixa();
    void ChecagemRecusaValor();
    void BandasAbremEFecham();
    void TeclasQueLimpamOuPreenchem();
    void TextoInvalidoRecusadoNoOK();
    void NumerosEDatasValidosDevolvidos();
    void ChecagemDoCampoAntesDoOK();
    void CancelarNaoConfereNemDevolve();
    void RecusaNaTelaApareceUmaVez();
};
