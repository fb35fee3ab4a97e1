#include "app/TkoCriacaoCobranca.h"

#include "app/TkoPixDinCriarCobranca.h"
#include "app/TkoTecoroCobrancaDemo.h"
#include "domain/TkoExcecao.h"
#include "domain/TkoMeioPgto.h"
#include "domain/TkoRelogio.h"
#include "domain/TkoUtil.h"
#include "storage/TkoSQLite.h"

namespace tecoro {

namespace {

int MinutosDe(const TkoMeioPgto* meio)
{
    return meio != nullptr ? meio->GetTimeOut() : TkoMeioPgto().GetTimeOut();
}

class TkoCanalPSP final : public TkoCanalCobranca
{
public:
    TkoCanalPSP(TkoMeioPgto* meio, std::string nome, std::string cidade, int tempoLimiteMs)
        : FMeio(meio), FNome(std::move(nome)), FCidade(std::move(cidade)), FTempoLimiteMs(tempoLimiteMs)
    {
    }
    bool TxIDProprio() const override
    {
        if (FMeio == nullptr) {
            throw ETecoro("Meio de pagamento não informado em TkoPixDinCriarCobranca");
        }
        return TkoPixDinCriarCobranca::AceitaTxIDProprio(*FMeio);
    }
    std::string NovoTxID() const override { return TkoPixDinCriarCobranca::NovoTxID(); }
    int Minutos() const override { return MinutosDe(FMeio); }
    TkoDesfecho Criar(TkoTransacao& t) override
    {
        Falha = TFalhaTransporte::ftNenhuma;
        auto& s = Servico();
        s.TxID = t.TxID;
        s.Valor = t.Valor;
        s.SetComentario(t.Comentario);
        TkoDesfecho d;
        try {
            d = s.CriarCobranca();
        }
        catch (...) {
            Falha = s.UltimaFalha(); // the token's request: no charge can have been asked for
            throw;
        }
        Falha = d == TkoDesfecho::dsCriada ? TFalhaTransporte::ftNenhuma : s.UltimaFalha();
        Motivo = s.Motivo;
        Definitivo = s.SemBRCode;
        if (d == TkoDesfecho::dsCriada || s.SemBRCode) {
            t.TxID = s.TxID;
            t.CopiaECola = s.CopiaECola;
            t.qrCode = s.qrCode;
        }
        return d;
    }
    TkoDesfecho Procurar(TkoTransacao& t) override
    {
        auto& s = Servico();
        s.TxID = t.TxID;
        const TkoDesfecho d = s.ProcurarCobranca();
        Motivo = s.Motivo;
        Definitivo = s.SemBRCode;
        if (d == TkoDesfecho::dsCriada) {
            t.CopiaECola = s.CopiaECola;
            t.qrCode = s.qrCode;
        }
        return d;
    }

private:
    // The thread's warm service of the method: a create soon after the last one reuses its token and connection.
    TkoPixDinCriarCobranca& Servico() const
    {
        if (FMeio == nullptr) {
            throw ETecoro("Meio de pagamento não informado em TkoPixDinCriarCobranca");
        }
        auto& s = ServicoDoMeio(*FMeio);
        s.Recebedor_Nome = FNome;
        s.Recebedor_Cidade = FCidade;
        s.TempoLimiteCriacao = FTempoLimiteMs;
        return s;
    }

    TkoMeioPgto* FMeio;
    std::string FNome, FCidade;
    int FTempoLimiteMs;
};

class TkoCanalDemonstracao final : public TkoCanalCobranca
{
public:
    explicit TkoCanalDemonstracao(TkoMeioPgto* meio) : FMeio(meio) {}
    bool TxIDProprio() const override { return true; }
    std::string NovoTxID() const override { return NovoGuid(); }
    int Minutos() const override { return MinutosDe(FMeio); }
    TkoDesfecho Criar(TkoTransacao& t) override
    {
        Falha = TFalhaTransporte::ftNenhuma;
        TkoTecoroCobrancaDemo demo;
        demo.TxID = t.TxID;
        demo.Valor = t.Valor;
        demo.Comentario = t.Comentario;
        demo.Expiracao = Minutos() * 60;
        try {
            if (!demo.CriarCobranca()) {
                Motivo = demo.Erro;
                return demo.StatusResposta >= 500 ? TkoDesfecho::dsIncerta : TkoDesfecho::dsRecusada;
            }
        }
        catch (const std::exception& e) {
            // The login and the registration look alike from here; a look-up settles it.
            Motivo = e.what();
            Falha = demo.Falha;
            return TkoDesfecho::dsIncerta;
        }
        return Criada(t);
    }
    TkoDesfecho Procurar(TkoTransacao& t) override
    {
        TkoTecoroCobrancaDemo demo;
        demo.TxID = t.TxID;
        try {
            if (!demo.Registrada()) {
                Motivo = "cobrança não registrada no serviço de demonstração";
                return TkoDesfecho::dsRecusada;
            }
        }
        catch (const std::exception& e) {
            Motivo = e.what();
            return TkoDesfecho::dsIncerta;
        }
        return Criada(t);
    }

private:
    // The service holds the charge: its page is what the customer reads or scans.
    TkoDesfecho Criada(TkoTransacao& t)
    {
        Motivo.clear();
        t.CopiaECola = EnderecoPaginaDemonstracao(t.TxID, t.Valor, t.Comentario);
        t.qrCode = t.CopiaECola;
        return TkoDesfecho::dsCriada;
    }

    TkoMeioPgto* FMeio;
};

void Confirmar(TkoTransacao& t)
{
    t.Status = kStatusPendente;
    TkoSQLite().GravarConfirmacao(t);
}

// Sends the create of a stored, not-confirmed transaction and records what came of it.
TkoDesfecho Enviar(TkoCanalCobranca& canal, TkoTransacao& t)
{
    TkoDesfecho d;
    canal.Definitivo = false;
    try {
        d = canal.Criar(t);
    }
    catch (...) {
        MarcarFalha(t);
        throw;
    }
    switch (d) {
    case TkoDesfecho::dsCriada:
        t.DataExpiracao = Agora().IncMinutos(canal.Minutos());
        Confirmar(t);
        break;
    case TkoDesfecho::dsRecusada:
        // A refusal may only say that the txid is taken, by an earlier try of ours that did land (a lost answer,
        // a token refused after the work was done): our txid is ours alone, so the PSP's charge on it is this one.
        if (!canal.Definitivo && canal.TxIDProprio()) {
            const std::string recusa = canal.Motivo;
            if (canal.Procurar(t) == TkoDesfecho::dsCriada) {
                Confirmar(t);
                return TkoDesfecho::dsCriada;
            }
            if (!canal.Definitivo) {
                canal.Motivo = recusa;
            }
        }
        if (canal.Definitivo) {
            // The PSP made it on a txid it chose: the row keeps that txid, so the charge can be found at the PSP.
            const int status = t.Status;
            t.Status = kStatusNaoConfirmado;
            TkoSQLite().GravarConfirmacao(t);
            t.Status = status;
        }
        MarcarFalha(t);
        break;
    case TkoDesfecho::dsIncerta:
        if (!canal.TxIDProprio()) {
            MarcarFalha(t);
            canal.Motivo = "A resposta do banco não chegou (" + canal.Motivo +
                           "). Este banco escolhe o txid da cobrança e não o informou, então não há como conferir se "
                           "ela foi criada: a tentativa foi marcada como falha. Confira no banco antes de cobrar de "
                           "novo.";
            return TkoDesfecho::dsRecusada;
        }
        break;
    }
    return d;
}

} // namespace

std::unique_ptr<TkoCanalCobranca> CanalPSP(TkoMeioPgto* meio, const std::string& nome, const std::string& cidade,
                                           int tempoLimiteMs)
{
    return std::make_unique<TkoCanalPSP>(meio, nome, cidade, tempoLimiteMs);
}

std::unique_ptr<TkoCanalCobranca> CanalDemonstracao(TkoMeioPgto* meio)
{
    return std::make_unique<TkoCanalDemonstracao>(meio);
}

void MarcarFalha(TkoTransacao& t)
{
    t.Status = kStatusFalhou;
    t.E2E.clear();
    t.infoPagador.clear();
    TkoSQLite().GravarConclusao(t);
}

TkoDesfecho CriarTransacao(TkoCanalCobranca& canal, TkoTransacao& t)
{
    t.TxID = canal.TxIDProprio() ? canal.NovoTxID() : std::string();
    t.DataExpiracao = t.DataHora.IncMinutos(canal.Minutos());
    t.CopiaECola.clear();
    t.qrCode.clear();
    t.Status = kStatusNaoConfirmado;
    // Stored before anything goes out: whatever happens next, the transaction knows its txid.
    TkoSQLite().GravarTransacao(t);
    return Enviar(canal, t);
}

TkoDesfecho RetomarTransacao(TkoCanalCobranca& canal, TkoTransacao& t, bool reenviar)
{
    if (Aparar(t.TxID).empty()) {
        MarcarFalha(t);
        canal.Motivo = "A cobrança não foi confirmada e este banco não informou o txid dela, então não há como "
                       "conferi-la: a tentativa foi marcada como falha. Confira no banco.";
        return TkoDesfecho::dsRecusada;
    }
    canal.Definitivo = false;
    const TkoDesfecho d = canal.Procurar(t);
    if (d == TkoDesfecho::dsCriada) {
        Confirmar(t);
        return d;
    }
    if (d == TkoDesfecho::dsRecusada && canal.Definitivo) {
        MarcarFalha(t);
        return d;
    }
    if (d == TkoDesfecho::dsRecusada && reenviar) {
        return Enviar(canal, t);
    }
    return d;
}

} // namespace tecoro
