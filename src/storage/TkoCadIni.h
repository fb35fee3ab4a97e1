// The seed step, run once per start before anything is loaded: fills an empty store from the seed file
// "cadtecoro.ini", or, in demonstration mode, (re)writes the demonstration company and payment method into the
// demonstration database.
// Window thread only.
#pragma once

#include <string>

namespace tecoro {

// Salt appended to the seed file's values before their MD5 is compared with its "autenticacao".
inline constexpr const char* kSalCadIni = "Kz8mQv2TnXp6LdRw9YhBc3JfUa7GsEoP1iNtVq5HkMx4ZbWe0CjDrSgFy2LuAnTm";

// The "autenticacao" value of a seed file with these values.
std::string AutenticacaoCadIni(const std::string& cnpj, const std::string& nome, const std::string& cep,
                               const std::string& uf, const std::string& cidade, const std::string& chavePIX,
                               const std::string& clientID, const std::string& clientSecret);

class TkoCadIni
{
public:
    bool Demo = false;

    // Demo: stores, in the demonstration database (the store's file in that mode), the demonstration company
    // over the stored one and the demonstration method as the only active one. Otherwise, when "cadtecoro.ini"
    // exists and the store has no company: a file that fails its authentication is kept and reported through
    // the notice seam ("Erro de autenticação para o cadastro INI"), nothing stored; an authenticated one has its
    // company and Banco do Brasil method stored in one transaction, and is then deleted. A store failure stores
    // nothing, keeps the file and throws EkoArmazenamento naming it; a file that cannot be deleted afterwards
    // throws EkoArmazenamento("Não foi possível deletar o arquivo.") (the rows stay stored).
    void Executar();

    static std::string ArquivoCadIni();
};

} // namespace tecoro
