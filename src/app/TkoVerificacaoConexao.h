// The check behind "Testar conexão": one object walks a payment method's layers in order (configuration, name,
// TCP, the bank's certificate, the client's, token, scopes, a read and the PIX key) and records each one's
// outcome. One check per object, on the calling thread.
#pragma once

#include "app/TkoTesteConexao.h"
#include "domain/TkoAmbiente.h"
#include "domain/TkoMeioPgto.h"
#include "pix/THttpCliente.h"
#include "pix/THttpEtapas.h"
#include "pix/TValidadeCertificado.h"

#include <string>

namespace tecoro {

class TkoVerificacaoConexao
{
public:
    TkoVerificacaoConexao(const TkoMeioPgto& meio, int tempoLimiteMs) : FMeio(meio), FTempoLimite(tempoLimiteMs)
    {
        // A method in the bank's test environment says so: its hosts and credentials are not production's.
        FResultado.Meio = meio.Descricao + " (" + meio.Convenio +
                          (EmHomologacao(meio.Ambiente) ? ", " + std::string(NomeDoAmbiente(meio.Ambiente)) : "") + ")";
    }

    TkoResultadoConexao Executar();

private:
    void Registrar(TkoCamadaConexao c, TkoSituacaoEtapa s, std::string texto, long long ms = -1)
    {
        FResultado.Etapas.push_back({c, s, std::move(texto), ms});
    }
    void Ok(TkoCamadaConexao c, std::string texto, long long ms = -1)
    {
        Registrar(c, TkoSituacaoEtapa::seOk, std::move(texto), ms);
    }
    void Falhou(TkoCamadaConexao c, std::string texto, long long ms = -1)
    {
        Registrar(c, TkoSituacaoEtapa::seFalhou, std::move(texto), ms);
    }
    // Layers 1 to 3 from the token request's transfer, up to (not including) the failed one.
    void CamadasDaConexao(const THttpCliente& http, TkoCamadaConexao ate, const std::string& host);
    // Layer 4: our own files first (they say more than the bank's refusal), then the handshake.
    bool CamadaCertificado(const THttpCliente& http, const std::string& host, bool falhouNaNegociacao);
    void CamadaToken(const THttpCliente& http, const std::string& erro, const std::string& host);

    const TkoMeioPgto& FMeio;
    const int FTempoLimite;
    TkoResultadoConexao FResultado;
    bool FTemCertificado = false;
    TLeituraCertificado FLeitura;
    long long FMsLeitura = 0;
    THttpEtapas FEtapas; // of the token request
};

} // namespace tecoro
