#include "app/TkoConsultaCobranca.h"

#include "app/TkoDevolucaoPix.h"
#include "app/TkoPixDinCriarCobranca.h"
#include "app/TkoTecoroCobrancaDemo.h"
#include "domain/TkoClients.h"
#include "domain/TkoRelogio.h"
#include "domain/TkoTabela.h"
#include "domain/TkoUtil.h"
#include "pix/THttpCliente.h"
#include "pix/THttpEtapas.h"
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
      FFabricaCanal(canal ? std::move(canal) : CanalPadrao(demo)), FAgenda(FTempos), FThread([this] { Executar(); })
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
    // A request in flight gives way once the owner asks the thread to end or to pause: the operator is waiting.
    THttpCliente::DefinirInterrupcao(&FTerminar, &FEntrarNaEspera);
    while (!FTerminar.load()) {
        try {
            if (FEntrarNaEspera.load()) {
                Esperar();
            }
            if (FTerminar.load()) {
                break;
            }
            CarregarPendentes();
            // Refunds in processing are followed at the pace of the round, not at every pass: a refund takes its
            // time at the bank and nobody waits at the counter for it. Each one settled counts as an outcome.
            const auto real = TRelogioReal::now();
            if (real >= FProximasDevolucoes) {
                FProximasDevolucoes = real + std::chrono::milliseconds(FTempos.Rodada);
                FQtde.fetch_add(AcompanharDevolucoesPendentes(
                    FabricaCanalDevolucao(FDemo), [this] { return Parar(); },
                    [this](const std::string& l) { Log(l); }));
                ConferirFalhas();
            }
        }
        catch (const std::exception& e) {
            Log(e.what());
            Dormir(FTempos.AposErro, &FEntrarNaEspera);
            continue;
        }
        if (Parar()) {
            continue;
        }
        // Every idle wait gives way to the window's pause request: the operator is waiting for it.
        Dormir(FTransacoes.GetCount() == 0 ? FTempos.SemPendentes : Passar(), &FEntrarNaEspera);
    }
    THttpCliente::DefinirInterrupcao(nullptr);
}

int TkoConsultaCobranca::Passar()
{
    const TDataHora agora = Agora();
    const auto real = TRelogioReal::now();
    // One charge that keeps failing (its method deleted, its PSP down) must not keep the others from being checked.
    auto protegido = [this](auto&& acao) {
        try {
            acao();
        }
        catch (const std::exception& e) {
            Log(e.what());
        }
    };
    TkoTransacao* prioritaria = FAgenda.Prioritaria(FTransacoes, agora);
    const std::string pspNaTela = prioritaria ? PSPDe(*prioritaria) : std::string();
    FPSPNaTela = pspNaTela;
    // A check goes only when its PSP's budget has room (the charge on screen may use all of it, the others leave
    // its share); what it really cost is counted afterwards.
    auto orcado = [&](const TkoTransacao& t, bool naTela, auto&& acao) {
        const std::string psp = PSPDe(t);
        if (!psp.empty() && !FOrcamento.Pode(psp, naTela, psp == pspNaTela, real)) {
            return false;
        }
        const auto antes = RequisicoesDaThread();
        protegido(acao);
        if (!psp.empty()) {
            FOrcamento.Gastar(psp, static_cast<int>(RequisicoesDaThread() - antes), TRelogioReal::now());
        }
        return true;
    };
    // A create whose answer was lost is looked up first, whatever else is pending: the operator may be waiting
    // for its QR as for the charge on screen, and no listing settles it.
    while (!Parar()) {
        TkoTransacao* naoConfirmada = FAgenda.NaoConfirmadaDevida(FTransacoes, agora);
        if (naoConfirmada == nullptr) {
            break;
        }
        FAgenda.NaoConfirmadaVerificada(naoConfirmada->PK, agora);
        if (!FAgenda.EmEspera(PSPDe(*naoConfirmada), agora)) {
            orcado(*naoConfirmada, true, [&] { Verificar(*naoConfirmada); });
        }
    }
    if (prioritaria && (prioritaria->PK != FUltimaPrioritaria || real >= FProximaPrioritaria) &&
        !FAgenda.EmEspera(pspNaTela, agora)) {
        if (orcado(*prioritaria, true, [&] { Verificar(*prioritaria); })) {
            FUltimaPrioritaria = prioritaria->PK;
            FProximaPrioritaria = real + std::chrono::milliseconds(FTempos.Prioritaria);
        }
        else {
            FProximaPrioritaria = FOrcamento.Livre(pspNaTela, true, true, real);
        }
    }
    if (!Parar() && real >= FProximoPasso) {
        FProximoPasso = real + std::chrono::milliseconds(FTempos.Rodada);
        bool novaRodada = false;
        TkoTransacao* t = FAgenda.ProximaDaRodada(
            FTransacoes, prioritaria, agora, [&](const TkoTransacao& c) { return !FAgenda.EmEspera(PSPDe(c), agora); },
            novaRodada);
        if (t && novaRodada) {
            Log("  Inicio For");
        }
        if (t && orcado(*t, false, [&] { PassoDaRodada(*t); })) {
            // A check cut short by a pause is done again after it; a failing one must not hold the round.
            if (!Parar()) {
                FAgenda.Avancar(*t);
            }
        }
    }
    if (!Parar()) {
        if (TkoTransacao* lenta = FAgenda.LentaDevida(FTransacoes, agora);
            lenta && !FAgenda.EmEspera(PSPDe(*lenta), agora)) {
            orcado(*lenta, false, [&] {
                FAgenda.LentaVerificada(lenta->PK, agora);
                Verificar(*lenta);
            });
        }
    }
    const auto depois = TRelogioReal::now();
    auto proxima = FProximoPasso;
    if (prioritaria) {
        proxima = std::min(proxima, FProximaPrioritaria);
    }
    const auto falta = std::chrono::duration_cast<std::chrono::milliseconds>(proxima - depois).count();
    return static_cast<int>(std::clamp<long long>(falta, FTempos.EntreLinhas, FTempos.SemPendentes));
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
    const TkoManterAberta umaConexao(banco.Conexao()); // methods, charges, the change number, the company
    banco.CarregarMeioPgto(FMeios, false);
    banco.CarregarTransacoes(FTransacoes, "where status=1 or status=5 or status=7");
    if (FReserva.Filtrar(banco, FTransacoes)) {
        FQtde.fetch_add(1); // another counter wrote a charge: the window reloads its grid
    }
    FAgenda.Podar(FTransacoes);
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
    if (!banco.GravarConclusao(t)) {
        // Another counter, or the window, recorded this charge's end first; theirs stands and was theirs to tell.
        return;
    }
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

} // namespace tecoro
