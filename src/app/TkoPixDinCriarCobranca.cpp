/*
 * Drives a PSP's PIX charge API for one payment method. It builds and caches the matching PSP
 * object, creates immediate charges without asking twice when the outcome is unknown, looks them
 * up, cancels them, and lists charges and received PIX page by page. ConfigurarPSP runs before
 * each request and rebuilds the PSP only when the method or the [PSP] settings changed, so the
 * token and connection are kept between calls. Results are dsCriada, dsRecusada or dsIncerta with
 * Motivo, and dsIncerta stands for any case where the request may have reached the PSP. Instances
 * come from per-thread warm services keyed by method code, or fresh from a factory.
 */
#include "app/TkoPixDinCriarCobranca.h"

#include "app/TkoConsultaCobranca.h"
#include "app/TkoHoraDoBalcao.h"
#include "app/TkoPixRecebidos.h"
#include "app/TkoTesteConexao.h"
#include "domain/TkoAmbiente.h"
#include "domain/TkoAvisos.h"
#include "domain/TkoExcecao.h"
#include "domain/TkoMeioPgto.h"
#include "domain/TkoUtil.h"
#include "pix/THttpCliente.h"
#include "pix/TPSPBancoDoBrasil.h"
#include "pix/TPSPItau.h"
#include "pix/TPSPPagSeguro.h"
#include "pix/TPSPSantander.h"
#include "pix/TPSPSicoob.h"
#include "pix/TPSPSicredi.h"
#include "pix/TPixCD.h"
#include "pix/TPixUtil.h"
#include "platform/TkoPlataforma.h"
#include "storage/TkoConfig.h"
#include "storage/TkoIni.h"

#include <map>
#include <set>

namespace tecoro {

namespace {

// The client credentials and the certificate files, as every PSP that authenticates with a client certificate
// takes them.
void DefinirCredenciais(TPSPComCertificado& psp, const std::string& clientID, const std::string& clientSecret,
                        const std::string& chavePrivada, const std::string& certificado)
{
    psp.SetClientID(clientID);
    psp.SetClientSecret(clientSecret);
    psp.SetArquivoChavePrivada(chavePrivada);
    psp.SetArquivoCertificado(certificado);
}

} // namespace

// Settings are read at construction, so a new service starts with the current [PSP] values.
TkoPixDinCriarCobranca::TkoPixDinCriarCobranca() : FPixCD(std::make_unique<TPixCD>())
{
    LerConfiguracao();
}

void TkoPixDinCriarCobranca::LerConfiguracao()
{
    // When wLog is SIM, logging runs at level 4 into logPix.txt beside the program. Otherwise it
    // runs at level 1 with no file.
    const bool log = LerConfig(config::wLog) == "SIM";
    FPixCD->ArqLOG = log ? PastaDoPrograma() + "logPix.txt" : std::string();
    FPixCD->NivelLog = log ? 4 : 1;
    const TkoIni ini(ArquivoConfig());
    const TPixConfiguracao padrao;
    // Each key from ChavesConfiguracaoPix is written into Configuracao through its member pointer,
    // falling back to the value of a default-built TPixConfiguracao. ConfigurarPSP compares the
    // result with the applied settings to decide whether to rebuild.
    for (const auto& chave : ChavesConfiguracaoPix()) {
        FPixCD->Configuracao.*chave.Campo = ini.LerString("PSP", chave.Chave, padrao.*chave.Campo);
    }
}

void TkoPixDinCriarCobranca::Reiniciar()
{
    // Resets a reused warm service to a new charge's state. FPSP and FMeioAplicado are kept, so
    // the next ConfigurarPSP can reuse the token. The settings are read again, so an edited file
    // is noticed.
    TkoServicoCobranca::Reiniciar();
    Valor = TkoMoeda();
    FComentario.clear();
    CopiaECola.clear();
    qrCode.clear();
    Recebedor_Nome.clear();
    Recebedor_Cidade.clear();
    TempoLimiteCriacao = 10000;
    SemBRCode = false;
    LerConfiguracao();
}

TkoPixDinCriarCobranca::~TkoPixDinCriarCobranca()
{
    // The PSP object is detached from FPixCD before the members are destroyed, so FPixCD holds no
    // pointer to it.
    if (FPSP) {
        FPixCD->SetPSP(nullptr);
    }
}

void TkoPixDinCriarCobranca::SetComentario(const std::string& v)
{
    // Accents are stripped once here, before the comment is sent as infoAdicionais.
    FComentario = RemoverAcentos(v);
}

// Maps the method's environment code to the PIX environment. Every non-test environment is
// production, whatever the convenio.
TPixCDAmbiente AmbienteDoPix(int ambiente, const std::string& convenio)
{
    if (!EmHomologacao(ambiente)) {
        return TPixCDAmbiente::ambProducao;
    }
    // Santander alone has two test hosts: its pre-production, and the sandbox that takes the test address.
    if (convenio == kConvenioSantander) {
        return ambiente == kAmbienteSandbox ? TPixCDAmbiente::ambTeste : TPixCDAmbiente::ambPreProducao;
    }
    return TPixCDAmbiente::ambTeste;
}

void TkoPixDinCriarCobranca::ConfigurarPSP()
{
    if (MeioDePagamento == nullptr) {
        throw ETecoro("Meio de pagamento não informado em TkoPixDinCriarCobranca");
    }
    FPixCD->Ambiente = AmbienteDoPix(MeioDePagamento->Ambiente, MeioDePagamento->Convenio);
    FPixCD->Recebedor.SetNome(Recebedor_Nome);
    FPixCD->Recebedor.SetCidade(Recebedor_Cidade);
    // The timeout goes back to TPixCD's default on each call, because CriarCobranca raises it to
    // TempoLimiteCriacao for the creation request alone.
    FPixCD->TimeOut = TPixCD().TimeOut;
    // Clearing EsperaPedida keeps a pause asked for by an earlier answer from being reported for
    // this call.
    EsperaPedida = 0;

    const TkoMeioPgto& m = *MeioDePagamento;
    // The same method under the same settings keeps its PSP object: its token and its open connection.
    if (FPSP && FMeioAplicado && *FMeioAplicado == m && FConfiguracaoAplicada == FPixCD->Configuracao) {
        return;
    }
    // Each convenio code builds its own PSP type with its own credential fields. FChaveCobranca
    // records the key that charges are made to.
    std::unique_ptr<TPSP> psp;
    if (m.Convenio == "BB") {
        auto p = std::make_unique<TPSPBancoDoBrasil>();
        p->SetClientID(m.bb_ClientID);
        p->SetClientSecret(m.bb_ClientSecret);
        p->DeveloperApplicationKey = FPixCD->Configuracao.BBDeveloperApplicationKey;
        p->SetChavePIX(m.bb_ChavePIX);
        FChaveCobranca = m.bb_ChavePIX;
        psp = std::move(p);
    }
    else if (m.Convenio == "PAGSEG") {
        if (const std::string aviso = AvisoHostPagSeguro(FPixCD->Configuracao.PagSeguro); !aviso.empty()) {
            FPixCD->RegistrarLog(aviso);
        }
        auto p = std::make_unique<TPSPPagSeguro>();
        DefinirCredenciais(*p, m.PagSeguroClientID, m.PagSeguroClientSecret, m.PagSeguroArquivoChavePrivada,
                           m.PagSeguroCertificado);
        p->SetChavePIX(m.PagSeguroChavePix);
        FChaveCobranca = m.PagSeguroChavePix;
        psp = std::move(p);
    }
    else if (m.Convenio == "SICRED") {
        auto p = std::make_unique<TPSPSicredi>();
        DefinirCredenciais(*p, m.SicrediClientID, m.SicrediClientSecret, m.SicrediArquivoChavePrivada,
                           m.SicrediCertificado);
        p->SetChavePIX(m.SicrediChavePix);
        FChaveCobranca = m.SicrediChavePix;
        psp = std::move(p);
    }
    else if (m.Convenio == "SANTAN") {
        auto p = std::make_unique<TPSPSantander>();
        p->SetConsumerKey(m.SantanderConsumerKey);
        p->SetConsumerSecret(m.SantanderConsumerSecret);
        p->SetChavePIX(m.SantanderChavePix);
        FChaveCobranca = m.SantanderChavePix;
        p->SetArquivoPFX(m.SantanderArquivoPFX);
        p->SetSenhaPFX(m.SantanderSenhaPFX);
        psp = std::move(p);
    }
    else if (m.Convenio == "SICOOB") {
        auto p = std::make_unique<TPSPSicoob>();
        p->SetClientID(m.SicoobClientID);
        p->SetArquivoChavePrivada(m.SicoobArquivoChavePrivada);
        p->SetArquivoCertificado(m.SicoobArquivoCertificado);
        FChaveCobranca = m.SicoobChavePix;
        psp = std::move(p);
    }
    else if (m.Convenio == "ITAU") {
        auto p = std::make_unique<TPSPItau>();
        DefinirCredenciais(*p, m.ItauClientID, m.ItauClientSecret, m.ItauArquivoChavePrivada, m.ItauArquivoCertificado);
        FChaveCobranca = m.ItauChavePix;
        psp = std::move(p);
    }
    else {
        // Forgetting the applied method makes the next call match nothing and try to rebuild.
        FMeioAplicado.reset();
        throw ETecoro("Convenio não previsto");
    }
    // The old PSP is detached from FPixCD before FPSP replaces and destroys it.
    if (FPSP) {
        FPixCD->SetPSP(nullptr);
    }
    FPSP = std::move(psp);
    FPixCD->SetPSP(FPSP.get());
    // Copies of the method and the settings are kept for the comparison above.
    FMeioAplicado = std::make_unique<TkoMeioPgto>(m);
    FConfiguracaoAplicada = FPixCD->Configuracao;
}

TPSP& TkoPixDinCriarCobranca::PrepararPSP()
{
    ConfigurarPSP();
    return *FPSP;
}

std::string TkoPixDinCriarCobranca::NovoTxID()
{
    // An empty txid from the generator is treated as a failure, rather than letting the PSP choose
    // one.
    std::string txid = GerarTxIdAleatorio();
    if (txid.empty()) {
        throw ETecoro("Não foi possível gerar o txid da cobrança");
    }
    return txid;
}

bool TkoPixDinCriarCobranca::AceitaTxIDProprio(const TkoMeioPgto& meio)
{
    // BB is the only convenio whose txid is left to the PSP. Its charges are created without a
    // txid and take the one the PSP returns.
    return meio.Convenio != "BB";
}

void TkoPixDinCriarCobranca::TomarPayload(const TPIXCobGerada& cobranca)
{
    CopiaECola = Aparar(cobranca.pixCopiaECola);
    // The payload is pixCopiaECola when the PSP sent one, otherwise it is built from location, and
    // both fields end up with the same text. An exception raised while building it reaches
    // TomarCriada.
    qrCode = !CopiaECola.empty() ? CopiaECola : FPixCD->GerarQRCodeDinamico(cobranca.location);
    if (CopiaECola.empty()) {
        CopiaECola = qrCode;
    }
}

// Tells an answer that settles nothing apart from a definite one. The result is empty when the PSP
// answered clearly, and callers then read its problem document.
std::string TkoPixDinCriarCobranca::CausaIncerta() const
{
    const THttpCliente& http = FPSP->Http();
    // A transport error means no answer arrived at all.
    if (!http.ErroTransferencia.empty()) {
        return "sem resposta do banco: " + http.ErroTransferencia;
    }
    // A 5xx may come after the PSP did the work; a 408 says nothing about it either.
    if (http.Status >= 500 || http.Status == 408 || http.Status == 0) {
        return "o banco respondeu " + std::to_string(http.Status) + (http.Razao.empty() ? "" : " " + http.Razao);
    }
    return {};
}

TkoDesfecho TkoPixDinCriarCobranca::CriarCobranca()
{
    ConfigurarPSP();
    if (MeioDePagamento->Convenio == "PAGSEG") {
        // Told once per run and host: the operator cannot act on it at every charge.
        static std::set<std::string> avisados;
        if (const std::string aviso = AvisoHostPagSeguro(FPixCD->Configuracao.PagSeguro);
            !aviso.empty() && avisados.insert(FPixCD->Configuracao.PagSeguro).second) {
            Avisar(aviso, "&OK");
        }
    }
    // A txid of our own that is already set is kept, so a caller asking again for the same charge
    // sends the same txid.
    const bool proprio = AceitaTxIDProprio(*MeioDePagamento);
    if (!proprio) {
        TxID.clear();
    }
    else if (TxID.empty()) {
        TxID = NovoTxID();
    }
    auto& cob = FPSP->epCob();
    // The request is filled by a lambda because it is built again before the second attempt after
    // a 401. The expiry in seconds is GetTimeOut() times 60, so 5 gives 300. modalidadeAlteracao
    // false keeps the payer from changing the amount.
    auto preencher = [&] {
        cob.CobSolicitada.SetChave(FChaveCobranca);
        cob.CobSolicitada.valor.original = Valor;
        if (!Aparar(FComentario).empty()) {
            auto& info = cob.CobSolicitada.infoAdicionais.New();
            info.SetNome("comentario");
            info.SetValor(FComentario);
        }
        cob.CobSolicitada.calendario.expiracao = MeioDePagamento->GetTimeOut() * 60;
        cob.CobSolicitada.valor.modalidadeAlteracao = false;
    };
    // Creation waits TempoLimiteCriacao milliseconds, which is 10000 after Reiniciar.
    // ConfigurarPSP restores the default on the next call.
    FPixCD->TimeOut = TempoLimiteCriacao;
    SemBRCode = false;
    // The token first, on its own: when it fails, the charge request has surely not gone out.
    FPSP->VerificarAutenticacao();
    try {
        preencher();
        // BB gets an empty txid here, and the PSP assigns one.
        bool criada = cob.CriarCobrancaImediata(proprio ? TxID : std::string());
        if (!criada && FPSP->Http().Status == 401) {
            // A token refused in the middle of the request says nothing of the charge: the PSP may have made it
            // first. Only our own txid can tell, on a new token; a charge whose txid the PSP chooses cannot be
            // looked up, and asking again could leave two.
            if (!proprio) {
                Motivo = "o banco recusou o token durante o pedido (401)";
                return TkoDesfecho::dsIncerta;
            }
            // The look-up happens on a fresh token. If the charge is found, the first request did
            // make it.
            FPSP->VerificarAutenticacao();
            if (ComNovoToken([&] { return cob.ConsultarCobrancaImediata(TxID, 0); })) {
                return TomarCriada(cob.CobCompleta);
            }
            // Any status other than 404 leaves it open whether the charge exists.
            if (FPSP->Http().Status != 404) {
                Motivo = CausaIncerta();
                if (Motivo.empty()) {
                    Motivo = "o banco recusou o token durante o pedido (401)";
                }
                return TkoDesfecho::dsIncerta;
            }
            // Surely not made: ask again, on the same txid.
            preencher();
            criada = cob.CriarCobrancaImediata(TxID);
        }
        if (!criada) {
            Motivo = CausaIncerta();
            // A second 401, or a status CausaIncerta flags, still settles nothing.
            if (!Motivo.empty() || FPSP->Http().Status == 401) {
                if (Motivo.empty()) {
                    Motivo = "o banco recusou o token durante o pedido (401)";
                }
                return TkoDesfecho::dsIncerta;
            }
            // Otherwise the PSP refused clearly, and its problem document becomes the reason.
            Motivo = cob.Problema.AsJSON();
            // A key the bank does not take is the set-up's fault, not the charge's: say so first.
            if (const std::string chave = RecusaDaChavePix(cob.Problema); !chave.empty()) {
                Motivo = chave + "\r\n" + Motivo;
            }
            return TkoDesfecho::dsRecusada;
        }
        // When the PSP chose the txid, it is taken from the answer so that later look-ups can use
        // it.
        if (!proprio || TxID.empty()) {
            TxID = cob.CobGerada.txId();
        }
    }
    catch (const std::exception& e) {
        // The request may have reached the PSP: only a look-up can tell.
        Motivo = e.what();
        return TkoDesfecho::dsIncerta;
    }
    return TomarCriada(cob.CobGerada);
}

TkoDesfecho TkoPixDinCriarCobranca::TomarCriada(const TPIXCobGerada& cobranca)
{
    try {
        TomarPayload(cobranca);
    }
    catch (const std::exception& e) {
        // The PSP answered and holds the charge, but no customer can pay what cannot be shown: a definite failure,
        // and the charge must not stay payable at the PSP unseen.
        SemBRCode = true;
        CopiaECola.clear();
        qrCode.clear();
        const std::string causa = e.what();
        // Cancelling runs ConsultarCobranca and a revision on this same service. Its result only
        // changes the message.
        const bool cancelada = CancelarCobranca();
        Motivo = "O banco criou a cobrança, mas o endereço do QR que devolveu não cabe no padrão BR Code (" + causa +
                 "). " +
                 (cancelada ? std::string("A cobrança foi cancelada no banco.")
                            : "Não foi possível cancelá-la no banco: confira a cobrança " + TxID + " no banco.");
        return TkoDesfecho::dsRecusada;
    }
    Motivo.clear();
    return TkoDesfecho::dsCriada;
}

// Looks the charge up by TxID to settle an uncertain creation. A charge that is found goes through
// TomarCriada, a clear 404 becomes dsRecusada because the PSP never made it, and anything else
// stays dsIncerta.
TkoDesfecho TkoPixDinCriarCobranca::ProcurarCobranca()
{
    ConfigurarPSP();
    auto& cob = FPSP->epCob();
    SemBRCode = false;
    try {
        if (ComNovoToken([&] { return cob.ConsultarCobrancaImediata(TxID, 0); })) {
            return TomarCriada(cob.CobCompleta);
        }
    }
    catch (const std::exception& e) {
        Motivo = e.what();
        return TkoDesfecho::dsIncerta;
    }
    Motivo = CausaIncerta();
    if (!Motivo.empty()) {
        return TkoDesfecho::dsIncerta;
    }
    const bool ausente = FPSP->Http().Status == 404;
    Motivo = cob.Problema.AsJSON();
    return ausente ? TkoDesfecho::dsRecusada : TkoDesfecho::dsIncerta;
}

TPIXStatusCobranca TkoPixDinCriarCobranca::ConsultarCobranca()
{
    // The payment fields are cleared first, so a failed look-up leaves nothing of the previous
    // answer behind.
    E2E.clear();
    InfoPagador.clear();
    HorarioPagamento = TDataHora();
    Pagamentos = 0;
    ValorRecebido = TkoMoeda();
    PixRecebidos.clear();
    try {
        ConfigurarPSP();
        auto& cob = FPSP->epCob();
        if (!ComNovoToken([&] { return cob.ConsultarCobrancaImediata(TxID, 0); })) {
            // The pause the PSP asked for is kept from the HTTP answer before throwing.
            EsperaPedida = FPSP->Http().EsperaPedida();
            throw ETecoro("Erro ao consultar cobrança\r\n" + cob.Problema.title + "\r\n" + cob.Problema.detail);
        }
        const auto& pix = cob.CobCompleta.pix;
        Pagamentos = pix.Count();
        // Every PIX received is summed into ValorRecebido. For example, payments of 10,00 and 5,00
        // give 15,00 with Pagamentos 2.
        for (int i = 0; i < pix.Count(); ++i) {
            ValorRecebido += pix[i].valor;
            PixRecebidos.push_back(PixDoBanco(pix[i]));
        }
        if (Pagamentos > 0) {
            E2E = pix[0].endToEndId();
            InfoPagador = pix[0].infoPagador();
            // E2E, payer info and time are taken from the first payment, with its time read on the
            // counter's clock.
            HorarioPagamento = HoraDoBalcao(pix[0].horario, pix[0].horarioOffset);
        }
        return cob.CobCompleta.status;
    }
    catch (const ETecoro&) {
        // An ETecoro passes through unchanged, while other exceptions are wrapped as ETecoro
        // below.
        throw;
    }
    catch (const std::exception& e) {
        // A token request refused with 429 or 503 asks for a pause as well.
        EsperaPedida = FPSP ? FPSP->Http().EsperaPedida() : 0;
        // The monitor and the window handle one kind of failure: the message is what counts.
        throw ETecoro(e.what());
    }
}

// Configures the PSP and gets a token before a listing. On failure it records the pause and the
// reason, and the listing returns lsFalhou.
bool TkoPixDinCriarCobranca::PrepararListagem()
{
    try {
        ConfigurarPSP();
        // A refused token is a failure of this attempt, not a sign that the PSP lacks the listing.
        FPSP->VerificarAutenticacao();
    }
    catch (const std::exception& e) {
        EsperaPedida = FPSP ? FPSP->Http().EsperaPedida() : 0;
        Motivo = e.what();
        return false;
    }
    return true;
}

// Lists the charges created from inicio to fim, of any status, page by page. It returns either the
// whole list or no usable list.
TkoListagem TkoPixDinCriarCobranca::ListarCobrancas(TDataHora inicio, TDataHora fim,
                                                    std::vector<TkoCobrancaListada>& cobrancas)
{
    cobrancas.clear();
    if (!PrepararListagem()) {
        return TkoListagem::lsFalhou;
    }
    auto& cob = FPSP->epCob();
    // At most 100 pages of 100 charges are read. A longer listing ends in lsFalhou.
    constexpr int kItensPorPagina = 100, kMaximoDePaginas = 100;
    for (int pagina = 0; pagina < kMaximoDePaginas; ++pagina) {
        bool ok = false;
        try {
            ok = ComNovoToken([&] {
                return cob.ConsultarCobrancas(inicio, fim, TPIXStatusCobranca::stcNENHUM, pagina, kItensPorPagina);
            });
        }
        catch (const std::exception& e) {
            // An answer that is not the listing's document: this PSP's "/cob" does not list.
            Motivo = e.what();
            return TkoListagem::lsNaoSuportada;
        }
        if (!ok) {
            const THttpCliente& http = FPSP->Http();
            EsperaPedida = http.EsperaPedida();
            const int s = http.Status;
            // Only a clear HTTP answer with one of these statuses marks the listing as
            // unsupported. A transport failure or any other status is a failed attempt.
            if (http.Falha == TFalhaTransporte::ftNenhuma &&
                (s == 400 || s == 403 || s == 404 || s == 405 || s == 501)) {
                Motivo = cob.Problema.AsJSON();
                return TkoListagem::lsNaoSuportada;
            }
            Motivo = CausaIncerta();
            if (Motivo.empty()) {
                Motivo = cob.Problema.AsJSON();
            }
            return TkoListagem::lsFalhou;
        }
        const auto& lista = cob.CobsConsultadas.cobs;
        for (int i = 0; i < lista.Count(); ++i) {
            cobrancas.push_back({lista[i].txId(), lista[i].status});
        }
        // Example: quantidadeDePaginas 1 ends the loop after page 0. An empty page also ends it.
        if (cob.CobsConsultadas.paginacao.quantidadeDePaginas <= pagina + 1 || lista.Count() == 0) {
            return TkoListagem::lsFeita;
        }
    }
    Motivo = "listagem com páginas demais";
    return TkoListagem::lsFalhou;
}

// Lists every PIX received from inicio to fim. Any failure empties pix, so callers never see part
// of a listing.
TkoListagem TkoPixDinCriarCobranca::ListarPix(TDataHora inicio, TDataHora fim, std::vector<TkoPixBanco>& pix)
{
    pix.clear();
    if (!PrepararListagem()) {
        return TkoListagem::lsFalhou;
    }
    auto& ep = FPSP->epPix();
    constexpr int kItensPorPagina = 100, kMaximoDePaginas = 1000;
    for (int pagina = 0; pagina < kMaximoDePaginas; ++pagina) {
        bool ok = false;
        try {
            ok = ComNovoToken([&] { return ep.ConsultarPixRecebidos(inicio, fim, pagina, kItensPorPagina); });
        }
        catch (const std::exception& e) {
            Motivo = e.what();
            pix.clear();
            return TkoListagem::lsFalhou;
        }
        if (!ok) {
            const THttpCliente& http = FPSP->Http();
            EsperaPedida = http.EsperaPedida();
            Motivo = CausaIncerta();
            if (Motivo.empty()) {
                Motivo = ep.Problema.title + " " + ep.Problema.detail;
            }
            pix.clear();
            // Half a listing would show paid charges as missing at the bank.
            return http.Falha == TFalhaTransporte::ftNenhuma && (http.Status == 404 || http.Status == 501)
                       ? TkoListagem::lsNaoSuportada
                       : TkoListagem::lsFalhou;
        }
        const auto& lista = ep.PixConsultados.pix;
        for (int i = 0; i < lista.Count(); ++i) {
            pix.push_back(PixDoBanco(lista[i]));
        }
        if (ep.PixConsultados.paginacao.quantidadeDePaginas <= pagina + 1 || lista.Count() == 0) {
            Motivo.clear();
            return TkoListagem::lsFeita;
        }
    }
    // Past 1000 pages the listing is dropped whole rather than returned cut short.
    pix.clear();
    Motivo = "listagem com páginas demais";
    return TkoListagem::lsFalhou;
}

// Cancels only an active charge: it looks the charge up, revises its status to removed by the
// receiver, and looks it up again. The result is true only when the PSP then reports the charge
// removed by the receiver or by the PSP, and any exception reads as false.
bool TkoPixDinCriarCobranca::CancelarCobranca()
{
    try {
        if (ConsultarCobranca() != TPIXStatusCobranca::stcATIVA) {
            return false;
        }
        auto& cob = FPSP->epCob();
        const bool revisada = ComNovoToken([&] {
            cob.CobRevisada.status = TPIXStatusCobranca::stcREMOVIDA_PELO_USUARIO_RECEBEDOR;
            return cob.RevisarCobrancaImediata(TxID);
        });
        if (!revisada) {
            return false;
        }
        const auto status = ConsultarCobranca();
        return status == TPIXStatusCobranca::stcREMOVIDA_PELO_USUARIO_RECEBEDOR ||
               status == TPIXStatusCobranca::stcREMOVIDA_PELO_PSP;
    }
    catch (...) {
        return false;
    }
}

namespace {

std::map<std::string, std::unique_ptr<TkoPixDinCriarCobranca>>& Quentes()
{
    // Each thread keeps its own map of warm services, keyed by the method's Cod.
    thread_local std::map<std::string, std::unique_ptr<TkoPixDinCriarCobranca>> quentes;
    return quentes;
}

} // namespace

// Drops only the calling thread's warm services, along with their PSP objects and tokens.
void DescartarServicos()
{
    Quentes().clear();
}

TkoPixDinCriarCobranca& ServicoDoMeio(TkoMeioPgto& meio)
{
    // The first call for a Cod builds a service, and later calls reuse it after Reiniciar, which
    // keeps its PSP object and token. The method is held by raw pointer, so meio has to stay alive
    // for as long as the service uses it.
    auto& servico = Quentes()[meio.Cod];
    if (!servico) {
        servico = std::make_unique<TkoPixDinCriarCobranca>();
    }
    else {
        servico->Reiniciar();
    }
    servico->MeioDePagamento = &meio;
    return *servico;
}

// Builds fresh, uncached services already carrying a given TxID. Each one builds its own PSP
// object on its first ConfigurarPSP.
TkoFabricaServico FabricaPixDin()
{
    return [](TkoMeioPgto* meio, const std::string& txid) -> std::unique_ptr<TkoServicoCobranca> {
        auto servico = std::make_unique<TkoPixDinCriarCobranca>();
        servico->MeioDePagamento = meio;
        servico->TxID = txid;
        return servico;
    };
}

} // namespace tecoro
