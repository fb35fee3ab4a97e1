// Declared apart so that moc never parses the standard library headers the code under test pulls in.
#pragma once

#include <QObject>

class TkoPickersTeste : public QObject
{
    Q_OBJECT
private slots:
    void CalendarioDevolveDataOuDataHora();
    void EditorDeTexto();
    void EscolhaEmGrade();
    void EscolhaEmGradeSemDadosESalvarTela();
    void ArvoreDeEscolha();
    void EditorDeImagem();
    void CampoDeMultiplaEscolhaNoInspector();
};
