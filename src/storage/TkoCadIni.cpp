/*
 * Seeds the configuration store with one company and one Banco do Brasil payment method. In
 * demonstration mode it writes fixed values on every run. Otherwise it reads the seed file next to
 * the program, checks its MD5 signature, stores the values and then deletes the file. It seeds
 * only a store whose company table is empty, so a run after a successful seed stores nothing.
 */
#include "storage/TkoCadIni.h"

#include "domain/TkoAvisos.h"
#include "domain/TkoClients.h"
#include "domain/TkoUtil.h"
#include "platform/TkoPlataforma.h"
#include "storage/EkoArmazenamento.h"
#include "storage/TkoArquivos.h"
#include "storage/TkoIni.h"
#include "storage/TkoSQLite.h"

#include <filesystem>
#include <memory>

namespace tecoro {

namespace {

// The demonstration company and payment method. The demonstration service never uses the credentials; they
// only have to look like some.
constexpr const char* kDemoCnpj = "99999999000191";
constexpr const char* kDemoNome = "SISTEMA DEMONSTRAÇÃO TECORO";
constexpr const char* kDemoEstado = "SP";
constexpr const char* kDemoCep = "01001000";
constexpr const char* kDemoCidade = "São Paulo";
constexpr const char* kDemoCod = "codDemonstracao";
constexpr const char* kDemoDescricao = "Demonstração";
constexpr int kDemoTimeOut = 10;
constexpr const char* kDemoChavePIX = "demonstracao@tecoro.com.br";
constexpr const char* kDemoClientID = "DemonstracaoClientID0001";
constexpr const char* kDemoClientSecret = "DemonstracaoClientSecret0001";

constexpr int kTimeOutCadIni = 30;

// Sets the named field of the current record as text, so it is only meaningful between Append and
// Post.
void Definir(TkoTabela& tabela, std::string_view campo, const std::string& valor)
{
    tabela.FieldByName(campo).SetAsString(valor);
}

} // namespace

std::string AutenticacaoCadIni(const std::string& cnpj, const std::string& nome, const std::string& cep,
                               const std::string& uf, const std::string& cidade, const std::string& chavePIX,
                               const std::string& clientID, const std::string& clientSecret)
{
    // The eight values are joined in this order with no separator before the salt, so whatever
    // signs a seed file must join them the same way.
    return HashMD5(cnpj + nome + cep + uf + cidade + chavePIX + clientID + clientSecret + kSalCadIni);
}

std::string TkoCadIni::ArquivoCadIni()
{
    // The file name is appended directly, so PastaDoPrograma must end with a path separator.
    return PastaDoPrograma() + "cadtecoro.ini";
}

void TkoCadIni::Executar()
{
    // Each table gets one Append/Post record, and GravarConfiguracao then stores both tables
    // together.
    const auto empresa = TkoClients::CriaCliEmpresa();
    const auto meios = TkoClients::CriaCliMeioPgto();

    // The demonstration branch skips both the file and the empty-store check, so its rows are
    // written on every start.
    if (Demo) {
        TkoSQLite banco;
        empresa->Append();
        Definir(*empresa, "cnpj", kDemoCnpj);
        Definir(*empresa, "nome", kDemoNome);
        Definir(*empresa, "estado", kDemoEstado);
        Definir(*empresa, "cep", kDemoCep);
        Definir(*empresa, "cidade", kDemoCidade);
        empresa->Post();
        meios->Append();
        Definir(*meios, "cod", kDemoCod);
        Definir(*meios, "descricao", kDemoDescricao);
        Definir(*meios, "convenio", "BB");
        meios->FieldByName("timeout").SetAsInteger(kDemoTimeOut);
        Definir(*meios, "bb_chavePIX", kDemoChavePIX);
        Definir(*meios, "bb_clientID", kDemoClientID);
        Definir(*meios, "bb_clientSecret", kDemoClientSecret);
        meios->Post();
        banco.GravarConfiguracao(*empresa, *meios);
        return;
    }

    const std::string arquivo = ArquivoCadIni();
    std::error_code ec;
    // The error_code overload does not throw, so a path that cannot be inspected is treated as a
    // missing file.
    if (!std::filesystem::exists(arquivo, ec)) {
        return; // nothing to seed: the store is not even opened
    }
    TkoSQLite banco;
    banco.CarregarEmpresa(*empresa);
    if (empresa->RecordCount() > 0) {
        return; // already seeded: the file is left alone
    }

    const TkoIni ini(arquivo);
    const std::string cnpj = ini.LerString("Empresa", "cnpj", "");
    const std::string nome = ini.LerString("Empresa", "nome", "");
    const std::string cep = ini.LerString("Empresa", "cep", "");
    const std::string uf = ini.LerString("Empresa", "uf", "");
    const std::string cidade = ini.LerString("Empresa", "cidade", "");
    const std::string chavePIX = ini.LerString("BB", "chavePIX", "");
    const std::string clientID = ini.LerString("BB", "clientID", "");
    const std::string clientSecret = ini.LerString("BB", "clientSecret", "");
    // Missing keys read as empty strings and still enter the hash. Any edited value changes the
    // computed hash, so the file is reported and kept.
    if (AutenticacaoCadIni(cnpj, nome, cep, uf, cidade, chavePIX, clientID, clientSecret) !=
        ini.LerString("Autenticacao", "autenticacao", "")) {
        Avisar("Erro de autenticação para o cadastro INI", "&OK", "cor=VERMELHO");
        return;
    }

    empresa->Append();
    Definir(*empresa, "cnpj", cnpj);
    Definir(*empresa, "nome", nome);
    Definir(*empresa, "cep", cep);
    Definir(*empresa, "estado", uf);
    Definir(*empresa, "cidade", cidade);
    empresa->Post();
    meios->Append();
    // The method code is a fresh GUID, unlike the fixed demonstration code, so each seeded store
    // has its own method key.
    Definir(*meios, "cod", NovoGuid());
    Definir(*meios, "descricao", "Banco do Brasil");
    Definir(*meios, "convenio", "BB");
    // The seeded method gets a timeout of 30, against 10 for the demonstration method.
    meios->FieldByName("timeout").SetAsInteger(kTimeOutCadIni);
    Definir(*meios, "bb_chavePIX", chavePIX);
    Definir(*meios, "bb_clientID", clientID);
    Definir(*meios, "bb_clientSecret", clientSecret);
    meios->Post();

    // Stored before the file goes, so a failure loses nothing: the file stays for the next start. Once the
    // company is stored the file is never read again, even if it cannot be deleted.
    try {
        banco.GravarConfiguracao(*empresa, *meios);
    }
    catch (const EkoArmazenamento& e) {
        // The path is added to the message, but the original SQLite code is passed on so callers
        // can still tell the kind of failure.
        throw EkoArmazenamento("Não foi possível gravar o cadastro do arquivo \"" + arquivo + "\": " + e.what() +
                                   ". O arquivo foi mantido.",
                               e.CodigoSQLite());
    }
    ApagarArquivo(arquivo, true);
}

} // namespace tecoro
