#include "app/TkoDevolucaoPix.h"

#include "app/TkoPixDinCriarCobranca.h"
#include "app/TkoPixRecebidos.h"
#include "app/TkoTecoroCobrancaDemo.h"
#include "domain/TkoExcecao.h"
#include "domain/TkoMeioPgto.h"
#include "domain/TkoRelogio.h"
#include "domain/TkoUtil.h"
#include "pix/THttpCliente.h"
#include "pix/TPSP.h"
#include "pix/TPixCD.h"
#include "pix/TPixUtil.h"
#include "storage/TkoSQLite.h"

#include <algorithm>
#include <cctype>
#include <ctime>

namespace tecoro {

namespace {

constexpr std::size_t kMaximoMotivo = 140;

std::size_t CaracteresUTF8(const std::string& s)
{
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string Reais(TkoMoeda valor)
{
    return "R$ " + valor.Formatar();
}

// What the PSP said of a refund, in the stored record.
void Tomar(const TPIXDevolucao& r, TkoDevolucao& d)
{
    d.Status = StatusDaDevolucao(r.status);
    d.RtrId = r.rtrId;
    d.Solicitacao = HoraLocalPIX(r.horario.solicitacao, r.horario.solicitacaoOffset);
    d.Liquidacao = HoraLocalPIX(r.horario.liquidacao, r.horario.liquidacaoOffset);
    d.MotivoRecusa = d.Status == kDevolucaoNaoRealizada ? r.motivo() : std::string();
    d.Confirmada = true;
}

// The operator's message for a refused refund: the kind of refusal in plain words, then the PSP's own.
std::string MensagemRecusa(const std::string& detalheDoBanco)
{
    std::string texto = RemoverAcentos(detalheDoBanco);
    std::transform(texto.begin(), texto.end(), texto.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    auto tem = [&](const char* parte) { return texto.find(parte) != std::string::npos; };
    std::string inicio = "O banco recusou a devolução.";
    if (tem("saldo")) {
        inicio = "A conta não tem saldo para esta devolução.";
    }
    else if (tem("janela") || tem("prazo") || tem("90 dias")) {
        inicio = "O prazo para devolver este PIX já passou.";
    }
    else if (tem("exced") || tem("ultrapass") || tem("disponivel") || tem("maior que")) {
        inicio = "O valor pedido passa do que ainda pode ser devolvido deste PIX.";
    }
    return inicio + "\r\nResposta do banco: " + detalheDoBanco;
}

std::string DetalheDoProblema(const TPIXProblema& p)
{
    std::string detalhe = p.title;
    if (!p.detail.empty()) {
        detalhe += (detalhe.empty() ? "" : ": ") + p.detail;
    }
    for (int i = 0; i < p.violacoes.Count(); ++i) {
        const std::string& razao = p.violacoes[i].razao;
        if (!razao.empty() && detalhe.find(razao) == std::string::npos) {
            detalhe += " " + razao;
        }
    }
    return detalhe;
}

// Why a request got no clear answer, or empty when the PSP answered clearly.
std::string CausaIncerta(const THttpCliente& http)
{
    if (!http.ErroTransferencia.empty()) {
        return "sem resposta do banco: " + http.ErroTransferencia;
    }
    // A 5xx may come after the PSP did the work; a 408 says nothing about it either.
    if (http.Status >= 500 || http.Status == 408 || http.Status == 0) {
        return "o banco respondeu " + std::to_string(http.Status) + (http.Razao.empty() ? "" : " " + http.Razao);
    }
    return {};
}

class TkoCanalDevolucaoPSP final : public TkoCanalDevolucao
{
public:
    TkoCanalDevolucaoPSP(TkoMeioPgto* meio, int tempoLimiteMs) : FMeio(meio), FTempoLimiteMs(tempoLimiteMs) {}

    void Conferir(const TkoTransacao& t) const override
    {
        if (FMeio == nullptr) {
            throw ETecoro("O meio de pagamento deste PIX não foi encontrado: não há como pedir a devolução ao banco.");
        }
        if (Aparar(t.E2E).empty() || !ConferirEndToEndId(t.E2E).empty()) {
            throw ETecoro("Este PIX não tem o identificador do pagamento (E2E) que o banco pede para devolvê-lo. "
                          "Faça a devolução pelo aplicativo do banco.");
        }
    }

    TkoDesfecho Solicitar(const TkoTransacao& t, TkoDevolucao& d) override
    {
        bool tokenRecusado = false;
        TkoDesfecho desfecho = Pedir(d, tokenRecusado);
        if (tokenRecusado) {
            // The PSP may have taken the refund before refusing the token: a look-up on a new token tells, and
            // only a refund it surely does not have is asked for again, on the same id.
            const std::string causa = Motivo;
            const TkoDesfecho achada = Consultar(t, d);
            if (achada != TkoDesfecho::dsRecusada) {
                if (achada == TkoDesfecho::dsIncerta) {
                    Motivo = causa + "; " + Motivo;
                }
                return achada;
            }
            desfecho = Pedir(d, tokenRecusado);
            if (tokenRecusado) {
                return TkoDesfecho::dsIncerta;
            }
        }
        if (desfecho != TkoDesfecho::dsRecusada) {
            return desfecho;
        }
        // A refusal may only say that the id is taken, by an earlier request of ours that did land: the id is ours
        // alone, so a refund the PSP holds on it is this one.
        const std::string recusa = Motivo;
        TkoDevolucao achada = d;
        if (Consultar(t, achada) == TkoDesfecho::dsCriada) {
            d = achada;
            return TkoDesfecho::dsCriada;
        }
        Motivo = recusa;
        return TkoDesfecho::dsRecusada;
    }

    TkoDesfecho Consultar(const TkoTransacao&, TkoDevolucao& d) override
    {
        try {
            TkoPixDinCriarCobranca& servico = ServicoDoMeio(*FMeio);
            TPSP& psp = servico.PrepararPSP();
            servico.PixCD().TimeOut = FTempoLimiteMs;
            auto& ep = psp.epPix();
            bool lida = ep.ConsultarDevolucao(d.E2E, d.Id);
            if (!lida && psp.Http().Status == 401 && !psp.TokenNovo()) {
                lida = ep.ConsultarDevolucao(d.E2E, d.Id);
            }
            if (lida) {
                Tomar(ep.Devolucao, d);
                Motivo.clear();
                return TkoDesfecho::dsCriada;
            }
            Motivo = CausaIncerta(psp.Http());
            if (!Motivo.empty()) {
                return TkoDesfecho::dsIncerta;
            }
            Motivo = DetalheDoProblema(ep.Problema);
            return psp.Http().Status == 404 ? TkoDesfecho::dsRecusada : TkoDesfecho::dsIncerta;
        }
        catch (const std::exception& e) {
            Motivo = e.what();
            return TkoDesfecho::dsIncerta;
        }
    }

private:
    // One request for the refund d on the method's kept client: its token and connection serve the refund as they
    // serve the charges. tokenRecusado: the PSP answered 401, which says nothing of the refund (dsIncerta); the
    // next request fetches a new token first.
    TkoDesfecho Pedir(TkoDevolucao& d, bool& tokenRecusado)
    {
        tokenRecusado = false;
        TkoPixDinCriarCobranca& servico = ServicoDoMeio(*FMeio);
        TPSP& psp = servico.PrepararPSP();
        servico.PixCD().TimeOut = FTempoLimiteMs;
        auto& ep = psp.epPix();
        ep.DevolucaoSolicitada.valor = d.Valor;
        ep.DevolucaoSolicitada.natureza = TPIXNaturezaDevolucao::ndORIGINAL;
        ep.DevolucaoSolicitada.SetDescricao(RemoverAcentos(d.Motivo));
        // The token first, on its own: when it fails, the refund has surely not been asked for.
        psp.VerificarAutenticacao();
        try {
            if (ep.SolicitarDevolucao(d.E2E, d.Id)) {
                Tomar(ep.Devolucao, d);
                Motivo.clear();
                return TkoDesfecho::dsCriada;
            }
        }
        catch (const std::exception& e) {
            // The request may have reached the PSP: only a look-up can tell.
            Motivo = e.what();
            return TkoDesfecho::dsIncerta;
        }
        Motivo = CausaIncerta(psp.Http());
        if (!Motivo.empty()) {
            return TkoDesfecho::dsIncerta;
        }
        if (psp.Http().Status == 401) {
            tokenRecusado = true;
            Motivo = "o banco recusou o token durante o pedido (401)";
            return TkoDesfecho::dsIncerta;
        }
        d.MotivoRecusa = DetalheDoProblema(ep.Problema);
        Motivo = MensagemRecusa(d.MotivoRecusa);
        return TkoDesfecho::dsRecusada;
    }

    TkoMeioPgto* FMeio;
    int FTempoLimiteMs;
};

class TkoCanalDevolucaoDemonstracao final : public TkoCanalDevolucao
{
public:
    std::string Par() const override { return "o serviço de demonstração"; }

    void Conferir(const TkoTransacao& t) const override
    {
        if (Aparar(t.TxID).empty()) {
            throw ETecoro("Esta cobrança de demonstração não tem txid: não há o que devolver.");
        }
    }

    TkoDesfecho Solicitar(const TkoTransacao& t, TkoDevolucao& d) override
    {
        TkoTecoroCobrancaDemo demo;
        demo.TxID = t.TxID;
        try {
            const auto [status, corpo] = demo.Devolver(d.Id, d.Valor, d.Motivo);
            return Resposta(status, corpo, d, true);
        }
        catch (const std::exception& e) {
            // The login and the request look alike from here; a look-up settles it.
            Motivo = e.what();
            return TkoDesfecho::dsIncerta;
        }
    }

    TkoDesfecho Consultar(const TkoTransacao& t, TkoDevolucao& d) override
    {
        TkoTecoroCobrancaDemo demo;
        demo.TxID = t.TxID;
        try {
            const auto [status, corpo] = demo.ConsultarDevolucao(d.Id);
            return Resposta(status, corpo, d, false);
        }
        catch (const std::exception& e) {
            Motivo = e.what();
            return TkoDesfecho::dsIncerta;
        }
    }

private:
    TkoDesfecho Resposta(int status, const std::string& corpo, TkoDevolucao& d, bool pedido)
    {
        if (status == 200 || status == 201) {
            try {
                TPIXDevolucao r;
                r.AsJSON(corpo);
                Tomar(r, d);
                Motivo.clear();
                return TkoDesfecho::dsCriada;
            }
            catch (const std::exception& e) {
                Motivo = "resposta inválida do serviço de demonstração: " + std::string(e.what());
                return TkoDesfecho::dsIncerta;
            }
        }
        if (status >= 500 || status == 408 || status == 401) {
            Motivo = "o serviço de demonstração respondeu " + std::to_string(status) + ": " + corpo;
            return TkoDesfecho::dsIncerta;
        }
        if (!pedido) {
            Motivo = corpo;
            return status == 404 ? TkoDesfecho::dsRecusada : TkoDesfecho::dsIncerta;
        }
        d.MotivoRecusa = corpo;
        Motivo = "O serviço de demonstração recusou a devolução: " + corpo;
        return TkoDesfecho::dsRecusada;
    }
};

void Atualizar(const TkoDevolucao& d)
{
    TkoSQLite().AtualizarDevolucao(d);
}

} // namespace

std::unique_ptr<TkoCanalDevolucao> CanalDevolucaoPSP(TkoMeioPgto* meio, int tempoLimiteMs)
{
    return std::make_unique<TkoCanalDevolucaoPSP>(meio, tempoLimiteMs);
}

std::unique_ptr<TkoCanalDevolucao> CanalDevolucaoDemonstracao()
{
    return std::make_unique<TkoCanalDevolucaoDemonstracao>();
}

TkoFabricaCanalDevolucao FabricaCanalDevolucao(bool demo)
{
    if (demo) {
        return [](TkoMeioPgto*) { return CanalDevolucaoDemonstracao(); };
    }
    return [](TkoMeioPgto* meio) { return CanalDevolucaoPSP(meio); };
}

std::string NovoIdDevolucao()
{
    return TkoPixDinCriarCobranca::NovoTxID();
}

std::vector<TkoDevolucao> DevolucoesDaTransacao(const std::string& pk)
{
    const TkoFiltroSQL filtro = FiltroDevolucoesDaTransacao(pk);
    return TkoSQLite().CarregarDevolucoes(filtro.Texto, filtro.Parametros);
}

TkoResumoDevolucoes ResumoDevolucoes(const TkoTransacao& t)
{
    return ResumirDevolucoes(t.Valor, DevolucoesDaTransacao(t.PK));
}

TkoDesfecho DevolverTransacao(TkoCanalDevolucao& canal, const TkoTransacao& t, TkoMoeda valor,
                              const std::string& motivo, TkoDevolucao& d)
{
    if (t.Status != kStatusRecebido) {
        throw ETecoro("Só um PIX recebido pode ser devolvido.");
    }
    if (valor.ArredondadoCentavos() <= TkoMoeda()) {
        throw ETecoro("Informe o valor a devolver.");
    }
    if (CaracteresUTF8(motivo) > kMaximoMotivo) {
        throw ETecoro("O motivo da devolução tem no máximo 140 caracteres.");
    }
    canal.Conferir(t);
    // What remains depends on the earlier refunds the PSP has not settled yet: ask it about them first.
    ConferirDevolucoesAnteriores(canal, t);
    const TkoResumoDevolucoes resumo = ResumoDevolucoes(t);
    if (valor.ArredondadoCentavos() > resumo.Restante) {
        std::string mensagem = "O valor a devolver (" + Reais(valor) +
                               ") passa do que ainda pode ser devolvido deste PIX (" + Reais(resumo.Restante) + ").";
        if (resumo.EmProcessamento > TkoMoeda()) {
            mensagem +=
                " Há " + Reais(resumo.EmProcessamento) + " em devolução ainda em processamento n" + canal.Par() + ".";
        }
        throw ETecoro(mensagem);
    }

    d = TkoDevolucao();
    d.Id = NovoIdDevolucao();
    d.PKTransacao = t.PK;
    d.E2E = t.E2E;
    d.Valor = valor.ArredondadoCentavos();
    d.Motivo = motivo;
    d.Status = kDevolucaoEmProcessamento;
    d.Criacao = Agora();
    d.Natureza = "ORIGINAL";
    // Stored before anything goes out: whatever happens next, the refund knows its id.
    TkoSQLite().GravarDevolucao(d);

    TkoDesfecho desfecho;
    try {
        desfecho = canal.Solicitar(t, d);
    }
    catch (const std::exception& e) {
        d.Status = kDevolucaoNaoRealizada;
        d.MotivoRecusa = e.what();
        Atualizar(d);
        throw;
    }
    switch (desfecho) {
    case TkoDesfecho::dsCriada:
        Atualizar(d);
        break;
    case TkoDesfecho::dsRecusada:
        d.Status = kDevolucaoNaoRealizada;
        d.Confirmada = true;
        Atualizar(d);
        break;
    case TkoDesfecho::dsIncerta: {
        const std::string causa = canal.Motivo;
        if (canal.Consultar(t, d) == TkoDesfecho::dsCriada) {
            Atualizar(d);
            return TkoDesfecho::dsCriada;
        }
        // "o banco" -> "do banco"; "o serviço de demonstração" -> "do serviço de demonstração".
        canal.Motivo = "A resposta d" + canal.Par() + " não chegou (" + causa +
                       "). A devolução ficou em processamento e será conferida pelo identificador dela; não peça "
                       "outra devolução deste valor.";
        break;
    }
    }
    return desfecho;
}

bool AcompanharDevolucao(TkoCanalDevolucao& canal, const TkoTransacao& t, TkoDevolucao& d, bool reenviar)
{
    const TkoDevolucao antes = d;
    switch (canal.Consultar(t, d)) {
    case TkoDesfecho::dsCriada:
        break;
    case TkoDesfecho::dsRecusada: {
        // Unknown to the PSP. No time tells whether its request is still on the way: the refund stays in
        // processing, and counts against what remains, until the PSP answers for its id. Asked for again, it goes
        // out on that same id, so a first request that lands late is refused by the PSP as a repeat.
        if (!reenviar || d.Confirmada) {
            return false;
        }
        const TkoDesfecho r = canal.Solicitar(t, d);
        if (r == TkoDesfecho::dsIncerta) {
            return false;
        }
        if (r == TkoDesfecho::dsRecusada) {
            d.Status = kDevolucaoNaoRealizada;
            d.Confirmada = true;
        }
        break;
    }
    case TkoDesfecho::dsIncerta:
        return false;
    }
    if (d.Status == antes.Status && d.RtrId == antes.RtrId && d.Liquidacao == antes.Liquidacao &&
        d.Confirmada == antes.Confirmada && d.MotivoRecusa == antes.MotivoRecusa) {
        return false;
    }
    Atualizar(d);
    return true;
}

int ConferirDevolucoesAnteriores(TkoCanalDevolucao& canal, const TkoTransacao& t)
{
    int mudaram = 0;
    for (auto& d : DevolucoesDaTransacao(t.PK)) {
        if (d.Status == kDevolucaoEmProcessamento && AcompanharDevolucao(canal, t, d, true)) {
            ++mudaram;
        }
    }
    return mudaram;
}

int AcompanharDevolucoesPendentes(const TkoFabricaCanalDevolucao& fabrica, const std::function<bool()>& parar,
                                  const std::function<void(const std::string&)>& log)
{
    TkoSQLite banco;
    const TkoFiltroSQL filtro = FiltroDevolucoesEmProcessamento();
    auto devolucoes = banco.CarregarDevolucoes(filtro.Texto, filtro.Parametros);
    if (devolucoes.empty()) {
        return 0;
    }
    // Deleted methods too: a refund asked for before the deletion is still followed.
    TkoMeios meios;
    banco.CarregarMeioPgto(meios, true);
    int mudaram = 0;
    for (auto& d : devolucoes) {
        if (parar && parar()) {
            break;
        }
        try {
            TkoTransacoes transacoes;
            const TkoFiltroSQL porPK = FiltroPorPK(d.PKTransacao);
            banco.CarregarTransacoes(transacoes, porPK.Texto, porPK.Parametros);
            if (transacoes.GetCount() == 0) {
                log("  Devolução " + d.Id + ": transação " + d.PKTransacao + " não encontrada");
                continue;
            }
            const TkoTransacao& t = *transacoes.GetIndice(0);
            auto canal = fabrica(meios.GetCod(t.CodMeio));
            const bool mudou = AcompanharDevolucao(*canal, t, d);
            log("  Devolução " + d.Id + " | " + d.Valor.Formatar() + " | " + d.Status +
                (canal->Motivo.empty() ? std::string() : " | " + canal->Motivo));
            mudaram += mudou ? 1 : 0;
        }
        catch (const std::exception& e) {
            log("  Devolução " + d.Id + ": " + e.what());
        }
    }
    return mudaram;
}

} // namespace tecoro
