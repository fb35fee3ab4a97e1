// Plain INI files: sections in square brackets, "key=value" lines, comments starting with ";" or "#".
// Section and key names match without regard to case; values are trimmed of blanks.
#pragma once

#include <string>
#include <vector>

namespace tecoro {

class TkoIni
{
public:
    // Reads the whole file once. A missing, unreadable or garbled file reads as empty: every read then yields
    // its default. Never throws.
    explicit TkoIni(std::string arquivo);

    const std::string& Arquivo() const { return FArquivo; }
    bool ExisteSecao(const std::string& secao) const;
    bool ExisteVariavel(const std::string& secao, const std::string& variavel) const;
    std::string LerString(const std::string& secao, const std::string& variavel, const std::string& padrao) const;
    // A value that is not a whole decimal number (optional sign) yields the default.
    int LerInteiro(const std::string& secao, const std::string& variavel, int padrao) const;
    // Accepts "." or "," as the decimal point; anything else yields the default.
    double LerFlutuante(const std::string& secao, const std::string& variavel, double padrao) const;

    // Sets one key and rewrites the file, keeping every other line (sections, keys, comments, blank lines,
    // line ends) as it was. A missing key is added at the end of its section, a missing section at the end
    // of the file. The file is replaced through a temporary file, so a failed write leaves the old one.
    // Throws EkoArmazenamento when the file cannot be written.
    void GravarString(const std::string& secao, const std::string& variavel, const std::string& valor);
    void GravarInteiro(const std::string& secao, const std::string& variavel, int valor)
    {
        GravarString(secao, variavel, std::to_string(valor));
    }

private:
    // Index of the line holding the key, or -1; fimDaSecao receives the index after the section's last
    // non-blank line (-1 when the section is missing).
    int Localizar(const std::string& secao, const std::string& variavel, int* fimDaSecao) const;

    std::string FArquivo;
    std::vector<std::string> FLinhas; // without their line ends
    std::string FFimDeLinha = "\r\n";
    bool FTerminaComFimDeLinha = true;
    bool FBOM = false; // the file started with a UTF-8 byte order mark, kept when writing
};

} // namespace tecoro
