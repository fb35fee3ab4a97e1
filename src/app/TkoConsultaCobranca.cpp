#include "app/TkoConsultaCobranca.h"

#include "app/TkoDevolucaoPix.h"
#include "app/TkoPixDinCriarCobranca.h"
#include "app/TkoTecoroCobrancaDemo.h"
#include "domain/TkoClients.h"
#include "domain/TkoRelogio.h"
#include "domain/TkoTabela.h"
#include "domain/TkoUtil.h"
#include "pix/THttpCliente.h"
#include "platform/TkoPlataforma.h"
#include "storage/TkoLogTxt.h"
#include "storage/TkoSQLite.h"

#include <chrono>

namespace tecoro {

namespace {

TkoFabricaCanal CanalPadrao(bool demo)
{
    if (demo) {
        return [](TkoMeioPgto* meio, const std::string&, const std::string&) { return CanalDemonstracao(meio); };
    }
    return [](TkoMeioPgto* meio, const std::string& nome, const std::string& cidade) {
        return CanalPSP(meio, nome, cidade);
    };
}

} // namespace

TkoConsultaCobranca::TkoConsultaCobranca(bool demo, TkoFabricaServico fabrica, TkoTemposMonitor tempos,
                                         TkoFabricaCanal canal)
    : FDemo(demo), FFabrica(std::move(fabrica)), FTempos(tempos),
      FFabricaCanal(canal ? std::move(canal) : CanalPadrao(demo)), FThread([this] { Executar(); })
{
}

TkoConsultaCobranca::TkoConsultaCobranca(bool demo) : TkoConsultaCobranca(demo, FabricaPixDin()) {}

TkoConsultaCobranca::~TkoConsultaCobranca()
{
    Terminar();
    if (FThread.joinable()) {
        FThread.join();
    }
}

std::string TkoConsultaCobranca::ArquivoLog()
{
    return PastaDoPrograma() + "LogTecoroThread.txt";
}

void TkoConsultaCobranca::Terminar()
{
    {
        std::lock_guard l(FMutex);
        FTerminar = true;
    }
    FAcordar.notify_all();
}

bool TkoConsultaCobranca::EntrarNaEspera()
{
    if (FEmEspera.load()) {
        return false;
    }
    {
        std::lock_guard l(FMutex);
        FEntrarNaEspera = true;
    }
    FAcordar.notify_all();
    return true;
}

bool TkoConsultaCobranca::SairdaDaEspera()
{
    if (!FEmEspera.load()) {
        return false;
    }
    {
        std::lock_guard l(FMutex);
        FSairDaEspera = true;
    }
    FAcordar.notify_all();
    return true;
}

void TkoConsultaCobranca::Dormir(int ms, const std::atomic<bool>* tambem)
{
    std::unique_lock l(FMutex);
    FAcordar.wait_for(l, std::chrono::milliseconds(ms),
                      [&] { return FTerminar.load() || (tambem != nullptr && tambem->load()); });
}

void TkoConsultaCobranca::Log(const std::string& texto) const
{
    try {
        TkoLogTxt log;
        log.Arquivo = ArquivoLog();
        log.MaximoDeLinhas = 10000;
        log.DiminuirPara = 5000;
        log.AddLog(Agora().Formatar("dd/mm/yy hh:nn:ss") + " " + texto);
    }
    catch (...) {
        // The log is a diagnostic aid: failing to write it must not stop the monitor.
    }
}

void TkoConsultaCobranca::Executar()
{
    // A request in flight gives way once the owner asks the thread to end.
    THttpCliente::DefinirInterrupcao(&FTerminar);
    while (!FTerminar.load()) {
        try {
            if (FEntrarNaEspera.load()) {
                Esperar();
            }
            if (FTerminar.load()) {
                break;
            }
            CarregarPendentes();
            // Refunds in processing are followed once per pass; each one settled counts as an outcome.
            FQtde.fetch_add(AcompanharDevolucoesPendentes(
                FabricaCanalDevolucao(FDemo), [this] { return Parar(); }, [this](const std::string& l) { Log(l); }));
        }
        catch (const std::exception& e) {
            Log(e.what());
            Dormir(FTempos.AposErro, &FEntrarNaEspera);
            continue;
        }
        if (Parar()) {
            continue;
        }
        Log("  Inicio For");
        // Every idle wait gives way to the window's pause request: the operator is waiting for it.
        if (FTransacoes.GetCount() == 0) {
            Dormir(FTempos.SemPendentes, &FEntrarNaEspera);
        }
        for (const auto& t : FTransacoes) {
            if (Parar()) {
                break;
            }
            // One charge that keeps failing (its method deleted, its PSP down) must not keep the charges
            // after it from being checked.
            try {
                TkoMeioPgto* meio = FMeios.GetCod(t->CodMeio);
                if (t->Status == kStatusPendente || t->Status == kStatusNaoConfirmado) {
                    if (t->Status == kStatusNaoConfirmado) {
                        VerificarNaoConfirmada(*t, meio);
                    }
                    else if (FDemo) {
                        VerificarDemo(*t, meio);
                    }
                    else {
                        VerificarPSP(*t, meio);
                    }
                    for (int i = 0; i < 4 && !Parar(); ++i) {
                        Dormir(FTempos.EntreCobrancas, &FEntrarNaEspera);
                    }
                }
            }
            catch (const std::exception& e) {
                Log(e.what());
                Dormir(FTempos.AposErro, &FEntrarNaEspera);
            }
            if (!Parar()) {
                Dormir(FTempos.EntreLinhas, &FEntrarNaEspera);
            }
        }
    }
    THttpCliente::DefinirInterrupcao(nullptr);
}

void TkoConsultaCobranca::Esperar()
{
    FEmEspera = true;
    FEntrarNaEspera = false;
    FSairDaEspera = false;
    while (!FSairDaEspera.load() && !FTerminar.load()) {
        Dormir(FTempos.EmEspera, &FSairDaEspera);
        Log("em espera");
    }
    FEmEspera = false;
}

void TkoConsultaCobranca::CarregarPendentes()
{
    TkoSQLite banco;
    banco.CarregarMeioPgto(FMeios, false);
    banco.CarregarTransacoes(FTransacoes, "where status=1 or status=5");
    for (const auto& t : FTransacoes) {
        if (t->Status == kStatusNaoConfirmado) {
            auto empresa = TkoClients::CriaCliEmpresa();
            banco.CarregarEmpresa(*empresa);
            const bool tem = empresa->RecordCount() > 0;
            FNomeEmpresa = tem ? empresa->FieldByName("nome").AsString() : std::string();
            FCidadeEmpresa = tem ? empresa->FieldByName("cidade").AsString() : std::string();
            break;
        }
    }
}

void TkoConsultaCobranca::Gravar(TkoTransacao& t)
{
    TkoSQLite banco;
    banco.GravarConclusao(t);
    {
        std::lock_guard l(FMutexConclusoes);
        FConclusoes.push_back({t.PK, t.Status, t.Valor, t.Comentario});
        if (FConclusoes.size() > kMaximoConclusoes) {
            FConclusoes.pop_front();
        }
    }
    FQtde.fetch_add(1);
}

std::vector<TkoConclusao> TkoConsultaCobranca::TomarConclusoes()
{
    std::lock_guard l(FMutexConclusoes);
    std::vector<TkoConclusao> r(FConclusoes.begin(), FConclusoes.end());
    FConclusoes.clear();
    return r;
}

namespace {

std::string LinhaDaCobranca(const TkoTransacao& t, const TkoMeioPgto* meio)
{
    return "  " + (meio ? meio->Descricao : std::string()) + " | " + t.TxID + " | " + t.Valor.Formatar() + " | " +
           t.Comentario;
}

} // namespace

void TkoConsultaCobranca::VerificarPSP(TkoTransacao& t, TkoMeioPgto* meio)
{
    if (!FFabrica) {
        throw std::logic_error("monitor sem serviço de cobrança");
    }
    auto servico = FFabrica(meio, t.TxID);
    Log(LinhaDaCobranca(t, meio));
    switch (servico->ConsultarCobranca()) {
    case TPIXStatusCobranca::stcCONCLUIDA:
        if (!Aparar(servico->E2E).empty()) {
            Log("  Concluido");
            t.Status = kStatusRecebido;
            t.E2E = servico->E2E;
            t.infoPagador = servico->InfoPagador;
        }
        else {
            Log("  Removida");
            t.Status = kStatusExpirado;
            t.E2E.clear();
            t.infoPagador.clear();
        }
        Gravar(t);
        break;
    case TPIXStatusCobranca::stcATIVA:
        Log("  Ativa");
        // PagSeguro and Santander charges are left to expire at the PSP itself.
        if (meio && std::string(";BB;SICOOB;SICRED;ITAU;").find(meio->Convenio) != std::string::npos &&
            Agora() > t.DataExpiracao && servico->CancelarCobranca()) {
            t.Status = kStatusExpirado;
            t.E2E.clear();
            t.infoPagador.clear();
            Gravar(t);
        }
        break;
    case TPIXStatusCobranca::stcREMOVIDA_PELO_USUARIO_RECEBEDOR:
    case TPIXStatusCobranca::stcREMOVIDA_PELO_PSP:
        Log("  Removida");
        t.Status = kStatusExpirado;
        t.E2E.clear();
        t.infoPagador.clear();
        Gravar(t);
        break;
    default:
        Log("VERIFICAR");
        break;
    }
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

void TkoConsultaCobranca::VerificarDemo(TkoTransacao& t, TkoMeioPgto* meio)
{
    TkoTecoroCobrancaDemo demo;
    demo.TxID = t.TxID;
    Log(LinhaDaCobranca(t, meio));
    if (demo.Pagou()) {
        Log("  Concluido");
        t.Status = kStatusRecebido;
        t.E2E = "Pagto: " + Agora().Formatar("dd/mm/yyyy hh:nn:ss");
        t.infoPagador = "demonstração de pagamento";
        Gravar(t);
    }
    else if (Agora() > t.DataExpiracao) {
        t.Status = kStatusExpirado;
        t.E2E.clear();
        t.infoPagador.clear();
        Gravar(t);
    }
}

} // namespace tecoro
