// The immediate charges of the PSP port: "{base}/cob" create, consult, revise and list, and the charge as answered.
#include "TSimulador.h"

#include <algorithm>
#include <cstdlib>

namespace tecoro::simulador {

namespace {

// Checks the members a create or a revision may carry; `criacao` makes "valor" and "chave" mandatory.
void ConferirCobranca(const TJson& j, bool criacao, TViolacoes& v)
{
    // "valor" is checked whenever present, and always on creation, where a missing member fails
    // the same test.
    const auto valor = j.find("valor");
    if (valor != j.end() || criacao) {
        // valor must be an object whose "original" is a string that passes ValorValido; any other
        // shape is a single violation.
        const bool ok = valor != j.end() && valor->is_object() && valor->contains("original") &&
                        (*valor)["original"].is_string() && ValorValido((*valor)["original"].get<std::string>());
        if (!ok) {
            v.emplace_back("O campo cob.valor.original não respeita o schema.", "cob.valor.original");
        }
    }
    // Only creation requires a non-empty chave; a revision may omit it.
    if (criacao && TextoJson(j, "chave").empty()) {
        v.emplace_back("O campo cob.chave não respeita o schema.", "cob.chave");
    }
    if (const auto cal = j.find("calendario"); cal != j.end()) {
        // calendario must be an object. Its expiracao is optional, but when present it must be a
        // positive integer, so 0 or -5 are refused.
        if (!cal->is_object() ||
            (cal->contains("expiracao") && (!(*cal)["expiracao"].is_number_integer() || (*cal)["expiracao"] <= 0))) {
            v.emplace_back("O campo cob.calendario.expiracao não respeita o schema.", "cob.calendario.expiracao");
        }
    }
    if (const auto info = j.find("infoAdicionais"); info != j.end()) {
        // At most 50 items, each an object with both "nome" and "valor". When infoAdicionais is
        // not an array, the loop walks an empty array, so items are never read from a non-array.
        bool ok = info->is_array() && info->size() <= 50;
        for (const auto& item : ok ? *info : TJson::array()) {
            ok = ok && item.is_object() && item.contains("nome") && item.contains("valor");
        }
        if (!ok) {
            v.emplace_back("O campo cob.infoAdicionais não respeita o schema.", "cob.infoAdicionais");
        }
    }
    // A status may only ask for removal by the receiver; Criar additionally refuses any status at
    // all.
    if (j.contains("status") && TextoJson(j, "status") != "REMOVIDA_PELO_USUARIO_RECEBEDOR") {
        v.emplace_back("O campo cob.status só aceita REMOVIDA_PELO_USUARIO_RECEBEDOR.", "cob.status");
    }
}

// Copies the optional members verbatim into the stored request. Members missing from `de` leave
// `para` untouched, so a revision keeps what earlier requests set. modalidadeAlteracao is lifted
// out of valor here, and MontarCobranca puts it back under valor.
void CopiarOpcionais(const TJson& de, TJson& para)
{
    for (const char* membro : {"devedor", "solicitacaoPagador", "infoAdicionais"}) {
        if (de.contains(membro)) {
            para[membro] = de[membro];
        }
    }
    if (de.contains("valor") && de["valor"].contains("modalidadeAlteracao")) {
        para["modalidadeAlteracao"] = de["valor"]["modalidadeAlteracao"];
    }
}

} // namespace

// An empty txidPedido means the simulator picks the txid. Checks run in this order: txid format,
// txid in use, body is JSON, schema. Only then is anything stored.
TSimulador::TResposta TSimulador::Criar(const std::string& txidPedido, const std::string& corpo, bool textoImagem)
{
    std::string txid = txidPedido;
    if (!txid.empty() && !TxIdValido(txid)) {
        return Erro(400, "CobOperacaoInvalida", "Cobrança inválida.", "O txid deve ter de 26 a 35 letras e dígitos.",
                    {{"O campo txid não respeita o schema.", "txid"}});
    }
    if (!txid.empty() && FCobrancas.count(txid)) {
        return Erro(400, "CobOperacaoInvalida", "Cobrança inválida.", "O txid informado já foi utilizado.",
                    {{"O txid já está em uso.", "txid"}});
    }
    // An empty result means the body could not be read as a JSON object.
    const auto j = ObjetoJson(corpo);
    if (!j) {
        return Erro(400, "CobOperacaoInvalida", "Cobrança inválida.", "O corpo da requisição não é um JSON válido.");
    }
    TViolacoes violacoes;
    ConferirCobranca(*j, true, violacoes);
    // Creation refuses status outright, even the removal value that ConferirCobranca accepts for
    // revisions.
    if (j->contains("status")) {
        violacoes.emplace_back("O campo cob.status não é aceito na criação.", "cob.status");
    }
    if (!violacoes.empty()) {
        return Erro(400, "CobOperacaoInvalida", "Cobrança inválida.",
                    "A requisição que busca criar uma cobrança não respeita o schema.", violacoes);
    }
    // Covers both a missing txid and a collision: a new random 32-character txid is drawn until it
    // is unused.
    while (txid.empty() || FCobrancas.count(txid)) {
        txid = TextoAleatorio(FGerador, 32);
    }
    TCobranca c;
    c.TxId = txid;
    // loc ids come from a counter that only increases across creations.
    c.LocId = FProximoLoc++;
    c.Location = "pix.simulador.tecoro.local/qr/v2/";
    // When FTamanhoLocation exceeds the 33-character prefix, the random tail pads the location to
    // exactly that length; otherwise, including the default 0, the tail is 32 characters. For
    // example, 100 gives 67 random characters, and 20 gives 32 random characters for a total of
    // 65.
    const std::size_t resto = FTamanhoLocation > c.Location.size() ? FTamanhoLocation - c.Location.size() : 32;
    c.Location += Minusculas(TextoAleatorio(FGerador, resto, true));
    // Safe to read directly, because ConferirCobranca with creation set has already required
    // valor.original to be a valid string.
    c.Valor = (*j)["valor"]["original"].get<std::string>();
    c.Chave = TextoJson(*j, "chave");
    c.Criacao = TRelogio::now();
    // Without calendario.expiracao the charge keeps TCobranca's default Expiracao.
    if (j->contains("calendario") && (*j)["calendario"].contains("expiracao")) {
        c.Expiracao = (*j)["calendario"]["expiracao"].get<int>();
    }
    c.TextoImagem = textoImagem;
    CopiarOpcionais(*j, c.Solicitada);
    // Keeps a reference to the stored element so the answer is built from the charge as saved.
    TCobranca& guardada = FCobrancas[txid] = std::move(c);
    // The creation status code comes from the profile. The answer is built without payments.
    return Json(FPerfil.StatusCriacao, MontarCobranca(guardada, false));
}

// Consultation is the only PSP answer built with payments and their refunds, through completa set
// to true.
TSimulador::TResposta TSimulador::Consultar(const std::string& txid)
{
    auto it = FCobrancas.find(txid);
    if (it == FCobrancas.end()) {
        return Erro(404, "NaoEncontrado", "Não Encontrado", "Cobrança não encontrada para o txid informado.");
    }
    return Json(200, MontarCobranca(it->second, true));
}

// Order: 404 for an unknown txid, then JSON and schema, then the expiration check, then the status
// check. A charge whose time ran out becomes REMOVIDA_PELO_PSP and is refused here.
TSimulador::TResposta TSimulador::Revisar(const std::string& txid, const std::string& corpo)
{
    auto it = FCobrancas.find(txid);
    if (it == FCobrancas.end()) {
        return Erro(404, "NaoEncontrado", "Não Encontrado", "Cobrança não encontrada para o txid informado.");
    }
    const auto j = ObjetoJson(corpo);
    if (!j) {
        return Erro(400, "CobOperacaoInvalida", "Cobrança inválida.", "O corpo da requisição não é um JSON válido.");
    }
    TViolacoes violacoes;
    ConferirCobranca(*j, false, violacoes);
    if (!violacoes.empty()) {
        return Erro(400, "CobOperacaoInvalida", "Cobrança inválida.",
                    "A requisição que busca alterar uma cobrança não respeita o schema.", violacoes);
    }
    TCobranca& c = it->second;
    AtualizarExpiracao(c);
    if (c.Status != "ATIVA") {
        return Erro(400, "CobOperacaoInvalida", "Cobrança inválida.",
                    "A cobrança está " + c.Status + " e não pode ser revisada.");
    }
    // By the schema check, the only status that can arrive here is
    // REMOVIDA_PELO_USUARIO_RECEBEDOR, which ends the charge for later revisions.
    if (j->contains("status")) {
        c.Status = TextoJson(*j, "status");
    }
    if (j->contains("valor")) {
        c.Valor = (*j)["valor"]["original"].get<std::string>();
    }
    if (j->contains("calendario") && (*j)["calendario"].contains("expiracao")) {
        c.Expiracao = (*j)["calendario"]["expiracao"].get<int>();
    }
    CopiarOpcionais(*j, c.Solicitada);
    // Every accepted revision increments the revision count, even one with an empty object as
    // body.
    ++c.Revisao;
    return Json(FPerfil.StatusRevisao, MontarCobranca(c, false));
}

TSimulador::TResposta TSimulador::Listar(const std::string& consulta)
{
    // A non-zero value set through /controle/listagem makes every listing answer with that HTTP
    // status instead.
    if (FStatusListagem != 0) {
        return Erro(FStatusListagem, "NaoEncontrado", "Não Encontrado", "Listagem de cobranças indisponível.");
    }
    const auto campos = LerFormulario(consulta);
    // inicio and fim are mandatory; an empty result from LerHorario, for a missing or unreadable
    // time, is a violation.
    const auto inicio = LerHorario(Campo(campos, "inicio"));
    const auto fim = LerHorario(Campo(campos, "fim"));
    TViolacoes violacoes;
    if (!inicio) {
        violacoes.emplace_back("O campo inicio não respeita o schema.", "inicio");
    }
    if (!fim) {
        violacoes.emplace_back("O campo fim não respeita o schema.", "fim");
    }
    const std::string status = Campo(campos, "status");
    const std::string textoPagina = Campo(campos, "paginacao.paginaAtual");
    const std::string textoItens = Campo(campos, "paginacao.itensPorPagina");
    // atoi yields 0 for non-numeric text, so "abc" reads as page 0. The defaults are page 0 and
    // 100 items, and items must lie in 1..1000.
    const int pagina = textoPagina.empty() ? 0 : std::atoi(textoPagina.c_str());
    const int itens = textoItens.empty() ? 100 : std::atoi(textoItens.c_str());
    if (pagina < 0 || itens < 1 || itens > 1000) {
        violacoes.emplace_back("A paginação não respeita o schema.", "paginacao");
    }
    if (!violacoes.empty()) {
        return Erro(400, "ConsultaInvalida", "Consulta inválida.", "Os parâmetros da consulta não respeitam o schema.",
                    violacoes);
    }
    std::vector<TCobranca*> achadas;
    for (auto& [txid, c] : FCobrancas) {
        // Expiration is applied first, so the status filter sees charges whose time has run out as
        // REMOVIDA_PELO_PSP.
        AtualizarExpiracao(c);
        // Both ends of the interval are inclusive.
        if (c.Criacao >= *inicio && c.Criacao <= *fim && (status.empty() || c.Status == status)) {
            achadas.push_back(&c);
        }
    }
    // Sorted by creation time, because iteration over FCobrancas follows the container's key
    // order, not creation order.
    std::sort(achadas.begin(), achadas.end(),
              [](const TCobranca* a, const TCobranca* b) { return a->Criacao < b->Criacao; });
    const int total = static_cast<int>(achadas.size());
    TJson cobs = TJson::array();
    // Zero-based slice: page 2 with 100 items covers indices 200..299. A page past the end yields
    // an empty cobs array with the totals still filled in.
    for (int i = pagina * itens; i < total && i < (pagina + 1) * itens; ++i) {
        // Without the payments, as the listing of many PSPs: a concluded charge is consulted for them.
        cobs.push_back(MontarCobranca(*achadas[static_cast<size_t>(i)], false));
    }
    TJson j;
    j["parametros"] = {{"inicio", HorarioISO(*inicio)},
                       {"fim", HorarioISO(*fim)},
                       {"paginacao",
                        {{"paginaAtual", pagina},
                         {"itensPorPagina", itens},
                         {"quantidadeDePaginas", (total + itens - 1) / itens},
                         {"quantidadeTotalDeItens", total}}}};
    j["cobs"] = cobs;
    return Json(200, j);
}

// Only an ATIVA charge expires, and only once the current time is strictly past creation plus
// Expiracao seconds. The change is stored, so it persists.
void TSimulador::AtualizarExpiracao(TCobranca& c) const
{
    if (c.Status == "ATIVA" && TRelogio::now() > c.Criacao + std::chrono::seconds(c.Expiracao)) {
        c.Status = "REMOVIDA_PELO_PSP";
    }
}

TJson TSimulador::MontarCobranca(TCobranca& c, bool completa)
{
    // Every answer, from the PSP or control port, applies expiration first, so reading a charge
    // can change its stored status.
    AtualizarExpiracao(c);
    TJson j;
    j["calendario"] = {{"criacao", HorarioISO(c.Criacao)}, {"expiracao", c.Expiracao}};
    j["txid"] = c.TxId;
    j["revisao"] = c.Revisao;
    j["loc"] = {{"id", c.LocId}, {"location", c.Location}, {"tipoCob", "cob"}};
    j["location"] = c.Location;
    j["status"] = c.Status;
    if (c.Solicitada.contains("devedor")) {
        j["devedor"] = c.Solicitada["devedor"];
    }
    j["valor"] = {{"original", c.Valor}};
    if (c.Solicitada.contains("modalidadeAlteracao")) {
        j["valor"]["modalidadeAlteracao"] = c.Solicitada["modalidadeAlteracao"];
    }
    j["chave"] = c.Chave;
    for (const char* membro : {"solicitacaoPagador", "infoAdicionais"}) {
        if (c.Solicitada.contains(membro)) {
            j[membro] = c.Solicitada[membro];
        }
    }
    // A location too long for the BR Code's merchant account field (99 characters with its sub-fields): the
    // answer carries the location alone, as a PSP that builds no payload.
    if (c.Location.size() <= kMaximoLocation) {
        // The member name depends on the TextoImagem flag recorded when the charge was created.
        j[c.TextoImagem ? "textoImagemQRcode" : "pixCopiaECola"] = BRCodeDinamico(c.Location, c.Valor);
    }
    // The single-element pix array appears only in complete answers and only after a payment was
    // recorded.
    if (completa && c.Pagamento) {
        TJson pix = {{"endToEndId", c.Pagamento->EndToEndId},
                     {"txid", c.TxId},
                     {"valor", c.Pagamento->Valor},
                     {"chave", c.Chave},
                     {"horario", c.Pagamento->Horario}};
        if (!c.Pagamento->InfoPagador.empty()) {
            pix["infoPagador"] = c.Pagamento->InfoPagador;
        }
        // Refunds of this payment are attached only when at least one exists.
        if (TJson devolucoes = DevolucoesDoPix(c.Pagamento->EndToEndId); !devolucoes.empty()) {
            pix["devolucoes"] = std::move(devolucoes);
        }
        j["pix"] = TJson::array({pix});
    }
    return j;
}

} // namespace tecoro::simulador
