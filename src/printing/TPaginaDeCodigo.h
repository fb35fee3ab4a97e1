// Text (UTF-8) to the 8-bit code page a receipt printer expects.
#pragma once

#include "printing/TPosPrinterTipos.h"

#include <string>
#include <string_view>

namespace tecoro {

// Characters the code page lacks, and bytes that are not UTF-8, become "?". pcUTF8 keeps the text;
// pcNone folds accented letters to their base letter and turns every other character that is not
// BS, LF, CR or printable ASCII into one space.
std::string ConverterPaginaDeCodigo(std::string_view texto, TPosPaginaCodigo pagina);

} // namespace tecoro
