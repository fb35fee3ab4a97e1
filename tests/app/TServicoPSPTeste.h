// One PSP behind the simulator for the charge service and creation tests: "config.ini" pointing every PSP's
// hosts at it and a payment method with credentials for it, in a fresh program folder.
#pragma once

#include "app/TkoPixDinCriarCobranca.h"
#include "domain/TkoClients.h"
#include "domain/TkoMeioPgto.h"
#include "domain/TkoTabela.h"
#include "storage/TkoSQLite.h"
#include "support/TkoTesteAmbiente.h"
#include "support/pki/TSimuladorPSP.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace tecoro::teste {

const std::string kChave = "123e4567-e89b-42d3-a456-426614174000";

// One PSP behind the simulator, "config.ini" pointing its hosts at it, and a payment method for it.
class TServicoPSPTeste : public testing::TestWithParam<const char*>
{
protected:
    void Iniciar(const std::string& convenio)
    {
        FSimulador = std::make_unique<TSimuladorPSP>(convenio, FPKI);
        const std::string url = FSimulador->URL();
        const std::string secure = "https://secure.localhost:" + std::to_string(FSimulador->Porta());
        std::ofstream(FPasta.Arquivo("config.ini"))
            << "[PSP]\r\nArquivoCA=" << FPKI.ArquivoCA() << "\r\nBBOAuth=" << url << "\r\nBBApi=" << url
            << "\r\nItauToken=" << url << "\r\nItauApi=" << url << "\r\nSantander=" << url << "\r\nSicredi=" << url
            << "\r\nSicoobAuth=" << url << "\r\nSicoobApi=" << url << "\r\nPagSeguro="
            << secure
            // Monitors here run many times faster than at the counter: the budget a minute grows to match.
            << "\r\nRequisicoesPorMinuto=100000\r\n";
        FMeio.Cod = kCodMeio;
        FMeio.Descricao = convenio;
        FMeio.Convenio = convenio;
        FMeio.SetTimeOut(3);
        const std::string cert = FPKI.ArquivoClienteCertificado(), chave = FPKI.ArquivoClienteChave();
        FMeio.bb_ChavePIX = FMeio.PagSeguroChavePix = FMeio.SicrediChavePix = FMeio.SantanderChavePix =
            FMeio.SicoobChavePix = FMeio.ItauChavePix = kChave;
        FMeio.bb_ClientID = FMeio.PagSeguroClientID = FMeio.SicrediClientID = FMeio.SantanderConsumerKey =
            FMeio.SicoobClientID = FMeio.ItauClientID = "cliente";
        FMeio.bb_ClientSecret = FMeio.PagSeguroClientSecret = FMeio.SicrediClientSecret =
            FMeio.SantanderConsumerSecret = FMeio.ItauClientSecret = "segredo";
        FMeio.PagSeguroCertificado = FMeio.SicrediCertificado = FMeio.SicoobArquivoCertificado =
            FMeio.ItauArquivoCertificado = cert;
        FMeio.PagSeguroArquivoChavePrivada = FMeio.SicrediArquivoChavePrivada = FMeio.SicoobArquivoChavePrivada =
            FMeio.ItauArquivoChavePrivada = chave;
        FMeio.SantanderArquivoPFX = FPKI.ArquivoClientePFX();
        FMeio.SantanderSenhaPFX = TPKITeste::SenhaPFX();
    }
    std::unique_ptr<TkoPixDinCriarCobranca> Servico(const std::string& txid = "")
    {
        auto s = std::make_unique<TkoPixDinCriarCobranca>();
        s->MeioDePagamento = &FMeio;
        s->Recebedor_Nome = "Padaria Pão Quente";
        s->Recebedor_Cidade = "São Paulo";
        s->Valor = TkoMoeda::DeCentavos(1234);
        s->SetComentario("Café com ç");
        s->TxID = txid;
        return s;
    }
    // A Sicredi method "m" with credentials for the simulator, stored so the monitor and child programs find it.
    void GravarMeioSicredi(int timeoutSegundos = 10)
    {
        auto meios = TkoClients::CriaCliMeioPgto();
        meios->Append();
        meios->FieldByName("cod").SetAsString("m");
        meios->FieldByName("descricao").SetAsString("Sicredi");
        meios->FieldByName("convenio").SetAsString("SICRED");
        meios->FieldByName("sicrediChavePIX").SetAsString(kChave);
        meios->FieldByName("sicrediClientID").SetAsString("cliente");
        meios->FieldByName("sicrediClientSecret").SetAsString("segredo");
        meios->FieldByName("sicrediArquivoChavePrivada").SetAsString(FPKI.ArquivoClienteChave());
        meios->FieldByName("sicrediCertificado").SetAsString(FPKI.ArquivoClienteCertificado());
        meios->FieldByName("timeout").SetAsInteger(timeoutSegundos);
        meios->Post();
        TkoSQLite().GravarMeioPgto(*meios);
    }
    std::vector<TRequisicaoSimulador> Requisicoes(const std::string& metodo, const std::string& trecho)
    {
        std::vector<TRequisicaoSimulador> r;
        for (auto& q : FSimulador->Requisicoes()) {
            if (q.Metodo == metodo && q.Caminho.find(trecho) != std::string::npos) {
                r.push_back(q);
            }
        }
        return r;
    }

    // The method's code, as the tests' charges name it.
    inline static const std::string kCodMeio = "m";
    TPastaTemporaria FPasta;
    TPKITeste FPKI{FPasta.Caminho()};
    std::unique_ptr<TSimuladorPSP> FSimulador;
    TkoMeioPgto FMeio;
};

} // namespace tecoro::teste
