// The store's settings: the company, the payment methods with their credentials, and the operator.
#include "domain/TkoCripto64.h"
#include "domain/TkoMeioPgto.h"
#include "domain/TkoRelogio.h"
#include "domain/TkoTabela.h"
#include "domain/TkoUtil.h"
#include "storage/EkoArmazenamento.h"
#include "storage/TkoMeioDaLinha.h"
#include "storage/TkoSQLite.h"
#include "storage/TkoSQLiteAuxiliar.h"

#include <set>

namespace tecoro {

namespace {

// One credential line of "configuracao": its name, whether it is kept scrambled, and the record's property.
struct TCredencial
{
    // Key written before '=' in the "configuracao" text, matched without regard to case, and also
    // the name of the matching field in the payment-method table that MeioDaLinha and
    // CarregarMeioPgto read and fill.
    const char* Nome;
    // When true, the value goes through DecifrarCredencial(…, true) on reading and
    // CifrarCredencial(…, true) on writing. Otherwise it is stored as typed.
    bool Cifrada;
    // Member of TkoMeioPgto that receives this credential, so one loop can fill any PSP's fields.
    std::string TkoMeioPgto::*Propriedade;
};

// Finds the PSP's credential list by exact comparison of the convenio code. An unknown or empty
// code gets the empty list, and every loop over it then does nothing.
const std::vector<TCredencial>& CredenciaisDe(std::string_view convenio)
{
    using M = TkoMeioPgto;
    // Static so that a reference can still be returned when no PSP matches.
    static const std::vector<TCredencial> nenhuma;
    // Each PSP's entry order fixes the order of LerConfiguracao's values and of
    // NomesDaConfiguracao's names. The table is built once, on the first call.
    static const std::vector<std::pair<std::string_view, std::vector<TCredencial>>> tabela = {
        {kConvenioPagSeguro,
         {{"pagSeguroChavePIX", false, &M::PagSeguroChavePix},
          {"pagSeguroClientID", true, &M::PagSeguroClientID},
          {"pagSeguroClientSecret", true, &M::PagSeguroClientSecret},
          {"pagSeguroArquivoChavePrivada", false, &M::PagSeguroArquivoChavePrivada},
          {"pagSeguroCertificado", false, &M::PagSeguroCertificado}}},
        {kConvenioSicredi,
         {{"sicrediChavePIX", false, &M::SicrediChavePix},
          {"sicrediClientID", true, &M::SicrediClientID},
          {"sicrediClientSecret", true, &M::SicrediClientSecret},
          {"sicrediArquivoChavePrivada", false, &M::SicrediArquivoChavePrivada},
          {"sicrediCertificado", false, &M::SicrediCertificado}}},
        {kConvenioSantander,
         {{"santanderChavePIX", false, &M::SantanderChavePix},
          {"santanderConsumerKey", true, &M::SantanderConsumerKey},
          {"santanderConsumerSecret", true, &M::SantanderConsumerSecret},
          {"santanderArquivoPFX", false, &M::SantanderArquivoPFX},
          {"santanderSenhaPFX", true, &M::SantanderSenhaPFX}}},
        {kConvenioSicoob,
         {{"sicoobChavePIX", false, &M::SicoobChavePix},
          {"sicoobClientID", true, &M::SicoobClientID},
          {"sicoobArquivoChavePrivada", false, &M::SicoobArquivoChavePrivada},
          {"sicoobArquivoCertificado", false, &M::SicoobArquivoCertificado}}},
        {kConvenioItau,
         {{"itauChavePIX", false, &M::ItauChavePix},
          {"itauClientID", true, &M::ItauClientID},
          {"itauClientSecret", true, &M::ItauClientSecret},
          {"itauArquivoChavePrivada", false, &M::ItauArquivoChavePrivada},
          {"itauArquivoCertificado", false, &M::ItauArquivoCertificado}}},
    };
    for (const auto& [codigo, nomes] : tabela) {
        if (codigo == convenio) {
            return nomes;
        }
    }
    return nenhuma;
}

// "name=value" lines of a text; CR, LF or CR LF end a line; blank lines are skipped.
std::vector<std::string> Linhas(const std::string& texto)
{
    std::vector<std::string> linhas;
    std::string atual;
    // The bound is "<=" so the pass at i == size flushes a last line with no line ending. For
    // example, "a=1\r\nb=2" yields {"a=1", "b=2"}: the LF after the CR meets an empty buffer and
    // adds nothing. Lines are not trimmed.
    for (std::size_t i = 0; i <= texto.size(); ++i) {
        if (i == texto.size() || texto[i] == '\r' || texto[i] == '\n') {
            if (!atual.empty()) {
                linhas.push_back(std::move(atual));
            }
            // Resets the buffer after the move, so the next line starts empty.
            atual.clear();
        }
        else {
            atual += texto[i];
        }
    }
    return linhas;
}

// The plain credential values of a row's PSP, read from its "configuracao" text, in the PSP's order.
std::vector<std::string> LerConfiguracao(const std::string& convenio, const std::string& configuracao)
{
    const auto& nomes = CredenciaisDe(convenio);
    // One slot per credential, in the PSP's order. A credential with no line keeps an empty
    // string.
    std::vector<std::string> valores(nomes.size());
    // Marks slots already filled, so only the first line for a name counts and later duplicates
    // are ignored.
    std::vector<bool> lido(nomes.size(), false);
    for (const auto& linha : Linhas(configuracao)) {
        const auto igual = linha.find('=');
        // A line with no '=' holds no credential and is skipped.
        if (igual == std::string::npos) {
            continue;
        }
        // The name is everything before the first '=' and is not trimmed, so "sicrediClientID =x"
        // matches nothing. The value is everything after it, so "sicrediClientID=ab=" reads as
        // "ab=".
        const std::string_view nome = std::string_view(linha).substr(0, igual);
        for (std::size_t i = 0; i < nomes.size(); ++i) {
            if (!lido[i] && IgualSemCaixa(nome, nomes[i].Nome)) {
                const std::string valor = linha.substr(igual + 1);
                valores[i] = nomes[i].Cifrada ? DecifrarCredencial(valor, true) : valor;
                lido[i] = true;
                break;
            }
        }
    }
    return valores;
}

// Plain write with no width check, for fields whose content may be cut.
void DefinirTexto(TkoTabela& tabela, std::string_view campo, const std::string& valor)
{
    tabela.FieldByName(campo).SetAsString(valor);
}

// A stored value into a payment-method field that must hold it whole: a credential cut on loading would be
// saved back cut, so a value wider than the field is refused instead.
void DefinirInteiro(TkoTabela& tabela, std::string_view campo, const std::string& valor)
{
    TkoCampo& c = tabela.FieldByName(campo);
    const std::size_t caracteres = ContarCaracteres(valor);
    // Only text fields are checked, by the count from ContarCaracteres. For example, a
    // 41-character value into a 40-wide field throws. The message reads the row's "descricao", so
    // callers set it before this call.
    if (c.Tipo() == TTipoCampo::tcTexto && caracteres > static_cast<std::size_t>(c.Size())) {
        throw EkoArmazenamento("O campo \"" + std::string(campo) + "\" do meio de pagamento \"" +
                               tabela.FieldByName("descricao").AsString() + "\" tem " + std::to_string(caracteres) +
                               " caracteres gravados e aceita no máximo " + std::to_string(c.Size()) + ".");
    }
    c.SetAsString(valor);
}

} // namespace

// Names of the PSP's credentials, in table order. The result is empty for an unknown convenio.
std::vector<std::string> NomesDaConfiguracao(const std::string& convenio)
{
    std::vector<std::string> nomes;
    for (const auto& c : CredenciaisDe(convenio)) {
        nomes.emplace_back(c.Nome);
    }
    return nomes;
}

void TkoSQLite::CarregarEmpresa(TkoTabela& cliEmpresa)
{
    // Emptied first, so an empty "empresa" table leaves the grid empty rather than showing stale
    // data.
    LimparTabela(cliEmpresa);
    TAbertura aberta(FConexao);
    TkoQuery q(FConexao, "select * from empresa");
    q.Abrir();
    if (q.Eof()) {
        return;
    }
    // Only the first row of "empresa" is loaded.
    cliEmpresa.Append();
    for (const char* campo : {"cnpj", "nome", "estado", "cidade", "cep", "fone1", "fone2", "fone3", "site"}) {
        DefinirTexto(cliEmpresa, campo, q.Campo(campo).AsString());
    }
    cliEmpresa.Post();
}

void TkoSQLite::CarregarMeioPgto(TkoMeios& meios, bool trazerExcluidos)
{
    TAbertura aberta(FConexao);
    TkoQuery q(FConexao, trazerExcluidos ? "select * from meiopgto" : "select * from meiopgto\nwhere dataexc is null");
    q.Abrir();
    // Cleared only after the query has opened, so a failing select leaves the previous list in
    // place.
    meios.Limpar();
    for (; !q.Eof(); q.Proximo()) {
        TkoMeioPgto* meio = meios.GetCod(q.Campo("cod").AsString());
        if (meio == nullptr) {
            continue; // a blank key names no payment method
        }
        meio->Convenio = q.Campo("convenio").AsString();
        meio->Descricao = q.Campo("descricao").AsString();
        meio->bb_ChavePIX = q.Campo("bb_chavepix").AsString();
        // The bb_ columns use the non-PSP form of the scrambling (false), unlike the credentials
        // held in "configuracao".
        meio->bb_ClientID = DecifrarCredencial(q.Campo("bb_clientid").AsString(), false);
        meio->bb_ClientSecret = DecifrarCredencial(q.Campo("bb_clientsecret").AsString(), false);
        const auto& nomes = CredenciaisDe(meio->Convenio);
        // Every credential of the PSP is assigned, so one absent from the text overwrites the
        // member with an empty string.
        const auto valores = LerConfiguracao(meio->Convenio, q.Campo("configuracao").AsString());
        for (std::size_t i = 0; i < nomes.size(); ++i) {
            meio->*(nomes[i].Propriedade) = valores[i];
        }
        meio->SetTimeOut(static_cast<int>(q.Campo("timeout").AsInteger()));
        meio->Ambiente = static_cast<int>(q.Campo("ambiente").AsInteger());
    }
}

// Copies the table's current row into meio. The PSP credentials come from the table's own fields,
// not from the "configuracao" text. The convenio is trimmed before it selects which fields to
// read.
void MeioDaLinha(const TkoTabela& cliMeios, TkoMeioPgto& meio)
{
    meio.Cod = cliMeios.FieldByName("cod").AsString();
    meio.Descricao = cliMeios.FieldByName("descricao").AsString();
    meio.Convenio = Aparar(cliMeios.FieldByName("convenio").AsString());
    meio.bb_ChavePIX = cliMeios.FieldByName("bb_chavePIX").AsString();
    meio.bb_ClientID = cliMeios.FieldByName("bb_clientID").AsString();
    meio.bb_ClientSecret = cliMeios.FieldByName("bb_clientSecret").AsString();
    meio.SetTimeOut(static_cast<int>(cliMeios.FieldByName("timeout").AsInteger()));
    meio.Ambiente = static_cast<int>(cliMeios.FieldByName("ambiente").AsInteger());
    for (const auto& c : CredenciaisDe(meio.Convenio)) {
        meio.*(c.Propriedade) = cliMeios.FieldByName(c.Nome).AsString();
    }
}

void TkoSQLite::CarregarMeioPgto(TkoTabela& cliMeios, bool trazerExcluidos)
{
    LimparTabela(cliMeios);
    TAbertura aberta(FConexao);
    TkoQuery q(FConexao, trazerExcluidos ? "select * from meiopgto" : "select * from meiopgto\nwhere dataexc is null");
    q.Abrir();
    // Controls are disabled while rows are appended. Both the normal path and the error path
    // re-enable them.
    cliMeios.DisableControls();
    try {
        for (; !q.Eof(); q.Proximo()) {
            const std::string convenio = q.Campo("convenio").AsString();
            cliMeios.Append();
            // "descricao" is set before any DefinirInteiro call, so a width error can name this
            // payment method.
            DefinirTexto(cliMeios, "descricao", q.Campo("descricao").AsString());
            DefinirInteiro(cliMeios, "cod", q.Campo("cod").AsString());
            // The convenio is written with DefinirTexto, so it gets no width check.
            DefinirTexto(cliMeios, "convenio", convenio);
            DefinirInteiro(cliMeios, "bb_chavePIX", q.Campo("bb_chavepix").AsString());
            DefinirInteiro(cliMeios, "bb_clientID", DecifrarCredencial(q.Campo("bb_clientid").AsString(), false));
            DefinirInteiro(cliMeios, "bb_clientSecret",
                           DecifrarCredencial(q.Campo("bb_clientsecret").AsString(), false));
            cliMeios.FieldByName("timeout").SetAsInteger(q.Campo("timeout").AsInteger());
            cliMeios.FieldByName("ambiente").SetAsInteger(q.Campo("ambiente").AsInteger());
            // Each credential is written into the field named after it, with a width check, so a
            // value that would be cut aborts the load.
            const auto& nomes = CredenciaisDe(convenio);
            const auto valores = LerConfiguracao(convenio, q.Campo("configuracao").AsString());
            for (std::size_t i = 0; i < nomes.size(); ++i) {
                DefinirInteiro(cliMeios, nomes[i].Nome, valores[i]);
            }
            cliMeios.Post();
        }
        // Leaves the cursor on the first row.
        cliMeios.First();
    }
    catch (...) {
        // Discards the row being appended. Rows already posted stay in the table.
        cliMeios.Cancel();
        cliMeios.EnableControls();
        throw;
    }
    cliMeios.EnableControls();
}

void TkoSQLite::CarregarOperador(TkoTabela& cliOperador)
{
    LimparTabela(cliOperador);
    TAbertura aberta(FConexao);
    TkoQuery q(FConexao, "select * from operador");
    q.Abrir();
    if (q.Eof()) {
        return;
    }
    // As with the company, only the first operator row is loaded.
    cliOperador.Append();
    DefinirTexto(cliOperador, "operador", q.Campo("operador").AsString());
    DefinirTexto(cliOperador, "senha", q.Campo("senha").AsString());
    cliOperador.Post();
}

void TkoSQLite::GravarEmpresa(TkoTabela& cliEmpresa)
{
    TAbertura aberta(FConexao);
    // Confirmar is reached only if the write returns without throwing.
    TkoGuardaTransacao guarda(FConexao);
    EscreverEmpresa(cliEmpresa);
    guarda.Confirmar();
}

void TkoSQLite::GravarConfiguracao(TkoTabela& cliEmpresa, TkoTabela& cliMeios)
{
    TAbertura aberta(FConexao);
    // Company and payment methods are written in one transaction, so a failure in either leaves
    // both unconfirmed.
    TkoGuardaTransacao guarda(FConexao);
    EscreverEmpresa(cliEmpresa);
    EscreverMeios(cliMeios);
    guarda.Confirmar();
    // EscreverMeios leaves the cursor at the end, so it is moved back to the first row.
    cliMeios.First();
}

// Writes only cliEmpresa's current row. It relies on the caller to have opened the connection and
// started the transaction.
void TkoSQLite::EscreverEmpresa(TkoTabela& cliEmpresa)
{
    TkoQuery primeira(FConexao, "select cnpj as linha from empresa limit 1");
    primeira.Abrir();
    // The table holds one company. If a row exists, it is updated by its stored cnpj, so a change
    // of cnpj in the grid replaces the old one. Otherwise a row is inserted.
    TkoQuery q(FConexao, primeira.Eof()
                             ? "insert into empresa (cnpj, nome, estado, cidade, cep, fone1, fone2, fone3, site) "
                               "values (:cnpj, :nome, :estado, :cidade, :cep, :fone1, :fone2, :fone3, :site)"
                             : "update empresa set cnpj=:cnpj, nome=:nome, estado=:estado, cidade=:cidade, cep=:cep, "
                               "fone1=:fone1, fone2=:fone2, fone3=:fone3, site=:site where cnpj=:linha");
    if (!primeira.Eof()) {
        q.Parametro("linha", primeira.Campo("linha").AsString());
    }
    for (const char* campo : {"cnpj", "nome", "estado", "cidade", "cep", "fone1", "fone2", "fone3", "site"}) {
        q.Parametro(campo, cliEmpresa.FieldByName(campo).AsString());
    }
    q.Executar();
}

void TkoSQLite::GravarMeioPgto(TkoTabela& cliMeios)
{
    TAbertura aberta(FConexao);
    TkoGuardaTransacao guarda(FConexao);
    EscreverMeios(cliMeios);
    guarda.Confirmar();
    cliMeios.First();
}

// Runs an upsert by "cod" for every table row. Then it stamps "dataexc" on each active stored row
// whose cod the table no longer holds, so removed methods are retired, not deleted.
void TkoSQLite::EscreverMeios(TkoTabela& cliMeios)
{
    TkoQuery atualiza(FConexao, "update meiopgto set descricao=:descricao, convenio=:convenio, "
                                "bb_chavepix=:bb_chavepix, bb_clientid=:bb_clientid, "
                                "bb_clientsecret=:bb_clientsecret, configuracao=:configuracao, timeout=:timeout, "
                                "ambiente=:ambiente where cod=:cod");
    // Both statements are prepared once, outside the loop, and get the same parameters for each
    // row.
    TkoQuery insere(FConexao, "insert into meiopgto (cod, descricao, convenio, bb_chavepix, bb_clientid, "
                              "bb_clientsecret, configuracao, timeout, ambiente) values (:cod, :descricao, "
                              ":convenio, :bb_chavepix, :bb_clientid, :bb_clientsecret, :configuracao, :timeout, "
                              ":ambiente)");
    // Codes seen in the table, checked by the retirement pass after every row is written.
    std::set<std::string> presentes;
    for (cliMeios.First(); !cliMeios.Eof(); cliMeios.Next()) {
        const auto texto = [&](std::string_view campo) { return cliMeios.FieldByName(campo).AsString(); };
        const std::string cod = texto("cod");
        const std::string convenio = texto("convenio");
        presentes.insert(cod);

        // The settings screen builds "configuracao" from the credential fields just before saving; a table
        // saved without that step still keeps its credentials.
        std::string plano = texto("configuracao");
        // A blank or whitespace-only "configuracao" is rebuilt from the credential fields. A
        // credential field the table lacks contributes an empty value.
        if (Aparar(plano).empty()) {
            plano = MontarConfiguracao(convenio, [&](const std::string& nome) {
                const TkoCampo* campo = cliMeios.FindField(nome);
                return campo != nullptr ? campo->AsString() : std::string();
            });
        }
        const auto& nomes = CredenciaisDe(convenio);
        std::string configuracao;
        // The stored text is rebuilt line by line, each ending in CR LF. For example,
        // "sicrediClientID=abc\nsicrediChavePIX=" becomes only the sicrediClientID line, with its
        // value scrambled. Lines without '=' are kept as they are.
        for (const auto& linha : Linhas(plano)) {
            const auto igual = linha.find('=');
            if (igual != std::string::npos && igual + 1 == linha.size()) {
                continue; // no line for an empty value
            }
            std::string gravada = linha;
            for (const auto& c : nomes) {
                // Only credentials marked Cifrada are scrambled. The name is matched without
                // regard to case, as LerConfiguracao does.
                if (c.Cifrada && igual != std::string::npos &&
                    IgualSemCaixa(std::string_view(linha).substr(0, igual), c.Nome)) {
                    gravada = linha.substr(0, igual + 1) + CifrarCredencial(linha.substr(igual + 1), true);
                    break;
                }
            }
            configuracao += gravada + "\r\n";
        }

        for (TkoQuery* q : {&atualiza, &insere}) {
            q->Parametro("cod", cod)
                .Parametro("descricao", texto("descricao"))
                .Parametro("convenio", convenio)
                .Parametro("bb_chavepix", texto("bb_chavePIX"))
                .Parametro("bb_clientid", CifrarCredencial(texto("bb_clientID"), false))
                .Parametro("bb_clientsecret", CifrarCredencial(texto("bb_clientSecret"), false))
                .Parametro("configuracao", configuracao)
                .Parametro("timeout", TkoValorSQL{cliMeios.FieldByName("timeout").AsInteger()})
                .Parametro("ambiente", TkoValorSQL{cliMeios.FieldByName("ambiente").AsInteger()});
        }
        // The update's affected-row count is zero when no row has this cod, and only then is the
        // row inserted.
        if (atualiza.Executar() == 0) {
            insere.Executar();
        }
    }

    // Read only after all upserts, so codes just inserted count as active and are found in
    // "presentes".
    TkoQuery ativos(FConexao, "select cod from meiopgto where dataexc is null");
    ativos.Abrir();
    TkoQuery retira(FConexao, "update meiopgto set dataexc=:agora where cod=:cod and dataexc is null");
    for (; !ativos.Eof(); ativos.Proximo()) {
        const std::string cod = ativos.Campo("cod").AsString();
        if (presentes.count(cod) == 0) {
            // Each retired row gets the time of its own call to Agora().
            retira.Parametro("agora", Agora()).Parametro("cod", cod).Executar();
        }
    }
}

void TkoSQLite::GravarOperador(TkoTabela& cliOperador)
{
    TAbertura aberta(FConexao);
    TkoGuardaTransacao guarda(FConexao);
    // Upsert by operator name, with the password stored as given. Operators missing from the table
    // are left in the database.
    TkoQuery atualiza(FConexao, "update operador set senha=:senha where operador=:operador");
    TkoQuery insere(FConexao, "insert into operador (operador, senha) values (:operador, :senha)");
    for (cliOperador.First(); !cliOperador.Eof(); cliOperador.Next()) {
        const std::string operador = cliOperador.FieldByName("operador").AsString();
        const std::string senha = cliOperador.FieldByName("senha").AsString();
        atualiza.Parametro("operador", operador).Parametro("senha", senha);
        if (atualiza.Executar() == 0) {
            insere.Parametro("operador", operador).Parametro("senha", senha).Executar();
        }
    }
    guarda.Confirmar();
}

} // namespace tecoro
