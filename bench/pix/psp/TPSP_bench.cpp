// A cold round (a token request plus a charge creation, two HTTPS requests with mutual TLS, no token and no
// connection kept from before) against the PSP simulator on loopback, three ways in the same run, alternating:
// - tecoro: a fresh PSP object of a method whose kept client holds the client certificate and key as read, as the
//   window's and the monitor's warm services do;
// - curl: plain libcurl sending the same two requests, given what Tecoro's client has: the trusted authorities built
//   once, the client certificate and key read once, HTTP/1.1, no TLS session cache;
// - apertos: the bare TLS handshakes with mutual TLS that the round needs (as many as libcurl's round opened
//   connections), on an OpenSSL context built once, without HTTP.
// Figures: the mean milliseconds of each and the ratios tecoro/apertos and tecoro/curl. Under callgrind
// (scripts/bench-instrucoes.sh) each arm's instructions are dumped apart, for the same ratios in instructions.
#include "pix/TPSPSicoob.h"
#include "support/TkoTesteAmbiente.h"
#include "support/pki/TSimuladorPSP.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <chrono>
#include <curl/curl.h>
#include <memory>
#include <netinet/in.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <valgrind/callgrind.h>

namespace {

using namespace tecoro;
using Relogio = std::chrono::steady_clock;

struct TAmbiente
{
    teste::TPastaTemporaria pasta;
    teste::TPKITeste pki{pasta.Caminho()};
    teste::TSimuladorPSP sim{"SICOOB", pki};
    int Porta = [this] {
        const std::string url = sim.URL(); // https://127.0.0.1:PORT[/base]
        const auto p = url.rfind(':');
        return std::stoi(url.substr(p + 1));
    }();
    // The authorities Tecoro's client trusts (the system's plus the test CA), built once, as Tecoro builds them.
    X509_STORE* Autoridades = [this] {
        X509_STORE* s = X509_STORE_new();
        X509_STORE_set_default_paths(s);
        X509_STORE_load_file(s, pki.ArquivoCA().c_str());
        return s;
    }();
    // The client certificate and key, read once.
    X509* Certificado = [this] {
        BIO* b = BIO_new_file(pki.ArquivoClienteCertificado().c_str(), "r");
        X509* c = PEM_read_bio_X509(b, nullptr, nullptr, nullptr);
        BIO_free(b);
        return c;
    }();
    EVP_PKEY* Chave = [this] {
        BIO* b = BIO_new_file(pki.ArquivoClienteChave().c_str(), "r");
        EVP_PKEY* k = PEM_read_bio_PrivateKey(b, nullptr, nullptr, nullptr);
        BIO_free(b);
        return k;
    }();
    // The bare handshakes' context, made once.
    SSL_CTX* Contexto = [this] {
        SSL_CTX* c = SSL_CTX_new(TLS_client_method());
        SSL_CTX_set1_cert_store(c, Autoridades);
        SSL_CTX_use_certificate(c, Certificado);
        SSL_CTX_use_PrivateKey(c, Chave);
        SSL_CTX_set_verify(c, SSL_VERIFY_PEER, nullptr);
        SSL_CTX_set_session_cache_mode(c, SSL_SESS_CACHE_OFF);
        return c;
    }();
};

TAmbiente& Ambiente()
{
    static TAmbiente a;
    return a;
}

const char* const kCorpoCob =
    R"({"calendario":{"expiracao":900},"valor":{"original":"25.50"},"chave":"123e4567-e89b-12d3-a456-426614174000"})";

void ConfigurarPix(TPixCD& pix)
{
    TAmbiente& a = Ambiente();
    pix.Ambiente = TPixCDAmbiente::ambProducao;
    for (const auto& c : ChavesConfiguracaoPix()) {
        pix.Configuracao.*c.Campo = a.sim.URL();
    }
    pix.Configuracao.ArquivoCA = a.pki.ArquivoCA();
}

// One round of a fresh PSP object of the method; false when the charge was refused.
__attribute__((noinline)) bool RodadaTecoro(TPixCD& pix)
{
    TAmbiente& a = Ambiente();
    TPSPSicoob psp;
    psp.SetClientID("cid");
    psp.SetArquivoCertificado(a.pki.ArquivoClienteCertificado());
    psp.SetArquivoChavePrivada(a.pki.ArquivoClienteChave());
    pix.SetPSP(&psp);
    auto& cob = psp.epCob().CobSolicitada;
    cob.valor.original = TkoMoeda::DeCentavos(2550);
    cob.calendario.expiracao = 900;
    cob.SetChave("123e4567-e89b-12d3-a456-426614174000");
    const bool ok = psp.epCob().CriarCobrancaImediata();
    pix.SetPSP(nullptr);
    return ok;
}

std::size_t Guardar(char* p, std::size_t n, std::size_t m, void* destino)
{
    static_cast<std::string*>(destino)->append(p, n * m);
    return n * m;
}

CURLcode PrepararContextoCurl(CURL*, void* sslctx, void*)
{
    TAmbiente& a = Ambiente();
    auto* ctx = static_cast<SSL_CTX*>(sslctx);
    SSL_CTX_set1_cert_store(ctx, a.Autoridades);
    SSL_CTX_use_certificate(ctx, a.Certificado);
    SSL_CTX_use_PrivateKey(ctx, a.Chave);
    return CURLE_OK;
}

// The same round by libcurl on a fresh handle; answers the connections it opened, or -1 when the charge was refused.
__attribute__((noinline)) long RodadaCurl()
{
    TAmbiente& a = Ambiente();
    const std::string base = a.sim.URL();
    CURL* c = curl_easy_init();
    long conexoes = 0;
    auto enviar = [&](const std::string& url, const std::string& corpo, curl_slist* cab, std::string& resposta) {
        curl_easy_setopt(c, CURLOPT_URL, url.c_str());
        curl_easy_setopt(c, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
        curl_easy_setopt(c, CURLOPT_SSL_SESSIONID_CACHE, 0L);
        curl_easy_setopt(c, CURLOPT_CAINFO, nullptr);
        curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
        curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, PrepararContextoCurl);
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(corpo.size()));
        curl_easy_setopt(c, CURLOPT_COPYPOSTFIELDS, corpo.c_str());
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, cab);
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Guardar);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &resposta);
        curl_easy_perform(c);
        long novas = 0;
        curl_easy_getinfo(c, CURLINFO_NUM_CONNECTS, &novas);
        conexoes += novas;
    };
    std::string token;
    curl_slist* cabToken = curl_slist_append(nullptr, "client_id: cid");
    const std::string form = "grant_type=client_credentials&client_id=cid&scope=cob.read%20cob.write%20pix.read%"
                             "20pix.write%20cobv.read%20cobv.write";
    enviar(base + "/auth/realms/cooperado/protocol/openid-connect/token", form, cabToken, token);
    const auto j = nlohmann::json::parse(token, nullptr, false);
    std::string cobResposta;
    curl_slist* cab = curl_slist_append(
        nullptr, ("Authorization: Bearer " + (j.is_object() ? j.value("access_token", "") : "")).c_str());
    cab = curl_slist_append(cab, "Content-Type: application/json");
    cab = curl_slist_append(cab, "client_id: cid");
    enviar(base + "/pix/api/v2/cob", kCorpoCob, cab, cobResposta);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(cabToken);
    curl_slist_free_all(cab);
    curl_easy_cleanup(c);
    return status == 201 ? conexoes : -1;
}

// n full handshakes with mutual TLS, each on a new connection closed at once; false when one failed.
__attribute__((noinline)) bool ApertosDeMao(long n)
{
    TAmbiente& a = Ambiente();
    bool ok = true;
    for (long i = 0; i < n; ++i) {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in end{};
        end.sin_family = AF_INET;
        end.sin_port = htons(static_cast<std::uint16_t>(a.Porta));
        end.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        SSL* ssl = nullptr;
        if (::connect(s, reinterpret_cast<sockaddr*>(&end), sizeof end) == 0) {
            ssl = SSL_new(a.Contexto);
            X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), "127.0.0.1");
            SSL_set_fd(ssl, s);
            ok = ok && SSL_connect(ssl) == 1;
            SSL_shutdown(ssl);
            SSL_free(ssl);
        }
        else {
            ok = false;
        }
        ::close(s);
    }
    return ok;
}

double Ms(Relogio::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

void BM_RodadaFria(benchmark::State& state)
{
    TAmbiente& a = Ambiente();
    TPixCD pix;
    ConfigurarPix(pix);
    // The method's kept client: connected once, it holds the credentials as read while the method stays the same.
    TPSPSicoob metodo;
    metodo.SetClientID("cid");
    metodo.SetArquivoCertificado(a.pki.ArquivoClienteCertificado());
    metodo.SetArquivoChavePrivada(a.pki.ArquivoClienteChave());
    TPixCD pixMetodo;
    ConfigurarPix(pixMetodo);
    pixMetodo.SetPSP(&metodo);
    metodo.VerificarAutenticacao();
    const long conexoes = RodadaCurl();
    if (conexoes <= 0 || !RodadaTecoro(pix) || !ApertosDeMao(conexoes)) {
        state.SkipWithError("a rodada não se completou");
        return;
    }
    double tecoro = 0, curl = 0, apertos = 0;
    int n = 0;
    for (auto _ : state) {
        CALLGRIND_ZERO_STATS;
        auto inicio = Relogio::now();
        const bool ok = RodadaTecoro(pix);
        const double ms = Ms(Relogio::now() - inicio);
        CALLGRIND_DUMP_STATS_AT("tecoro");
        inicio = Relogio::now();
        const long c = RodadaCurl();
        curl += Ms(Relogio::now() - inicio);
        CALLGRIND_DUMP_STATS_AT("curl");
        inicio = Relogio::now();
        const bool bare = ApertosDeMao(conexoes);
        apertos += Ms(Relogio::now() - inicio);
        CALLGRIND_DUMP_STATS_AT("apertos");
        if (!ok || c != conexoes || !bare) {
            state.SkipWithError("a rodada não se completou");
            break;
        }
        tecoro += ms;
        ++n;
        state.SetIterationTime(ms / 1000.0);
    }
    pixMetodo.SetPSP(nullptr);
    if (n > 0) {
        state.counters["conexoes"] = static_cast<double>(conexoes);
        state.counters["tecoro_ms"] = tecoro / n;
        state.counters["curl_ms"] = curl / n;
        state.counters["apertos_ms"] = apertos / n;
        state.counters["razao_apertos"] = tecoro / apertos;
        state.counters["razao_curl"] = tecoro / curl;
    }
}
// Under callgrind every instruction costs fifty: a few rounds are enough there.
int Rodadas()
{
    return RUNNING_ON_VALGRIND ? 5 : 40;
}
BENCHMARK(BM_RodadaFria)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Rodadas());

} // namespace
