#include "app/TkoReservaCobranca.h"

#include "domain/TkoRelogio.h"
#include "storage/TkoConfig.h"
#include "storage/TkoSQLite.h"

#include <algorithm>
#include <memory>
#include <random>
#include <unistd.h>

namespace tecoro {

TkoReservaCobranca::TkoReservaCobranca()
{
    std::random_device rd;
    FCaixa = TkoSQLite::CaixaAtual();
    FDono = FCaixa + "/" + std::to_string(getpid()) + "/" + std::to_string(rd() % 1000000);
    int segundos = LerConfigInteiro(config::wReservaSegundos);
    if (segundos < 1) {
        segundos = std::stoi(std::string(config::wReservaSegundos.Padrao));
    }
    FPrazo = std::chrono::seconds(segundos);
}

TkoReservaCobranca::~TkoReservaCobranca()
{
    {
        std::lock_guard l(FMutex);
        FFim = true;
    }
    FAcordar.notify_all();
    if (FBatimento.joinable()) {
        FBatimento.join();
    }
    try {
        TkoSQLite().LiberarReservas(FDono);
    }
    catch (...) {
        // The leases then simply run out.
    }
}

bool TkoReservaCobranca::Filtrar(TkoSQLite& banco, TkoTransacoes& lista)
{
    // A lease must outlast the pass that follows, however many charges it checks: the last pass took about as
    // long as the next one will (the first pass guesses from the number of charges).
    const auto inicio = std::chrono::steady_clock::now();
    const auto passagem = FInicioDaPassagem ? std::min<std::chrono::steady_clock::duration>(inicio - *FInicioDaPassagem,
                                                                                            std::chrono::minutes(10))
                                            : std::chrono::seconds(3) * lista.GetCount();
    FInicioDaPassagem = inicio;
    const TDataHora agora = Agora();
    {
        std::lock_guard l(FMutex);
        FFolga = std::chrono::duration_cast<std::chrono::milliseconds>(2 * passagem);
    }
    const TDataHora ate = agora + FPrazo + std::chrono::duration_cast<std::chrono::milliseconds>(2 * passagem);
    TkoTransacoes minhas;
    for (const auto& t : lista) {
        if (banco.ReservarCobranca(t->PK, FDono, FCaixa, agora, ate)) {
            minhas.Adicionar(std::make_unique<TkoTransacao>(*t));
        }
    }
    lista = std::move(minhas);
    // Changes beyond this process's own are another counter's. A write of this process caught between the two
    // reads costs at most one needless reload of the grid.
    const std::int64_t proprias = TkoSQLite::AlteracoesDesteProcesso();
    const std::int64_t alteracao = banco.NumeroDeAlteracoes();
    const bool mudou = FUltimaAlteracao.has_value() && alteracao - *FUltimaAlteracao > proprias - FUltimasProprias;
    FUltimaAlteracao = alteracao;
    FUltimasProprias = proprias;
    return mudou;
}

bool TkoReservaCobranca::Renovar(const std::string& pk)
{
    std::chrono::milliseconds folga;
    {
        std::lock_guard l(FMutex);
        folga = FFolga;
    }
    const TDataHora agora = Agora();
    return TkoSQLite().ReservarCobranca(pk, FDono, FCaixa, agora, agora + FPrazo + folga);
}

bool TkoReservaCobranca::Segurar(const std::string& pk)
{
    if (!Renovar(pk)) {
        return false;
    }
    {
        std::lock_guard l(FMutex);
        FSegurada = pk;
    }
    if (!FBatimento.joinable()) {
        FBatimento = std::thread([this] { Bater(); });
    }
    FAcordar.notify_all();
    return true;
}

void TkoReservaCobranca::Soltar()
{
    std::lock_guard l(FMutex);
    FSegurada.clear();
}

void TkoReservaCobranca::Bater()
{
    // Well within the lease, so one late or failed renewal (a busy server) still leaves the charge held.
    const auto intervalo = std::max<std::chrono::milliseconds>(
        std::chrono::duration_cast<std::chrono::milliseconds>(FPrazo) / 4, std::chrono::milliseconds(100));
    std::unique_lock l(FMutex);
    while (!FFim) {
        FAcordar.wait_for(l, intervalo, [this] { return FFim; });
        if (FFim || FSegurada.empty()) {
            continue;
        }
        const std::string pk = FSegurada;
        l.unlock();
        try {
            Renovar(pk);
        }
        catch (...) {
            // The next beat tries again; the lease still runs meanwhile.
        }
        l.lock();
    }
}

} // namespace tecoro
