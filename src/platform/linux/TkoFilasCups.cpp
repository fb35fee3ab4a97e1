/*
 * Reaches CUPS print queues through libcups functions bound at run time, so the program starts
 * even when CUPS is absent. Cups() builds the binding once and hands it out only when every
 * function was found; listing and server choice quietly do nothing without it, while raw printing
 * throws. ImprimirRaw checks that the queue exists, creates a job with the raw option, sends the
 * bytes as one raw document and closes it.
 */
#include "platform/TkoBiblioteca.h"
#include "platform/TkoPortas.h"

#include <cerrno>
#include <cups/cups.h>

namespace tecoro::plataforma {

namespace {

// The client library's functions, bound at the first use of a print queue.
struct TkoCups
{
    decltype(&::cupsGetDests2) GetDests2 = nullptr;
    decltype(&::cupsFreeDests) FreeDests = nullptr;
    decltype(&::cupsGetDest) GetDest = nullptr;
    decltype(&::cupsSetServer) SetServer = nullptr;
    decltype(&::cupsAddOption) AddOption = nullptr;
    decltype(&::cupsFreeOptions) FreeOptions = nullptr;
    decltype(&::cupsCreateJob) CreateJob = nullptr;
    decltype(&::cupsStartDocument) StartDocument = nullptr;
    decltype(&::cupsWriteRequestData) WriteRequestData = nullptr;
    decltype(&::cupsFinishDocument) FinishDocument = nullptr;
    decltype(&::cupsCancelJob2) CancelJob2 = nullptr;
    decltype(&::cupsLastErrorString) LastErrorString = nullptr;
    // True only when every function above was found; the && chain stops at the first missing name.
    bool Completa = false;

    TkoCups()
    {
        const auto b = TkoBibliotecaSistema::Cups;
        Completa = LigarFuncao(GetDests2, b, "cupsGetDests2") && LigarFuncao(FreeDests, b, "cupsFreeDests") &&
                   LigarFuncao(GetDest, b, "cupsGetDest") && LigarFuncao(SetServer, b, "cupsSetServer") &&
                   LigarFuncao(AddOption, b, "cupsAddOption") && LigarFuncao(FreeOptions, b, "cupsFreeOptions") &&
                   LigarFuncao(CreateJob, b, "cupsCreateJob") && LigarFuncao(StartDocument, b, "cupsStartDocument") &&
                   LigarFuncao(WriteRequestData, b, "cupsWriteRequestData") &&
                   LigarFuncao(FinishDocument, b, "cupsFinishDocument") &&
                   LigarFuncao(CancelJob2, b, "cupsCancelJob2") &&
                   LigarFuncao(LastErrorString, b, "cupsLastErrorString");
    }
};

// Null when the system has no usable print-queue client.
const TkoCups* Cups()
{
    // A function-local static, so the binding is built once, on the first call, even with
    // concurrent callers.
    static const TkoCups cups;
    return cups.Completa ? &cups : nullptr;
}

const TkoCups& CupsExigido()
{
    const TkoCups* c = Cups();
    if (c == nullptr) {
        throw EPlataforma(ENOENT, "Serviço de impressão (CUPS) não instalado");
    }
    return *c;
}

} // namespace

TkoFilas ListarFilas()
{
    TkoFilas filas;
    const TkoCups* c = Cups();
    if (c == nullptr) {
        return filas;
    }
    cups_dest_t* dests = nullptr;
    const int n = c->GetDests2(CUPS_HTTP_DEFAULT, &dests);
    for (int i = 0; i < n; ++i) {
        if (dests[i].instance != nullptr) {
            continue; // an instance is the same queue with other options
        }
        filas.Nomes.emplace_back(dests[i].name);
        if (dests[i].is_default != 0) {
            filas.Padrao = dests[i].name;
        }
    }
    c->FreeDests(n, dests);
    return filas;
}

void DefinirServidorDeFilas(const std::string& servidor)
{
    if (const TkoCups* c = Cups()) {
        // An empty text passes null, which puts CUPS back on its default server.
        c->SetServer(servidor.empty() ? nullptr : servidor.c_str());
    }
}

void ImprimirRaw(const std::string& fila, const std::string& documento, std::string_view dados)
{
    const TkoCups& c = CupsExigido();
    cups_dest_t* dests = nullptr;
    const int n = c.GetDests2(CUPS_HTTP_DEFAULT, &dests);
    // The lookup uses a full listing, so a name CUPS does not know fails here with ENOENT before
    // any job exists.
    const bool existe = c.GetDest(fila.c_str(), nullptr, n, dests) != nullptr;
    c.FreeDests(n, dests);
    if (!existe) {
        throw EPlataforma(ENOENT, "Fila de impressão não encontrada");
    }
    cups_option_t* opcoes = nullptr;
    // "raw" asks CUPS to pass the bytes to the printer without filtering.
    const int nOpcoes = c.AddOption("raw", "true", 0, &opcoes);
    const int job = c.CreateJob(CUPS_HTTP_DEFAULT, fila.c_str(), documento.c_str(), nOpcoes, opcoes);
    c.FreeOptions(nOpcoes, opcoes);
    if (job == 0) {
        throw EPlataforma(0, c.LastErrorString());
    }
    if (c.StartDocument(CUPS_HTTP_DEFAULT, fila.c_str(), job, documento.c_str(), CUPS_FORMAT_RAW, 1) !=
        HTTP_STATUS_CONTINUE) {
        // The message is copied before the cancel, which could replace CUPS's last error.
        const std::string erro = c.LastErrorString();
        c.CancelJob2(CUPS_HTTP_DEFAULT, fila.c_str(), job, 0);
        throw EPlataforma(0, erro);
    }
    const http_status_t escrito = c.WriteRequestData(CUPS_HTTP_DEFAULT, dados.data(), dados.size());
    // The document is finished even when the write failed, so the request is closed either way.
    const ipp_status_t fim = c.FinishDocument(CUPS_HTTP_DEFAULT, fila.c_str());
    // IPP statuses up to IPP_STATUS_OK_CONFLICTING are the successful ones; anything higher fails.
    if (escrito != HTTP_STATUS_CONTINUE || fim > IPP_STATUS_OK_CONFLICTING) {
        throw EPlataforma(0, c.LastErrorString());
    }
}

} // namespace tecoro::plataforma
