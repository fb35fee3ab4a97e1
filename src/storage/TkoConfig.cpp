/*
 * Reads and writes the settings declared in TkoConfig.h through a TkoIni opened on config.ini in
 * the program folder. Each call builds a fresh TkoIni, so nothing is cached between calls.
 */
#include "storage/TkoConfig.h"

#include "platform/TkoPlataforma.h"
#include "storage/TkoIni.h"

#include <charconv>

namespace tecoro {

std::string ArquivoConfig()
{
    return PastaDoPrograma() + "config.ini";
}

std::string LerConfig(const TkoChaveConfig& chave)
{
    const TkoIni ini(ArquivoConfig());
    return ini.LerString(std::string(chave.Secao), std::string(chave.Chave), std::string(chave.Padrao));
}

int LerConfigInteiro(const TkoChaveConfig& chave)
{
    int padrao = 0;
    // The default text becomes the fallback number, so wDiasRetencao's "200" gives 200 when the
    // key is absent. A default that is not a number leaves 0, because from_chars writes nothing
    // when it fails.
    std::from_chars(chave.Padrao.data(), chave.Padrao.data() + chave.Padrao.size(), padrao);
    const TkoIni ini(ArquivoConfig());
    return ini.LerInteiro(std::string(chave.Secao), std::string(chave.Chave), padrao);
}

bool LerConfigSim(const TkoChaveConfig& chave)
{
    return LerConfig(chave) == "SIM";
}

void GravarConfig(const TkoChaveConfig& chave, const std::string& valor)
{
    TkoIni ini(ArquivoConfig());
    ini.GravarString(std::string(chave.Secao), std::string(chave.Chave), valor);
}

} // namespace tecoro
