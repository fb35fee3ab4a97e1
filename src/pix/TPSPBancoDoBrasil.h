// Banco do Brasil: no client certificate, basic-auth token request, the application key on every call,
// creates with PUT answered 200, and its own error shapes.
#pragma once

#include "pix/TPSP.h"

namespace tecoro {

class TPSPBancoDoBrasil : public TPSP
{
public:
    TPSPBancoDoBrasil();
    std::string NomeClasse() const override { return "TPSPBancoDoBrasil"; }

    // Sent as "gw-dev-app-key" on every API call when not empty (the application takes it from config.ini).
    std::string DeveloperApplicationKey;

    void Autenticar() override;
    std::string CalcularCaminhoEndPoint(const std::string& metodo, const std::string& endPoint) override;
    // Reads BB's {"erros":[...]} and {"statusCode":...} shapes; other bodies as the base does.
    void TratarRetornoComErro(int status, const std::string& resposta, TPIXProblema& problema) override;

protected:
    std::string ObterURLAmbiente(TPixCDAmbiente ambiente) override;
    void AjustarParametrosConsulta(const std::string& metodo, const std::string& endPoint) override;
};

} // namespace tecoro
