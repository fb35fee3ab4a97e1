/*
 * Sub-records of a charge: its calendar, the identification of the debtor or recipient, location,
 * withdrawal and change, amount, and additional info. Setters normalize first (trim, keep digits,
 * upper-case, pad, cut) and then validate through AtribuirConferido, while readers store the JSON
 * text as is. Zero or empty means unset and is left out of the JSON. TPIXSaqueTroco is the
 * exception: it uses -1 as unset for valor and the provider, so that 0 can still be sent.
 */
#include "pix/TPIXCobPartes.h"

#include "pix/TPIXCampos.h"

#include <cstdio>

namespace tecoro {

// calendario

void TPIXCalendarioCobBase::Clear()
{
    // The zone offsets are reset together with their dates, so a later date does not inherit an
    // old offset.
    criacao = apresentacao = TDataHora();
    criacaoOffset = apresentacaoOffset = 0;
    expiracao = 0;
}

bool TPIXCalendarioCobBase::IsEmpty() const
{
    // The offsets are not tested, because the write skips them whenever their date is zero.
    return criacao.Zero() && apresentacao.Zero() && expiracao == 0;
}

void TPIXCalendarioCobBase::DoWriteToJSon(TJson& obj) const
{
    if (!criacao.Zero()) {
        // The offset in minutes travels with its date, so the date goes back out in the zone it
        // arrived in.
        obj["criacao"] = FormatarDataHoraPIX(criacao, criacaoOffset);
    }
    if (!apresentacao.Zero()) {
        obj["apresentacao"] = FormatarDataHoraPIX(apresentacao, apresentacaoOffset);
    }
    if (expiracao != 0) {
        obj["expiracao"] = expiracao;
    }
}

void TPIXCalendarioCobBase::DoReadFromJSon(const TJson& obj)
{
    // LerDataHora also fills the offset from the text it parses.
    criacao = LerDataHora(obj, "criacao", criacaoOffset);
    apresentacao = LerDataHora(obj, "apresentacao", apresentacaoOffset);
    expiracao = JsonInteiro32(obj, "expiracao");
}

// devedor

void TPIXDevedorRecebedorBase::Clear()
{
    // Clear and IsEmpty list the same nine fields; a new field must join both lists as well as the
    // read and the write.
    for (auto* c : {&Fcnpj, &Fcpf, &Fnome, &FnomeFantasia, &Femail, &Flogradouro, &Fcidade, &Fcep, &Fuf}) {
        c->clear();
    }
}

bool TPIXDevedorRecebedorBase::IsEmpty() const
{
    for (const auto* c : {&Fcnpj, &Fcpf, &Fnome, &FnomeFantasia, &Femail, &Flogradouro, &Fcidade, &Fcep, &Fuf}) {
        if (!c->empty()) {
            return false;
        }
    }
    return true;
}

void TPIXDevedorRecebedorBase::SetCnpj(const std::string& v)
{
    // CNPJ keeps its own character set (SomenteCaracteresCNPJ), while CPF keeps digits only.
    AtribuirConferido(Fcnpj, SomenteCaracteresCNPJ(v), ConferirCNPJ);
}

void TPIXDevedorRecebedorBase::SetCpf(const std::string& v)
{
    AtribuirConferido(Fcpf, SomenteDigitos(v), ConferirCPF);
}

void TPIXDevedorRecebedorBase::SetNome(const std::string& v)
{
    Fnome = CortarTexto(v, 200);
}
void TPIXDevedorRecebedorBase::SetNomeFantasia(const std::string& v)
{
    FnomeFantasia = CortarTexto(v, 200);
}
void TPIXDevedorRecebedorBase::SetLogradouro(const std::string& v)
{
    Flogradouro = CortarTexto(v, 200);
}
void TPIXDevedorRecebedorBase::SetCidade(const std::string& v)
{
    Fcidade = CortarTexto(v, 200);
}

void TPIXDevedorRecebedorBase::SetEmail(const std::string& v)
{
    AtribuirConferido(Femail, Aparar(v), ConferirEmail);
}

void TPIXDevedorRecebedorBase::SetCep(const std::string& v)
{
    // "1234-5" becomes "12345" and is padded to "00012345"; "123456789" is cut to "12345678". No
    // validation follows.
    std::string s = SomenteDigitos(v);
    if (s.size() < 8) {
        s.insert(0, 8 - s.size(), '0');
    }
    Fcep = s.substr(0, 8);
}

void TPIXDevedorRecebedorBase::SetUf(const std::string& v)
{
    std::string s = Aparar(v);
    // Only ASCII lower-case letters are upper-cased before ConferirUF, so " sp " is checked as
    // "SP".
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    AtribuirConferido(Fuf, std::move(s), ConferirUF);
}

void TPIXDevedorRecebedorBase::DoWriteToJSon(TJson& obj) const
{
    TextoSe(obj, "cnpj", Fcnpj);
    TextoSe(obj, "cpf", Fcpf);
    TextoSe(obj, "nome", Fnome);
    TextoSe(obj, "nomeFantasia", FnomeFantasia);
    TextoSe(obj, "email", Femail);
    TextoSe(obj, "logradouro", Flogradouro);
    TextoSe(obj, "cidade", Fcidade);
    TextoSe(obj, "cep", Fcep);
    TextoSe(obj, "uf", Fuf);
}

void TPIXDevedorRecebedorBase::DoReadFromJSon(const TJson& obj)
{
    Fcnpj = JsonTexto(obj, "cnpj");
    Fcpf = JsonTexto(obj, "cpf");
    Fnome = JsonTexto(obj, "nome");
    FnomeFantasia = JsonTexto(obj, "nomeFantasia");
    Femail = JsonTexto(obj, "email");
    Flogradouro = JsonTexto(obj, "logradouro");
    Fcidade = JsonTexto(obj, "cidade");
    Fcep = JsonTexto(obj, "cep");
    Fuf = JsonTexto(obj, "uf");
}

// loc

void TPIXLocationBase::Clear()
{
    id = 0;
    tipoCob = TPIXTipoCobranca::tcoNenhuma;
    FtxId.clear();
    location.clear();
    criacao = TDataHora();
}

bool TPIXLocationBase::IsEmpty() const
{
    return id == 0 && tipoCob == TPIXTipoCobranca::tcoNenhuma && FtxId.empty() && location.empty() && criacao.Zero();
}

void TPIXLocationBase::SetTxId(const std::string& v)
{
    AtribuirTxId(FtxId, v);
}

void TPIXLocationBase::DoWriteToJSon(TJson& obj) const
{
    if (id != 0) {
        obj["id"] = id;
    }
    if (tipoCob != TPIXTipoCobranca::tcoNenhuma) {
        obj["tipoCob"] = kTextosTipoCobranca.Texto(tipoCob);
    }
    TextoSe(obj, "txid", FtxId);
    TextoSe(obj, "location", location);
    // The location date is written without a zone, as the stored value followed by "Z".
    if (criacao > TDataHora()) {
        obj["criacao"] = DataHoraSemZona(criacao);
    }
}

void TPIXLocationBase::DoReadFromJSon(const TJson& obj)
{
    id = JsonInteiro(obj, "id");
    tipoCob = kTextosTipoCobranca.Ler(JsonTexto(obj, "tipoCob"));
    FtxId = JsonTexto(obj, "txid");
    location = JsonTexto(obj, "location");
    // No offset is kept for this date, unlike the calendar dates.
    criacao = LerDataHora(obj, "criacao");
}

// saque, troco

TPIXSaqueTroco::TPIXSaqueTroco(std::string nome, bool emComponentesValor)
    : TPIXSchema(std::move(nome)), FEmComponentes(emComponentesValor)
{
}

void TPIXSaqueTroco::Clear()
{
    // -1 marks unset, so that a valor of exactly 0 is still written by the test on valor below.
    valor = TkoMoeda::DeReais(-1);
    modalidadeAlteracao = false;
    modalidadeAgente = TPIXModalidadeAgente::maNENHUM;
    FPrestador = -1;
}

void TPIXSaqueTroco::SetPrestadorDoServicoDeSaque(std::int32_t v)
{
    // An ISPB has at most eight digits, so 100000000 or more raises, and any negative value means
    // no provider (-1).
    if (v >= 100000000) {
        Falhar("Código ISPB fora da Faixa, 0-99999999");
    }
    FPrestador = v < 0 ? -1 : v;
}

void TPIXSaqueTroco::DoWriteToJSon(TJson& obj) const
{
    if (valor >= TkoMoeda()) {
        obj["valor"] = FormatarValorPIX(valor);
    }
    // Unlike the other optional keys, modalidadeAlteracao is always written, as 0 or 1.
    obj["modalidadeAlteracao"] = modalidadeAlteracao ? 1 : 0;
    if (modalidadeAgente != TPIXModalidadeAgente::maNENHUM) {
        obj["modalidadeAgente"] = kTextosModalidadeAgente.Texto(modalidadeAgente);
    }
    if (FPrestador >= 0) {
        char ispb[16];
        // The code is zero-padded to eight digits, so 123 becomes "00000123".
        std::snprintf(ispb, sizeof ispb, "%08d", static_cast<int>(FPrestador));
        // The key is spelled "De" inside value components and "Do" elsewhere, as FEmComponentes
        // says.
        obj[FEmComponentes ? "prestadorDeServicoDeSaque" : "prestadorDoServicoDeSaque"] = std::string(ispb);
    }
}

void TPIXSaqueTroco::DoReadFromJSon(const TJson& obj)
{
    // An absent valor keeps the current value (-1 after Clear) instead of becoming 0.
    if (!JsonMembro(obj, "valor").is_null()) {
        valor = JsonValorTolerante(obj, "valor");
    }
    modalidadeAlteracao = JsonInteiro(obj, "modalidadeAlteracao") != 0;
    modalidadeAgente = kTextosModalidadeAgente.Ler(JsonTexto(obj, "modalidadeAgente"));
    const std::string chave = FEmComponentes ? "prestadorDeServicoDeSaque" : "prestadorDoServicoDeSaque";
    if (!JsonMembro(obj, chave).is_null()) {
        const std::int64_t p = JsonInteiro(obj, chave);
        // Out-of-range codes read as -1 (no provider) instead of raising as the setter does.
        FPrestador = p < 0 || p >= 100000000 ? -1 : static_cast<std::int32_t>(p);
    }
}

// retirada

void TPIXRetirada::Clear()
{
    saque.Clear();
    troco.Clear();
}

void TPIXRetirada::DoWriteToJSon(TJson& obj) const
{
    // Only one of the two is written: saque whenever it is not empty, troco otherwise.
    if (!saque.IsEmpty()) {
        saque.WriteToJSon(obj);
    }
    else {
        troco.WriteToJSon(obj);
    }
}

void TPIXRetirada::DoReadFromJSon(const TJson& obj)
{
    // Both are read from the same object; the key spelling of each picks its own members.
    saque.ReadFromJSon(obj);
    troco.ReadFromJSon(obj);
}

// valor

void TPIXCobValor::Clear()
{
    original = TkoMoeda();
    modalidadeAlteracao = false;
    retirada.Clear();
}

void TPIXCobValor::DoWriteToJSon(TJson& obj) const
{
    // original is always written, even when it is zero.
    obj["original"] = FormatarValorPIX(original);
    if (modalidadeAlteracao) {
        obj["modalidadeAlteracao"] = 1;
    }
    retirada.WriteToJSon(obj);
}

void TPIXCobValor::DoReadFromJSon(const TJson& obj)
{
    original = JsonValor(obj, "original");
    modalidadeAlteracao = JsonInteiro(obj, "modalidadeAlteracao") != 0;
    retirada.ReadFromJSon(obj);
}

// infoAdicionais

void TPIXInfoAdicional::Clear()
{
    Fnome.clear();
    Fvalor.clear();
}

void TPIXInfoAdicional::SetNome(const std::string& v)
{
    // The name is trimmed and cut to 50 characters; the value is only cut, to 200.
    Fnome = CortarTexto(Aparar(v), 50);
}

void TPIXInfoAdicional::SetValor(const std::string& v)
{
    Fvalor = CortarTexto(v, 200);
}

void TPIXInfoAdicional::DoWriteToJSon(TJson& obj) const
{
    obj["nome"] = Fnome;
    obj["valor"] = Fvalor;
}

void TPIXInfoAdicional::DoReadFromJSon(const TJson& obj)
{
    Fnome = JsonTexto(obj, "nome");
    Fvalor = JsonTexto(obj, "valor");
}

TPIXInfoAdicionalArray::TPIXInfoAdicionalArray() : TPIXSchemaArrayOf<TPIXInfoAdicional>("infoAdicionais")
{
    // The limit of 50 entries and its message are set together, so the message states the limit.
    FLimite = 50;
    FMsgLimite = "Limite de infoAdicionais atingido (50)";
}

} // namespace tecoro
