/*
 * Times the two Pix text formats: parsing a PSP's consult answer into TPIXCobCompleta, and
 * building a dynamic BR Code string with TPIXQRCodeDinamico. Both inputs are fixed, so every
 * iteration does the same work.
 */
#include "pix/TBRCode.h"
#include "pix/TPIXCob.h"

#include <benchmark/benchmark.h>

namespace {

using namespace tecoro;

// A paid charge as a PSP answers a consult: one payment with its components.
const char* const kCobCompleta =
    R"({"calendario":{"criacao":"2026-12-13T10:15:00.358-03:00","expiracao":900},)"
    R"("txid":"7978c0c97ea847e78e8849634473c1f1","revisao":0,)"
    R"("loc":{"id":789,"location":"pix.example.com/qr/v2/9d36b84fc70b478fb95c12729b90ca25","tipoCob":"cob",)"
    R"("criacao":"2026-12-13T10:15:00.358Z"},)"
    R"("location":"pix.example.com/qr/v2/9d36b84fc70b478fb95c12729b90ca25","status":"CONCLUIDA",)"
    R"("valor":{"original":"25.50"},"chave":"123e4567-e89b-12d3-a456-426614174000",)"
    R"("infoAdicionais":[{"nome":"comentario","valor":"Mesa 12"}],)"
    R"("pixCopiaECola":"00020101021226720014br.gov.bcb.pix2550pix.example.com/qr/v2/9d36b84fc70b478fb95c12729b90ca255204000053039865802BR5912LOJA EXEMPLO6009SAO PAULO62070503***6304ABCD",)"
    R"("pix":[{"endToEndId":"E1234567820261213101500000000001","txid":"7978c0c97ea847e78e8849634473c1f1",)"
    R"("valor":"25.50","componentesValor":{"original":{"valor":"25.50"}},)"
    R"("chave":"123e4567-e89b-12d3-a456-426614174000","horario":"2026-12-13T10:16:03.120-03:00",)"
    R"("infoPagador":"Obrigado"}]})";

void LerCobCompleta(benchmark::State& state)
{
    // One object reused across iterations: each AsJSON reads into the same instance, and reading
    // pix.Count keeps the parse from being optimized away.
    TPIXCobCompleta cob;
    for (auto _ : state) {
        cob.AsJSON(kCobCompleta);
        benchmark::DoNotOptimize(cob.pix.Count());
    }
}
BENCHMARK(LerCobCompleta);

void GerarBRCodeDinamico(benchmark::State& state)
{
    for (auto _ : state) {
        // Built inside the loop, so each timing covers the object's construction and setters as
        // well as AsString.
        TPIXQRCodeDinamico qr;
        qr.SetMerchantName("Padaria São João Ltda");
        qr.SetMerchantCity("São Paulo");
        qr.SetPostalCode("01310-100");
        qr.SetURL("https://pix.example.com/qr/v2/9d36b84fc70b478fb95c12729b90ca25");
        // 2550 cents, that is 25.50, the same amount as the charge read above.
        qr.SetTransactionAmount(TkoMoeda::DeCentavos(2550));
        benchmark::DoNotOptimize(qr.AsString());
    }
}
BENCHMARK(GerarBRCodeDinamico);

} // namespace
