// Selling while the bank's API cannot be reached: a contingency charge is a static QR of the merchant's key with the
// amount and a reference of Tecoro's own, stored as "Contingência" and followed through the bank's listing of
// received payments (by that reference) once the bank answers again.
#pragma once

#include "app/TkoServicoCobranca.h"
#include "domain/TkoConciliacao.h"
#include "domain/TkoMoeda.h"
#include "domain/TkoTransacao.h"
#include "pix/THttpCliente.h"

#include <optional>
#include <string>

namespace tecoro {

class TkoMeioPgto;

// True for the failures where no request reached the peer: the name did not resolve, nobody answered the
// connection, no route, or the TLS handshake did not complete (so no charge can exist there).
bool SemContatoComOBanco(TFalhaTransporte falha);

// Whether the window may offer a contingency QR ([config] wContingencia is not "NAO").
bool ContingenciaPermitida();

// A new reference: "CTG", the local time as yyyymmddhhnnss and 8 random upper-case letters and digits (25).
std::string NovaReferenciaContingencia();

// The PIX key of the method's PSP; empty when it has none.
std::string ChavePixDoMeio(const TkoMeioPgto& meio);

// Makes t (PK, CodMeio, DataHora, Valor, Comentario filled) a contingency charge of the method: a new reference as
// TxID, the static BR Code as CopiaECola and qrCode, the method's lifetime as expiry, status kStatusContingencia;
// and stores it. Throws ETecoro when the method has no key or the BR Code cannot be built; store errors pass through.
void CriarContingencia(const TkoMeioPgto& meio, const std::string& nome, const std::string& cidade, TkoTransacao& t);

// Looks for the contingency charge t among the payments received on the key from shortly before it was made until
// now, through servico's listing (the demonstration service's when servico is null). lsFeita with the payment in
// achado when it was received, lsFeita with achado empty when it was not; anything else when the bank could not say
// (why in motivo): the customer may have paid meanwhile.
TkoListagem ProcurarContingencia(const TkoTransacao& t, TkoServicoCobranca* servico, std::optional<TkoPixBanco>& achado,
                                 std::string& motivo);

} // namespace tecoro
