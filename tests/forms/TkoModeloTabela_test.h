// Declared apart so that moc never parses the standard library headers the code under test pulls in.
#pragma once

#include <QObject>

class TkoModeloTabelaTeste : public QObject
{
    Q_OBJECT
private slots:
    void GradeSegueATabela();
    void EdicaoPelaGrade();
    void ColunaDeExibicao();
    void MascarasViramMascarasQt();
    void CaixaForcadaAoDigitar();
    void EditorComMascaraGravaNoCampo();
    void TabelaDestruidaAntes();
};
