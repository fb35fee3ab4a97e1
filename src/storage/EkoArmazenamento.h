// Failures of the store, the settings, seed and log files: a Portuguese message for the operator.
#pragma once

#include "domain/TkoExcecao.h"

namespace tecoro {

class EkoArmazenamento : public ETecoro
{
public:
    using ETecoro::ETecoro;
};

} // namespace tecoro
