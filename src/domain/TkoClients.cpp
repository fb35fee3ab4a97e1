/*
 * Parses semicolon-separated field lists into in-memory tables and builds the program's fixed
 * tables from them. CriaTabela splits the list on ';', skips blank entries and passes each one to
 * AdicionarDaEntrada. That function reads the name, type letter, size, decimals, mask and
 * expression, maps the letter to a field type with its edit mask or display format, and adds the
 * field. Open runs only after every field exists. DefinirLookup later turns a key's '_int'
 * companion into a display field fed by a picker table, and the picker builders append their rows
 * and rewind with First.
 */
#include "domain/TkoClients.h"

#include "domain/TkoAmbiente.h"
#include "domain/TkoMeioPgto.h"
#include "domain/TkoTransacao.h"
#include "domain/TkoUtil.h"

#include <charconv>

namespace tecoro {

namespace {

// Parses one list item as a whole decimal int: the item is trimmed, then std::from_chars must
// consume every remaining character. '12' and ' 12 ' both give 12. '', '12a', '1.5' or a value
// beyond int range throw ETabela naming the field, which the caller passes as entrada. A leading
// '-' is accepted, so '-3' gives -3.
int LerInteiroDaLista(const std::string& item, const std::string& entrada)
{
    const std::string t = Aparar(item);
    int v = 0;
    const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || ec != std::errc() || p != t.data() + t.size()) {
        throw ETabela("'" + item + "' não é um valor inteiro válido (campo '" + entrada + "')");
    }
    return v;
}

void AdicionarDaEntrada(TkoTabela& t, const std::string& entrada)
{
    // Items are counted from 1: item 1 is the name, which is not trimmed here, and item 2 must
    // trim to exactly one character.
    const std::string nome = ParteDoTexto(entrada, ",", 1);
    const std::string letraTexto = Aparar(ParteDoTexto(entrada, ",", 2));
    // Without a "," ParteDoTexto gives the whole entry for every item, which is no field list at all.
    if (entrada.find(',') == std::string::npos || letraTexto.size() != 1) {
        throw ETabela("Tipo de campo inválido em '" + entrada + "'");
    }
    // Size is required and must be an integer; blank decimals count as 0, so 'valor,N,12,2' gives
    // size 12 with 2 decimals and 'timeout,N,4' gives 4 with 0.
    const int tamanho = LerInteiroDaLista(ParteDoTexto(entrada, ",", 3), nome);
    const std::string itemDecimais = ParteDoTexto(entrada, ",", 4);
    const int decimais = Aparar(itemDecimais).empty() ? 0 : LerInteiroDaLista(itemDecimais, nome);
    // A blank mask or expression becomes empty; a non-blank one is kept as ParteDoTexto returns
    // it, without trimming.
    const std::string mascara = Aparar(ParteDoTexto(entrada, ",", 5)).empty() ? "" : ParteDoTexto(entrada, ",", 5);
    const std::string expressao = Aparar(ParteDoTexto(entrada, ",", 6)).empty() ? "" : ParteDoTexto(entrada, ",", 6);

    // 'c' and 'C' mean the same, and the upper-cased letter is what AdicionarCampo stores.
    char letra = letraTexto[0];
    if (letra >= 'a' && letra <= 'z') {
        letra = static_cast<char>(letra - 'a' + 'A');
    }
    TTipoCampo tipo{};
    std::string mascaraEdicao;
    std::string formato;
    switch (letra) {
    case 'C':
        tipo = TTipoCampo::tcTexto;
        mascaraEdicao = mascara;
        break;
    case 'N':
        // With decimals the display format is '#0.' plus one '0' per decimal, unless a mask was
        // given: 2 decimals give '#0.00'.
        if (decimais > 0) {
            tipo = TTipoCampo::tcDecimal;
            formato = mascara.empty() ? "#0." + std::string(static_cast<std::size_t>(decimais), '0') : mascara;
        }
        else {
            // Without decimals the size picks the kind: 'N,4' is an integer field and 'N,10' a
            // floating-point one.
            tipo = tamanho <= 9 ? TTipoCampo::tcInteiro : TTipoCampo::tcReal;
        }
        break;
    case 'M':
        tipo = TTipoCampo::tcMemo;
        break;
    case 'G':
        tipo = TTipoCampo::tcImagem;
        break;
    case 'D':
        tipo = TTipoCampo::tcData;
        // Date, time and date-time fields get fixed edit masks. The list's mask item is used only
        // by text fields, as edit mask, and by number fields with decimals, as display format.
        mascaraEdicao = "!99/99/9999;1; ";
        break;
    case 'T':
        tipo = TTipoCampo::tcHora;
        mascaraEdicao = "!99:99:99;1; ";
        break;
    case 'L':
        tipo = TTipoCampo::tcLogico;
        break;
    case 'W':
        tipo = TTipoCampo::tcDataHora;
        mascaraEdicao = "!99/99/9999 99:99:99;1; ";
        break;
    case 'A':
        tipo = TTipoCampo::tcAgregado;
        break;
    default:
        throw ETabela("Tipo de campo '" + letraTexto + "' desconhecido em '" + entrada + "'");
    }
    // Only text fields reject a negative size, and this runs after the letter is checked, so an
    // unknown letter is reported first.
    if (tipo == TTipoCampo::tcTexto && tamanho < 0) {
        throw ETabela("Tamanho inválido em '" + entrada + "'");
    }
    // Edit mask and display format are set on every field, empty when the type has none; only
    // aggregate fields take the expression.
    TkoCampo& campo = t.AdicionarCampo(nome, letra, tipo, tamanho, decimais);
    campo.SetEditMask(mascaraEdicao);
    campo.SetDisplayFormat(formato);
    if (tipo == TTipoCampo::tcAgregado) {
        campo.SetExpressao(expressao);
    }
}

} // namespace

// Fields are added in list order. An ETabela from a bad entry leaves the function, and the
// unique_ptr releases the partly built table.
std::unique_ptr<TkoTabela> CriaTabela(std::string_view campos, bool criar)
{
    auto t = std::make_unique<TkoTabela>();
    for (const std::string& entrada : SepararTexto(campos, ";")) {
        // A stray ";" (at the end, or doubled) leaves an empty entry that names no field.
        if (!Aparar(entrada).empty()) {
            AdicionarDaEntrada(*t, entrada);
        }
    }
    // With criar false the fields are defined but the table is left closed for the caller to open.
    if (criar) {
        t->Open();
    }
    return t;
}

void DefinirLookup(TkoTabela& tabela, TkoTabela& picker, const std::string& chave, bool cache,
                   const std::string& campoResultado, const std::string& campoChavePicker)
{
    // The field is defined between Close and Open, so the table always ends open, even when it was
    // closed on entry; chave 'status' defines 'status_int'.
    tabela.Close();
    tabela.DefinirCampoLookup(chave + "_int", picker, chave, cache, campoResultado, campoChavePicker);
    tabela.Open();
}

// Keys described by a picker, such as convenio and ambiente, have a companion '<key>_int' text
// field, the name DefinirLookup turns into a display field.
std::unique_ptr<TkoTabela> TkoClients::CriaCliMeioPgto()
{
    return CriaTabela(
        "cod,C,36;descricao,C,50;convenio,C,6;convenio_int,C,15;timeout,N,4;ambiente,N,1;ambiente_int,C,30;"
        "configuracao,M,10;bb_chavePIX,C,150;"
        "bb_clientID,C,500;bb_clientSecret,C,500;pagSeguroChavePIX,C,150;pagSeguroClientID,C,500;"
        "pagSeguroClientSecret,C,500;pagSeguroArquivoChavePrivada,C,200;pagSeguroCertificado,C,200;"
        "sicrediChavePIX,C,150;sicrediClientID,C,500;sicrediClientSecret,C,500;sicrediArquivoChavePrivada,C,200;"
        "sicrediCertificado,C,200;santanderChavePIX,C,150;santanderConsumerKey,C,500;"
        "santanderConsumerSecret,C,500;santanderArquivoPFX,C,200;santanderSenhaPFX,C,64;sicoobChavePIX,C,150;"
        "sicoobClientID,C,500;sicoobArquivoChavePrivada,C,200;sicoobArquivoCertificado,C,200;itauChavePix,C,150;"
        "itauClientID,C,500;itauClientSecret,C,500;itauArquivoChavePrivada,C,200;itauArquivoCertificado,C,200");
}

std::unique_ptr<TkoTabela> TkoClients::CriaCliOperador()
{
    return CriaTabela("operador,C,3;senha,C,128");
}

std::unique_ptr<TkoTabela> TkoClients::CriaCliStatus()
{
    // One row per status constant in the list, seven in all, each with its NomeDoStatus text; both
    // field references are looked up once and reused for every row.
    auto t = CriaTabela("codstatus,N,2;descricao,C,25");
    TkoCampo& cod = t->FieldByName("codstatus");
    TkoCampo& descricao = t->FieldByName("descricao");
    for (int s : {kStatusPendente, kStatusRecebido, kStatusExpirado, kStatusCancelado, kStatusNaoConfirmado,
                  kStatusFalhou, kStatusContingencia}) {
        t->Append();
        cod.SetAsInteger(s);
        descricao.SetAsString(NomeDoStatus(s));
        t->Post();
    }
    // First rewinds the cursor so callers start at the first row.
    t->First();
    return t;
}

std::unique_ptr<TkoTabela> TkoClients::CriaCliTransacao()
{
    return CriaTabela("valor,N,12,2;mensagem,C,100");
}

std::unique_ptr<TkoTabela> TkoClients::CriaCliTransacoes(std::string_view extra)
{
    std::string campos = "pk,C,36;codmeio,C,36;codmeio_int,C,30;datahora,W,0;valor,N,12,2;comentario,C,100;"
                         "txid,C,80;e2e,C,80;copiaecola,M,0;qrcode,M,0;infopagador,C,50;dataexpiracao,W,0;"
                         "status,N,2;status_int,C,20;caixa,C,40;datapagamento,W,0;ambiente,N,1";
    // extra goes right after 'ambiente,N,1', so it must begin with ';'. ';data,D,8' adds a date
    // field, while 'data,D,8' makes the last entry 'ambiente,N,1data,D,8', whose size '1data'
    // throws ETabela.
    campos += extra;
    return CriaTabela(campos);
}

std::unique_ptr<TkoTabela> TkoClients::CriaCliEmpresa()
{
    return CriaTabela("cnpj,C,14;nome,C,50;estado,C,2;estado_int,C,2;cidade,C,50;contato,C,80;fone1,C,20;"
                      "fone2,C,20;fone3,C,20;cep,C,8;site,C,80");
}

std::unique_ptr<TkoTabela> TkoClients::CriaCliConvenios()
{
    auto t = CriaTabela("convenio,C,6;descricao,C,15");
    for (const auto& c : kConvenios) {
        t->Append();
        t->FieldByName("convenio").SetAsString(c.Codigo);
        t->FieldByName("descricao").SetAsString(c.Descricao);
        t->Post();
    }
    t->First();
    return t;
}

std::unique_ptr<TkoTabela> TkoClients::CriaCliAmbientes()
{
    // Size 1 with no decimals makes this an integer field holding each environment constant.
    auto t = CriaTabela("ambiente,N,1;descricao,C,30");
    for (const int a : {kAmbienteProducao, kAmbienteHomologacao, kAmbienteSandbox}) {
        t->Append();
        t->FieldByName("ambiente").SetAsInteger(a);
        t->FieldByName("descricao").SetAsString(NomeDoAmbiente(a));
        t->Post();
    }
    t->First();
    return t;
}

std::unique_ptr<TkoTabela> TkoClients::CriaCliEstados()
{
    // One row per kEstados entry in its order; every code has two characters, matching the field
    // size.
    auto t = CriaTabela("estado,C,2");
    for (const auto uf : kEstados) {
        t->Append();
        t->FieldByName("estado").SetAsString(uf);
        t->Post();
    }
    t->First();
    return t;
}

} // namespace tecoro
