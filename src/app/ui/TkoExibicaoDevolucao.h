// How the main window shows a received charge that has refunds: one colour for all of them, the situation's
// name in the grid's status column, and the banner's text.
#pragma once

#ifndef Q_MOC_RUN
#include "domain/TkoDevolucao.h"
#endif

#include <QColor>
#include <QString>

namespace tecoro {

// Lilac: apart from the green of a payment kept, the red of a charge lost and the yellow of one pending.
inline QColor CorDaDevolucao()
{
    return {200, 176, 236};
}

// Amber: a payment kept, but of another amount than the charge's, which the operator must look at.
inline QColor CorDaSituacao(const TkoResumoDevolucoes& r)
{
    return r.Situacao == TkoSituacaoDevolucao::sdValorDiferente ? QColor(255, 200, 120) : CorDaDevolucao();
}

// The situation's name as the grid's status column shows it.
inline QString TextoSituacao(const TkoResumoDevolucoes& r)
{
    return QString::fromStdString(TextoDaSituacao(r));
}

// "Devolvido: R$ 10,50", "Devolvido parcialmente: R$ 4,00", "Devolução em processamento: R$ 4,00" (what is being
// refunded), "Devolvido (MED): R$ 12,34", "Pago com valor diferente: cobrado R$ 12,34, pago R$ 0,01", "Devolução não
// realizada"; empty when there is nothing to tell.
inline QString TextoBannerDevolucao(const TkoResumoDevolucoes& r)
{
    return QString::fromStdString(TextoDoResumo(r));
}

} // namespace tecoro
