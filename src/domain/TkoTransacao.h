// A PIX charge and what became of it, its status codes, and its owning list.
// Not thread-safe: each thread keeps its own list.
#pragma once

#include "domain/TDataHora.h"
#include "domain/TkoMoeda.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tecoro {

// Status of a transaction; 2, 3, 4 and 6 are final. 0 only in a record not yet stored.
inline constexpr int kStatusPendente = 1;
inline constexpr int kStatusRecebido = 2;
inline constexpr int kStatusExpirado = 3;
inline constexpr int kStatusCancelado = 4;
// Stored before the create request goes out; the PSP's answer (or a later look-up by txid) turns it into 1 or 6.
inline constexpr int kStatusNaoConfirmado = 5;
// The PSP refused the charge or does not have it: there is nothing to collect.
inline constexpr int kStatusFalhou = 6;
// A static QR of the merchant's key made while the bank could not be reached; followed through the bank's listing
// of received payments by its reference (TxID) until it is found (then 2) or, the bank answering, it expired (3).
inline constexpr int kStatusContingencia = 7;

// A charge the customer may still pay from its QR: pending, or a contingency charge.
inline bool AguardaPagamento(int status)
{
    return status == kStatusPendente || status == kStatusContingencia;
}

// "Pendente", "Recebido", "Expirado", "Cancelado", "Não confirmado", "Falhou", "Contingência"; empty for any other
// code.
std::string_view NomeDoStatus(int status);

// Plain record. Dates are local wall-clock times; zero dates and amount, empty texts and Status 0 at first.
class TkoTransacao
{
public:
    std::string PK; // GUID text
    std::string CodMeio;
    TDataHora DataHora;
    TkoMoeda Valor;
    std::string Comentario;
    std::string TxID;
    TDataHora DataExpiracao;
    std::string E2E;
    int Status = 0;
    std::string infoPagador;
    std::string CopiaECola;
    std::string qrCode;
    std::string Caixa;       // the counter that made it
    int Ambiente = 0;        // the environment of the method when the charge was made (domain/TkoAmbiente.h)
    TDataHora DataPagamento; // when the payment settled (counter's clock); zero until paid or when unknown
};

// Owning list of transactions in load order. Pointers taken from it die with Limpar or the list.
class TkoTransacoes
{
public:
    TkoTransacoes() = default;
    TkoTransacoes(const TkoTransacoes&) = delete;
    TkoTransacoes& operator=(const TkoTransacoes&) = delete;
    TkoTransacoes(TkoTransacoes&&) = default;
    TkoTransacoes& operator=(TkoTransacoes&&) = default;

    // The first transaction whose PK equals pk exactly; when none does, appends a new one with that PK
    // (blank or not) and returns it. Never nullptr.
    TkoTransacao* GetPK(const std::string& pk);
    int GetCount() const { return static_cast<int>(FItens.size()); }
    // Index from 0; throws std::out_of_range outside the list.
    TkoTransacao* GetIndice(int indice) const;
    // Takes ownership and appends; returns the record.
    TkoTransacao* Adicionar(std::unique_ptr<TkoTransacao> transacao);
    void Limpar() { FItens.clear(); }

    auto begin() const { return FItens.begin(); }
    auto end() const { return FItens.end(); }

private:
    std::vector<std::unique_ptr<TkoTransacao>> FItens;
};

} // namespace tecoro
