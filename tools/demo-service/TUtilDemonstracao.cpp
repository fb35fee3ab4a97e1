/*
 * Writes the service's plain-text and JSON answers and turns cents and local times into the texts
 * the PIX API uses.
 */
#include "TUtilDemonstracao.h"

#include <cstdio>

namespace tecoro::demo {

void Texto(httplib::Response& res, int status, const std::string& mensagem)
{
    res.status = status;
    res.set_content(mensagem, "text/plain; charset=utf-8");
}

void Responder(httplib::Response& res, int status, const nlohmann::ordered_json& j)
{
    res.status = status;
    // Compact output (indent -1) with non-ASCII left as UTF-8; invalid UTF-8 becomes U+FFFD
    // instead of making dump throw.
    res.set_content(j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace),
                    "application/json; charset=utf-8");
}

std::string Reais(long long centavos)
{
    char texto[32];
    // Integer division and remainder split the cents, and %02lld keeps two digits: 1234 gives
    // "12.34", 5 gives "0.05".
    std::snprintf(texto, sizeof texto, "%lld.%02lld", centavos / 100, centavos % 100);
    return texto;
}

std::string Horario(std::string local)
{
    // Index 10 is the space between date and time; a text of ten characters or fewer is returned
    // unchanged.
    if (local.size() > 10) {
        local[10] = 'T';
    }
    return local;
}

} // namespace tecoro::demo
