// Records of the PIX API's immediate charges ("cob"), received payments ("pix") and problem documents.
// Reading JSON stores values as they come; the Set... operations apply the field rules and raise
// EPixException (the field keeps its value) when a value breaks them. Amounts are TkoMoeda; date-times
// are local values kept as written, with a separate zone offset in minutes where the API sends one.
#pragma once

#include "domain/TDataHora.h"
#include "domain/TkoMoeda.h"
#include "pix/TPIXSchema.h"

#include <cstdint>
#include <string>

namespace tecoro {

enum class TPIXStatusCobranca {
    stcNENHUM,
    stcATIVA,
    stcCONCLUIDA,
    stcREMOVIDA_PELO_USUARIO_RECEBEDOR,
    stcREMOVIDA_PELO_PSP
};
enum class TPIXStatusDevolucao { stdNENHUM, stdEM_PROCESSAMENTO, stdDEVOLVIDO, stdNAO_REALIZADO };
// ndOUTRA: a nature this build does not know, kept as its text (TPIXDevolucaoSolicitada::naturezaOutra).
enum class TPIXNaturezaDevolucao {
    ndNENHUMA,
    ndORIGINAL,
    ndRETIRADA,
    ndMED_OPERACIONAL,
    ndMED_FRAUDE,
    ndMED_PIX_AUTOMATICO,
    ndOUTRA
};
enum class TPIXModalidadeAgente { maNENHUM, maAGTEC, maAGTOT, maAGPSS };
enum class TPIXTipoCobranca { tcoNenhuma, tcoCob, tcoCobV };

extern const TTextosEnum<TPIXStatusCobranca, 5> kTextosStatusCobranca;
extern const TTextosEnum<TPIXStatusDevolucao, 4> kTextosStatusDevolucao;
extern const TTextosEnum<TPIXNaturezaDevolucao, 6> kTextosNaturezaDevolucao;
extern const TTextosEnum<TPIXModalidadeAgente, 4> kTextosModalidadeAgente;
extern const TTextosEnum<TPIXTipoCobranca, 3> kTextosTipoCobranca;

// "calendario": creation and presentation carry a zone offset (minutes from local time to UTC).
class TPIXCalendarioCobBase : public TPIXSchema
{
public:
    explicit TPIXCalendarioCobBase(std::string nome = "calendario") : TPIXSchema(std::move(nome)) {}
    void AssignSchema(const TPIXSchema& o) override { AtribuirSchema(*this, o); }
    void Clear() override;
    bool IsEmpty() const override;

    TDataHora criacao;
    int criacaoOffset = 0;
    TDataHora apresentacao;
    int apresentacaoOffset = 0;
    std::int32_t expiracao = 0; // seconds

protected:
    void DoWriteToJSon(TJson& obj) const override;
    void DoReadFromJSon(const TJson& obj) override;
};
using TPIXCalendarioCobSolicitada = TPIXCalendarioCobBase;
using TPIXCalendarioCobGerada = TPIXCalendarioCobBase;

// "devedor": the payer (or receiver) of a charge.
class TPIXDevedorRecebedorBase : public TPIXSchema
{
public:
    explicit TPIXDevedorRecebedorBase(std::string nome = "devedor") : TPIXSchema(std::move(nome)) {}
    void AssignSchema(const TPIXSchema& o) override { AtribuirSchema(*this, o); }
    void Clear() override;
    bool IsEmpty() const override;

    const std::string& cnpj() const { return Fcnpj; }
    const std::string& cpf() const { return Fcpf; }
    const std::string& nome() const { return Fnome; }
    const std::string& nomeFantasia() const { return FnomeFantasia; }
    const std::string& email() const { return Femail; }
    const std::string& logradouro() const { return Flogradouro; }
    const std::string& cidade() const { return Fcidade; }
    const std::string& cep() const { return Fcep; }
    const std::string& uf() const { return Fuf; }
    // Digits (and a CNPJ's letters) only; a non-empty value must carry valid check digits.
    void SetCnpj(const std::string& v);
    void SetCpf(const std::string& v);
    // First 200 characters.
    void SetNome(const std::string& v);
    void SetNomeFantasia(const std::string& v);
    void SetLogradouro(const std::string& v);
    void SetCidade(const std::string& v);
    // Trimmed; a non-empty value must be a valid address.
    void SetEmail(const std::string& v);
    // Digits only, then left-padded with "0" to 8 or cut to 8.
    void SetCep(const std::string& v);
    // Trimmed, upper-cased; a non-empty value must be a state abbreviation.
    void SetUf(const std::string& v);

protected:
    void DoWriteToJSon(TJson& obj) const override;
    void DoReadFromJSon(const TJson& obj) override;

private:
    std::string Fcnpj, Fcpf, Fnome, FnomeFantasia, Femail, Flogradouro, Fcidade, Fcep, Fuf;
};
using TPIXDevedor = TPIXDevedorRecebedorBase;
using TPIXDadosDevedor = TPIXDevedorRecebedorBase;
using TPIXDadosRecebedor = TPIXDevedorRecebedorBase;

// "loc": the location (payload URL) of a charge.
class TPIXLocationBase : public TPIXSchema
{
public:
    explicit TPIXLocationBase(std::string nome = "loc") : TPIXSchema(std::move(nome)) {}
    void AssignSchema(const TPIXSchema& o) override { AtribuirSchema(*this, o); }
    void Clear() override;
    bool IsEmpty() const override;

    const std::string& txId() const { return FtxId; }
    // Trimmed; a non-empty value must have 26 to 35 letters and digits.
    void SetTxId(const std::string& v);

    std::int64_t id = 0;
    TPIXTipoCobranca tipoCob = TPIXTipoCobranca::tcoNenhuma;
    std::string location;
    TDataHora criacao;

protected:
    void DoWriteToJSon(TJson& obj) const override;
    void DoReadFromJSon(const TJson& obj) override;

private:
    std::string FtxId;
};
using TPIXLocationCobSolicitada = TPIXLocationBase;
using TPIXLocationCompleta = TPIXLocationBase;

// "saque" or "troco": cash-out or change of a charge or payment. Empty exactly when modalidadeAgente
// is maNENHUM. A cleared record holds valor -1 and provider code -1 (both meaning absent).
class TPIXSaqueTroco : public TPIXSchema
{
public:
    // emComponentesValor: the provider's member is spelled "prestadorDeServicoDeSaque" there.
    explicit TPIXSaqueTroco(std::string nome = "saque", bool emComponentesValor = false);
    void AssignSchema(const TPIXSchema& o) override { AtribuirSchema(*this, o); }
    void Clear() override;
    bool IsEmpty() const override { return modalidadeAgente == TPIXModalidadeAgente::maNENHUM; }

    std::int32_t prestadorDoServicoDeSaque() const { return FPrestador; }
    // 0..99999999 (ISPB); negative means absent; 100000000 or more raises.
    void SetPrestadorDoServicoDeSaque(std::int32_t v);

    TkoMoeda valor = TkoMoeda::DeReais(-1);
    bool modalidadeAlteracao = false;
    TPIXModalidadeAgente modalidadeAgente = TPIXModalidadeAgente::maNENHUM;

protected:
    void DoWriteToJSon(TJson& obj) const override;
    void DoReadFromJSon(const TJson& obj) override;

private:
    std::int32_t FPrestador = -1;
    bool FEmComponentes = false;
};

// "retirada": holds either "saque" or "troco", never both when written.
class TPIXRetirada : public TPIXSchema
{
public:
    TPIXRetirada() : TPIXSchema("retirada") {}
    void AssignSchema(const TPIXSchema& o) override { AtribuirSchema(*this, o); }
    void Clear() override;
    bool IsEmpty() const override { return saque.IsEmpty() && troco.IsEmpty(); }

    TPIXSaqueTroco saque{"saque"};
    TPIXSaqueTroco troco{"troco"};

protected:
    void DoWriteToJSon(TJson& obj) const override;
    void DoReadFromJSon(const TJson& obj) override;
};

// "valor" of a charge: empty when original is 0 and retirada is empty.
class TPIXCobValor : public TPIXSchema
{
public:
    TPIXCobValor() : TPIXSchema("valor") {}
    void AssignSchema(const TPIXSchema& o) override { AtribuirSchema(*this, o); }
    void Clear() override;
    bool IsEmpty() const override { return original == TkoMoeda() && retirada.IsEmpty(); }

    TkoMoeda original;
    bool modalidadeAlteracao = false; // written as the integer 1 when true
    TPIXRetirada retirada;

protected:
    void DoWriteToJSon(TJson& obj) const override;
    void DoReadFromJSon(const TJson& obj) override;
};

class TPIXInfoAdicional : public TPIXSchema
{
public:
    TPIXInfoAdicional() = default;
    void AssignSchema(const TPIXSchema& o) override { AtribuirSchema(*this, o); }
    void Clear() override;
    bool IsEmpty() const override { return Fnome.empty() && Fvalor.empty(); }

    const std::string& nome() const { return Fnome; }
    const std::string& valor() const { return Fvalor; }
    // Trimmed, first 50 characters.
    void SetNome(const std::string& v);
    // First 200 characters.
    void SetValor(const std::string& v);

protected:
    void DoWriteToJSon(TJson& obj) const override;
    void DoReadFromJSon(const TJson& obj) override;

private:
    std::string Fnome, Fvalor;
};

// At most 50 items: one more raises "Limite de infoAdicionais atingido (50)", while reading too.
class TPIXInfoAdicionalArray : public TPIXSchemaArrayOf<TPIXInfoAdicional>
{
public:
    TPIXInfoAdicionalArray();
};

// Keys common to every charge: "chave", "solicitacaoPagador", "infoAdicionais".
class TPIXCobBase : public TPIXSchema
{
public:
    TPIXCobBase() = default;
    void AssignSchema(const TPIXSchema& o) override { AtribuirSchema(*this, o); }
    void Clear() override;
    bool IsEmpty() const override;

    const std::string& chave() const { return Fchave; }
    const std::string& solicitacaoPagador() const { return FsolicitacaoPagador; }
    // Must be a PIX key of a known type ("Chave Inválida: %s"); stored as given.
    void SetChave(const std::string& v);
    // First 140 characters.
    void SetSolicitacaoPagador(const std::string& v);

    TPIXInfoAdicionalArray infoAdicionais;

protected:
    void DoWriteToJSon(TJson& obj) const override;
    void DoReadFromJSon(const TJson& obj) override;

private:
    std::string Fchave, FsolicitacaoPagador;
};

// The charge a merchant asks for (create request).
class TPIXCobSolicitada : public TPIXCobBase
{
public:
    TPIXCobSolicitada() = default;
    void AssignSchema(const TPIXSchema& o) override { AtribuirSchema(*this, o); }
    void Clear() override;
    bool IsEmpty() const override;

    TPIXCalendarioCobSolicitada calendario;
    TPIXDevedor devedor;
    TPIXLocationCobSolicitada loc;
    TPIXCobValor valor;

protected:
    void DoWriteToJSon(TJson& obj) const override;
    void DoReadFromJSon(const TJson& obj) override;
};

// A revision (PATCH) of a charge: the request keys plus "status".
class TPIXCobRevisada : public TPIXCobSolicitada
{
public:
    TPIXCobRevisada() = default;
    void AssignSchema(const TPIXSchema& o) override { AtribuirSchema(*this, o); }
    void Clear() override;
    bool IsEmpty() const override;

    TPIXStatusCobranca status = TPIXStatusCobranca::stcNENHUM;

protected:
    void DoWriteToJSon(TJson& obj) const override;
    void DoReadFromJSon(const TJson& obj) override;
};

class TPIXCobBaseCopiaCola : public TPIXCobBase
{
public:
    TPIXCobBaseCopiaCola() = default;
    void AssignSchema(const TPIXSchema& o) override { AtribuirSchema(*this, o); }
    void Clear() override;
    bool IsEmpty() const override;

    std::string pixCopiaECola;

protected:
    void DoWriteToJSon(TJson& obj) const override;
    void DoReadFromJSon(const TJson& obj) override;
};

// The charge as the PSP answers a create or revise.
class TPIXCobGerada : public TPIXCobBaseCopiaCola
{
public:
    TPIXCobGerada() = default;
    void AssignSchema(const TPIXSchema& o) override { AtribuirSchema(*this, o); }
    void Clear() override;
    bool IsEmpty() const override;

    const std::string& txId() const { return FtxId; }
    std::int32_t revisao() const { return Frevisao; }
    // Trimmed; a non-empty value must have 26 to 35 letters and digits.
    void SetTxId(const std::string& v);
    // Negative values become 0.
    void SetRevisao(std::int32_t v);

    TPIXCalendarioCobGerada calendario;
    TPIXDevedor devedor;
    TPIXLocationCompleta loc;
    TPIXCobValor valor;
    std::string location;
    TPIXStatusCobranca status = TPIXStatusCobranca::stcNENHUM;

protected:
    void DoWriteToJSon(TJson& obj) const override;
    void DoReadFromJSon(const TJson& obj) override;

private:
    std::string FtxId;
    std::int32_t Frevisao = 0;
};

// An amount component of a payment ("original", "juros", ...): empty when its amount is 0.
class TPIXValor : public TPIXSchema
{
public:
    explicit TPIXValor(std::string nome = "original") : TPIXSchema(std::move(nome)) {}
    void AssignSchema(const TPIXSchema& o) override { AtribuirSchema(*this, o); }
    void Clear() override { valor = TkoMoeda(); }
    bool IsEmpty() const override { return valor == TkoMoeda(); }

    TkoMoeda valor;

protected:
    void DoWriteToJSon(TJson& obj) const override;
    void DoReadFromJSon(const TJson& obj) override;
};

class TPIXComponentesValor : public TPIXSchema
{
public:
    TPIXComponentesValor() : TPIXSchema("componentesValor") {}
    void AssignSchema(const TPIXSchema& o) override { AtribuirSchema(*this, o); }
    void Clear() override;
    bool IsEmpty() const override;

    TPIXValor original{"original"};
    TPIXSaqueTroco saque{"saque", true};
    TPIXSaqueTroco troco{"troco", true};
    TPIXValor juros{"juros"};
    TPIXValor multa{"multa"};
    TPIXValor abatimento{"abatimento"};
    TPIXValor desconto{"desconto"};

protected:
    void DoWriteToJSon(TJson& obj) const override;
    void DoReadFromJSon(const TJson& obj) override;
};

// "horario" of a refund: written as date-times without zone (0 as empty text); the zone a PSP sends is kept
// apart when read (minutes from local time to UTC, -1 for none), like a payment's.
class TPIXHorario : public TPIXSchema
{
public:
    TPIXHorario() : TPIXSchema("horario") {}
    void AssignSchema(const TPIXSchema& o) override { AtribuirSchema(*this, o); }
    void Clear() override;
    bool IsEmpty() const override { return solicitacao.Zero() && liquidacao.Zero(); }

    TDataHora solicitacao;
    int solicitacaoOffset = -1;
    TDataHora liquidacao;
    int liquidacaoOffset = -1;

protected:
    void DoWriteToJSon(TJson& obj) const override;
    void DoReadFromJSon(const TJson& obj) override;
};

class TPIXDevolucaoSolicitada : public TPIXSchema
{
public:
    TPIXDevolucaoSolicitada() = default;
    void AssignSchema(const TPIXSchema& o) override { AtribuirSchema(*this, o); }
    void Clear() override;
    bool IsEmpty() const override;

    const std::string& descricao() const { return Fdescricao; }
    // First 140 characters.
    void SetDescricao(const std::string& v);

    // The nature as the PSP wrote it ("ORIGINAL", "MED_FRAUDE", ..., or an unknown one's own text); empty when
    // absent.
    std::string TextoNatureza() const;

    TPIXNaturezaDevolucao natureza = TPIXNaturezaDevolucao::ndNENHUMA;
    std::string naturezaOutra; // the text of an ndOUTRA nature, written back as read
    TkoMoeda valor;

protected:
    void DoWriteToJSon(TJson& obj) const override;
    void DoReadFromJSon(const TJson& obj) override;

private:
    std::string Fdescricao;
};

class TPIXDevolucao : public TPIXDevolucaoSolicitada
{
public:
    TPIXDevolucao() = default;
    void AssignSchema(const TPIXSchema& o) override { AtribuirSchema(*this, o); }
    void Clear() override;
    bool IsEmpty() const override;

    const std::string& id() const { return Fid; }
    const std::string& motivo() const { return Fmotivo; }
    // 1 to 35 letters and digits.
    void SetId(const std::string& v);
    // First 140 characters.
    void SetMotivo(const std::string& v);

    std::string rtrId;
    TPIXStatusDevolucao status = TPIXStatusDevolucao::stdNENHUM;
    TPIXHorario horario;

protected:
    void DoWriteToJSon(TJson& obj) const override;
    void DoReadFromJSon(const TJson& obj) override;

private:
    std::string Fid, Fmotivo;
};

class TPIXDevolucoes : public TPIXSchemaArrayOf<TPIXDevolucao>
{
public:
    TPIXDevolucoes() : TPIXSchemaArrayOf<TPIXDevolucao>("devolucoes") {}
};

// One payment received for a charge.
class TPIX : public TPIXSchema
{
public:
    TPIX() = default;
    void AssignSchema(const TPIXSchema& o) override { AtribuirSchema(*this, o); }
    void Clear() override;
    bool IsEmpty() const override;

    const std::string& endToEndId() const { return FendToEndId; }
    const std::string& txid() const { return Ftxid; }
    const std::string& chave() const { return Fchave; }
    const std::string& infoPagador() const { return FinfoPagador; }
    // Empty or 32 letters and digits.
    void SetEndToEndId(const std::string& v);
    // "***" stores an empty txid; other values need 26 to 35 letters and digits.
    void SetTxid(const std::string& v);
    // Must be a PIX key of a known type.
    void SetChave(const std::string& v);
    // First 140 characters.
    void SetInfoPagador(const std::string& v);

    TkoMoeda valor;
    TPIXComponentesValor componentesValor;
    TDataHora horario;
    int horarioOffset = 0;
    TPIXDevolucoes devolucoes;

protected:
    void DoWriteToJSon(TJson& obj) const override;
    void DoReadFromJSon(const TJson& obj) override;

private:
    std::string FendToEndId, Ftxid, Fchave, FinfoPagador;
};

class TPIXArray : public TPIXSchemaArrayOf<TPIX>
{
public:
    TPIXArray() : TPIXSchemaArrayOf<TPIX>("pix") {}
};

// The charge with its received payments (consult answer).
class TPIXCobCompleta : public TPIXCobGerada
{
public:
    TPIXCobCompleta() = default;
    void AssignSchema(const TPIXSchema& o) override { AtribuirSchema(*this, o); }
    void Clear() override;
    bool IsEmpty() const override;

    TPIXArray pix;

protected:
    void DoWriteToJSon(TJson& obj) const override;
    void DoReadFromJSon(const TJson& obj) override;
};

class TPIXViolacao : public TPIXSchema
{
public:
    TPIXViolacao() = default;
    void AssignSchema(const TPIXSchema& o) override { AtribuirSchema(*this, o); }
    void Clear() override;
    bool IsEmpty() const override { return razao.empty() && propriedade.empty() && valor.empty(); }

    std::string razao, propriedade, valor;

protected:
    void DoWriteToJSon(TJson& obj) const override;
    void DoReadFromJSon(const TJson& obj) override;
};

class TPIXViolacoes : public TPIXSchemaArrayOf<TPIXViolacao>
{
public:
    TPIXViolacoes() : TPIXSchemaArrayOf<TPIXViolacao>("violacoes") {}
};

// The PSP's problem document (RFC 7807 shape) after a refused request.
class TPIXProblema : public TPIXSchema
{
public:
    TPIXProblema() = default;
    void AssignSchema(const TPIXSchema& o) override { AtribuirSchema(*this, o); }
    void Clear() override;
    bool IsEmpty() const override;

    std::string type, title;
    std::int32_t status = 0;
    std::string detail, correlationId;
    TPIXViolacoes violacoes;

protected:
    void DoWriteToJSon(TJson& obj) const override;
    void DoReadFromJSon(const TJson& obj) override;
};

} // namespace tecoro
