// The report engine's tests (declared apart so that moc never parses the standard library).
#pragma once

#include <QObject>

class TkoRelatorioTeste : public QObject
{
    Q_OBJECT

private slots:
    void paginasRespeitamBandasGruposESomas();
    void semLinhasSaiSoOSumarioComZero();
    void ancorasDosElementos_data();
    void ancorasDosElementos();
    void dataEHoraVemDoRelogio();
    void ganchoDeTextoGuardaEstadoEntreElementos();
    void pdfTemAsPaginasOTextoEAsCores();
    void previaModalMostraAsPaginas();
};
