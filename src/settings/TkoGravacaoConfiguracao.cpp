#include "settings/TkoGravacaoConfiguracao.h"

#include "domain/TkoCripto64.h"
#include "domain/TkoRelogio.h"
#include "domain/TkoTabela.h"
#include "domain/TkoUtil.h"
#include "storage/TkoConexao.h"
#include "storage/TkoQuery.h"
#include "storage/TkoSQLite.h"

#include <array>
#include <set>
#include <string_view>

namespace tecoro {

namespace {

// The credential names kept scrambled in "configuracao"; keys and file paths are stored as typed.
constexpr std::array<std::string_view, 10> kNomesCifrados = {
    "pagSeguroClientID",    "pagSeguroClientSecret",   "sicrediClientID",   "sicrediClientSecret",
    "santanderConsumerKey", "santanderConsumerSecret", "santanderSenhaPFX", "sicoobClientID",
    "itauClientID",         "itauClientSecret"};

bool Cifrado(const std::string& convenio, std::string_view nome)
{
    bool doConvenio = false;
    for (const auto& n : NomesDaConfiguracao(convenio)) {
        doConvenio = doConvenio || IgualSemCaixa(n, nome);
    }
    if (!doConvenio) {
        return false;
    }
    for (const auto c : kNomesCifrados) {
        if (IgualSemCaixa(c, nome)) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> Linhas(const std::string& texto)
{
    std::vector<std::string> linhas;
    std::string atual;
    for (std::size_t i = 0; i <= texto.size(); ++i) {
        if (i == texto.size() || texto[i] == '\r' || texto[i] == '\n') {
            if (!atual.empty()) {
                linhas.push_back(std::move(atual));
            }
            atual.clear();
        }
        else {
            atual += texto[i];
        }
    }
    return linhas;
}

void GravarEmpresaNaTransacao(TkoConexao& conexao, TkoTabela& cliEmpresa)
{
    TkoQuery primeira(conexao, "select rowid as linha from empresa limit 1");
    primeira.Abrir();
    TkoQuery q(conexao, primeira.Eof()
                            ? "insert into empresa (cnpj, nome, estado, cidade, cep, fone1, fone2, fone3) "
                              "values (:cnpj, :nome, :estado, :cidade, :cep, :fone1, :fone2, :fone3)"
                            : "update empresa set cnpj=:cnpj, nome=:nome, estado=:estado, cidade=:cidade, cep=:cep, "
                              "fone1=:fone1, fone2=:fone2, fone3=:fone3 where rowid=:linha");
    if (!primeira.Eof()) {
        q.Parametro("linha", TkoValorSQL{primeira.Campo("linha").AsInteger()});
    }
    for (const char* campo : {"cnpj", "nome", "estado", "cidade", "cep", "fone1", "fone2", "fone3"}) {
        q.Parametro(campo, cliEmpresa.FieldByName(campo).AsString());
    }
    q.Executar();
}

void GravarMeiosNaTransacao(TkoConexao& conexao, TkoTabela& cliMeios)
{
    TkoQuery atualiza(conexao, "update meiopgto set descricao=:descricao, convenio=:convenio, "
                               "bb_chavepix=:bb_chavepix, bb_clientid=:bb_clientid, "
                               "bb_clientsecret=:bb_clientsecret, configuracao=:configuracao, timeout=:timeout "
                               "where cod=:cod");
    TkoQuery insere(conexao, "insert into meiopgto (cod, descricao, convenio, bb_chavepix, bb_clientid, "
                             "bb_clientsecret, configuracao, timeout) values (:cod, :descricao, :convenio, "
                             ":bb_chavepix, :bb_clientid, :bb_clientsecret, :configuracao, :timeout)");
    std::set<std::string> presentes;
    for (cliMeios.First(); !cliMeios.Eof(); cliMeios.Next()) {
        const auto texto = [&](std::string_view campo) { return cliMeios.FieldByName(campo).AsString(); };
        const std::string cod = texto("cod");
        const std::string convenio = texto("convenio");
        presentes.insert(cod);
        std::string plano = texto("configuracao");
        if (Aparar(plano).empty()) {
            plano = MontarConfiguracao(convenio, [&](const std::string& nome) {
                const TkoCampo* campo = cliMeios.FindField(nome);
                return campo != nullptr ? campo->AsString() : std::string();
            });
        }
        for (TkoQuery* q : {&atualiza, &insere}) {
            q->Parametro("cod", cod)
                .Parametro("descricao", texto("descricao"))
                .Parametro("convenio", convenio)
                .Parametro("bb_chavepix", texto("bb_chavePIX"))
                .Parametro("bb_clientid", CifrarCredencial(texto("bb_clientID"), false))
                .Parametro("bb_clientsecret", CifrarCredencial(texto("bb_clientSecret"), false))
                .Parametro("configuracao", CifrarConfiguracao(convenio, plano))
                .Parametro("timeout", TkoValorSQL{cliMeios.FieldByName("timeout").AsInteger()});
        }
        if (atualiza.Executar() == 0) {
            insere.Executar();
        }
    }

    TkoQuery ativos(conexao, "select cod from meiopgto where dataexc is null");
    ativos.Abrir();
    TkoQuery retira(conexao, "update meiopgto set dataexc=:agora where cod=:cod and dataexc is null");
    for (; !ativos.Eof(); ativos.Proximo()) {
        const std::string cod = ativos.Campo("cod").AsString();
        if (presentes.count(cod) == 0) {
            retira.Parametro("agora", Agora()).Parametro("cod", cod).Executar();
        }
    }
}

// Closes the store's connection at the end, also on failure; the guard rolls back before that.
class TConexaoAberta
{
public:
    explicit TConexaoAberta(TkoConexao& conexao) : FConexao(conexao) { FConexao.Abrir(); }
    ~TConexaoAberta() { FConexao.Fechar(); }
    TConexaoAberta(const TConexaoAberta&) = delete;
    TConexaoAberta& operator=(const TConexaoAberta&) = delete;

private:
    TkoConexao& FConexao;
};

} // namespace

std::string CifrarConfiguracao(const std::string& convenio, const std::string& plano)
{
    std::string configuracao;
    for (const auto& linha : Linhas(plano)) {
        const auto igual = linha.find('=');
        if (igual != std::string::npos && igual + 1 == linha.size()) {
            continue;
        }
        if (igual != std::string::npos && Cifrado(convenio, std::string_view(linha).substr(0, igual))) {
            configuracao += linha.substr(0, igual + 1) + CifrarCredencial(linha.substr(igual + 1), true) + "\r\n";
        }
        else {
            configuracao += linha + "\r\n";
        }
    }
    return configuracao;
}

void GravarConfiguracao(TkoTabela& cliEmpresa, TkoTabela& cliMeios)
{
    TkoSQLite banco; // makes sure the file and its tables exist
    TkoConexao& conexao = banco.Conexao();
    {
        TConexaoAberta aberta(conexao);
        TkoGuardaTransacao guarda(conexao);
        GravarEmpresaNaTransacao(conexao, cliEmpresa);
        GravarMeiosNaTransacao(conexao, cliMeios);
        guarda.Confirmar();
    }
    cliMeios.First();
}

} // namespace tecoro
