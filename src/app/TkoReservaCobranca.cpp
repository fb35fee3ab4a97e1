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
    FDono = TkoSQLite::CaixaAtual() + "/" + std::to_string(getpid()) + "/" + std::to_string(rd() % 1000000);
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
    const TDataHora agora = Agora();
    const TDataHora ate = agora + FPrazo;
    TkoTransacoes minhas;
    for (const auto& t : lista) {
        if (banco.ReservarCobranca(t->PK, FDono, agora, ate)) {
            minhas.Adicionar(std::make_unique<TkoTransacao>(*t));
        }
    }
    lista = std::move(minhas);
    const std::int64_t alteracao = banco.NumeroDeAlteracoes();
    const bool mudou = FUltimaAlteracao.has_value() && *FUltimaAlteracao != alteracao;
    FUltimaAlteracao = alteracao;
    return mudou;
}

} // namespace tecoro
