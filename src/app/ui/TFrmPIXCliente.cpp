// What the main window tells the customer's screen: the charge on screen, read from the current row.
#include "app/ui/TFrmPIX.h"
#include "domain/TkoTransacao.h"
#include "domain/TkoUtil.h"

#include <QMetaMethod>

namespace tecoro {

TkoVistaCliente TFrmPIX::VistaCliente() const
{
    TkoVistaCliente v;
    if (FCliEmpresa->RecordCount() > 0) {
        v.Loja = Aparar(FCliEmpresa->FieldByName("nome").AsString());
    }
    // While the next charge is typed no charge is on screen.
    if (FSituacao == TkoSituacao::kotNovo || FCliTransacoes->RecordCount() == 0) {
        return v;
    }
    auto& atual = *FCliTransacoes;
    v.PK = atual.FieldByName("pk").AsString();
    v.Status = StatusAtual();
    v.Valor = atual.FieldByName("valor").AsMoeda();
    v.Comentario = atual.FieldByName("comentario").AsString();
    v.Homologacao = HomologacaoNaTela();
    if (v.Status == kStatusPendente) {
        v.QRCode = atual.FieldByName("qrcode").AsString();
        v.Expiracao = atual.FieldByName("dataexpiracao").AsDataHora();
        v.Vencida = Vencida();
    }
    return v;
}

void TFrmPIX::InformarCliente(bool sempre)
{
    static const QMetaMethod sinal = QMetaMethod::fromSignal(&TFrmPIX::VistaClienteMudou);
    if (!isSignalConnected(sinal)) {
        return; // no customer's screen: the tick stays as cheap as it was
    }
    TkoVistaCliente vista = VistaCliente();
    if (vista == FVistaCliente && !sempre) {
        return;
    }
    FVistaCliente = std::move(vista);
    emit VistaClienteMudou(FVistaCliente);
}

} // namespace tecoro
