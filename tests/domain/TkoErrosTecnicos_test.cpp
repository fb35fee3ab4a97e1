/*
 * Checks TraduzirErroTecnico, which replaces SQLite, PostgreSQL and HTTP transfer messages with
 * Portuguese operator text. That text names the database file or server taken from a
 * TkoContextoErro or from the message itself. Parameterised cases each require one phrase to be
 * present and the engine's own wording to be gone. A separate test shows that lines the program
 * wrote before the engine's line are kept, and that messages it does not recognise pass through
 * unchanged.
 */
#include "domain/TkoErrosTecnicos.h"

#include <gtest/gtest.h>

#include <string>

namespace tecoro {
namespace {

struct TCasoErro
{
    // Also used, after cleaning, as the gtest name of the case.
    const char* Nome;
    const char* Original;
    const char* Esperado; // a part the operator's text must hold
    const char* Proibido; // the engine's words, gone from it
};

// Supplies a file path and a host:port pair for messages that do not name either one.
const TkoContextoErro kContexto{"/loja/database.sqlite", "10.0.0.5:5432"};

class TraduzirErroTecnicoTeste : public ::testing::TestWithParam<TCasoErro>
{
};

TEST_P(TraduzirErroTecnicoTeste, DizACausaEmPortuguesNomeandoArquivoOuServidor)
{
    const TCasoErro& c = GetParam();
    const std::string texto = TraduzirErroTecnico(c.Original, kContexto);
    // The expected phrase may appear anywhere in the translated text.
    EXPECT_NE(texto.find(c.Esperado), std::string::npos) << texto;
    // The engine's wording must not survive in any form the search can find.
    EXPECT_EQ(texto.find(c.Proibido), std::string::npos) << texto;
}

// The "arquivo nomeado na mensagem" case expects the path quoted in the message, not the context
// path, so a file named in the message wins. The HTTP cases keep the host and replace only the
// parenthesised transfer detail.
INSTANTIATE_TEST_SUITE_P(
    Motores, TraduzirErroTecnicoTeste,
    ::testing::Values(
        TCasoErro{"danificado", "database disk image is malformed",
                  "O arquivo do banco de dados \"/loja/database.sqlite\" está danificado", "malformed"},
        TCasoErro{"arquivo nomeado na mensagem",
                  "Não foi possível abrir o banco de dados \"/loja/historico.sqlite\": file is not a database",
                  "\"/loja/historico.sqlite\" está danificado", "file is not"},
        TCasoErro{"ocupado", "database is locked", "está ocupado por outro programa ou por outro caixa", "locked"},
        TCasoErro{"disco cheio", "database or disk is full", "está cheio. Libere espaço", "disk is full"},
        TCasoErro{"servidor recusou",
                  "connection to server at \"10.0.0.5\", port 5432 failed: Connection refused\n\tIs the server "
                  "running on that host and accepting TCP/IP connections?",
                  "O servidor do banco de dados (10.0.0.5:5432) recusou a conexão", "Connection refused"},
        TCasoErro{"senha",
                  "connection to server at \"10.0.0.5\", port 5432 failed: FATAL:  password authentication "
                  "failed for user \"tecoro\"",
                  "recusou o usuário ou a senha", "FATAL"},
        TCasoErro{"http 0.9",
                  "Sem conexão com o serviço de demonstração: falha na comunicação com 127.0.0.1 (Received HTTP/0.9 "
                  "when not allowed)\r\nAo criar a cobrança: http://127.0.0.1:8686/v1/cobranca",
                  "falha na comunicação com 127.0.0.1. O endereço não respondeu como o serviço esperado: confira o "
                  "endereço e a porta",
                  "HTTP/0.9"},
        TCasoErro{"rewind",
                  "Sem conexão com o banco: a conexão com pix.exemplo foi encerrada sem resposta (necessary data "
                  "rewind wasn't possible)",
                  "A conexão caiu antes da resposta: tente de novo", "rewind"}),
    [](const ::testing::TestParamInfo<TCasoErro>& i) {
        // gtest accepts only letters, digits and underscores in parameter names, so every other
        // byte becomes '_', e.g. "http 0.9" becomes "http_0_9". The cast to unsigned char keeps
        // UTF-8 bytes valid for isalnum.
        std::string nome = i.param.Nome;
        for (char& ch : nome) {
            if (!std::isalnum(static_cast<unsigned char>(ch))) {
                ch = '_';
            }
        }
        return nome;
    });

TEST(TraduzirErroTecnico, MantemOQueOProgramaDisseEOQueNaoConhece)
{
    // The line that says which command failed stays; only the engine's line changes.
    EXPECT_EQ(TraduzirErroTecnico("Os lançamentos antigos não foram arquivados.\r\ndatabase is locked", kContexto),
              "Os lançamentos antigos não foram arquivados.\r\nO banco de dados \"/loja/database.sqlite\" está "
              "ocupado por outro programa ou por outro caixa. Aguarde alguns segundos e tente de novo.");
    // These look like errors but are the program's own texts; even "Sem conexão com o banco" with
    // a code in parentheses is returned untouched.
    for (const char* proprio : {"Valor inválido", "Senha não confere", "Sem conexão com o banco (código 12)",
                                "Impressora (COM3) sem papel"}) {
        EXPECT_EQ(TraduzirErroTecnico(proprio, kContexto), proprio);
    }
}

} // namespace
} // namespace tecoro
