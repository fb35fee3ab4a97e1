// Field descriptions from which the Inspector builds its rows and its answer table.
// Plain data; window thread only.
#pragma once

#include "domain/TkoTabela.h"
#include "forms/TkoSelect.h"

#include <QImage>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QObject;

namespace tecoro {

class TkoConexao;

// Editor kind of a field in the Inspector.
enum class TIntTipo { IntNormal, IntLookUpList, IntPopUp, IntBanda, IntCat, IntCheck, IntTree, IntLookUpLow };

// Letter case forced on typed text.
enum class TCaixa { ecNormal, ecUpperCase, ecLowerCase };

// Called with the table column whenever the field's value changes; an exception rejects the value.
using TValidacao = std::function<void(TkoCampo&)>;

class TCampo
{
public:
    explicit TCampo(QObject* owner = nullptr) : AOwner(owner) {}

    std::string Nome;
    const std::string& Tipo() const { return FTipo; }
    // "G" also gives the field an empty picture (ValorGrafico).
    void SetTipo(const std::string& tipo);

    // Reading: "D"/"W" holding the zero date read as null; "C" never written reads as ""; "N" never written
    // reads as 0; otherwise what was stored.
    TkoValor Valor() const;
    // "N" given text: blank stores "", other text is read as a number with "," as decimal point (throws
    // ETecoro when it is not one). Anything else is stored as given.
    void SetValor(const TkoValor& valor);
    bool ValorAtribuido() const { return FAtribuido; }
    // Fixed-width text of the value (see the Inspector's key texts): "C" padded/cut to Tamanho; "N" scaled by
    // 10^Decimal, zero-padded to Tamanho digits; "M" as is; dates as text, empty when zero.
    std::string ValorStr() const;

    int Tamanho = 0;
    std::string Titulo;
    QObject* AOwner = nullptr;
    bool Obrigatorio = false;
    TIntTipo IntTipo = TIntTipo::IntNormal;
    std::vector<std::string> IntList;
    int Decimal = 0;
    TCaixa Caixa = TCaixa::ecUpperCase;
    std::string IntPopUp_Filtro;
    std::string IntPopUp_SQL;
    std::string IntPopUp_CampoRetorno;
    std::string IntPopUp_CampoDescricao;
    std::string IntPopUp_TabelaPai;
    std::string IntPopUp_CamposGrid;
    bool Leitura = false;
    TValidacao ValidObj;
    std::string IntPopUp_CamposLike;
    std::string IntPopUp_SQLWhere;
    bool Senha() const { return FSenha; }
    // Either way the letter case becomes normal: a password keeps what is typed.
    void SetSenha(bool senha)
    {
        FSenha = senha;
        Caixa = TCaixa::ecNormal;
    }
    std::string IntPopUp_CamposIgual;
    std::string IntPopUp_CamposFullText;
    std::string Parametros;
    std::string IntLookUp_Filtro;
    QImage ValorGrafico;
    int Posicao = 0;
    std::string Hint;
    TkoConexao* IntPopUp_Conexao = nullptr;
    bool Oculto = false;
    std::string IntPopUp_Ordem;
    std::string IntPopUp_Grupo;
    bool Foco = true;
    std::string IntPopUp_FiltroInicial;
    std::string cadastroPai;
    std::string IntListSQL;
    TkoConexao* IntListConn = nullptr;
    bool ValidTardio = false;
    std::string IntPopUp_CamposInicio;
    std::string Mascara, ValidScript, padraoScript;
    bool IntPopUp_Especifico = true;
    TValidacao ValidExt;

    // Appends the list entry code[#]description[#]filter.
    void IntListAdd(const std::string& cCodigo, const std::string& cNome, const std::string& cFiltro1 = {});
    // Appends the tree entry code[#]description[#][#]parent[#]S|N.
    void IntListAddTree(const std::string& cCodigo, const std::string& cNome, bool concilia, const std::string& codPai);
    // Fills IntList from a select (columns 1-3 as code, description, filter); an IntNormal field becomes a
    // list. Empty cSql reuses IntListSQL; when there is none, tells the operator and does nothing. Without a
    // connection (given, IntListConn, or the default) nothing runs.
    void IntListSqlAdd(const std::string& cSql, TkoConexao* Conexao = nullptr);
    // IntListSqlAdd over table "lookup" by tabela and campo, bound as parameters; filtro is extra SQL text
    // written by the program, never typed by the operator.
    void IntListLookUp(const std::string& tabela, const std::string& campo, TkoConexao* Conexao = nullptr,
                       const std::string& filtro = {});
    // Adds one tree entry per row (columns codigo, descricao, concilia); the parent is the code without its
    // last two characters.
    void IntTreeAbastecer(const std::string& sql, TkoConexao* Conexao = nullptr);
    // Runs IntListSQL with "<#LOW#>" standing for a contains-match of valor (bound, not pasted) and at most 20
    // rows; the first column of each row, each preceded by CR LF.
    std::string GetListaLow(const std::string& valor);
    // Copies every property of another field except AOwner.
    void Copiar(const TCampo& Campo);

    // Parts of an IntList entry (from 1; missing parts are empty).
    static std::string ParteDaLista(const std::string& entrada, int n);

private:
    std::string FTipo;
    TkoValor FValor;
    bool FAtribuido = false;
    bool FSenha = false;
    TParametrosSql FParametrosLista; // bound values of IntListSQL
};

// The toolkit's default connection for select-driven fields; none unless the program sets one.
void DefinirConexaoPadrao(TkoConexao* conexao);
TkoConexao* ConexaoPadrao();

class TCampos
{
public:
    // Takes ownership; returns the field.
    TCampo* Add(std::unique_ptr<TCampo> campo);
    // Makes, appends and returns a new field.
    TCampo* Add();
    int Count() const { return static_cast<int>(FCampos.size()); }
    TCampo* Campo(int indice) const { return FCampos.at(static_cast<std::size_t>(indice)).get(); }
    void SetCampo(int indice, std::unique_ptr<TCampo> campo);
    // First field named so, without regard to case; nullptr when none.
    TCampo* FieldByName(const std::string& nome) const;
    // First field of the band after cCampo's band; cCampo itself when there is none.
    std::string proximaBanda(const std::string& cCampo) const;
    // First field of the band before cCampo's (of cCampo's own band when bOK); cCampo when there is none.
    std::string anteriorBanda(const std::string& cCampo, bool bOK) const;

private:
    std::vector<std::unique_ptr<TCampo>> FCampos;
};

} // namespace tecoro
