// Text that comes from outside (a comment, a company name, a PSP's ids) placed into a tagged template.
#pragma once

#include <string>

namespace tecoro {

// The value as the printer must print it: any "<...>" in it is printed, never obeyed (no drawer, no cut, no
// image read from a path). A value without "<" comes back unchanged.
std::string TextoLiteral(const std::string& valor);

} // namespace tecoro
