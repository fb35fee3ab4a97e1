// A rolling text log: one entry per call, the file cut to its newest lines when it grows too long.
// Holds nothing between calls; one writer per file (no locking).
#pragma once

#include <string>

namespace tecoro {

class TkoLogTxt
{
public:
    std::string Arquivo;         // full path of the log file
    int MaximoDeLinhas = 100000; // above this many lines the file is cut ...
    int DiminuirPara = 50000;    // ... to its last this many lines

    // Appends one entry (its first nLeft characters when nLeft > 0). Each carriage return of the entry becomes
    // "[ENTER]"; a line feed starts a new line of the file. Lines are ended by CR LF. Rereads and rewrites the
    // whole file, through a temporary file so a failure leaves the old log whole. Throws EkoArmazenamento when
    // the file cannot be read or written; callers that do not care catch and go on.
    void AddLog(const std::string& frase, int nLeft = -1) const;
};

} // namespace tecoro
