/*
 * Turns the connection checker's findings into text and exit codes. TestarConexao runs
 * TkoVerificacaoConexao for one method, TkoResultadoConexao judges and prints the steps it
 * recorded, and VerificarMeiosAtivos does this for every method loaded from the database.
 * EscoposFaltando and RecusaDaChavePix read a bank's granted scope list and a refusal problem.
 */
#include "app/TkoTesteConexao.h"

#include "app/TkoVerificacaoConexao.h"
#include "domain/TkoMeioPgto.h"
#include "storage/TkoConfig.h"
#include "storage/TkoSQLite.h"

#include <algorithm>
#include <cctype>
#include <ostream>
#include <sstream>

namespace tecoro {

namespace {

// These are the scopes every method needs, and EscoposFaltando reports the missing ones in this
// order.
const char* const kEscoposNecessarios[] = {"cob.read", "cob.write", "pix.read", "pix.write"};

} // namespace

std::string NomeDaCamada(TkoCamadaConexao camada)
{
    switch (camada) {
    case TkoCamadaConexao::ccConfiguracao:
        return "Configuração do meio";
    case TkoCamadaConexao::ccNome:
        return "Endereço do banco";
    case TkoCamadaConexao::ccTCP:
        return "Conexão TCP";
    case TkoCamadaConexao::ccServidor:
        return "Certificado do banco";
    case TkoCamadaConexao::ccCertificado:
        return "Certificado do cliente";
    case TkoCamadaConexao::ccToken:
        return "Token de acesso";
    case TkoCamadaConexao::ccEscopos:
        return "Escopos";
    case TkoCamadaConexao::ccLeitura:
        return "Consulta de cobranças";
    case TkoCamadaConexao::ccChavePix:
        return "Chave PIX";
    }
    // A value outside the enumerators names nothing and gives an empty string.
    return {};
}

bool TkoResultadoConexao::Ok() const
{
    // A result with no steps is not OK, so a check that recorded nothing never passes.
    return !Etapas.empty() && Falha() == nullptr;
}

const TkoEtapaConexao* TkoResultadoConexao::Falha() const
{
    // This is the first failed step in Etapas order. The pointer stays valid only while the result
    // and its vector are unchanged.
    for (const auto& e : Etapas) {
        if (e.Situacao == TkoSituacaoEtapa::seFalhou) {
            return &e;
        }
    }
    return nullptr;
}

std::vector<std::string> TkoResultadoConexao::Linhas() const
{
    std::vector<std::string> linhas{"Meio de pagamento " + Meio};
    for (const auto& e : Etapas) {
        // Steps are numbered by the layer's enum value, so the configuration step shows as "0.".
        std::string linha = "  " + std::to_string(static_cast<int>(e.Camada)) + ". " + NomeDaCamada(e.Camada) + ": ";
        switch (e.Situacao) {
        case TkoSituacaoEtapa::seOk:
            linha += "OK";
            break;
        case TkoSituacaoEtapa::seFalhou:
            linha += "FALHOU";
            break;
        case TkoSituacaoEtapa::seNaoVerificada:
            linha += "não verificado";
            break;
        }
        // An Ms of -1 means the step had no time of its own, and no parenthesis is printed.
        if (e.Ms >= 0) {
            linha += " (" + std::to_string(e.Ms) + " ms)";
        }
        linhas.push_back(linha + " - " + e.Texto);
    }
    if (const TkoEtapaConexao* f = Falha()) {
        linhas.push_back("  Resultado: falhou em \"" + NomeDaCamada(f->Camada) + "\"");
    }
    else {
        linhas.push_back("  Resultado: conexão com o banco OK");
    }
    return linhas;
}

std::vector<std::string> EscoposFaltando(const std::string& concedidos)
{
    std::vector<std::string> lista;
    // The list splits on any whitespace, and matching is exact and case-sensitive: "cob.read
    // pix.read" leaves cob.write and pix.write, and an empty list leaves all four.
    std::istringstream texto(concedidos);
    for (std::string e; texto >> e;) {
        lista.push_back(e);
    }
    std::vector<std::string> faltam;
    for (const char* n : kEscoposNecessarios) {
        if (std::find(lista.begin(), lista.end(), n) == lista.end()) {
            faltam.emplace_back(n);
        }
    }
    return faltam;
}

TkoResultadoConexao TestarConexao(const TkoMeioPgto& meio, int tempoLimiteMs)
{
    return TkoVerificacaoConexao(meio, tempoLimiteMs).Executar();
}

std::string RecusaDaChavePix(const TPIXProblema& problema)
{
    auto falaDaChave = [](const std::string& texto) {
        std::string t = texto;
        // ASCII letters are lower-cased before the search, so "Chave" and "CHAVE" match too.
        std::transform(t.begin(), t.end(), t.begin(),
                       [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
        return t.find("chave") != std::string::npos;
    };
    std::string motivo;
    // Violations are tried first, in order, and the first that names the key wins, its razao
    // preferred over its propriedade. Only then are the title and detail tried, detail preferred.
    for (int i = 0; i < problema.violacoes.Count(); ++i) {
        const auto& v = problema.violacoes[i];
        if (falaDaChave(v.propriedade) || falaDaChave(v.razao)) {
            motivo = v.razao.empty() ? v.propriedade : v.razao;
            break;
        }
    }
    if (motivo.empty() && (falaDaChave(problema.title) || falaDaChave(problema.detail))) {
        motivo = !problema.detail.empty() ? problema.detail : problema.title;
    }
    if (motivo.empty()) {
        return {};
    }
    return "O banco recusou a chave PIX deste meio de pagamento: " + motivo +
           ". Confira em \"Configurar meios de pagamento\" se a chave está cadastrada nesta conta do banco.";
}

int VerificarMeiosAtivos(std::ostream& saida, int tempoLimiteMs)
{
    // Demonstration mode answers 0 without opening the database.
    if (LerConfig(config::wDemo) == "SIM") {
        saida << "Modo de demonstração ([config] wDemo=SIM): nenhum banco é consultado." << std::endl;
        return 0;
    }
    TkoMeios meios;
    try {
        TkoSQLite banco;
        banco.CarregarMeioPgto(meios, false);
    }
    catch (const std::exception& e) {
        saida << "Não foi possível ler os meios de pagamento: " << e.what() << std::endl;
        return 1;
    }
    if (meios.GetCount() == 0) {
        saida << "Nenhum meio de pagamento ativo para verificar." << std::endl;
        return 1;
    }
    int falhas = 0;
    for (const auto& meio : meios) {
        const TkoResultadoConexao r = TestarConexao(*meio, tempoLimiteMs);
        for (const auto& linha : r.Linhas()) {
            saida << linha << '\n';
        }
        saida << std::endl;
        // Every method is checked even after one fails. The count decides the summary line and the
        // exit status.
        falhas += r.Ok() ? 0 : 1;
    }
    saida << (falhas == 0 ? "Todos os meios de pagamento responderam."
                          : std::to_string(falhas) + " meio(s) de pagamento com falha.")
          << std::endl;
    return falhas == 0 ? 0 : 1;
}

} // namespace tecoro
