// Text that comes from outside (a comment, a company name, a PSP's ids) placed into a tagged template.
#pragma once

#include <string>

namespace tecoro {

// The value as the printer must print it: any "<...>" in it is printed, never obeyed (no drawer, no cut, no
// image read from a path), also inside a block of the template. Control characters become spaces and bytes
// that are not UTF-8 become "?", so that no byte of the value reaches the printer as a command. A value
// without "<", control characters or broken UTF-8 comes back unchanged.
std::string TextoLiteral(const std::string& valor);

} // namespace tecoro
