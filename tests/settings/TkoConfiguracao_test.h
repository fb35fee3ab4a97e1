// Declared apart so that moc never parses the standard library headers the code under test pulls in.
#pragma once

#include <QObject>

class TkoConfiguracaoTeste : public QObject
{
    Q_OBJECT
private slots:
    void MensagensDaGravacaoEmOrdem();
    void CasosDeCNPJ();
    void NovaLinhaEVerificacaoDaLinha();
    void CredenciaisExigidasNaGravacao();
    void ItauGravaCincoLinhas();
    void AmbienteEscolhidoNaGradeEGravado();
    void ExcluirLinhaEGravar();
    void CancelarNaoAltera();
    void RotulosDizemOQueCadaCoisaE();
    void FalhaNoBancoNaoGravaNada();
    void ArquivosIlegiveisSoAvisam();
    void SenhaMestreAntesDaTela();
    void OfereceSenhaMestreUmaVezAoGravar();
};
