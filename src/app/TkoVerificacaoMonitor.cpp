// The charge monitor's checks: one charge at its PSP, one listing of a method's charges, a demonstration charge
// and a create that was never confirmed; and what each answer does to the transaction.
#include "app/TkoConsultaCobranca.h"
#include "app/TkoContingencia.h"
#include "app/TkoListagemPix.h"
#include "app/TkoPixRecebidos.h"
#include "app/TkoTecoroCobrancaDemo.h"
#include "domain/TkoExcecao.h"
#include "domain/TkoRelogio.h"
#include "domain/TkoUtil.h"
#include "pix/THttpEtapas.h"
#include "storage/TkoSQLite.h"

#include <chrono>
#include <map>
#include <stdexcept>

namespace tecoro {

namespace {

std::string LinhaDaCobranca(const TkoTransacao& t, const TkoMeioPgto* meio)
{
    return "  " + (meio ? meio->Descricao : std::string()) + " | " + t.TxID + " | " + t.Valor.Formatar() + " | " +
           t.Comentario;
}

void Encerrar(TkoTransacao& t, int status)
{
    t.Status = status;
    t.E2E.clear();
    t.infoPagador.clear();
}

// PagSeguro and Santander charges are left to expire at the PSP itself.
// The key under which the agenda remembers that the demonstration service does not list.
const char* const kListagemDemo = "DEMONSTRACAO";

bool CancelaAoVencer(const TkoMeioPgto* meio)
{
    return meio && !meio->Convenio.empty() &&
           std::string(";BB;SICOOB;SICRED;ITAU;").find(meio->Convenio) != std::string::npos;
}

} // namespace

std::string TkoConsultaCobranca::PSPDe(const TkoTransacao& t)
{
    if (FDemo) {
        return {};
    }
    const TkoMeioPgto* meio = FMeios.GetCod(t.CodMeio);
    return meio ? meio->Convenio : std::string();
}

TkoServicoCobranca& TkoConsultaCobranca::ServicoDe(TkoMeioPgto* meio)
{
    if (!FFabrica) {
        throw std::logic_error("monitor sem serviço de cobrança");
    }
    if (meio == nullptr) {
        throw ETecoro("Meio de pagamento não informado em TkoPixDinCriarCobranca");
    }
    auto it = FServicos.find(meio->Cod);
    if (it != FServicos.end() && *it->second.Meio == *meio) {
        return *it->second.Servico;
    }
    // A method saved with other values (or a new one) gets a new client: no token or connection of the old
    // credentials is used for it.
    if (it != FServicos.end()) {
        FServicos.erase(it);
    }
    TServicoQuente novo;
    novo.Meio = std::make_unique<TkoMeioPgto>(*meio);
    novo.Servico = FFabrica(novo.Meio.get(), std::string());
    return *FServicos.emplace(meio->Cod, std::move(novo)).first->second.Servico;
}

void TkoConsultaCobranca::Verificar(TkoTransacao& t)
{
    // Held afresh, and for as long as the check takes: the lease taken at the start of the pass may have run out
    // behind slow checks of other charges.
    const TkoReservaCobranca::TGuarda guarda(FReserva, t.PK);
    if (!guarda) {
        Log("  " + t.TxID + " | com outro caixa");
        return;
    }
    TkoMeioPgto* meio = FMeios.GetCod(t.CodMeio);
    if (t.Status == kStatusContingencia) {
        VerificarContingencia(t, meio);
    }
    else if (t.Status == kStatusNaoConfirmado) {
        VerificarNaoConfirmada(t, meio);
    }
    else if (FDemo) {
        VerificarDemo(t, meio);
    }
    else {
        VerificarPSP(t, meio);
    }
}

void TkoConsultaCobranca::PassoDaRodada(TkoTransacao& t)
{
    TkoMeioPgto* meio = FMeios.GetCod(t.CodMeio);
    if (!FDemo && t.Status == kStatusPendente && meio && !FAgenda.ListagemRecusada(meio->Convenio) &&
        ListarMeio(meio)) {
        return;
    }
    if (FDemo && t.Status == kStatusPendente && !FAgenda.ListagemRecusada(kListagemDemo) && ListarDemo()) {
        return;
    }
    Verificar(t);
}

void TkoConsultaCobranca::VerificarPSP(TkoTransacao& t, TkoMeioPgto* meio)
{
    auto& servico = ServicoDe(meio);
    servico.Reiniciar();
    servico.TxID = t.TxID;
    Log(LinhaDaCobranca(t, meio));
    TPIXStatusCobranca status;
    try {
        status = servico.ConsultarCobranca();
    }
    catch (const std::exception&) {
        if (servico.EsperaPedida > 0 && meio) {
            FAgenda.Esperar(meio->Convenio, servico.EsperaPedida, Agora());
        }
        throw;
    }
    AplicarStatus(t, meio, servico, status);
}

void TkoConsultaCobranca::AplicarStatus(TkoTransacao& t, TkoMeioPgto* meio, TkoServicoCobranca& servico,
                                        TPIXStatusCobranca status)
{
    switch (status) {
    case TPIXStatusCobranca::stcCONCLUIDA:
        if (servico.Pagamentos > 0 && servico.ValorRecebido != t.Valor) {
            Log("  Valor recebido " + servico.ValorRecebido.Formatar() + " difere do valor da cobrança " +
                t.Valor.Formatar());
        }
        if (!Aparar(servico.E2E).empty()) {
            Log("  Concluido");
            t.Status = kStatusRecebido;
            t.E2E = servico.E2E;
            t.infoPagador = servico.InfoPagador;
            t.DataPagamento = servico.HorarioPagamento.Zero() ? Agora() : servico.HorarioPagamento;
            Gravar(t);
            RegistrarPagamentos(t, servico);
        }
        // The PSP says it was paid: never expired. Without the payment list the charge stays pending and is asked
        // again, and is recorded as received without its end-to-end id only after a few answers like this.
        else if (FAgenda.ConcluidaSemPix(t.PK) >= FTempos.TentativasSemPix) {
            Log("  Concluido sem lista de pagamentos: registrado como recebido sem identificador");
            Encerrar(t, kStatusRecebido);
            Gravar(t);
        }
        else {
            Log("  Concluido sem lista de pagamentos: nova consulta");
        }
        break;
    case TPIXStatusCobranca::stcATIVA:
        Log("  Ativa");
        if (CancelaAoVencer(meio) && Agora() > t.DataExpiracao) {
            servico.Reiniciar();
            servico.TxID = t.TxID;
            if (servico.CancelarCobranca()) {
                Encerrar(t, kStatusExpirado);
                Gravar(t);
            }
        }
        break;
    case TPIXStatusCobranca::stcREMOVIDA_PELO_USUARIO_RECEBEDOR:
    case TPIXStatusCobranca::stcREMOVIDA_PELO_PSP:
        Log("  Removida");
        Encerrar(t, kStatusExpirado);
        Gravar(t);
        break;
    default:
        Log("VERIFICAR");
        break;
    }
}

void TkoConsultaCobranca::RegistrarPagamentos(const TkoTransacao& t, const TkoServicoCobranca& servico)
{
    if (servico.PixRecebidos.empty()) {
        return;
    }
    // The payment stands once recorded; what the bank said of its amount and returns is told apart, and a failure
    // here is told in the log only.
    try {
        TkoSQLite banco;
        for (const auto& pix : servico.PixRecebidos) {
            const int devolucoes = RegistrarPixDoBanco(banco, t.PK, pix, "consulta");
            for (const auto& d : pix.Devolucoes) {
                Log("  Devolução " + d.Id + " | " + (d.Natureza.empty() ? std::string("ORIGINAL") : d.Natureza) +
                    " | " + d.Status + " | " + d.Valor.Formatar());
            }
            if (devolucoes > 0) {
                FQtde.fetch_add(1);
            }
        }
    }
    catch (const std::exception& e) {
        Log(std::string("  Erro ao gravar os pagamentos: ") + e.what());
    }
}

bool TkoConsultaCobranca::ListarMeio(TkoMeioPgto* meio)
{
    // The method's charges that this listing settles: pending, out of the slow lane.
    const TDataHora agora = Agora();
    std::vector<TkoTransacao*> cobrancas;
    TDataHora inicio = agora;
    for (const auto& t : FTransacoes) {
        if (t->CodMeio == meio->Cod && t->Status == kStatusPendente && !FAgenda.NaLenta(*t, agora)) {
            cobrancas.push_back(t.get());
            inicio = std::min(inicio, t->DataHora);
        }
    }
    auto& servico = ServicoDe(meio);
    servico.Reiniciar();
    const auto antes = RequisicoesDaThread();
    std::vector<TkoCobrancaListada> lista;
    // A margin on both sides: the PSP stamps the creation with its own clock.
    const auto margem = std::chrono::hours(1);
    const TkoListagem r = servico.ListarCobrancas(inicio - margem, agora + margem, lista);
    if (r == TkoListagem::lsNaoSuportada) {
        Log("  " + meio->Convenio + " não lista cobranças: consulta uma a uma");
        FAgenda.RecusarListagem(meio->Convenio);
        return false;
    }
    FAgenda.MarcarListado(meio->Cod);
    if (r == TkoListagem::lsFalhou) {
        if (servico.EsperaPedida > 0) {
            FAgenda.Esperar(meio->Convenio, servico.EsperaPedida, agora);
        }
        throw std::runtime_error("Erro ao listar cobranças de " + meio->Descricao + ": " + servico.Motivo);
    }
    Log("  Listagem " + meio->Descricao + " | " + std::to_string(lista.size()) + " cobranças");
    std::map<std::string, TPIXStatusCobranca> status;
    for (const auto& c : lista) {
        status[c.TxID] = c.Status;
    }
    for (TkoTransacao* t : cobrancas) {
        if (Parar()) {
            break;
        }
        const auto it = status.find(t->TxID);
        const bool consultar = it == status.end() || it->second == TPIXStatusCobranca::stcCONCLUIDA;
        if (!consultar && it->second == TPIXStatusCobranca::stcATIVA &&
            !(CancelaAoVencer(meio) && agora > t->DataExpiracao)) {
            continue;
        }
        // What the listing and the checks after it have cost so far counts against the PSP's budget: a listing
        // with many paid charges leaves the rest to the next round rather than go past it.
        if (!FDemo && !FOrcamento.Pode(meio->Convenio, false, meio->Convenio == FPSPNaTela, TRelogioReal::now(),
                                       static_cast<int>(RequisicoesDaThread() - antes) + 2)) {
            Log("  " + meio->Descricao + ": limite de requisições por minuto, o restante na próxima rodada");
            break;
        }
        const TkoReservaCobranca::TGuarda guarda(FReserva, t->PK);
        if (!guarda) {
            Log("  " + t->TxID + " | com outro caixa");
            continue;
        }
        // Only a concluded charge needs its payments, and a charge the list lacks is asked about by itself.
        if (consultar) {
            VerificarPSP(*t, meio);
        }
        else {
            servico.Reiniciar();
            Log(LinhaDaCobranca(*t, meio));
            AplicarStatus(*t, meio, servico, it->second);
        }
    }
    return true;
}

bool TkoConsultaCobranca::ListarDemo()
{
    // One listing covers the pending charges of every method: the service keeps them all.
    const TDataHora agora = Agora();
    std::vector<TkoTransacao*> cobrancas;
    TDataHora inicio = agora;
    for (const auto& t : FTransacoes) {
        if (t->Status == kStatusPendente && !FAgenda.NaLenta(*t, agora)) {
            cobrancas.push_back(t.get());
            inicio = std::min(inicio, t->DataHora);
        }
    }
    TkoTecoroCobrancaDemo demo;
    std::vector<TkoCobrancaDemoListada> lista;
    // A margin on both sides: the service stamps the creation with its own clock.
    const auto margem = std::chrono::hours(1);
    const TkoListagem r = demo.Listar(inicio - margem, agora + margem, lista);
    if (r == TkoListagem::lsNaoSuportada) {
        Log("  Serviço de demonstração não lista cobranças: consulta uma a uma");
        FAgenda.RecusarListagem(kListagemDemo);
        return false;
    }
    for (const TkoTransacao* t : cobrancas) {
        FAgenda.MarcarListado(t->CodMeio);
    }
    if (r == TkoListagem::lsFalhou) {
        throw std::runtime_error("Erro ao listar as cobranças de demonstração: " + demo.Erro);
    }
    Log("  Listagem demonstração | " + std::to_string(lista.size()) + " cobranças");
    std::map<std::string, const TkoCobrancaDemoListada*> porTxid;
    for (const auto& c : lista) {
        porTxid[c.TxID] = &c;
    }
    for (TkoTransacao* t : cobrancas) {
        if (Parar()) {
            break;
        }
        const auto it = porTxid.find(t->TxID);
        // A charge the list lacks is asked about by itself.
        if (it == porTxid.end()) {
            VerificarDemo(*t, FMeios.GetCod(t->CodMeio));
        }
        else if (it->second->Paga || agora > t->DataExpiracao) {
            Log(LinhaDaCobranca(*t, FMeios.GetCod(t->CodMeio)));
            AplicarDemo(*t, it->second->Paga);
        }
    }
    return true;
}

void TkoConsultaCobranca::VerificarNaoConfirmada(TkoTransacao& t, TkoMeioPgto* meio)
{
    Log(LinhaDaCobranca(t, meio) + " | não confirmada");
    auto canal = FFabricaCanal(meio, FNomeEmpresa, FCidadeEmpresa);
    switch (RetomarTransacao(*canal, t, false)) {
    case TkoDesfecho::dsCriada:
        Log("  Confirmada");
        FQtde.fetch_add(1);
        break;
    case TkoDesfecho::dsRecusada:
        if (t.Status == kStatusFalhou) {
            Log("  Falhou: " + canal->Motivo);
            FQtde.fetch_add(1);
        }
        else if (Agora() - t.DataHora > std::chrono::seconds(FTempos.CarenciaNaoConfirmada)) {
            MarcarFalha(t);
            Log("  Falhou: o banco não tem a cobrança");
            FQtde.fetch_add(1);
        }
        break;
    case TkoDesfecho::dsIncerta:
        Log("  Sem confirmação: " + canal->Motivo);
        break;
    }
}

void TkoConsultaCobranca::ConferirFalhas()
{
    if (FDemo || !FFabrica) {
        return;
    }
    constexpr int kTentativas = 3;
    const TDataHora agora = Agora();
    // Late enough that a create still on its way has landed or never will, and while the charge could still be
    // paid.
    const auto espera = std::chrono::seconds(2 * FTempos.CarenciaNaoConfirmada);
    const auto validade = std::chrono::seconds(FTempos.CarenciaVencida);
    TkoTransacoes falhas;
    {
        TkoSQLite banco;
        banco.CarregarTransacoes(
            falhas,
            "where status=6 and txid is not null and txid<>'' and datahora>=:d and "
            "(caixa=:caixa or caixa is null)",
            {{"d", agora.Data().IncDias(-2).Formatar("yyyy-mm-dd")}, {"caixa", TkoSQLite::CaixaAtual()}});
    }
    for (const auto& t : falhas) {
        int& tentativas = FFalhasConferidas[t->PK];
        if (Parar() || tentativas < 0 || tentativas >= kTentativas || agora - t->DataHora < espera ||
            agora > t->DataExpiracao + validade) {
            continue;
        }
        TkoMeioPgto* meio = FMeios.GetCod(t->CodMeio);
        if (meio == nullptr || FAgenda.EmEspera(meio->Convenio, agora)) {
            continue;
        }
        ++tentativas;
        Log(LinhaDaCobranca(*t, meio) + " | falhou: nova consulta");
        try {
            auto& servico = ServicoDe(meio);
            servico.Reiniciar();
            servico.TxID = t->TxID;
            TPIXStatusCobranca status = TPIXStatusCobranca::stcNENHUM;
            try {
                status = servico.ConsultarCobranca();
            }
            catch (const std::exception& e) {
                if (servico.EsperaPedida > 0) {
                    FAgenda.Esperar(meio->Convenio, servico.EsperaPedida, agora);
                }
                Log("  " + std::string(e.what()));
                continue;
            }
            tentativas = -1;
            if (status == TPIXStatusCobranca::stcATIVA) {
                servico.Reiniciar();
                servico.TxID = t->TxID;
                Log(servico.CancelarCobranca()
                        ? "  Estava ativa no banco: cancelada (REMOVIDA_PELO_USUARIO_RECEBEDOR)"
                        : "  Estava ativa no banco e não foi possível cancelá-la: confira no banco");
            }
            else if (status == TPIXStatusCobranca::stcCONCLUIDA) {
                Log("  ATENÇÃO: cobrança marcada como falha foi paga no banco: confira e devolva ou registre");
            }
        }
        catch (const std::exception& e) {
            Log("  " + std::string(e.what()));
        }
    }
}

void TkoConsultaCobranca::VerificarContingencia(TkoTransacao& t, TkoMeioPgto* meio)
{
    Log(LinhaDaCobranca(t, meio) + " | contingência");
    if (meio == nullptr) {
        throw ETecoro("Meio de pagamento da cobrança de contingência " + t.TxID + " não encontrado");
    }
    const TDataHora agora = Agora();
    std::optional<TkoPixBanco> achado;
    std::string motivo;
    TkoServicoCobranca* servico = FDemo ? nullptr : &ServicoDe(meio);
    const TkoListagem r = ProcurarContingencia(t, servico, achado, motivo);
    if (r == TkoListagem::lsFalhou && servico != nullptr && servico->EsperaPedida > 0) {
        FAgenda.Esperar(meio->Convenio, servico->EsperaPedida, agora);
    }
    if (r != TkoListagem::lsFeita) {
        // Without the bank's word nothing is known: the customer may have paid meanwhile.
        Log("  Contingência — aguardando o banco: " + motivo);
        return;
    }
    if (achado) {
        const TkoPixBanco& p = *achado;
        Log("  Contingência recebida | " + p.E2E + " | " + p.Valor.Formatar());
        t.Status = kStatusRecebido;
        t.E2E = p.E2E;
        t.infoPagador = p.InfoPagador;
        Gravar(t);
        try {
            TkoSQLite banco;
            RegistrarPixDoBanco(banco, t.PK, p, "contingencia");
        }
        catch (const std::exception& e) {
            Log(std::string("  Erro ao gravar o pagamento: ") + e.what());
        }
        return;
    }
    if (agora > t.DataExpiracao) {
        Log("  Contingência expirada: o banco não recebeu o pagamento");
        Encerrar(t, kStatusExpirado);
        Gravar(t);
    }
}

void TkoConsultaCobranca::VerificarDemo(TkoTransacao& t, TkoMeioPgto* meio)
{
    TkoTecoroCobrancaDemo demo;
    demo.TxID = t.TxID;
    Log(LinhaDaCobranca(t, meio));
    AplicarDemo(t, demo.Pagou());
}

void TkoConsultaCobranca::AplicarDemo(TkoTransacao& t, bool pagou)
{
    if (pagou) {
        Log("  Concluido");
        t.Status = kStatusRecebido;
        t.DataPagamento = Agora();
        t.E2E = "Pagto: " + t.DataPagamento.Formatar("dd/mm/yyyy hh:nn:ss");
        t.infoPagador = "demonstração de pagamento";
        Gravar(t);
    }
    else if (Agora() > t.DataExpiracao) {
        Encerrar(t, kStatusExpirado);
        Gravar(t);
    }
}

} // namespace tecoro
