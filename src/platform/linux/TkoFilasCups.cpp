#include "platform/TkoPortas.h"

#include <cerrno>
#include <cups/cups.h>

namespace tecoro::plataforma {

TkoFilas ListarFilas()
{
    TkoFilas filas;
    cups_dest_t* dests = nullptr;
    const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    for (int i = 0; i < n; ++i) {
        if (dests[i].instance != nullptr) {
            continue; // an instance is the same queue with other options
        }
        filas.Nomes.emplace_back(dests[i].name);
        if (dests[i].is_default != 0) {
            filas.Padrao = dests[i].name;
        }
    }
    cupsFreeDests(n, dests);
    return filas;
}

void DefinirServidorDeFilas(const std::string& servidor)
{
    cupsSetServer(servidor.empty() ? nullptr : servidor.c_str());
}

void ImprimirRaw(const std::string& fila, const std::string& documento, std::string_view dados)
{
    cups_dest_t* dests = nullptr;
    const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    const bool existe = cupsGetDest(fila.c_str(), nullptr, n, dests) != nullptr;
    cupsFreeDests(n, dests);
    if (!existe) {
        throw EPlataforma(ENOENT, "Fila de impressão não encontrada");
    }
    cups_option_t* opcoes = nullptr;
    const int nOpcoes = cupsAddOption("raw", "true", 0, &opcoes);
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, fila.c_str(), documento.c_str(), nOpcoes, opcoes);
    cupsFreeOptions(nOpcoes, opcoes);
    if (job == 0) {
        throw EPlataforma(0, cupsLastErrorString());
    }
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, fila.c_str(), job, documento.c_str(), CUPS_FORMAT_RAW, 1) !=
        HTTP_STATUS_CONTINUE) {
        const std::string erro = cupsLastErrorString();
        cupsCancelJob2(CUPS_HTTP_DEFAULT, fila.c_str(), job, 0);
        throw EPlataforma(0, erro);
    }
    const http_status_t escrito = cupsWriteRequestData(CUPS_HTTP_DEFAULT, dados.data(), dados.size());
    const ipp_status_t fim = cupsFinishDocument(CUPS_HTTP_DEFAULT, fila.c_str());
    if (escrito != HTTP_STATUS_CONTINUE || fim > IPP_STATUS_OK_CONFLICTING) {
        throw EPlataforma(0, cupsLastErrorString());
    }
}

} // namespace tecoro::plataforma
