#include "app/TkoReservaCobranca.h"

#include "domain/TkoRelogio.h"
#include "storage/TkoConfig.h"
#include "storage/TkoSQLite.h"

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

} // namespace tecoro
