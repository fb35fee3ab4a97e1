/*
 * Checks the current row of the settings tables and returns the first problem found as a message
 * plus the field to focus, or an empty problem. ConferirLinhaMeio is the light check made when a
 * method row is posted. ConferirCredenciais is the per-PSP check made at save, and it also builds
 * the "configuracao" text. ConferirEmpresa checks the company row. Within each function, the order
 * of the checks decides which message the user sees first.
 */
#include "settings/TkoRegrasConfiguracao.h"

#include "domain/TkoAmbiente.h"
#include "domain/TkoMeioPgto.h"
#include "domain/TkoTabela.h"
#include "domain/TkoUtil.h"

#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace tecoro {

namespace {

std::string Texto(const TkoTabela& t, std::string_view campo)
{
    return t.FieldByName(campo).AsString();
}

bool Branco(const TkoTabela& t, std::string_view campo)
{
    // A field holding only what Aparar removes counts as blank, just like an empty one.
    return Aparar(Texto(t, campo)).empty();
}

// The first field of the list left blank, with its message; none when all are filled.
TkoProblema PrimeiroEmBranco(const TkoTabela& t, std::span<const std::pair<const char*, const char*>> exigidos)
{
    // The list's order is the order of the messages: with "nome" and "cep" both blank, only the
    // "nome" message is returned.
    for (const auto& [campo, mensagem] : exigidos) {
        if (Branco(t, campo)) {
            return {mensagem, campo};
        }
    }
    return {};
}

struct TCredencialExigida
{
    const char* Nome;
    const char* Mensagem;
};

struct TConvenioExigido
{
    std::string_view Convenio;
    std::vector<TCredencialExigida> Credenciais;
};

// Built once, on the first call. The order of each PSP's credentials sets both which message wins
// and the order of the lines in "configuracao". "BB" has no entry here and is handled separately
// in ConferirCredenciais.
const std::vector<TConvenioExigido>& Exigencias()
{
    static const std::vector<TConvenioExigido> tabela = {
        {"PAGSEG",
         {{"pagSeguroChavePIX", "Chave Pix para Pag Seguro não localizada."},
          {"pagSeguroClientID", "ClientID para Pag Seguro não localizado."},
          {"pagSeguroClientSecret", "ClientSecret para Pag Seguro não localizado."},
          {"pagSeguroArquivoChavePrivada", "Arquivo Chave Privada para Pag Seguro não localizado."},
          {"pagSeguroCertificado", "Certificado para Pag Seguro não localizado."}}},
        {"SICRED",
         {{"sicrediChavePIX", "Chave Pix para Sicredi não localizada."},
          {"sicrediClientID", "ClientID para Sicredi não localizado."},
          {"sicrediClientSecret", "ClientSecret para Sicredi não localizado."},
          {"sicrediArquivoChavePrivada", "Arquivo Chave Privada para Sicredi não localizado."},
          {"sicrediCertificado", "Certificado para Sicredi não localizado."}}},
        {"SANTAN",
         {{"santanderChavePIX", "Chave Pix para Santander não localizada."},
          {"santanderConsumerKey", "ConsumerKey para Santander não localizado."},
          {"santanderConsumerSecret", "ConsumerSecret para Santander não localizado."},
          {"santanderArquivoPFX", "Arquivo Certificado para Santander não localizado."},
          {"santanderSenhaPFX", "Senha do Certificado para Santander não localizado."}}},
        {"SICOOB",
         {{"sicoobChavePIX", "Chave Pix para Sicoob não localizada."},
          {"sicoobClientID", "ClientID para Sicoob não localizado."},
          {"sicoobArquivoChavePrivada", "Arquivo Chave Privada para Sicoob não localizado."},
          {"sicoobArquivoCertificado", "Arquivo Certificado para Sicoob não localizado."}}},
        {"ITAU",
         {{"itauChavePIX", "Chave Pix para Itau não localizada."},
          {"itauClientID", "ClientID para Itau não localizado."},
          {"itauClientSecret", "ClientSecret para Itau não localizado."},
          {"itauArquivoChavePrivada", "Arquivo Chave Privada para Itau não localizado."},
          {"itauArquivoCertificado", "Arquivo Certificado para Itau não localizado."}}},
    };
    return tabela;
}

bool SoDigitosEMaiusculas(std::string_view texto)
{
    // Accepts only ASCII digits and A-Z: "12.345" fails at '.', and lowercase letters fail too. An
    // empty string passes, which is why ConferirEmpresa tests for blank first.
    for (const char c : texto) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))) {
            return false;
        }
    }
    return true;
}

} // namespace

TkoProblema ConferirLinhaMeio(const TkoTabela& cliMeios)
{
    if (Branco(cliMeios, "descricao")) {
        return {"Preencha a descrição do Meio de Pagamento", "descricao"};
    }
    if (Branco(cliMeios, "convenio")) {
        return {"Preencha o convênio do Meio de Pagamento", "convenio"};
    }
    // The sandbox environment is accepted only when the trimmed PSP code equals
    // kConvenioSantander.
    if (cliMeios.FieldByName("ambiente").AsInteger() == kAmbienteSandbox &&
        Aparar(Texto(cliMeios, "convenio")) != kConvenioSantander) {
        return {"O ambiente \"Homologação (sandbox)\" existe só no Santander: escolha \"Homologação\" para os "
                "outros bancos",
                "ambiente"};
    }
    // Only "BB" needs its credentials when a row is posted; the other PSPs are checked only at
    // save, by ConferirCredenciais.
    if (Aparar(Texto(cliMeios, "convenio")) == "BB") {
        if (Branco(cliMeios, "bb_chavePIX")) {
            return {"Preencha a chave Pix do Meio de Pagamento", "bb_chavePIX"};
        }
        if (Branco(cliMeios, "bb_clientID")) {
            return {"Preencha o ClientID do Meio de Pagamento", "bb_clientID"};
        }
        if (Branco(cliMeios, "bb_clientSecret")) {
            return {"Preencha o ClientSecret do Meio de Pagamento", "bb_clientSecret"};
        }
    }
    return {};
}

TkoProblema ConferirEmpresa(const TkoTabela& cliEmpresa)
{
    const std::string cnpj = Texto(cliEmpresa, "cnpj");
    if (Aparar(cnpj).empty()) {
        return {"CNPJ não informado", "cnpj"};
    }
    // The untrimmed text is tested here, so a CNPJ with a leading space passes the blank check but
    // is refused as punctuated.
    if (!SoDigitosEMaiusculas(cnpj)) {
        return {"Informe o CNPJ sem pontuação.", "cnpj"};
    }
    if (!ValidarCNPJ(cnpj)) {
        return {"CNPJ inválido.", "cnpj"};
    }
    static const std::pair<const char*, const char*> obrigatorios[] = {{"nome", "Nome da Empresa não informada."},
                                                                       {"estado", "UF não informada."},
                                                                       {"cidade", "Cidade não informada."},
                                                                       {"cep", "CEP não informado."}};
    return PrimeiroEmBranco(cliEmpresa, obrigatorios);
}

TkoProblema ConferirCredenciais(const TkoTabela& cliMeios, std::string& configuracao)
{
    // Cleared first, so a failure, a "BB" row or a code with no entry always leaves "configuracao"
    // empty.
    configuracao.clear();
    const std::string convenio = Texto(cliMeios, "convenio");
    if (Aparar(convenio) == "BB") {
        static const std::pair<const char*, const char*> bb[] = {
            {"bb_chavePIX", "Chave PIX do Banco do Brasil não informado."},
            {"bb_clientID", "ClientID do Banco do Brasil não informado."},
            {"bb_clientSecret", "ClientSecret do Banco do Brasil não informado."}};
        return PrimeiroEmBranco(cliMeios, bb);
    }
    for (const auto& exigido : Exigencias()) {
        // Matched exactly, without trimming. A code with no entry, or padded with spaces, passes
        // with an empty "configuracao".
        if (exigido.Convenio != convenio) {
            continue;
        }
        for (const auto& c : exigido.Credenciais) {
            if (Branco(cliMeios, c.Nome)) {
                configuracao.clear();
                return {c.Mensagem, c.Nome};
            }
            // Values go in untrimmed, one line per field: a Sicoob key "abc" gives
            // "sicoobChavePIX=abc\r\n" followed by the next fields' lines.
            configuracao += std::string(c.Nome) + "=" + Texto(cliMeios, c.Nome) + "\r\n";
        }
        // Stops after the matching entry.
        break;
    }
    return {};
}

} // namespace tecoro
