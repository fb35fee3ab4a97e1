#include "pix/TPIXCob.h"

#include "pix/TPixExcecoes.h"
#include "pix/TPixUtil.h"

#include <cstdio>

namespace tecoro {

const TTextosEnum<TPIXStatusCobranca, 5> kTextosStatusCobranca{
    {"", "ATIVA", "CONCLUIDA", "REMOVIDA_PELO_USUARIO_RECEBEDOR", "REMOVIDA_PELO_PSP"}};
const TTextosEnum<TPIXStatusDevolucao, 4> kTextosStatusDevolucao{
    {"", "EM_PROCESSAMENTO", "DEVOLVIDO", "NAO_REALIZADO"}};
const TTextosEnum<TPIXNaturezaDevolucao, 6> kTextosNaturezaDevolucao{
    {"", "ORIGINAL", "RETIRADA", "MED_OPERACIONAL", "MED_FRAUDE", "MED_PIX_AUTOMATICO"}};
const TTextosEnum<TPIXModalidadeAgente, 4> kTextosModalidadeAgente{{"", "AGTEC", "AGTOT", "AGPSS"}};
const TTextosEnum<TPIXTipoCobranca, 3> kTextosTipoCobranca{{"", "cob", "cobv"}};

namespace {

void TextoSe(TJson& obj, const char* nome, const std::string& valor)
{
    if (!valor.empty()) {
        obj[nome] = valor;
    }
}

// Date-time written without zone: the stored value with "Z".
std::string DataHoraSemZona(TDataHora v)
{
    return FormatarDataHoraPIX(v, 0);
}

TDataHora LerDataHora(const TJson& obj, const char* nome, int& offset)
{
    return LerDataHoraPIX(JsonTexto(obj, nome), offset);
}

TDataHora LerDataHora(const TJson& obj, const char* nome)
{
    int offset = 0;
    return LerDataHoraPIX(JsonTexto(obj, nome), offset);
}

[[noreturn]] void Falhar(const std::string& mensagem)
{
    throw EPixException(mensagem);
}

void ExigirChave(const std::string& v)
{
    if (IdentificarTipoChave(v) == TPIXTipoChave::tchNenhuma) {
        Falhar(FormatarMensagem("Chave Inválida: %s", {v}));
    }
}

void ExigirTxId(const std::string& v, int maximo, int minimo)
{
    const std::string msg = ConferirTxId(v, maximo, minimo);
    if (!msg.empty()) {
        Falhar(msg);
    }
}

} // namespace

// calendario

void TPIXCalendarioCobBase::Clear()
{
    criacao = apresentacao = TDataHora();
    criacaoOffset = apresentacaoOffset = 0;
    expiracao = 0;
}

bool TPIXCalendarioCobBase::IsEmpty() const
{
    return criacao.Zero() && apresentacao.Zero() && expiracao == 0;
}

void TPIXCalendarioCobBase::DoWriteToJSon(TJson& obj) const
{
    if (!criacao.Zero()) {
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
    criacao = LerDataHora(obj, "criacao", criacaoOffset);
    apresentacao = LerDataHora(obj, "apresentacao", apresentacaoOffset);
    expiracao = JsonInteiro32(obj, "expiracao");
}

// devedor

void TPIXDevedorRecebedorBase::Clear()
{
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
    std::string s = SomenteCaracteresCNPJ(v);
    if (s == Fcnpj) {
        return;
    }
    if (!s.empty()) {
        const std::string msg = ConferirCNPJ(s);
        if (!msg.empty()) {
            Falhar(msg);
        }
    }
    Fcnpj = std::move(s);
}

void TPIXDevedorRecebedorBase::SetCpf(const std::string& v)
{
    std::string s = SomenteDigitos(v);
    if (s == Fcpf) {
        return;
    }
    if (!s.empty()) {
        const std::string msg = ConferirCPF(s);
        if (!msg.empty()) {
            Falhar(msg);
        }
    }
    Fcpf = std::move(s);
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
    std::string s = Aparar(v);
    if (s == Femail) {
        return;
    }
    if (!s.empty()) {
        const std::string msg = ConferirEmail(s);
        if (!msg.empty()) {
            Falhar(msg);
        }
    }
    Femail = std::move(s);
}

void TPIXDevedorRecebedorBase::SetCep(const std::string& v)
{
    std::string s = SomenteDigitos(v);
    if (s.size() < 8) {
        s.insert(0, 8 - s.size(), '0');
    }
    Fcep = s.substr(0, 8);
}

void TPIXDevedorRecebedorBase::SetUf(const std::string& v)
{
    std::string s = Aparar(v);
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    if (s == Fuf) {
        return;
    }
    if (!s.empty()) {
        const std::string msg = ConferirUF(s);
        if (!msg.empty()) {
            Falhar(msg);
        }
    }
    Fuf = std::move(s);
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
    std::string s = Aparar(v);
    if (s == FtxId) {
        return;
    }
    if (!s.empty()) {
        ExigirTxId(s, 35, 26);
    }
    FtxId = std::move(s);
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
    criacao = LerDataHora(obj, "criacao");
}

// saque, troco

TPIXSaqueTroco::TPIXSaqueTroco(std::string nome, bool emComponentesValor)
    : TPIXSchema(std::move(nome)), FEmComponentes(emComponentesValor)
{
}

void TPIXSaqueTroco::Clear()
{
    valor = TkoMoeda::DeReais(-1);
    modalidadeAlteracao = false;
    modalidadeAgente = TPIXModalidadeAgente::maNENHUM;
    FPrestador = -1;
}

void TPIXSaqueTroco::SetPrestadorDoServicoDeSaque(std::int32_t v)
{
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
    obj["modalidadeAlteracao"] = modalidadeAlteracao ? 1 : 0;
    if (modalidadeAgente != TPIXModalidadeAgente::maNENHUM) {
        obj["modalidadeAgente"] = kTextosModalidadeAgente.Texto(modalidadeAgente);
    }
    if (FPrestador >= 0) {
        char ispb[16];
        std::snprintf(ispb, sizeof ispb, "%08d", static_cast<int>(FPrestador));
        obj[FEmComponentes ? "prestadorDeServicoDeSaque" : "prestadorDoServicoDeSaque"] = std::string(ispb);
    }
}

void TPIXSaqueTroco::DoReadFromJSon(const TJson& obj)
{
    if (!JsonMembro(obj, "valor").is_null()) {
        valor = JsonValorTolerante(obj, "valor");
    }
    modalidadeAlteracao = JsonInteiro(obj, "modalidadeAlteracao") != 0;
    modalidadeAgente = kTextosModalidadeAgente.Ler(JsonTexto(obj, "modalidadeAgente"));
    const std::string chave = FEmComponentes ? "prestadorDeServicoDeSaque" : "prestadorDoServicoDeSaque";
    if (!JsonMembro(obj, chave).is_null()) {
        const std::int64_t p = JsonInteiro(obj, chave);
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
    if (!saque.IsEmpty()) {
        saque.WriteToJSon(obj);
    }
    else {
        troco.WriteToJSon(obj);
    }
}

void TPIXRetirada::DoReadFromJSon(const TJson& obj)
{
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
    FLimite = 50;
    FMsgLimite = "Limite de infoAdicionais atingido (50)";
}

// cob base

void TPIXCobBase::Clear()
{
    Fchave.clear();
    FsolicitacaoPagador.clear();
    infoAdicionais.Clear();
}

bool TPIXCobBase::IsEmpty() const
{
    return Fchave.empty() && FsolicitacaoPagador.empty() && infoAdicionais.IsEmpty();
}

void TPIXCobBase::SetChave(const std::string& v)
{
    if (v == Fchave) {
        return;
    }
    ExigirChave(v);
    Fchave = v;
}

void TPIXCobBase::SetSolicitacaoPagador(const std::string& v)
{
    FsolicitacaoPagador = CortarTexto(v, 140);
}

void TPIXCobBase::DoWriteToJSon(TJson& obj) const
{
    TextoSe(obj, "chave", Fchave);
    TextoSe(obj, "solicitacaoPagador", FsolicitacaoPagador);
    infoAdicionais.WriteToJSon(obj);
}

void TPIXCobBase::DoReadFromJSon(const TJson& obj)
{
    Fchave = JsonTexto(obj, "chave");
    FsolicitacaoPagador = JsonTexto(obj, "solicitacaoPagador");
    infoAdicionais.ReadFromJSon(obj);
}

// cob solicitada, revisada

void TPIXCobSolicitada::Clear()
{
    TPIXCobBase::Clear();
    calendario.Clear();
    devedor.Clear();
    loc.Clear();
    valor.Clear();
}

bool TPIXCobSolicitada::IsEmpty() const
{
    return TPIXCobBase::IsEmpty() && calendario.IsEmpty() && devedor.IsEmpty() && loc.IsEmpty() && valor.IsEmpty();
}

void TPIXCobSolicitada::DoWriteToJSon(TJson& obj) const
{
    calendario.WriteToJSon(obj);
    devedor.WriteToJSon(obj);
    loc.WriteToJSon(obj);
    valor.WriteToJSon(obj);
    TPIXCobBase::DoWriteToJSon(obj);
}

void TPIXCobSolicitada::DoReadFromJSon(const TJson& obj)
{
    calendario.ReadFromJSon(obj);
    devedor.ReadFromJSon(obj);
    loc.ReadFromJSon(obj);
    valor.ReadFromJSon(obj);
    TPIXCobBase::DoReadFromJSon(obj);
}

void TPIXCobRevisada::Clear()
{
    TPIXCobSolicitada::Clear();
    status = TPIXStatusCobranca::stcNENHUM;
}

bool TPIXCobRevisada::IsEmpty() const
{
    return TPIXCobSolicitada::IsEmpty() && status == TPIXStatusCobranca::stcNENHUM;
}

void TPIXCobRevisada::DoWriteToJSon(TJson& obj) const
{
    TPIXCobSolicitada::DoWriteToJSon(obj);
    if (status != TPIXStatusCobranca::stcNENHUM) {
        obj["status"] = kTextosStatusCobranca.Texto(status);
    }
}

void TPIXCobRevisada::DoReadFromJSon(const TJson& obj)
{
    TPIXCobSolicitada::DoReadFromJSon(obj);
    status = kTextosStatusCobranca.Ler(JsonTexto(obj, "status"));
}

// cob with copy-and-paste, gerada, completa

void TPIXCobBaseCopiaCola::Clear()
{
    TPIXCobBase::Clear();
    pixCopiaECola.clear();
}

bool TPIXCobBaseCopiaCola::IsEmpty() const
{
    return TPIXCobBase::IsEmpty() && pixCopiaECola.empty();
}

void TPIXCobBaseCopiaCola::DoWriteToJSon(TJson& obj) const
{
    TPIXCobBase::DoWriteToJSon(obj);
    TextoSe(obj, "pixCopiaECola", pixCopiaECola);
}

void TPIXCobBaseCopiaCola::DoReadFromJSon(const TJson& obj)
{
    TPIXCobBase::DoReadFromJSon(obj);
    pixCopiaECola = JsonTexto(obj, "pixCopiaECola");
}

void TPIXCobGerada::Clear()
{
    TPIXCobBaseCopiaCola::Clear();
    calendario.Clear();
    devedor.Clear();
    loc.Clear();
    valor.Clear();
    FtxId.clear();
    Frevisao = 0;
    location.clear();
    status = TPIXStatusCobranca::stcNENHUM;
}

bool TPIXCobGerada::IsEmpty() const
{
    return TPIXCobBaseCopiaCola::IsEmpty() && calendario.IsEmpty() && devedor.IsEmpty() && loc.IsEmpty() &&
           valor.IsEmpty() && FtxId.empty() && Frevisao == 0 && location.empty() &&
           status == TPIXStatusCobranca::stcNENHUM;
}

void TPIXCobGerada::SetTxId(const std::string& v)
{
    std::string s = Aparar(v);
    if (s == FtxId) {
        return;
    }
    if (!s.empty()) {
        ExigirTxId(s, 35, 26);
    }
    FtxId = std::move(s);
}

void TPIXCobGerada::SetRevisao(std::int32_t v)
{
    Frevisao = v < 0 ? 0 : v;
}

void TPIXCobGerada::DoWriteToJSon(TJson& obj) const
{
    TPIXCobBaseCopiaCola::DoWriteToJSon(obj);
    calendario.WriteToJSon(obj);
    devedor.WriteToJSon(obj);
    loc.WriteToJSon(obj);
    valor.WriteToJSon(obj);
    obj["txid"] = FtxId;
    obj["revisao"] = Frevisao;
    obj["location"] = location;
    obj["status"] = kTextosStatusCobranca.Texto(status);
}

void TPIXCobGerada::DoReadFromJSon(const TJson& obj)
{
    TPIXCobBaseCopiaCola::DoReadFromJSon(obj);
    calendario.ReadFromJSon(obj);
    devedor.ReadFromJSon(obj);
    loc.ReadFromJSon(obj);
    valor.ReadFromJSon(obj);
    FtxId = JsonTexto(obj, "txid");
    Frevisao = JsonInteiro32(obj, "revisao");
    location = JsonTexto(obj, "location");
    status = kTextosStatusCobranca.Ler(JsonTexto(obj, "status"));
}

void TPIXCobCompleta::Clear()
{
    TPIXCobGerada::Clear();
    pix.Clear();
}

bool TPIXCobCompleta::IsEmpty() const
{
    return TPIXCobGerada::IsEmpty() && pix.IsEmpty();
}

void TPIXCobCompleta::DoWriteToJSon(TJson& obj) const
{
    TPIXCobGerada::DoWriteToJSon(obj);
    pix.WriteToJSon(obj);
}

void TPIXCobCompleta::DoReadFromJSon(const TJson& obj)
{
    TPIXCobGerada::DoReadFromJSon(obj);
    pix.ReadFromJSon(obj);
}

// componentesValor and its amounts

void TPIXValor::DoWriteToJSon(TJson& obj) const
{
    obj["valor"] = FormatarValorPIX(valor);
}

void TPIXValor::DoReadFromJSon(const TJson& obj)
{
    valor = JsonValorTolerante(obj, "valor");
}

void TPIXComponentesValor::Clear()
{
    for (auto* v : {&original, &juros, &multa, &abatimento, &desconto}) {
        v->Clear();
    }
    saque.Clear();
    troco.Clear();
}

bool TPIXComponentesValor::IsEmpty() const
{
    return original.IsEmpty() && saque.IsEmpty() && troco.IsEmpty() && juros.IsEmpty() && multa.IsEmpty() &&
           abatimento.IsEmpty() && desconto.IsEmpty();
}

void TPIXComponentesValor::DoWriteToJSon(TJson& obj) const
{
    original.WriteToJSon(obj);
    saque.WriteToJSon(obj);
    troco.WriteToJSon(obj);
    juros.WriteToJSon(obj);
    multa.WriteToJSon(obj);
    abatimento.WriteToJSon(obj);
    desconto.WriteToJSon(obj);
}

void TPIXComponentesValor::DoReadFromJSon(const TJson& obj)
{
    original.ReadFromJSon(obj);
    saque.ReadFromJSon(obj);
    troco.ReadFromJSon(obj);
    juros.ReadFromJSon(obj);
    multa.ReadFromJSon(obj);
    abatimento.ReadFromJSon(obj);
    desconto.ReadFromJSon(obj);
}

// devoluções

void TPIXHorario::Clear()
{
    solicitacao = liquidacao = TDataHora();
    solicitacaoOffset = liquidacaoOffset = -1;
}

void TPIXHorario::DoWriteToJSon(TJson& obj) const
{
    obj["solicitacao"] = solicitacao.Zero() ? std::string() : DataHoraSemZona(solicitacao);
    obj["liquidacao"] = liquidacao.Zero() ? std::string() : DataHoraSemZona(liquidacao);
}

void TPIXHorario::DoReadFromJSon(const TJson& obj)
{
    solicitacao = LerDataHora(obj, "solicitacao", solicitacaoOffset);
    liquidacao = LerDataHora(obj, "liquidacao", liquidacaoOffset);
}

void TPIXDevolucaoSolicitada::Clear()
{
    Fdescricao.clear();
    natureza = TPIXNaturezaDevolucao::ndNENHUMA;
    naturezaOutra.clear();
    valor = TkoMoeda();
}

std::string TPIXDevolucaoSolicitada::TextoNatureza() const
{
    if (natureza == TPIXNaturezaDevolucao::ndOUTRA) {
        return naturezaOutra;
    }
    return std::string(kTextosNaturezaDevolucao.Texto(natureza));
}

bool TPIXDevolucaoSolicitada::IsEmpty() const
{
    return Fdescricao.empty() && natureza == TPIXNaturezaDevolucao::ndNENHUMA && valor == TkoMoeda();
}

void TPIXDevolucaoSolicitada::SetDescricao(const std::string& v)
{
    Fdescricao = CortarTexto(v, 140);
}

void TPIXDevolucaoSolicitada::DoWriteToJSon(TJson& obj) const
{
    TextoSe(obj, "descricao", Fdescricao);
    if (const std::string texto = TextoNatureza(); !texto.empty()) {
        obj["natureza"] = texto;
    }
    if (valor != TkoMoeda()) {
        obj["valor"] = FormatarValorPIX(valor);
    }
}

void TPIXDevolucaoSolicitada::DoReadFromJSon(const TJson& obj)
{
    Fdescricao = JsonTexto(obj, "descricao");
    // A nature the bank adds after this build (as it added the MED ones) must still reach the operator.
    const std::string texto = Aparar(JsonTexto(obj, "natureza"));
    natureza = kTextosNaturezaDevolucao.Ler(texto);
    naturezaOutra.clear();
    if (natureza == TPIXNaturezaDevolucao::ndNENHUMA && !texto.empty()) {
        natureza = TPIXNaturezaDevolucao::ndOUTRA;
        naturezaOutra = texto;
    }
    valor = JsonValor(obj, "valor");
}

void TPIXDevolucao::Clear()
{
    TPIXDevolucaoSolicitada::Clear();
    Fid.clear();
    Fmotivo.clear();
    rtrId.clear();
    status = TPIXStatusDevolucao::stdNENHUM;
    horario.Clear();
}

bool TPIXDevolucao::IsEmpty() const
{
    return TPIXDevolucaoSolicitada::IsEmpty() && Fid.empty() && Fmotivo.empty() && rtrId.empty() &&
           status == TPIXStatusDevolucao::stdNENHUM && horario.IsEmpty();
}

void TPIXDevolucao::SetId(const std::string& v)
{
    if (v == Fid) {
        return;
    }
    ExigirTxId(v, 35, 1);
    Fid = v;
}

void TPIXDevolucao::SetMotivo(const std::string& v)
{
    Fmotivo = CortarTexto(v, 140);
}

void TPIXDevolucao::DoWriteToJSon(TJson& obj) const
{
    TPIXDevolucaoSolicitada::DoWriteToJSon(obj);
    TextoSe(obj, "id", Fid);
    TextoSe(obj, "motivo", Fmotivo);
    TextoSe(obj, "rtrId", rtrId);
    if (status != TPIXStatusDevolucao::stdNENHUM) {
        obj["status"] = kTextosStatusDevolucao.Texto(status);
    }
    horario.WriteToJSon(obj);
}

void TPIXDevolucao::DoReadFromJSon(const TJson& obj)
{
    TPIXDevolucaoSolicitada::DoReadFromJSon(obj);
    Fid = JsonTexto(obj, "id");
    Fmotivo = JsonTexto(obj, "motivo");
    rtrId = JsonTexto(obj, "rtrId");
    status = kTextosStatusDevolucao.Ler(JsonTexto(obj, "status"));
    horario.ReadFromJSon(obj);
}

// pix

void TPIX::Clear()
{
    FendToEndId.clear();
    Ftxid.clear();
    valor = TkoMoeda();
    componentesValor.Clear();
    Fchave.clear();
    horario = TDataHora();
    horarioOffset = 0;
    FinfoPagador.clear();
    devolucoes.Clear();
}

bool TPIX::IsEmpty() const
{
    return FendToEndId.empty() && Ftxid.empty() && valor == TkoMoeda() && componentesValor.IsEmpty() &&
           Fchave.empty() && horario.Zero() && FinfoPagador.empty() && devolucoes.IsEmpty();
}

void TPIX::SetEndToEndId(const std::string& v)
{
    if (v == FendToEndId) {
        return;
    }
    const std::string msg = ConferirEndToEndId(v);
    if (!msg.empty()) {
        Falhar(msg);
    }
    FendToEndId = v;
}

void TPIX::SetTxid(const std::string& v)
{
    const std::string s = v == "***" ? std::string() : v;
    if (s == Ftxid) {
        return;
    }
    if (!s.empty()) {
        ExigirTxId(s, 35, 26);
    }
    Ftxid = s;
}

void TPIX::SetChave(const std::string& v)
{
    if (v == Fchave) {
        return;
    }
    ExigirChave(v);
    Fchave = v;
}

void TPIX::SetInfoPagador(const std::string& v)
{
    FinfoPagador = CortarTexto(v, 140);
}

void TPIX::DoWriteToJSon(TJson& obj) const
{
    obj["endToEndId"] = FendToEndId;
    TextoSe(obj, "txid", Ftxid);
    obj["valor"] = FormatarValorPIX(valor);
    componentesValor.WriteToJSon(obj);
    TextoSe(obj, "chave", Fchave);
    obj["horario"] = FormatarDataHoraPIX(horario, horarioOffset);
    obj["infoPagador"] = FinfoPagador;
    devolucoes.WriteToJSon(obj);
}

void TPIX::DoReadFromJSon(const TJson& obj)
{
    FendToEndId = JsonTexto(obj, "endToEndId");
    Ftxid = JsonTexto(obj, "txid");
    valor = JsonValor(obj, "valor");
    componentesValor.ReadFromJSon(obj);
    Fchave = JsonTexto(obj, "chave");
    horario = LerDataHora(obj, "horario", horarioOffset);
    FinfoPagador = JsonTexto(obj, "infoPagador");
    devolucoes.ReadFromJSon(obj);
}

// problema

void TPIXViolacao::Clear()
{
    razao.clear();
    propriedade.clear();
    valor.clear();
}

void TPIXViolacao::DoWriteToJSon(TJson& obj) const
{
    TextoSe(obj, "razao", razao);
    TextoSe(obj, "propriedade", propriedade);
    TextoSe(obj, "valor", valor);
}

void TPIXViolacao::DoReadFromJSon(const TJson& obj)
{
    razao = JsonTexto(obj, "razao");
    propriedade = JsonTexto(obj, "propriedade");
    valor = JsonTexto(obj, "valor");
}

void TPIXProblema::Clear()
{
    type.clear();
    title.clear();
    status = 0;
    detail.clear();
    correlationId.clear();
    violacoes.Clear();
}

bool TPIXProblema::IsEmpty() const
{
    return type.empty() && title.empty() && status == 0 && detail.empty() && correlationId.empty() &&
           violacoes.IsEmpty();
}

void TPIXProblema::DoWriteToJSon(TJson& obj) const
{
    obj["type"] = type;
    obj["title"] = title;
    obj["status"] = status;
    TextoSe(obj, "detail", detail);
    TextoSe(obj, "correlationId", correlationId);
    violacoes.WriteToJSon(obj);
}

void TPIXProblema::DoReadFromJSon(const TJson& obj)
{
    type = JsonTexto(obj, "type");
    title = JsonTexto(obj, "title");
    status = JsonInteiro32(obj, "status");
    detail = JsonTexto(obj, "detail");
    correlationId = JsonTexto(obj, "correlationId");
    violacoes.ReadFromJSon(obj);
}

} // namespace tecoro
