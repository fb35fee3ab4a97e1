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

// The situation's name as the grid's status column shows it.
inline QString TextoSituacao(TkoSituacaoDevolucao situacao)
{
    const std::string_view nome = NomeDaSituacao(situacao);
    return QString::fromUtf8(nome.data(), static_cast<qsizetype>(nome.size()));
}

// "Devolvido: R$ 10,50", "Devolvido parcialmente: R$ 4,00", "Devolução em processamento: R$ 4,00" (what is being
// refunded), "Devolução não realizada"; empty when there is no refund.
inline QString TextoBannerDevolucao(const TkoResumoDevolucoes& r)
{
    const QString nome = TextoSituacao(r.Situacao);
    switch (r.Situacao) {
    case TkoSituacaoDevolucao::sdDevolvido:
    case TkoSituacaoDevolucao::sdParcial:
        return nome + QStringLiteral(": R$ ") + QString::fromStdString(r.Devolvido.Formatar());
    case TkoSituacaoDevolucao::sdEmProcessamento:
        return nome + QStringLiteral(": R$ ") + QString::fromStdString(r.EmProcessamento.Formatar());
    case TkoSituacaoDevolucao::sdNaoRealizada:
    case TkoSituacaoDevolucao::sdNenhuma:
        break;
    }
    return nome;
}

} // namespace tecoro
