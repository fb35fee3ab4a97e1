#include "app/ui/TkoSequenciaCliente.h"

#include "domain/TkoTransacao.h"

namespace tecoro {

bool TkoSequenciaCliente::Receber(const TkoVistaCliente& vista, TDataHora agora)
{
    const std::string lojaAntes = FVista.Loja;
    FVista.Loja = vista.Loja;
    if (vista.Status == kStatusPendente && !vista.Vencida && !vista.QRCode.empty() && agora < vista.Expiracao) {
        const bool mudou = FEstado != TkoEstadoCliente::ecPendente || !(FVista == vista);
        FPendente = vista.PK;
        FVista = vista;
        FEstado = TkoEstadoCliente::ecPendente;
        return mudou;
    }
    if (!FPendente.empty() && vista.PK == FPendente) {
        // Only the charge the customer was paying tells its end: a row the cashier merely selects does not.
        FVista = vista;
        switch (vista.Status) {
        case kStatusRecebido:
            FPendente.clear();
            return Mudar(TkoEstadoCliente::ecPago, agora + kTempoPago);
        case kStatusExpirado:
            FPendente.clear();
            return Mudar(TkoEstadoCliente::ecExpirado, agora + kTempoEncerrada);
        case kStatusCancelado:
            FPendente.clear();
            return Mudar(TkoEstadoCliente::ecCancelado, agora + kTempoEncerrada);
        case kStatusPendente:
            // Out of time on screen, but a payment made in time may still be recorded: it is still followed.
            return FEstado != TkoEstadoCliente::ecExpirado &&
                   Mudar(TkoEstadoCliente::ecExpirado, agora + kTempoEncerrada);
        default:
            break;
        }
    }
    FPendente.clear();
    if (FEstado == TkoEstadoCliente::ecPendente) {
        FVista = TkoVistaCliente{};
        FVista.Loja = vista.Loja;
        FEstado = TkoEstadoCliente::ecOcioso;
        return true;
    }
    // A message still showing keeps its time.
    return Passar(agora) || lojaAntes != FVista.Loja;
}

bool TkoSequenciaCliente::Devolucao(TkoMoeda valor, TDataHora agora)
{
    FPendente.clear();
    FDevolvido = valor;
    return Mudar(TkoEstadoCliente::ecDevolucao, agora + kTempoDevolucao);
}

bool TkoSequenciaCliente::Passar(TDataHora agora)
{
    if (FEstado == TkoEstadoCliente::ecPendente && agora >= FVista.Expiracao) {
        // The customer must not scan a code the bank no longer takes, even before the cashier's window notices;
        // the charge stays followed, as a payment made in time may still be recorded.
        return Mudar(TkoEstadoCliente::ecExpirado, agora + kTempoEncerrada);
    }
    if (FEstado != TkoEstadoCliente::ecOcioso && FEstado != TkoEstadoCliente::ecPendente && agora >= FAte) {
        const std::string loja = FVista.Loja;
        FVista = TkoVistaCliente{};
        FVista.Loja = loja;
        FEstado = TkoEstadoCliente::ecOcioso;
        return true;
    }
    return false;
}

bool TkoSequenciaCliente::Mudar(TkoEstadoCliente estado, TDataHora ate)
{
    // Always a change: even the same message is shown again for another charge or refund, for its full time.
    FEstado = estado;
    FAte = ate;
    return true;
}

} // namespace tecoro
