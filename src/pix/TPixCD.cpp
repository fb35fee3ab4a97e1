/*
 * Holds the receiving merchant's data with its normalizing setters, the table that maps
 * "config.ini" keys to configuration fields, the two-way link between the facade and one PSP, the
 * masked diagnostic log and the dynamic BR Code builder. The link is kept on both sides: SetPSP
 * and the destructor write the PSP's FPixCD back-pointer, which is why TPSP is a friend. Every log
 * line, including those from SetPSP and GerarQRCodeDinamico, goes through MascararSegredosLog
 * before it reaches the file.
 */
#include "pix/TPixCD.h"

#include "domain/TkoRelogio.h"
#include "domain/TkoUtil.h"
#include "pix/TBRCode.h"
#include "pix/TPSP.h"
#include "pix/TPixExcecoes.h"
#include "pix/TPixUtil.h"
#include "platform/TkoPlataforma.h"

#include <cstdio>

namespace tecoro {

void TPixRecebedor::SetNome(std::string_view v)
{
    // Accents are folded before the cut, so the 25 are counted in folded characters; the second
    // trim drops a blank the cut may leave at the end.
    FNome = Aparar(CortarTexto(RemoverAcentos(Aparar(v)), 25));
}

void TPixRecebedor::SetCidade(std::string_view v)
{
    // Same steps as SetNome, with a 15-character cut.
    FCidade = Aparar(CortarTexto(RemoverAcentos(Aparar(v)), 15));
}

void TPixRecebedor::SetUF(std::string_view v)
{
    std::string s = Aparar(v);
    // An unchanged value returns before validation, so assigning the current UF again never
    // throws.
    if (s == FUF) {
        return;
    }
    // Empty is allowed and clears the UF; a bad value throws before FUF is touched, so the old
    // value stays.
    if (!s.empty()) {
        const std::string msg = ConferirUF(s);
        if (!msg.empty()) {
            throw EPixException(msg);
        }
    }
    FUF = std::move(s);
}

void TPixRecebedor::SetCEP(std::string_view v)
{
    // Every non-digit is dropped: "01310-100" becomes "01310100".
    FCEP = SomenteDigitos(v);
}

void TPixRecebedor::SetCodCategoriaComerciante(int v)
{
    // 0 means no category; 99 and 10000 throw, while 100 and 9999 pass.
    if (v != 0 && (v < 100 || v > 9999)) {
        throw EPixException("MCC fora da Faixa, 0100-9999");
    }
    FCodCategoriaComerciante = v;
}

const std::vector<TChaveConfiguracaoPix>& ChavesConfiguracaoPix()
{
    using C = TPixConfiguracao;
    // Built once, on the first call. Each entry pairs a key with a pointer to the member it fills,
    // so a loader can assign through the Campo pointer without naming fields.
    static const std::vector<TChaveConfiguracaoPix> chaves = {
        {"BBOAuth", &C::BBOAuth},
        {"BBOAuthHomologacao", &C::BBOAuthHomologacao},
        {"BBApi", &C::BBApi},
        {"BBApiHomologacao", &C::BBApiHomologacao},
        {"BBDeveloperApplicationKey", &C::BBDeveloperApplicationKey},
        {"ItauToken", &C::ItauToken},
        {"ItauApi", &C::ItauApi},
        {"ItauDevPortal", &C::ItauDevPortal},
        {"Santander", &C::Santander},
        {"SantanderPreProducao", &C::SantanderPreProducao},
        {"SantanderSandbox", &C::SantanderSandbox},
        {"Sicredi", &C::Sicredi},
        {"SicrediHomologacao", &C::SicrediHomologacao},
        {"SicoobAuth", &C::SicoobAuth},
        {"SicoobApi", &C::SicoobApi},
        {"PagSeguro", &C::PagSeguro},
        {"PagSeguroSandbox", &C::PagSeguroSandbox},
        {"ArquivoCA", &C::ArquivoCA},
    };
    return chaves;
}

TPixCD::TPixCD() = default;

TPixCD::~TPixCD()
{
    // Clears the PSP's back-pointer so the PSP, which this object does not delete, cannot reach a
    // destroyed facade.
    if (FPSP != nullptr) {
        FPSP->FPixCD = nullptr;
    }
}

void TPixCD::SetPSP(TPSP* psp)
{
    // Linking the same PSP again does nothing and writes no log line.
    if (psp == FPSP) {
        return;
    }
    // The old PSP is detached first, so it no longer points here.
    if (FPSP != nullptr) {
        FPSP->FPixCD = nullptr;
    }
    // A PSP linked to another facade is taken from it, so two facades never point at one PSP.
    if (psp != nullptr && psp->FPixCD != nullptr && psp->FPixCD != this) {
        psp->FPixCD->FPSP = nullptr;
    }
    FPSP = psp;
    if (psp != nullptr) {
        psp->FPixCD = this;
        // Logged at level 0, so the line appears whenever ArqLOG is set.
        RegistrarLog("Atribuindo PSP: " + psp->NomeClasse() + ", Nome: " + psp->Nome);
    }
    else {
        RegistrarLog("Atribuindo PSP: Nil");
    }
}

namespace {

// Replaces, after each occurrence of marca, the run of characters up to one of the stop characters.
void MascararApos(std::string& s, std::string_view marca, std::string_view fim)
{
    // Example: "Authorization: Bearer abc.def\r\n" becomes "Authorization: Bearer ***\r\n". A
    // marker followed directly by a stop character, or by nothing, is left as is.
    std::size_t pos = 0;
    while ((pos = s.find(marca, pos)) != std::string::npos) {
        const std::size_t ini = pos + marca.size();
        std::size_t f = ini;
        while (f < s.size() && fim.find(s[f]) == std::string_view::npos) {
            ++f;
        }
        if (f > ini) {
            s.replace(ini, f - ini, "***");
        }
        // Resumes past the inserted "***", so the replacement is not scanned again.
        pos = ini + 3;
    }
}

// "nome" : "valor" in JSON text: the value becomes "***".
void MascararMembroJson(std::string& s, std::string_view nome)
{
    // The name is matched with its quotes, so "access_token" does not match inside a longer name
    // such as "my_access_token".
    const std::string chave = Juntar({"\"", nome, "\""});
    std::size_t pos = 0;
    while ((pos = s.find(chave, pos)) != std::string::npos) {
        std::size_t i = pos + chave.size();
        // Whitespace may sit on either side of the colon. A name that is not followed by a colon,
        // such as a value equal to the name, is skipped.
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) {
            ++i;
        }
        if (i < s.size() && s[i] == ':') {
            ++i;
            while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) {
                ++i;
            }
            // Only string values are masked, so {"access_token": 123} stays as it is.
            if (i < s.size() && s[i] == '"') {
                std::size_t f = i + 1;
                while (f < s.size() && s[f] != '"') {
                    // A backslash skips the next character, so an escaped quote does not end the
                    // value.
                    f += s[f] == '\\' ? 2 : 1;
                }
                // A backslash as the last character can push f one past the end. The clamp keeps
                // the replace in range, and an unterminated value is masked up to the end of the
                // text.
                f = std::min(f, s.size());
                s.replace(i + 1, f - i - 1, "***");
            }
        }
        pos += chave.size();
    }
}

} // namespace

std::string MascararSegredosLog(std::string s)
{
    // Header credentials end at a blank, quote, comma or semicolon. The sandbox token runs to the
    // end of its line, and form fields end at "&" or a blank.
    MascararApos(s, "Bearer ", " \t\r\n\",;");
    MascararApos(s, "Basic ", " \t\r\n\",;");
    MascararApos(s, "x-sandbox-token: ", "\r\n");
    for (const char* campo : {"client_secret=", "access_token=", "refresh_token="}) {
        MascararApos(s, campo, "& \t\r\n");
    }
    // In JSON text, tokens are quoted members rather than name=value pairs, so they need the
    // member scan.
    for (const char* membro : {"access_token", "refresh_token", "client_secret", "id_token"}) {
        MascararMembroJson(s, membro);
    }
    return s;
}

void TPixCD::RegistrarLog(const std::string& linha, int nivel) const
{
    // Without a file, or with a level above NivelLog, the line is neither formatted nor masked.
    if (ArqLOG.empty() || nivel > NivelLog) {
        return;
    }
    const std::string texto = Agora().Formatar("dd/mm/yy hh:nn:ss:zzz") + " - " + MascararSegredosLog(linha) + "\r\n";
    ProtegerArquivo(ArqLOG, true);
    // The file is opened and closed for each line in binary append mode, so the CRLF is written
    // byte for byte and no handle is kept. A failed open silently drops the line.
    if (std::FILE* f = std::fopen(ArqLOG.c_str(), "ab")) {
        std::fwrite(texto.data(), 1, texto.size(), f);
        std::fclose(f);
    }
}

std::string TPixCD::GerarQRCodeDinamico(const std::string& location, const std::string& txId, TkoMoeda valor)
{
    // txId and valor join the log line only when given; a zero or negative valor is left out of
    // it.
    std::string linha = "GerarQRCodeDinamico( " + location;
    if (!txId.empty()) {
        linha += ", " + txId;
    }
    if (valor > TkoMoeda()) {
        linha += ", " + FormatarValorPIX(valor);
    }
    RegistrarLog(linha + " )");

    // Both checks run before anything is thrown, so a missing name and a missing city are reported
    // together in one message.
    std::string erros;
    if (Recebedor.Nome().empty()) {
        erros += "Nome do Recebedor não informado\r\n";
    }
    if (Recebedor.Cidade().empty()) {
        erros += "Cidade do Recebedor não informada\r\n";
    }
    try {
        // Thrown inside the try, so the catch below logs it like any error from the QR builder.
        if (!erros.empty()) {
            throw EPixException(erros);
        }
        TPIXQRCodeDinamico qr;
        qr.SetMerchantName(Recebedor.Nome());
        qr.SetMerchantCity(Recebedor.Cidade());
        qr.SetPostalCode(Recebedor.CEP());
        qr.SetURL(location);
        // Without a txId, SetTxId is not called and the builder keeps its own default.
        if (!txId.empty()) {
            qr.SetTxId(txId);
        }
        // Any non-zero valor is written as the amount; zero leaves the amount out.
        if (valor != TkoMoeda()) {
            qr.SetTransactionAmount(valor);
        }
        std::string r = qr.AsString();
        RegistrarLog("   " + r);
        return r;
    }
    catch (const EPixException& e) {
        // Only EPixException is logged and rethrown unchanged; other exceptions pass through with
        // no log line.
        RegistrarLog(std::string(e.NomeClasse()) + ": " + e.what());
        throw;
    }
}

} // namespace tecoro
