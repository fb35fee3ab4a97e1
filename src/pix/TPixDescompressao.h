// Inflating of compressed HTTP answers (zlib). Pure; thread-safe.
#pragma once

#include <string>

namespace tecoro {

// gzip (1F 8B 08) and zlib (78 01/5E/9C/DA) data is inflated; a ZIP archive (50 4B 03 04) yields its first
// entry (stored or deflated); anything else, and data that fails to inflate, comes back unchanged.
// Output is capped at 64 MiB: a larger result counts as a failure.
std::string Descomprimir(const std::string& dados);

} // namespace tecoro
