/*
 * Turns a failure message into the operator's Portuguese, one line at a time. TraduzirErroTecnico
 * splits the text on line breaks and offers each line to three translators in turn: database
 * engine phrases, then PostgreSQL client phrases, then the HTTP transport's parenthesized detail.
 * Each line is lower-cased for matching. The first translator that returns text replaces the line,
 * and a line none of them recognises is kept as written. Matching is by substring, so the order of
 * the checks inside each translator decides which advice wins when a line holds more than one
 * phrase.
 */
#include "domain/TkoErrosTecnicos.h"

#include "domain/TkoUtil.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>

namespace tecoro {

namespace {

// True when any part occurs anywhere in minusculo. Case is ignored only because callers pass
// lower-cased text and parts written in lower case.
bool Contem(const std::string& minusculo, std::initializer_list<const char*> partes)
{
    return std::any_of(partes.begin(), partes.end(),
                       [&](const char* p) { return minusculo.find(p) != std::string::npos; });
}

// The file a message names between quotes ("...sqlite"), or the one in use.
std::string Arquivo(const std::string& mensagem, const TkoContextoErro& contexto)
{
    // Finds a quoted name ending in ".sqlite" and returns it from after the opening quote to the
    // end of the extension, the 7 being the length of ".sqlite". For `cannot open
    // "C:\dados\caixa.sqlite"` this gives C:\dados\caixa.sqlite.
    const auto fim = mensagem.find(".sqlite\"");
    if (fim != std::string::npos) {
        const auto inicio = mensagem.rfind('"', fim);
        if (inicio != std::string::npos) {
            return mensagem.substr(inicio + 1, fim + 7 - inicio - 1);
        }
    }
    return contexto.ArquivoBanco;
}

std::string Servidor(const TkoContextoErro& contexto)
{
    return contexto.ServidorBanco.empty() ? std::string("do banco de dados")
                                          : "do banco de dados (" + contexto.ServidorBanco + ")";
}

std::string TraduzirBanco(const std::string& mensagem, const std::string& m, const TkoContextoErro& contexto)
{
    // The file name is taken from the message as written, so its case is kept; m serves only for
    // matching, and the first phrase matched picks the text.
    const std::string arquivo = Juntar({"\"", Arquivo(mensagem, contexto), "\""});
    if (Contem(m, {"database disk image is malformed", "file is not a database"})) {
        return "O arquivo do banco de dados " + arquivo +
               " está danificado. Feche o Tecoro e restaure a cópia de segurança desse arquivo, ou chame o "
               "suporte; não apague o arquivo.";
    }
    if (Contem(m, {"database is locked", "database table is locked"})) {
        return "O banco de dados " + arquivo +
               " está ocupado por outro programa ou por outro caixa. Aguarde alguns segundos e tente de novo.";
    }
    if (Contem(m, {"database or disk is full"})) {
        return "O disco onde está o banco de dados " + arquivo + " está cheio. Libere espaço e tente de novo.";
    }
    if (Contem(m, {"disk i/o error"})) {
        return "Erro de leitura ou gravação no disco ao usar o banco de dados " + arquivo +
               ". Confira o disco e tente de novo.";
    }
    if (Contem(m, {"readonly database", "read-only database"})) {
        return "O banco de dados " + arquivo +
               " não pode ser gravado (somente leitura). Confira as permissões do arquivo e da pasta.";
    }
    if (Contem(m, {"unable to open database file"})) {
        return "Não foi possível abrir o banco de dados " + arquivo +
               ". Confira se a pasta existe e se o Tecoro pode gravar nela.";
    }
    return {};
}

std::string TraduzirServidor(const std::string& m, const TkoContextoErro& contexto)
{
    const std::string servidor = "O servidor " + Servidor(contexto);
    if (Contem(m, {"password authentication failed", "no password supplied"})) {
        return servidor + " recusou o usuário ou a senha. Confira user e password na seção [Banco] do config.ini.";
    }
    if (Contem(m, {"could not translate host name", "name or service not known"})) {
        return servidor + " não foi encontrado. Confira o endereço (host) na seção [Banco] do config.ini.";
    }
    // A line with "connection refused" but neither "server" nor "connection to" is not handled
    // here and goes on to TraduzirTransporte.
    if (Contem(m, {"connection refused"}) && Contem(m, {"server", "connection to"})) {
        return servidor + " recusou a conexão. Confira se o PostgreSQL está ligado e atende nesse endereço e porta.";
    }
    if (Contem(m, {"timeout expired"})) {
        return servidor + " não respondeu a tempo. Confira a rede e se o servidor está ligado.";
    }
    if (Contem(m, {"server closed the connection unexpectedly", "no connection to the server",
                   "terminating connection"})) {
        return "A conexão com o servidor " + Servidor(contexto) +
               " caiu. Tente de novo; se continuar, confira a rede e o servidor.";
    }
    // Only a missing database is named; a "does not exist" about any other object lacks `database
    // "` and is not translated here.
    if (Contem(m, {"does not exist"}) && Contem(m, {"database \""})) {
        return servidor + " não tem o banco de dados indicado. Confira database na seção [Banco] do config.ini.";
    }
    return {};
}

// The transport's messages are Portuguese already, but may end with the library's own words in parentheses.
std::string TraduzirTransporte(const std::string& mensagem)
{
    // Only the last " (" is read, so earlier parentheses are left alone; with no ")" after it
    // there is nothing to translate.
    const auto abre = mensagem.rfind(" (");
    if (abre == std::string::npos || mensagem.find(')', abre) == std::string::npos) {
        return {};
    }
    const auto fecha = mensagem.find(')', abre);
    const std::string detalhe = Minusculas(mensagem.substr(abre + 2, fecha - abre - 2));
    std::string conselho;
    // The groups are tried in order and the first match wins. A detail holding both "ssl" and
    // "timeout" gets the secure-connection advice, not the timeout advice.
    if (Contem(detalhe, {"http/0.9", "weird server reply", "unsupported protocol"})) {
        conselho = ". O endereço não respondeu como o serviço esperado: confira o endereço e a porta configurados "
                   "(outro programa pode estar usando essa porta)";
    }
    else if (Contem(detalhe, {"rewind", "empty reply", "connection reset", "recv failure", "send failure"})) {
        conselho = ". A conexão caiu antes da resposta: tente de novo em instantes";
    }
    else if (Contem(detalhe, {"ssl", "tls", "certificate"})) {
        conselho = ". A conexão segura falhou: confira o certificado e a data do computador";
    }
    else if (Contem(detalhe, {"timed out", "timeout"})) {
        conselho = ". Não houve resposta a tempo: confira a conexão com a internet e tente de novo";
    }
    else if (Contem(detalhe, {"could not", "couldn't", "failed", "when not allowed", "error", "not "})) {
        conselho = ". Confira a conexão e o endereço configurado e tente de novo";
    }
    else {
        return {};
    }
    // The parenthesized detail is dropped, the advice takes its place, and anything after ")" is
    // kept. "Falha ao consultar (Timeout was reached)" becomes "Falha ao consultar. Não houve
    // resposta a tempo: confira a conexão com a internet e tente de novo."
    return mensagem.substr(0, abre) + conselho + "." + mensagem.substr(fecha + 1);
}

} // namespace

std::string TraduzirErroTecnico(const std::string& mensagem, const TkoContextoErro& contexto)
{
    // Line by line: what the program said around the engine's text (which command failed) stays.
    std::string resultado;
    std::size_t inicio = 0;
    // The loop runs while inicio is at most the size. A message ending in a line break therefore
    // still yields a last, empty line, and an empty message yields one empty line; ultima ends the
    // loop.
    while (inicio <= mensagem.size()) {
        auto fim = mensagem.find('\n', inicio);
        const bool ultima = fim == std::string::npos;
        if (ultima) {
            fim = mensagem.size();
        }
        std::string linha = mensagem.substr(inicio, fim - inicio);
        // A "\r" before the break is set aside so the phrases match, and put back with the break
        // below, keeping the message's own line endings.
        const bool cr = !linha.empty() && linha.back() == '\r';
        if (cr) {
            linha.pop_back();
        }
        const std::string m = Minusculas(linha);
        if (Contem(m, {"is the server running"})) {
            // The PostgreSQL client's own hint under its refusal: the translated line already says it.
            if (ultima) {
                break;
            }
            inicio = fim + 1;
            continue;
        }
        // The translators are asked in this order and the first answer is used. "Falha ao
        // gravar\ndatabase is locked" keeps its first line and replaces only the second.
        std::string t = TraduzirBanco(linha, m, contexto);
        if (t.empty()) {
            t = TraduzirServidor(m, contexto);
        }
        if (t.empty()) {
            t = TraduzirTransporte(linha);
        }
        resultado += t.empty() ? linha : t;
        if (ultima) {
            break;
        }
        resultado += cr ? "\r\n" : "\n";
        inicio = fim + 1;
    }
    return resultado;
}

} // namespace tecoro
