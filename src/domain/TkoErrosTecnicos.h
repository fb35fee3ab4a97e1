// The operator's words for failures whose message carries a library's own English text (the database
// engine, the PostgreSQL client, the HTTP transport): the cause in Portuguese, naming the file or server,
// and what to do. Pure text work; the caller keeps the original for the log.
#pragma once

#include <string>

namespace tecoro {

struct TkoContextoErro
{
    std::string ArquivoBanco;  // the database file in use (named when the message does not name one)
    std::string ServidorBanco; // "host:porta" of the shared database server, empty when there is none
};

// The message with the engine's text replaced by its Portuguese cause and advice; the message unchanged when
// it holds no engine text this function knows.
std::string TraduzirErroTecnico(const std::string& mensagem, const TkoContextoErro& contexto);

} // namespace tecoro
