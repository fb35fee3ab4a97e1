// Exceptions of the PIX client. Each carries a Portuguese message for the operator.
#pragma once

#include "domain/TkoExcecao.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace tecoro {

class EPixBaseException : public ETecoro
{
public:
    explicit EPixBaseException(const std::string& mensagem) : ETecoro(mensagem) {}
    // Class name, as the diagnostic log writes it before the message.
    virtual const char* NomeClasse() const { return "EPixBaseException"; }
};

// Argument and state errors; also conversion errors while reading PSP answers.
class EPixException : public EPixBaseException
{
public:
    using EPixBaseException::EPixBaseException;
    const char* NomeClasse() const override { return "EPixException"; }
};

// Token request failures and environments a PSP class does not serve.
class EPixHttpException : public EPixException
{
public:
    using EPixException::EPixException;
    const char* NomeClasse() const override { return "EPixHttpException"; }
};

// Preconditions of one PSP.
class EPSPException : public EPixException
{
public:
    using EPixException::EPixException;
    const char* NomeClasse() const override { return "EPSPException"; }
};

// Replaces each "%s" or "%d" of the pattern, left to right, by the next argument.
std::string FormatarMensagem(std::string_view padrao, std::initializer_list<std::string_view> argumentos);

} // namespace tecoro
