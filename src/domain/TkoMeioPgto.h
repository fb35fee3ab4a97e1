// A payment method (one merchant account at one PSP, with its credentials) and its owning list.
// Not thread-safe: each thread keeps its own list.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tecoro {

// PSP codes ("convenio"), compared exactly and in upper case.
inline constexpr std::string_view kConvenioBB = "BB";
inline constexpr std::string_view kConvenioSicoob = "SICOOB";
inline constexpr std::string_view kConvenioSicredi = "SICRED";
inline constexpr std::string_view kConvenioPagSeguro = "PAGSEG";
inline constexpr std::string_view kConvenioSantander = "SANTAN";
inline constexpr std::string_view kConvenioItau = "ITAU";

struct TkoConvenio
{
    std::string_view Codigo;
    std::string_view Descricao;
};
// The PSPs in the order the configuration screen offers them.
inline constexpr std::array<TkoConvenio, 6> kConvenios = {{{kConvenioBB, "Banco do Brasil"},
                                                           {kConvenioSicoob, "Sicoob"},
                                                           {kConvenioSicredi, "Sicredi"},
                                                           {kConvenioPagSeguro, "PagSeguro"},
                                                           {kConvenioSantander, "Santander"},
                                                           {kConvenioItau, "Itau"}}};

// Lifetime of a new charge in minutes, for a record made by the constructor and for a method created on the
// configuration screen; and the least lifetime ever used.
inline constexpr int kTimeOutPadrao = 7;
inline constexpr int kTimeOutNovoMeio = 60;
inline constexpr int kTimeOutMinimo = 5;

// Plain record; credential values are plain text in memory.
class TkoMeioPgto
{
public:
    std::string Cod; // GUID text
    std::string Descricao;
    std::string Convenio;
    std::string bb_ChavePIX;
    std::string bb_ClientID;
    std::string bb_ClientSecret;
    std::string PagSeguroChavePix;
    std::string PagSeguroClientID;
    std::string PagSeguroClientSecret;
    std::string PagSeguroArquivoChavePrivada;
    std::string PagSeguroCertificado;
    std::string SicrediChavePix;
    std::string SicrediClientID;
    std::string SicrediClientSecret;
    std::string SicrediArquivoChavePrivada;
    std::string SicrediCertificado;
    std::string SantanderChavePix;
    std::string SantanderConsumerKey;
    std::string SantanderConsumerSecret;
    std::string SantanderArquivoPFX;
    std::string SantanderSenhaPFX;
    std::string SicoobChavePix;
    std::string SicoobClientID;
    std::string SicoobArquivoChavePrivada;
    std::string SicoobArquivoCertificado;
    std::string ItauChavePix;
    std::string ItauClientID;
    std::string ItauClientSecret;
    std::string ItauArquivoChavePrivada;
    std::string ItauArquivoCertificado;
    int Ambiente = 0; // kAmbienteProducao, kAmbienteHomologacao or kAmbienteSandbox (domain/TkoAmbiente.h)

    // Minutes; the stored value when it is 5 or more, else 5.
    int GetTimeOut() const { return FTimeOut < kTimeOutMinimo ? kTimeOutMinimo : FTimeOut; }
    // Stores the value as given.
    void SetTimeOut(int minutos) { FTimeOut = minutos; }
    // The value as stored, before the minimum is applied.
    int TimeOutGravado() const { return FTimeOut; }

    // Same values in every field (a method saved again unchanged is equal to its old copy).
    bool operator==(const TkoMeioPgto&) const = default;

private:
    int FTimeOut = kTimeOutPadrao;
};

// Owning list of payment methods in load order. Pointers taken from it die with Limpar or the list.
class TkoMeios
{
public:
    TkoMeios() = default;
    TkoMeios(const TkoMeios&) = delete;
    TkoMeios& operator=(const TkoMeios&) = delete;
    TkoMeios(TkoMeios&&) = default;
    TkoMeios& operator=(TkoMeios&&) = default;

    // The first method whose Cod equals cod exactly. When none does and cod is not blank, appends a new
    // method with that Cod and returns it; a blank cod gives nullptr and leaves the list unchanged.
    TkoMeioPgto* GetCod(const std::string& cod);
    int GetCount() const { return static_cast<int>(FItens.size()); }
    // Index from 0; throws std::out_of_range outside the list.
    TkoMeioPgto* GetIndice(int indice) const;
    // Takes ownership and appends; returns the record.
    TkoMeioPgto* Adicionar(std::unique_ptr<TkoMeioPgto> meio);
    void Limpar() { FItens.clear(); }

    auto begin() const { return FItens.begin(); }
    auto end() const { return FItens.end(); }

private:
    std::vector<std::unique_ptr<TkoMeioPgto>> FItens;
};

} // namespace tecoro
