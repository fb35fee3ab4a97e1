/*
 * Reads the operator's per-charge confirmation limit from the configuration and asks the operator
 * before an amount above it goes ahead. It also fixes the peer's hard maximum for one charge and
 * builds the refusal shown before any request is made. The limit is read again on every call, so
 * an edited setting applies to the next charge.
 */
#include "app/TkoLimiteValor.h"

#include "domain/TkoAvisos.h"
#include "storage/TkoConfig.h"

namespace tecoro {

TkoMoeda LimiteValorCobranca()
{
    if (const auto limite = TkoMoeda::LerBrasileiro(LerConfig(config::wLimiteValor))) {
        return *limite;
    }
    return *TkoMoeda::LerBrasileiro(config::wLimiteValor.Padrao);
}

bool ConfirmarValorCobranca(TkoMoeda valor)
{
    const TkoMoeda limite = LimiteValorCobranca();
    // A limit of zero or less turns the check off, and an amount equal to the limit passes without
    // asking.
    if (limite <= TkoMoeda() || valor <= limite) {
        return true;
    }
    return Avisar("Confirma a cobrança de R$ " + valor.Formatar() + "?", "&Sim;&Não", "btDefault=2") == 1;
}

TkoMoeda ValorMaximoCobranca(bool demo)
{
    return TkoMoeda::DeCentavos(demo ? 100'000'000'000LL : 999'999'999'999LL);
}

std::string RecusaDoValorMaximo(TkoMoeda valor, bool demo)
{
    const TkoMoeda maximo = ValorMaximoCobranca(demo);
    if (valor <= maximo) {
        return {};
    }
    return std::string("Valor acima do máximo que ") + (demo ? "o serviço de demonstração" : "o banco") +
           " aceita por cobrança: R$ " + maximo.Formatar() + ". Nenhuma cobrança foi criada.";
}

} // namespace tecoro
