// A fresh PSP object's token request plus a charge creation (two HTTPS requests with mutual TLS) against
// the PSP simulator on loopback, next to plain libcurl sending the same two requests with the same
// certificates. Compare the two "real_time" figures.
#include "pix/TPSPSicoob.h"
#include "support/TkoTesteAmbiente.h"
#include "support/pki/TSimuladorPSP.h"

#include <benchmark/benchmark.h>

#include <curl/curl.h>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using namespace tecoro;

struct TAmbiente
{
    teste::TPastaTemporaria pasta;
    teste::TPKITeste pki{pasta.Caminho()};
    teste::TSimuladorPSP sim{"SICOOB", pki};
    // The trust set Tecoro's client uses: the system's authorities plus the test CA.
    std::string CAs = [this] {
        const std::string arquivo = pasta.Arquivo("todas-cas.pem");
        pasta.Escrever("todas-cas.pem", teste::TPKITeste::LerArquivo("/etc/ssl/certs/ca-certificates.crt") +
                                            teste::TPKITeste::LerArquivo(pki.ArquivoCA()));
        return arquivo;
    }();
};

TAmbiente& Ambiente()
{
    static TAmbiente a;
    return a;
}

const char* const kCorpoCob =
    R"({"calendario":{"expiracao":900},"valor":{"original":"25.50"},"chave":"123e4567-e89b-12d3-a456-426614174000"})";

void TecoroTokenECriacao(benchmark::State& state)
{
    TAmbiente& a = Ambiente();
    TPixCD pix;
    pix.Ambiente = TPixCDAmbiente::ambProducao;
    for (const auto& c : ChavesConfiguracaoPix()) {
        pix.Configuracao.*c.Campo = a.sim.URL();
    }
    pix.Configuracao.ArquivoCA = a.pki.ArquivoCA();
    for (auto _ : state) {
        TPSPSicoob psp;
        psp.SetClientID("cid");
        psp.SetArquivoCertificado(a.pki.ArquivoClienteCertificado());
        psp.SetArquivoChavePrivada(a.pki.ArquivoClienteChave());
        pix.SetPSP(&psp);
        auto& cob = psp.epCob().CobSolicitada;
        cob.valor.original = TkoMoeda::DeCentavos(2550);
        cob.calendario.expiracao = 900;
        cob.SetChave("123e4567-e89b-12d3-a456-426614174000");
        if (!psp.epCob().CriarCobrancaImediata()) {
            state.SkipWithError("criação recusada");
            break;
        }
        pix.SetPSP(nullptr);
    }
}
BENCHMARK(TecoroTokenECriacao)->Unit(benchmark::kMillisecond)->UseRealTime();

std::size_t Guardar(char* p, std::size_t n, std::size_t m, void* destino)
{
    static_cast<std::string*>(destino)->append(p, n * m);
    return n * m;
}

void CurlTokenECriacao(benchmark::State& state)
{
    TAmbiente& a = Ambiente();
    const std::string base = a.sim.URL();
    for (auto _ : state) {
        CURL* c = curl_easy_init();
        auto configurar = [&](const std::string& url, const std::string& corpo, curl_slist* cab,
                              std::string& resposta) {
            curl_easy_setopt(c, CURLOPT_URL, url.c_str());
            curl_easy_setopt(c, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
            // Full handshakes, as Tecoro's client makes them.
            curl_easy_setopt(c, CURLOPT_SSL_SESSIONID_CACHE, 0L);
            curl_easy_setopt(c, CURLOPT_CAINFO, a.CAs.c_str());
            curl_easy_setopt(c, CURLOPT_SSLCERT, a.pki.ArquivoClienteCertificado().c_str());
            curl_easy_setopt(c, CURLOPT_SSLKEY, a.pki.ArquivoClienteChave().c_str());
            curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(corpo.size()));
            curl_easy_setopt(c, CURLOPT_COPYPOSTFIELDS, corpo.c_str());
            curl_easy_setopt(c, CURLOPT_HTTPHEADER, cab);
            curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Guardar);
            curl_easy_setopt(c, CURLOPT_WRITEDATA, &resposta);
        };
        std::string token;
        curl_slist* cabToken = curl_slist_append(nullptr, "client_id: cid");
        const std::string form = "grant_type=client_credentials&client_id=cid&scope=cob.read%20cob.write%20pix.read%"
                                 "20pix.write%20cobv.read%20cobv.write";
        configurar(base + "/auth/realms/cooperado/protocol/openid-connect/token", form, cabToken, token);
        curl_easy_perform(c);
        const auto j = nlohmann::json::parse(token);
        std::string cobResposta;
        curl_slist* cab = curl_slist_append(nullptr, ("Authorization: Bearer " + j.value("access_token", "")).c_str());
        cab = curl_slist_append(cab, "Content-Type: application/json");
        cab = curl_slist_append(cab, "client_id: cid");
        configurar(base + "/pix/api/v2/cob", kCorpoCob, cab, cobResposta);
        curl_easy_perform(c);
        long status = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
        curl_slist_free_all(cabToken);
        curl_slist_free_all(cab);
        curl_easy_cleanup(c);
        if (status != 201) {
            state.SkipWithError("curl: criação recusada");
            break;
        }
    }
}
BENCHMARK(CurlTokenECriacao)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
