// URL pieces of the PIX API: encoded path elements, trailing slashes, query strings and form bodies.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tecoro {

// Every byte but ASCII letters, digits and ! $ ' ( ) * , - . _ ~ as "%XX" (upper-case hex).
std::string CodificarElementoURL(const std::string& texto);
// Trimmed, without any trailing "/".
std::string SemBarraFinal(const std::string& url);
// Trimmed, ending with one "/".
std::string ComBarraFinal(const std::string& url);

// Ordered name=value pairs of a query string or a form body.
class TQueryParams
{
public:
    // Replaces the value of an existing name, else appends.
    void Values(const std::string& nome, const std::string& valor);
    void Clear() { FItens.clear(); }
    bool Empty() const { return FItens.empty(); }
    // encoded name "=" encoded value, "&"-joined, for every pair with a non-empty name.
    std::string AsURL() const;

private:
    std::vector<std::pair<std::string, std::string>> FItens;
};

} // namespace tecoro
