// The checks a local database file or archive passes before Tecoro writes anything to it, and the guarded way
// of attaching the archive. Failures are EkoArmazenamento carrying SQLITE_CORRUPT (damaged) or SQLITE_NOTADB
// (another program's file); no check writes to the file.
#pragma once

#include <string>

namespace tecoro {

class TkoConexao;

// Throws when the file is shorter than the page count its header records (or, for a header that records none,
// not a whole number of pages): a copy cut short. A missing, empty or non-SQLite file passes (the engine judges
// those). Cheap: reads the first 100 bytes.
void ConferirTamanhoDoArquivo(const std::string& arquivo);

// Runs the engine's full integrity check on the open connection's schema esquema ("main", or an attached one):
// every page, and every index against its table. Throws with the first problem found. Reads the whole file.
void ConferirIntegridadeCompleta(TkoConexao& conexao, const std::string& esquema = "main");

// Attaches the archive file as schema "historico" on the open SQLite connection. The file is created readable
// and writable by its owner only when missing, and tightened when others may read it. Throws (SQLITE_NOTADB)
// when it holds tables other than "transacoes", or a "transacoes" without the key, method, date, amount and
// status columns every archive has had.
void AnexarArquivoHistorico(TkoConexao& conexao, const std::string& arquivo);

// The check of an existing archive before its first use in the process: its size, its integrity and its owner,
// as for the working file at start. Does nothing when the file does not exist. Throws EkoArmazenamento naming the file;
// the file is left as it was (only its rights tightened).
void ConferirArquivoHistorico(const std::string& arquivo);

} // namespace tecoro
