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
    if (limite <= TkoMoeda() || valor <= limite) {
        return true;
    }
    return Avisar("Confirma a cobrança de R$ " + valor.Formatar() + "?", "&Sim;&Não", "btDefault=2") == 1;
}

} // namespace tecoro
