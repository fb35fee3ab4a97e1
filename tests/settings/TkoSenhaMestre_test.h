// Declared apart so that moc never parses the standard library headers the code under test pulls in.
#pragma once

#include <QObject>

class TkoSenhaMestreTeste : public QObject
{
    Q_OBJECT
private slots:
    void HashDaSenha();
    void Tentativas();
    void SemSenhaGuardadaAceitaQualquerAnterior();
    void PerguntaTresVezes();
    void SemSenhaNaoPergunta();
    void OfereceDefinirASenha();
};
