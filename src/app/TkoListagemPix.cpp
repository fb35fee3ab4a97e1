/*
 * Lists the PIX received over a date range from one of two sources behind one function type that
 * never throws: the demonstration service, through paged GET requests, or a payment method's warm
 * PSP service on the calling thread. ListarPixDemonstracao asks TkoTecoroCobrancaDemo::ListarPix
 * for one page at a time until the service reports the last page. On any failure it empties the
 * output, so a partial list is never handed back. FonteListagemPix chooses the source once, from
 * the demo flag.
 */
#include "app/TkoListagemPix.h"

#include "app/TkoPixDinCriarCobranca.h"
#include "app/TkoPixRecebidos.h"
#include "app/TkoRestClient.h"
#include "app/TkoTecoroCobrancaDemo.h"
#include "domain/TkoExcecao.h"
#include "domain/TkoUtil.h"
#include "pix/TPIXCobsConsultadas.h"
#include "pix/TPixUtil.h"
#include "storage/TkoConfig.h"

#include <ctime>

namespace tecoro {

std::pair<int, std::string> TkoTecoroCobrancaDemo::ListarPix(TDataHora inicio, TDataHora fim, int pagina,
                                                             int itensPorPagina)
{
    Autenticar();
    std::tm tm{};
    const std::time_t agora = std::time(nullptr);
    localtime_r(&agora, &tm);
    // tm_gmtoff is in seconds east of UTC, so negating it and dividing by 60 gives the minutes
    // from local time to UTC. For example, UTC-3 gives -(-10800)/60 = 180.
    const int offset = static_cast<int>(-tm.tm_gmtoff / 60);
    std::string base = Aparar(LerConfig(config::wDemoServico));
    // Trailing slashes are trimmed so that the configured base joins "/v1/pix" with exactly one
    // slash.
    while (!base.empty() && base.back() == '/') {
        base.pop_back();
    }
    TkoRestClient rest;
    rest.URL = base + "/v1/pix?inicio=" + CodificarFormulario(FormatarDataHoraPIX(inicio, offset)) +
               "&fim=" + CodificarFormulario(FormatarDataHoraPIX(fim, offset)) +
               "&paginacao.paginaAtual=" + std::to_string(pagina) +
               "&paginacao.itensPorPagina=" + std::to_string(itensPorPagina);
    rest.Requisicao().Metodo = "GET";
    rest.Requisicao().Accept = "application/json";
    rest.QueryParam("token", FToken, TkoTipoParametro::pkCabecalho);
    // Only a transport failure throws here. Any HTTP status comes back with its body, and the
    // caller judges it.
    if (!rest.Executar()) {
        throw ETecoro(rest.Client().DescreverFalha("serviço de demonstração") +
                      "\r\nAo listar os PIX recebidos: " + rest.URL);
    }
    return {rest.Resposta().StatusCode, rest.Resposta().Conteudo};
}

TkoListagem ListarPixDemonstracao(TDataHora inicio, TDataHora fim, std::vector<TkoPixBanco>& pix, std::string& motivo)
{
    pix.clear();
    // At most 1000 pages of 100 items are read. A listing longer than that counts as failed rather
    // than being returned cut short.
    constexpr int kItensPorPagina = 100, kMaximoDePaginas = 1000;
    try {
        TkoTecoroCobrancaDemo demo;
        for (int pagina = 0; pagina < kMaximoDePaginas; ++pagina) {
            const auto [status, texto] = demo.ListarPix(inicio, fim, pagina, kItensPorPagina);
            if (status != 200) {
                pix.clear();
                motivo = "O serviço de demonstração respondeu " + std::to_string(status) + ": " + texto;
                // The partial list is dropped. A 404 means this service offers no listing, while
                // any other status is a failure of this attempt.
                return status == 404 ? TkoListagem::lsNaoSuportada : TkoListagem::lsFalhou;
            }
            TPIXPixConsultados lista;
            lista.AsJSON(texto);
            for (int i = 0; i < lista.pix.Count(); ++i) {
                pix.push_back(PixDoBanco(lista.pix[i]));
            }
            // The loop ends when the service says this was the last page or sends an empty page.
            // For example, quantidadeDePaginas 3 ends after pagina 2.
            if (lista.paginacao.quantidadeDePaginas <= pagina + 1 || lista.pix.Count() == 0) {
                motivo.clear();
                return TkoListagem::lsFeita;
            }
        }
        motivo = "listagem com páginas demais";
    }
    catch (const std::exception& e) {
        motivo = e.what();
    }
    // This point is reached after the page limit or an exception, and in both cases nothing is
    // returned.
    pix.clear();
    return TkoListagem::lsFalhou;
}

TkoFonteListagemPix FonteListagemPix(bool demo)
{
    if (demo) {
        return [](TkoMeioPgto&, TDataHora inicio, TDataHora fim, std::vector<TkoPixBanco>& pix, std::string& motivo) {
            return ListarPixDemonstracao(inicio, fim, pix, motivo);
        };
    }
    return [](TkoMeioPgto& meio, TDataHora inicio, TDataHora fim, std::vector<TkoPixBanco>& pix, std::string& motivo) {
        // The warm service of the method is reused and its Motivo copied out. Any exception
        // becomes lsFalhou with an empty pix, which keeps the no-throw rule of
        // TkoFonteListagemPix.
        try {
            auto& servico = ServicoDoMeio(meio);
            const TkoListagem r = servico.ListarPix(inicio, fim, pix);
            motivo = servico.Motivo;
            return r;
        }
        catch (const std::exception& e) {
            pix.clear();
            motivo = e.what();
            return TkoListagem::lsFalhou;
        }
    };
}

} // namespace tecoro
