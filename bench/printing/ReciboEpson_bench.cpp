// The payment receipt (twelve template lines with the payment block and a QR code) on the Epson model.
#include "printing/TPosPrinter.h"

#include <benchmark/benchmark.h>

namespace {

// The receipt as one template string: tags in angle brackets around the text, with the QR payload
// between the qrcode tags, parsed again on every print.
const char* const kRecibo =
    "</zera></ce><a><e></fn>PIX</e></a>\n"
    "</ce></linha_dupla>\n"
    "<n>Padaria e Confeitaria São João</n>\n"
    "</ae>  Data/Hora: 13/12/26 10:00:00\n"
    "</ae>  Expira...: 13/12/26 10:30:00\n"
    "</ce></linha_dupla>\n"
    "</ce><a>Comprovante Pgto</a>\n"
    "</ae>  TxID.: 7d1f0c2a9b8e4f6a8c3d5e7f9a1b2c3d\n"
    "</ae>  E2e..: E1234567820261213100000abcdefghij\n"
    "</ce></linha_dupla>\n"
    "<e><a>R$ 1.234,56</a></e>\n"
    "<a>  Pedido 4521 - balcão</a>\n"
    "<qrcode_error>0</qrcode_error><qrcode>00020101021226850014br.gov.bcb.pix2563qrpix.example.com.br/qr/v2/"
    "cobv/9d36b84f-c70b-478f-b95c-12729b90ca255204000053039865802BR5925PADARIA E CONFEITARIA SAO6009SAO "
    "PAULO62070503***63041D3D</qrcode></ce>tecoro.com.br\n"
    "\n"
    "</corte_parcial>";

void TraduzirReciboEpson(benchmark::State& estado)
{
    // The printer is configured and activated once, outside the timed loop, so each iteration
    // measures only SetBufferTexto and Imprimir.
    tecoro::TPosPrinter p;
    p.SetModelo(tecoro::TPosPrinterModelo::ppEscPosEpson);
    p.SetPorta("NULL");
    p.ConfigQRCode.SetTipo(2);
    p.ConfigQRCode.SetLarguraModulo(8);
    p.Ativar();
    for (auto _ : estado) {
        p.SetBufferTexto(kRecibo);
        p.Imprimir();
        // Resets FonteStatus to a default-constructed value after each print, so every iteration
        // starts from the same state instead of the one the previous receipt left.
        p.FonteStatus = {};
    }
}
BENCHMARK(TraduzirReciboEpson)->Unit(benchmark::kMicrosecond);

// The whole print as the receipt does it: a new component, activation, print and release.
void ImprimirReciboComComponenteNovo(benchmark::State& estado)
{
    for (auto _ : estado) {
        // Everything is built inside the loop, so the time here also covers construction,
        // configuration, Ativar, Desativar and destruction; subtracting TraduzirReciboEpson gives
        // that overhead.
        tecoro::TPosPrinter p;
        p.SetModelo(tecoro::TPosPrinterModelo::ppEscPosEpson);
        p.SetPorta("NULL");
        p.ConfigQRCode.SetTipo(2);
        p.ConfigQRCode.SetLarguraModulo(8);
        p.Ativar();
        p.SetBufferTexto(kRecibo);
        p.Imprimir();
        p.Desativar();
    }
}
BENCHMARK(ImprimirReciboComComponenteNovo)->Unit(benchmark::kMicrosecond);

} // namespace
