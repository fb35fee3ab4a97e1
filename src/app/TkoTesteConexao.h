// The set-up check of a payment method ("Testar conexão", "tecoro --verificar-meios"): walks the layers between
// this computer and the bank in order — name, TCP, the bank's certificate, our client certificate, the token,
// its scopes, a harmless read, the PIX key — and stops at the first that fails, naming it with what to do and
// how long each step took. Reads "config.ini" for the hosts; never creates, changes or cancels anything at the
// bank. Any thread (each call makes its own client).
#pragma once

#include "pix/TPIXCob.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace tecoro {

class TkoMeioPgto;

enum class TkoCamadaConexao {
    ccConfiguracao = 0, // the method cannot even make its client (unknown PSP, missing credentials)
    ccNome,             // the host's name resolves
    ccTCP,              // a TCP connection opens
    ccServidor,         // the bank's certificate is trusted
    ccCertificado,      // our certificate and key are usable and the bank takes them in the handshake
    ccToken,            // a token is granted for the client id and secret
    ccEscopos,          // the scopes granted cover charges and refunds
    ccLeitura,          // the listing of the last minute's charges is allowed
    ccChavePix,         // the PIX key is a key
};

enum class TkoSituacaoEtapa { seOk, seFalhou, seNaoVerificada };

struct TkoEtapaConexao
{
    TkoCamadaConexao Camada = TkoCamadaConexao::ccConfiguracao;
    TkoSituacaoEtapa Situacao = TkoSituacaoEtapa::seOk;
    std::string Texto; // what was found, and for a failure what to do (Portuguese)
    long long Ms = -1; // time the step took; -1 when it had none of its own
};

struct TkoResultadoConexao
{
    std::string Meio; // the method's description and PSP code
    std::vector<TkoEtapaConexao> Etapas;

    bool Ok() const;
    // The failed step, or nullptr.
    const TkoEtapaConexao* Falha() const;
    // A heading line with the method, one line per step, and a closing line with the outcome.
    std::vector<std::string> Linhas() const;
};

// "Nome do servidor", "Conexão TCP", ... as the lines show them.
std::string NomeDaCamada(TkoCamadaConexao camada);

// The ones among cob.read, cob.write, pix.read, pix.write missing from a granted list
// (blank-separated, as the OAuth answer gives it), in that order.
std::vector<std::string> EscoposFaltando(const std::string& concedidos);

// The method's check; tempoLimiteMs bounds each request (a slow token endpoint fails the token step).
TkoResultadoConexao TestarConexao(const TkoMeioPgto& meio, int tempoLimiteMs = 15000);

// When a charge's create was refused because of the PIX key (the problem names "chave" in a violation or its
// text), the operator's message that says so; empty for any other refusal.
std::string RecusaDaChavePix(const TPIXProblema& problema);

// "tecoro --verificar-meios": checks every active payment method of the program folder's database, writes the
// lines of each to saida and answers the exit status: 0 when every method passed, 1 otherwise (also when there
// is none, or the database cannot be read, told on saida).
int VerificarMeiosAtivos(std::ostream& saida, int tempoLimiteMs = 15000);

} // namespace tecoro
