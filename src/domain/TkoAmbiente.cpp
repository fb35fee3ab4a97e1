/*
 * Maps the stored environment codes to the name and the mark shown for them; every code other than
 * the two test codes is treated as production by all three functions.
 */
#include "domain/TkoAmbiente.h"

namespace tecoro {

bool EmHomologacao(int ambiente)
{
    return ambiente == kAmbienteHomologacao || ambiente == kAmbienteSandbox;
}

std::string_view NomeDoAmbiente(int ambiente)
{
    switch (ambiente) {
    case kAmbienteHomologacao:
        return "Homologação";
    case kAmbienteSandbox:
        return "Homologação (sandbox)";
    default:
        return "Produção";
    }
}

std::string_view MarcaDoAmbiente(int ambiente)
{
    return EmHomologacao(ambiente) ? kMarcaHomologacao : std::string_view();
}

} // namespace tecoro
