#include "app/TkoPixDinCriarCobranca.h"

#include "app/TkoConsultaCobranca.h"
#include "domain/TkoAvisos.h"
#include "domain/TkoExcecao.h"
#include "domain/TkoMeioPgto.h"
#include "domain/TkoUtil.h"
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

namespace tecoro {

TkoPixDinCriarCobranca::TkoPixDinCriarCobranca() : FPixCD(std::make_unique<TPixCD>())
{
    if (LerConfig(config::wLog) == "SIM") {
        FPixCD->ArqLOG = PastaDoPrograma() + "logPix.txt";
        FPixCD->NivelLog = 4;
    }
    const TkoIni ini(ArquivoConfig());
    for (const auto& chave : ChavesConfiguracaoPix()) {
        auto& campo = FPixCD->Configuracao.*chave.Campo;
        campo = ini.LerString("PSP", chave.Chave, campo);
    }
}

TkoPixDinCriarCobranca::~TkoPixDinCriarCobranca()
{
    if (FPSP) {
        FPixCD->SetPSP(nullptr);
    }
}

void TkoPixDinCriarCobranca::SetComentario(const std::string& v)
{
    FComentario = RemoverAcentos(v);
}

void TkoPixDinCriarCobranca::ConfigurarPSP()
{
    if (MeioDePagamento == nullptr) {
        throw ETecoro("Meio de pagamento não informado em TkoPixDinCriarCobranca");
    }
    FPixCD->Ambiente = TPixCDAmbiente::ambProducao;
    FPixCD->Recebedor.SetNome(Recebedor_Nome);
    FPixCD->Recebedor.SetCidade(Recebedor_Cidade);

    const TkoMeioPgto& m = *MeioDePagamento;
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
        auto p = std::make_unique<TPSPPagSeguro>();
        p->SetClientID(m.PagSeguroClientID);
        p->SetClientSecret(m.PagSeguroClientSecret);
        p->SetChavePIX(m.PagSeguroChavePix);
        FChaveCobranca = m.PagSeguroChavePix;
        p->SetArquivoChavePrivada(m.PagSeguroArquivoChavePrivada);
        p->SetArquivoCertificado(m.PagSeguroCertificado);
        psp = std::move(p);
    }
    else if (m.Convenio == "SICRED") {
        auto p = std::make_unique<TPSPSicredi>();
        p->SetClientID(m.SicrediClientID);
        p->SetClientSecret(m.SicrediClientSecret);
        p->SetChavePIX(m.SicrediChavePix);
        FChaveCobranca = m.SicrediChavePix;
        p->SetArquivoChavePrivada(m.SicrediArquivoChavePrivada);
        p->SetArquivoCertificado(m.SicrediCertificado);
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
        p->SetClientID(m.ItauClientID);
        p->SetClientSecret(m.ItauClientSecret);
        p->SetArquivoChavePrivada(m.ItauArquivoChavePrivada);
        p->SetArquivoCertificado(m.ItauArquivoCertificado);
        FChaveCobranca = m.ItauChavePix;
        psp = std::move(p);
    }
    else {
        throw ETecoro("Convenio não previsto");
    }
    if (FPSP) {
        FPixCD->SetPSP(nullptr);
    }
    FPSP = std::move(psp);
    FPixCD->SetPSP(FPSP.get());
}

bool TkoPixDinCriarCobranca::CriarCobranca()
{
    ConfigurarPSP();
    auto& cob = FPSP->epCob();
    cob.CobSolicitada.SetChave(FChaveCobranca);
    cob.CobSolicitada.valor.original = Valor;
    if (!Aparar(FComentario).empty()) {
        auto& info = cob.CobSolicitada.infoAdicionais.New();
        info.SetNome("comentario");
        info.SetValor(FComentario);
    }
    cob.CobSolicitada.calendario.expiracao = MeioDePagamento->GetTimeOut() * 60;
    cob.CobSolicitada.valor.modalidadeAlteracao = false;
    FPixCD->TimeOut = 10000;
    if (!cob.CriarCobrancaImediata()) {
        Avisar(cob.Problema.AsJSON(), "&OK", "cor=VERMELHO");
        return false;
    }
    TxID = cob.CobGerada.txId();
    CopiaECola = Aparar(cob.CobGerada.pixCopiaECola);
    qrCode = !CopiaECola.empty() ? CopiaECola : FPixCD->GerarQRCodeDinamico(cob.CobGerada.location);
    if (CopiaECola.empty()) {
        CopiaECola = qrCode;
    }
    return true;
}

TPIXStatusCobranca TkoPixDinCriarCobranca::ConsultarCobranca()
{
    try {
        ConfigurarPSP();
        auto& cob = FPSP->epCob();
        if (!cob.ConsultarCobrancaImediata(TxID, 0)) {
            throw ETecoro("Erro ao consultar cobrança\r\n" + cob.Problema.title + "\r\n" + cob.Problema.detail);
        }
        if (cob.CobCompleta.pix.Count() > 0) {
            E2E = cob.CobCompleta.pix[0].endToEndId();
            InfoPagador = cob.CobCompleta.pix[0].infoPagador();
        }
        else {
            E2E.clear();
            InfoPagador.clear();
        }
        return cob.CobCompleta.status;
    }
    catch (const ETecoro&) {
        throw;
    }
    catch (const std::exception& e) {
        // The monitor and the window handle one kind of failure: the message is what counts.
        throw ETecoro(e.what());
    }
}

bool TkoPixDinCriarCobranca::CancelarCobranca()
{
    try {
        if (ConsultarCobranca() != TPIXStatusCobranca::stcATIVA) {
            return false;
        }
        auto& cob = FPSP->epCob();
        cob.CobRevisada.status = TPIXStatusCobranca::stcREMOVIDA_PELO_USUARIO_RECEBEDOR;
        if (!cob.RevisarCobrancaImediata(TxID)) {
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
