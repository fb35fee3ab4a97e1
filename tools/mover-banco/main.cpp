// tecoro-mover-banco: moves a shop's database between the local file and a PostgreSQL server.
#include "TkoMoverBanco.h"

#include "domain/TkoCripto64.h"
#include "platform/TkoPlataforma.h"
#include "storage/TkoConexao.h"
#include "storage/TkoSQLite.h"

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Help text: printed to stdout when there are no arguments or on --help, and to stderr when the
// command or its argument count is not recognised.
const char* kAjuda = R"(Uso: tecoro-mover-banco [--pasta PASTA] COMANDO

Copia o banco de dados do Tecoro entre o arquivo local e um servidor PostgreSQL, e confere a
cópia: cada tabela com o mesmo número de linhas e a mesma soma dos valores dos dois lados. Se
algo não conferir, nada fica gravado no destino. O servidor é o da seção [Banco] do config.ini
da pasta do programa (host, port, database, user, password, sslmode).

Comandos:
  para-servidor [ARQUIVO]  copia ARQUIVO (padrão: database.sqlite da pasta do programa) e o
                           histórico ao lado dele (historico.sqlite) para o servidor, que
                           deve estar vazio
  para-arquivo ARQUIVO     copia o servidor para ARQUIVO, um arquivo novo, e o histórico
                           para historico.sqlite na mesma pasta
  cifrar SENHA             mostra a senha na forma cifrada que o config.ini guarda em
                           [Banco] password

Opções:
  --pasta PASTA  pasta do programa (padrão: a variável TECORO_HOME ou a pasta do executável)
  --help         mostra esta ajuda
)";

// Prints the per-table row counts and sums returned by MoverBanco, then a closing line. It runs
// only after MoverBanco returns; an exception skips it and is reported by the catch in main
// instead.
void Mostrar(const std::vector<tecoro::TkoContagemTabela>& contagens)
{
    for (const auto& c : contagens) {
        std::cout << c.Tabela << ": " << c.Linhas << " linhas";
        // The sum is printed only when it differs from a default-constructed TkoMoeda, so tables
        // without values show just their row count.
        if (c.Soma != tecoro::TkoMoeda{}) {
            std::cout << ", valores somando R$ " << c.Soma.Formatar();
        }
        std::cout << "\n";
    }
    std::cout << "Cópia conferida.\n";
}

} // namespace

int main(int argc, char** argv)
{
    using namespace tecoro;
    // Drops argv[0], so args[0] is the first real argument.
    std::vector<std::string> args(argv + 1, argv + argc);
    // --pasta is recognised only in first position. It overwrites TECORO_HOME, which the help
    // names as the default folder, before PastaDoPrograma or the server configuration run.
    if (args.size() >= 2 && args[0] == "--pasta") {
        setenv("TECORO_HOME", args[1].c_str(), 1);
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty() || args[0] == "--help") {
        std::cout << kAjuda;
        // Exit code 2 when no arguments were given, 0 for an explicit --help.
        return args.empty() ? 2 : 0;
    }
    try {
        const std::string& comando = args[0];
        // cifrar takes exactly one argument and returns before any connection is configured.
        if (comando == "cifrar" && args.size() == 2) {
            std::cout << CifrarCredencial(args[1], false) << "\n";
            return 0;
        }
        TkoConexao servidor;
        // The server connection is filled in for both move commands. A failure here throws and
        // ends in the catch below with exit code 1.
        TkoSQLite::ConfigurarServidor(servidor);
        TkoConexao arquivo(koTipoConexao::kotcSqlLite);
        if (comando == "para-servidor" && args.size() <= 2) {
            arquivo.Database = args.size() == 2 ? args[1] : PastaDoPrograma() + "database.sqlite";
            if (!std::filesystem::exists(arquivo.Database)) {
                std::cerr << "O arquivo " << arquivo.Database << " não existe.\n";
                return 1;
            }
            // The history file sits next to the data file, e.g. /dados/loja.sqlite gives
            // /dados/historico.sqlite. A bare file name has an empty parent, so the history
            // becomes historico.sqlite in the working directory.
            const auto historico = std::filesystem::path(arquivo.Database).parent_path() / "historico.sqlite";
            // Argument order is source, source history, destination, destination history; the
            // server side takes an empty history path.
            Mostrar(MoverBanco(arquivo, historico.string(), servidor, ""));
            return 0;
        }
        if (comando == "para-arquivo" && args.size() == 2) {
            arquivo.Database = args[1];
            // Copying to the file requires a new file, so an existing file is refused before
            // anything is read from the server.
            if (std::filesystem::exists(arquivo.Database)) {
                std::cerr << "O arquivo " << arquivo.Database << " já existe: escolha um arquivo novo.\n";
                return 1;
            }
            const auto historico = std::filesystem::path(arquivo.Database).parent_path() / "historico.sqlite";
            Mostrar(MoverBanco(servidor, "", arquivo, historico.string()));
            return 0;
        }
        // Reached for an unknown command or a known one with the wrong number of arguments.
        std::cerr << kAjuda;
        return 2;
    }
    catch (const std::exception& e) {
        // Any std::exception, from configuration, copying or checking, becomes a message on stderr
        // and exit code 1.
        std::cerr << e.what() << "\n";
        return 1;
    }
}
