// Base of the system's exceptions: a Portuguese message for the operator.
#pragma once

#include <stdexcept>
#include <string>

namespace tecoro {

class ETecoro : public std::runtime_error
{
public:
    explicit ETecoro(const std::string& mensagem) : std::runtime_error(mensagem) {}
};

} // namespace tecoro
