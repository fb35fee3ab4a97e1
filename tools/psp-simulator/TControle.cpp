// The control port: plain HTTP on loopback, JSON in and out. Routes are listed in README.md.
#include "TSimulador.h"

namespace tecoro::simulador {

namespace {

// Control-port errors are a JSON object with a single "erro" text.
void ResponderErro(httplib::Response& res, int status, const std::string& erro)
{
    ResponderJson(res, status, TJson{{"erro", erro}});
}

// The request body as a JSON object; an empty body reads as {}.
std::optional<TJson> CorpoJson(const httplib::Request& req)
{
    if (req.body.empty()) {
        return TJson::object();
    }
    return ObjetoJson(req.body);
}

} // namespace

// Headers become an array of name/value objects rather than an object, so repeated header names
// and their order survive.
TJson TSimulador::RequisicaoParaJson(const TRequisicaoRecebida& r)
{
    TJson cabecalhos = TJson::array();
    for (const auto& [nome, valor] : r.Cabecalhos) {
        cabecalhos.push_back({{"nome", nome}, {"valor", valor}});
    }
    return {{"metodo", r.Metodo},
            {"caminho", r.Caminho},
            {"consulta", r.Consulta},
            {"versao", r.Versao},
            {"cabecalhos", cabecalhos},
            {"corpo", r.Corpo},
            {"certificadoCliente", r.CertificadoCliente},
            {"titularCertificado", r.TitularCertificado},
            {"status", r.Status}};
}

// Each handler that touches simulator state holds FMutex while doing so. Request bodies are parsed
// before the lock is taken.
void TSimulador::RegistrarControle(httplib::Server& s)
{
    s.Get("/controle/requisicoes", [this](const httplib::Request&, httplib::Response& res) {
        std::lock_guard trava(FMutex);
        TJson lista = TJson::array();
        for (const auto& r : FRecebidas) {
            lista.push_back(RequisicaoParaJson(r));
        }
        ResponderJson(res, 200, lista);
    });
    s.Delete("/controle/requisicoes", [this](const httplib::Request&, httplib::Response& res) {
        std::lock_guard trava(FMutex);
        FRecebidas.clear();
        res.status = 204;
    });

    // Every charge in full form, with payments. Because MontarCobranca applies expiration, listing
    // can move charges to REMOVIDA_PELO_PSP.
    s.Get("/controle/cobrancas", [this](const httplib::Request&, httplib::Response& res) {
        std::lock_guard trava(FMutex);
        TJson lista = TJson::array();
        for (auto& [txid, c] : FCobrancas) {
            lista.push_back(MontarCobranca(c, true));
        }
        ResponderJson(res, 200, lista);
    });
    // The txid segment accepts only letters and digits, matching the txids this simulator stores.
    s.Get("/controle/cobrancas/([A-Za-z0-9]+)", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard trava(FMutex);
        auto it = FCobrancas.find(req.matches[1]);
        if (it == FCobrancas.end()) {
            return ResponderErro(res, 404, "cobrança não encontrada");
        }
        ResponderJson(res, 200, MontarCobranca(it->second, true));
    });
    s.Post("/controle/cobrancas/([A-Za-z0-9]+)/(pagar|expirar)",
           [this](const httplib::Request& req, httplib::Response& res) {
               // An unreadable body is refused before the txid is looked up. An empty body counts
               // as {}.
               const auto corpo = CorpoJson(req);
               if (!corpo) {
                   return ResponderErro(res, 400, "corpo JSON inválido");
               }
               std::lock_guard trava(FMutex);
               auto it = FCobrancas.find(req.matches[1]);
               if (it == FCobrancas.end()) {
                   return ResponderErro(res, 404, "cobrança não encontrada");
               }
               TCobranca& c = it->second;
               AtualizarExpiracao(c);
               // Expiration is applied before this check, so a charge whose time has run out
               // answers 409 just like a concluded one.
               if (c.Status != "ATIVA") {
                   return ResponderErro(res, 409, "a cobrança está " + c.Status);
               }
               if (req.matches[2] == "expirar") {
                   c.Status = "REMOVIDA_PELO_PSP";
               }
               else {
                   const auto agora = TRelogio::now();
                   TPagamento p;
                   // Body members are optional. endToEndId is generated from a fixed prefix, the
                   // compact time and 11 random characters. valor defaults to the charge's value.
                   p.EndToEndId =
                       corpo->value("endToEndId", "E00000000" + HorarioCompacto(agora) + TextoAleatorio(FGerador, 11));
                   p.Valor = corpo->value("valor", c.Valor);
                   // diasAtras moves the payment time back 24 hours per day. Devolver measures its
                   // 90-day window from Quando, so for example 91 makes every refund of this
                   // payment fail the window.
                   p.Quando = agora - std::chrono::hours(24) * corpo->value("diasAtras", 0);
                   p.Horario = HorarioISO(p.Quando);
                   p.InfoPagador = corpo->value("infoPagador", "");
                   c.Pagamento = p;
                   // A paid charge is CONCLUIDA and can no longer be paid, expired or revised.
                   c.Status = "CONCLUIDA";
               }
               ResponderJson(res, 200, MontarCobranca(c, true));
           });
    s.Delete("/controle/cobrancas/([A-Za-z0-9]+)", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard trava(FMutex);
        if (FCobrancas.erase(req.matches[1]) == 0) {
            return ResponderErro(res, 404, "cobrança não encontrada");
        }
        res.status = 204;
    });

    s.Post("/controle/respostas", [this](const httplib::Request& req, httplib::Response& res) {
        const auto j = CorpoJson(req);
        if (!j) {
            return ResponderErro(res, 400, "corpo JSON inválido");
        }
        // A forced response is queued as given. get<> on a member of the wrong type throws a json
        // exception, which becomes a 400 carrying the library's message.
        TRespostaForcada r;
        try {
            if (j->contains("status")) {
                r.Status = (*j)["status"].get<int>();
            }
            if (j->contains("corpo")) {
                r.Corpo = (*j)["corpo"].get<std::string>();
            }
            // corpoBase64 is read after corpo, so when both are sent the decoded bytes win.
            if (j->contains("corpoBase64")) {
                r.Corpo = DecodificarBase64((*j)["corpoBase64"].get<std::string>());
                if (!r.Corpo) {
                    return ResponderErro(res, 400, "corpoBase64 inválido");
                }
            }
            r.TipoConteudo = j->value("tipoConteudo", r.TipoConteudo);
            r.AtrasoMs = j->value("atrasoMs", 0);
            r.Compressao = j->value("compressao", "");
            r.Derrubar = j->value("derrubar", false);
            r.DepoisDeProcessar = j->value("depoisDeProcessar", false);
            r.Caminho = j->value("caminho", "");
            // Defaults: one use, no delay, no compression, and retryAfter -1.
            r.Vezes = j->value("vezes", 1);
            r.RetryAfter = j->value("retryAfter", -1);
        }
        catch (const nlohmann::json::exception& e) {
            return ResponderErro(res, 400, e.what());
        }
        if (!r.Compressao.empty() && !CompressaoConhecida(r.Compressao)) {
            return ResponderErro(res, 400, "compressao deve ser gzip, deflate ou zip");
        }
        if (r.Vezes < 1) {
            return ResponderErro(res, 400, "vezes deve ser 1 ou mais");
        }
        std::lock_guard trava(FMutex);
        FRespostas.push_back(r);
        res.status = 204;
    });
    s.Delete("/controle/respostas", [this](const httplib::Request&, httplib::Response& res) {
        std::lock_guard trava(FMutex);
        FRespostas.clear();
        res.status = 204;
    });

    s.Put("/controle/compressao", [this](const httplib::Request& req, httplib::Response& res) {
        const auto j = CorpoJson(req);
        // An empty body gives an empty tipo, which clears the setting. A body that is not JSON
        // becomes "?", so it goes through the CompressaoConhecida check instead of clearing the
        // setting.
        const std::string tipo = j ? j->value("tipo", "") : "?";
        if (!tipo.empty() && !CompressaoConhecida(tipo)) {
            return ResponderErro(res, 400, "tipo deve ser gzip, deflate, zip ou vazio");
        }
        std::lock_guard trava(FMutex);
        FCompressao = tipo;
        res.status = 204;
    });

    // Dropping every stored token makes clients that still hold one fail until they obtain a new
    // one.
    s.Post("/controle/tokens/expirar", [this](const httplib::Request&, httplib::Response& res) {
        std::lock_guard trava(FMutex);
        FTokens.clear();
        res.status = 204;
    });
    s.Put("/controle/tokens", [this](const httplib::Request& req, httplib::Response& res) {
        const auto j = CorpoJson(req);
        // expiresIn must be a non-negative integer; 0 is the value the message says omits it.
        if (!j || !j->contains("expiresIn") || !(*j)["expiresIn"].is_number_integer() || (*j)["expiresIn"] < 0) {
            return ResponderErro(res, 400, "informe expiresIn (segundos, 0 para omitir)");
        }
        std::lock_guard trava(FMutex);
        FValidadeToken = (*j)["expiresIn"].get<int>();
        res.status = 204;
    });

    s.Put("/controle/listagem", [this](const httplib::Request& req, httplib::Response& res) {
        const auto j = CorpoJson(req);
        // Any integer is accepted. 0 restores normal listing, and any other value, e.g. 503, makes
        // Listar answer with that status.
        if (!j || !j->contains("status") || !(*j)["status"].is_number_integer()) {
            return ResponderErro(res, 400, "informe status (0 para listar)");
        }
        std::lock_guard trava(FMutex);
        FStatusListagem = (*j)["status"].get<int>();
        res.status = 204;
    });

    s.Put("/controle/location", [this](const httplib::Request& req, httplib::Response& res) {
        const auto j = CorpoJson(req);
        // Only an unsigned integer is accepted. 0 brings back the 32 random characters that Criar
        // uses by default.
        if (!j || !j->contains("tamanho") || !(*j)["tamanho"].is_number_unsigned()) {
            return ResponderErro(res, 400, "informe tamanho (caracteres; 0 para o usual)");
        }
        std::lock_guard trava(FMutex);
        FTamanhoLocation = (*j)["tamanho"].get<std::size_t>();
        res.status = 204;
    });

    s.Post("/controle/reiniciar", [this](const httplib::Request&, httplib::Response& res) {
        // The failure injector is reset outside FMutex, before the simulator state.
        if (FConfiguracao.Falhas != nullptr) {
            FConfiguracao.Falhas->Reiniciar();
        }
        std::lock_guard trava(FMutex);
        FCobrancas.clear();
        FTokens.clear();
        FRespostas.clear();
        FRecebidas.clear();
        FCompressao.clear();
        // Defaults restored: tokens valid for 300 seconds, listing enabled, usual location size,
        // default refund rule and unlimited balance. The loc counter and the random generator are
        // not reset, so loc ids keep increasing.
        FValidadeToken = 300;
        FStatusListagem = 0;
        FTamanhoLocation = 0;
        FDevolucoes.clear();
        FRegraDevolucao = {};
        FSaldoCentavos.reset();
        FPixAvulsos.clear();
        res.status = 204;
    });

    // The refund and pix control routes are registered on the same server.
    RegistrarControleDevolucoes(s);
    RegistrarControlePix(s);
}

} // namespace tecoro::simulador
