/*
 * Provides the pieces of contingency selling. SemContatoComOBanco and ContingenciaPermitida tell
 * whether a contingency QR may be offered. CriarContingencia uses ChavePixDoMeio and
 * NovaReferenciaContingencia to turn a charge into a static QR of the method's key with a fresh
 * reference as TxID, then stores it. ProcurarContingencia later searches the bank's listing of
 * received payments, or the demonstration one, for that reference.
 */
#include "app/TkoContingencia.h"

#include "app/TkoListagemPix.h"
#include "domain/TkoExcecao.h"
#include "domain/TkoMeioPgto.h"
#include "domain/TkoRelogio.h"
#include "domain/TkoUtil.h"
#include "pix/TPIXQRCodeEstatico.h"
#include "storage/TkoConfig.h"
#include "storage/TkoSQLite.h"

#include <chrono>
#include <random>

namespace tecoro {

bool SemContatoComOBanco(TFalhaTransporte falha)
{
    switch (falha) {
    case TFalhaTransporte::ftEnderecoDesconhecido:
    case TFalhaTransporte::ftConexaoRecusada:
    case TFalhaTransporte::ftSemRota:
    case TFalhaTransporte::ftSemConexao:
    case TFalhaTransporte::ftTempoConexao:
    case TFalhaTransporte::ftTempoNegociacao:
    case TFalhaTransporte::ftServidorNaoConfiavel:
    case TFalhaTransporte::ftCertificadoClienteRecusado:
    case TFalhaTransporte::ftCertificadoClienteVencido:
    case TFalhaTransporte::ftTLS:
        return true;
    default:
        // An answer, a time-out after the request was sent, a broken connection: the bank may have the charge.
        return false;
    }
}

bool ContingenciaPermitida()
{
    // The comparison is exact: any other value, "nao" in lower case included, allows contingency.
    return LerConfig(config::wContingencia) != "NAO";
}

std::string NovaReferenciaContingencia()
{
    static constexpr char kLetras[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    // There is one generator per thread, seeded once, so concurrent callers share no state.
    thread_local std::mt19937 gerador{std::random_device{}()};
    // sizeof counts the terminating NUL, so size minus 2 is the index of the last letter.
    std::uniform_int_distribution<int> sorteio(0, static_cast<int>(sizeof kLetras) - 2);
    // References made in the same second differ only in the eight drawn characters.
    std::string r = "CTG" + Agora().Formatar("yyyymmddhhnnss");
    for (int i = 0; i < 8; ++i) {
        r += kLetras[sorteio(gerador)];
    }
    return r;
}

std::string ChavePixDoMeio(const TkoMeioPgto& m)
{
    // A convênio not listed here yields an empty key, which makes CriarContingencia throw.
    if (m.Convenio == kConvenioBB) {
        return m.bb_ChavePIX;
    }
    if (m.Convenio == kConvenioPagSeguro) {
        return m.PagSeguroChavePix;
    }
    if (m.Convenio == kConvenioSicredi) {
        return m.SicrediChavePix;
    }
    if (m.Convenio == kConvenioSantander) {
        return m.SantanderChavePix;
    }
    if (m.Convenio == kConvenioSicoob) {
        return m.SicoobChavePix;
    }
    if (m.Convenio == kConvenioItau) {
        return m.ItauChavePix;
    }
    return {};
}

void CriarContingencia(const TkoMeioPgto& meio, const std::string& nome, const std::string& cidade, TkoTransacao& t)
{
    const std::string chave = Aparar(ChavePixDoMeio(meio));
    if (chave.empty()) {
        throw ETecoro("O meio de pagamento " + meio.Descricao +
                      " não tem chave PIX: não há como fazer o QR de "
                      "contingência.");
    }
    TPIXQRCodeEstatico qr;
    // A failure after TxID is set leaves the new reference in t, although nothing is stored.
    try {
        qr.SetChave(chave);
        qr.SetTransactionAmount(t.Valor);
        qr.SetMerchantName(Aparar(nome).empty() ? std::string("TECORO") : nome);
        qr.SetMerchantCity(Aparar(cidade).empty() ? std::string("BRASIL") : cidade);
        t.TxID = NovaReferenciaContingencia();
        qr.SetReferencia(t.TxID);
        t.CopiaECola = qr.AsString();
    }
    catch (const std::exception& e) {
        throw ETecoro(std::string("Não foi possível montar o QR de contingência: ") + e.what());
    }
    t.qrCode = t.CopiaECola;
    // Expiry is the charge's time plus the method's time-out in minutes.
    t.DataExpiracao = t.DataHora.IncMinutos(meio.GetTimeOut());
    t.Status = kStatusContingencia;
    // Payment details are cleared so that none from an earlier state of t is stored with the new
    // charge.
    t.E2E.clear();
    t.infoPagador.clear();
    TkoSQLite().GravarTransacao(t);
}

TkoListagem ProcurarContingencia(const TkoTransacao& t, TkoServicoCobranca* servico, std::optional<TkoPixBanco>& achado,
                                 std::string& motivo)
{
    // The outputs are reset first, so any early return leaves achado empty.
    achado.reset();
    motivo.clear();
    std::vector<TkoPixBanco> pix;
    // A margin on both sides: the bank stamps the payment with its own clock.
    const auto margem = std::chrono::hours(1);
    const TDataHora inicio = t.DataHora - margem;
    // For a charge made at 14:00 and searched at 14:20, the listing runs from 13:00 to 15:20.
    const TDataHora fim = Agora() + margem;
    TkoListagem r;
    if (servico == nullptr) {
        r = ListarPixDemonstracao(inicio, fim, pix, motivo);
    }
    else {
        servico->Reiniciar();
        r = servico->ListarPix(inicio, fim, pix);
        motivo = servico->Motivo;
    }
    if (r != TkoListagem::lsFeita) {
        return r;
    }
    // The first payment carrying the reference wins and is moved out of the listing.
    for (auto& p : pix) {
        if (p.TxID == t.TxID) {
            achado = std::move(p);
            break;
        }
    }
    return r;
}

} // namespace tecoro
