// In-memory table: named typed fields, rows, a current row (cursor), append/insert/edit/post/cancel/delete,
// locate, display (lookup) fields and aggregates. Grids and edit boxes bind to it through TkoObservadorTabela.
// Not thread-safe: one thread (the one that made it) uses it.
#pragma once

#include "domain/TDataHora.h"
#include "domain/TkoExcecao.h"
#include "domain/TkoMoeda.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace tecoro {

class TkoTabela;

// Errors of table use that reach the operator (unknown field, text that is not a number, ...).
class ETabela : public ETecoro
{
public:
    using ETecoro::ETecoro;
};

// The kinds of field, by type letter of a field list.
enum class TTipoCampo {
    tcTexto,    // C: text of at most Size() characters
    tcInteiro,  // N, no decimals, size 9 or less
    tcDecimal,  // N with decimals: fixed-point amount (TkoMoeda, four decimals)
    tcReal,     // N, no decimals, size 10 or more: floating point
    tcMemo,     // M: long text
    tcImagem,   // G: binary
    tcData,     // D
    tcHora,     // T
    tcLogico,   // L
    tcDataHora, // W
    tcAgregado, // A: computed over all rows from its expression
};

// A field's value; std::monostate is null.
using TkoValor = std::variant<std::monostate, std::string, std::int64_t, TkoMoeda, double, bool, TDataHora>;

enum class TEstadoTabela {
    etFechada,
    etNavegando,
    etEditando, // Edit(): changes go straight to the current row; Cancel() restores it
    etInserindo // Append()/Insert(): the new row is already in the table; Cancel() removes it
};

// Told about every change, so a grid model can follow. Rows are numbered from 0. The Antes... calls come
// before the change is visible, the others after it. Called on the table's thread, never while disabled
// (DisableControls): then one reset and one cursor move are sent at EnableControls.
class TkoObservadorTabela
{
public:
    virtual ~TkoObservadorTabela() = default;
    virtual void AntesDeInserirLinha(int /*linha*/) {}
    virtual void LinhaInserida(int /*linha*/) {}
    virtual void AntesDeRemoverLinha(int /*linha*/) {}
    virtual void LinhaRemovida(int /*linha*/) {}
    // A value of the row changed (also each field set while editing, and post/cancel).
    virtual void LinhaAlterada(int /*linha*/) {}
    // The current row changed; -1 when there is none.
    virtual void CursorMovido(int /*linha*/) {}
    // Every row may be different (open, close, emptying, EnableControls after changes).
    virtual void AntesDeReiniciar() {}
    virtual void TabelaReiniciada() {}
    // Fields were added or changed kind (a display field defined).
    virtual void EstruturaAlterada() {}
    // The display text of any row may have changed (the picker of an uncached display field changed).
    virtual void ExibicaoAlterada() {}
    // The table is being destroyed: forget it (sent even while disabled).
    virtual void TabelaDestruida() {}
};

// One field of a table. Owned by the table; the reference stays valid for the table's life.
// Getters and setters work on the table's current row: reading with no current row gives null; setting
// requires the table to be editing or inserting (else std::logic_error) and a field that is not read-only.
class TkoCampo
{
public:
    ~TkoCampo();
    TkoCampo(const TkoCampo&) = delete;
    TkoCampo& operator=(const TkoCampo&) = delete;

    const std::string& FieldName() const { return FNome; }
    // The label that grids and forms show; the field name unless changed.
    const std::string& DisplayLabel() const { return FRotulo; }
    void SetDisplayLabel(std::string rotulo) { FRotulo = std::move(rotulo); }
    TTipoCampo Tipo() const { return FTipo; }
    char LetraTipo() const { return FLetra; }
    // Characters of a C field; display width of an integer; as written in the field list otherwise.
    int Size() const { return FTamanho; }
    int Decimais() const { return FDecimais; }
    // Edit mask for the UI ("!99/99/9999;1; " for D, item 5 of a C field, ...); empty when none.
    const std::string& EditMask() const { return FMascara; }
    void SetEditMask(std::string mascara) { FMascara = std::move(mascara); }
    // Display format of a decimal field ("#0.00", "#,0.00"); empty when none.
    const std::string& DisplayFormat() const { return FFormato; }
    void SetDisplayFormat(std::string formato) { FFormato = std::move(formato); }
    // Expression of an aggregate: "SUM(campo)", "COUNT(*)", "COUNT(campo)", "MIN(campo)", "MAX(campo)",
    // "AVG(campo)"; anything else gives null.
    const std::string& Expressao() const { return FExpressao; }
    void SetExpressao(std::string expressao) { FExpressao = std::move(expressao); }
    bool Visible() const { return FVisivel; }
    void SetVisible(bool visivel) { FVisivel = visivel; }
    // Stored in the rows (everything but display fields and aggregates).
    bool Armazenado() const { return !FLookup && FTipo != TTipoCampo::tcAgregado; }
    bool Lookup() const { return FLookup != nullptr; }
    bool ReadOnly() const { return !Armazenado(); }
    int Indice() const { return FIndice; }

    bool IsNull() const;
    // Plain value as text (no display format): "12", "12,5", "13/12/2026 10:00:00", "True"/"False".
    std::string AsString() const;
    std::int64_t AsInteger() const;
    TkoMoeda AsMoeda() const;
    double AsFloat() const;
    TDataHora AsDataHora() const;
    bool AsBoolean() const;
    TkoValor Valor() const;
    // The text a grid shows: the display format for decimals ("#0.00" shows 1234,50), dates as
    // "dd/mm/yyyy", times "hh:nn:ss", date-times "dd/mm/yyyy hh:nn:ss", booleans "Sim"/"Não"; empty when null.
    std::string DisplayText() const;

    // Text is cut to Size() characters in a C field; for other kinds it is read (Brazilian form for amounts and
    // dates), an empty text sets null, and text that does not fit throws ETabela.
    void SetAsString(std::string_view texto);
    void SetAsInteger(std::int64_t valor);
    void SetAsMoeda(TkoMoeda valor);
    // Into a decimal field, rounded half away from zero to four decimals.
    void SetAsFloat(double valor);
    void SetAsDataHora(TDataHora valor);
    void SetAsBoolean(bool valor);
    // Converted to the field's kind as the typed setters do.
    void SetValor(const TkoValor& valor);
    void Clear();

private:
    friend class TkoTabela;
    struct TLookup
    {
        TkoTabela* Picker = nullptr; // null once the picker is gone
        int Chave = -1;              // index of the key field in this table
        bool Cache = false;
        std::string CampoResultado;
        std::string CampoChavePicker;
        std::unordered_map<std::string, std::string> Valores; // key text -> result text, first picker row wins
    };
    TkoCampo(TkoTabela& tabela, int indice, std::string nome, char letra, TTipoCampo tipo, int tamanho, int decimais);

    // The value in row linha (display and aggregate fields computed); null when the row does not exist.
    TkoValor ValorNaLinha(int linha) const;
    // Converts v to this field's kind (cutting text); throws ETabela when it does not fit.
    TkoValor Converter(const TkoValor& v) const;
    void Atribuir(TkoValor valor);
    std::string TextoDe(const TkoValor& v, bool exibicao) const;
    TkoValor Agregar() const;

    TkoTabela& FTabela;
    int FIndice;
    std::string FNome;
    std::string FRotulo;
    char FLetra;
    TTipoCampo FTipo;
    int FTamanho;
    int FDecimais;
    std::string FMascara;
    std::string FFormato;
    std::string FExpressao;
    bool FVisivel = true;
    std::unique_ptr<TLookup> FLookup;
};

class TkoTabela
{
public:
    TkoTabela();
    ~TkoTabela();
    TkoTabela(const TkoTabela&) = delete;
    TkoTabela& operator=(const TkoTabela&) = delete;

    // --- structure (while closed) ---
    // Adds a field; names are unique without regard to case (a repeated name throws ETabela).
    TkoCampo& AdicionarCampo(std::string nome, char letra, TTipoCampo tipo, int tamanho, int decimais = 0);
    // Turns field nomeCampo into a read-only display field showing campoResultado of the first row of picker
    // whose campoChavePicker equals this row's campoChave (compared as text); empty when none does.
    // With cache, the picker is read when the table opens; without it, on every read. The table must be closed.
    // The picker may be freed first: the field then shows empty. Throws ETabela for unknown fields.
    void DefinirCampoLookup(const std::string& nomeCampo, TkoTabela& picker, const std::string& campoChave, bool cache,
                            const std::string& campoResultado, const std::string& campoChavePicker);
    int FieldCount() const { return static_cast<int>(FCampos.size()); }
    TkoCampo& Field(int indice) const;
    // Case-insensitive; throws ETabela("Campo 'x' não encontrado") / returns nullptr when there is none.
    TkoCampo& FieldByName(std::string_view nome) const;
    TkoCampo* FindField(std::string_view nome) const;

    // --- life ---
    // Open keeps the rows a closed table had (a new table opens empty) and reloads cached display fields.
    void Open();
    // Posts a pending change first.
    void Close();
    bool Active() const { return FEstado != TEstadoTabela::etFechada; }
    TEstadoTabela State() const { return FEstado; }
    // Removes every row (open table); any pending change is dropped.
    void EmptyDataSet();

    // --- rows ---
    // Appends a new null row at the end (Insert: before the current row) and makes it current, inserting.
    // A pending change is posted first.
    void Append();
    void Insert();
    // Starts changing the current row; on an empty table it appends instead.
    void Edit();
    // Makes the pending change final; nothing when browsing.
    void Post();
    // Drops the pending change: an appended row goes away, an edited row gets its values back.
    void Cancel();
    // Removes the current row (inserting: drops the new row). Throws ETabela on an empty table.
    void Delete();

    // --- cursor (open table; a pending change is posted before moving) ---
    void First();
    void Last();
    void Next();
    void Prior();
    // Past the last row after Next on it, or on an empty table.
    bool Eof() const { return FEof; }
    // Before the first row after First or Prior on it, or on an empty table.
    bool Bof() const { return FBof; }
    int RecordCount() const { return static_cast<int>(FLinhas.size()); }
    // Number of the current row from 1; 0 when the table is empty.
    int RecNo() const { return FCursor + 1; }
    // Current row from 0; -1 when empty.
    int Linha() const { return FCursor; }
    // Makes row linha (from 0) current; clipped to the table.
    void MoveTo(int linha);
    // Moves to the first row whose field equals valor (converted to the field's kind; text compared
    // without regard to case when semCaixa); true when found, else the cursor stays.
    bool Locate(std::string_view campo, const TkoValor& valor, bool semCaixa = false);

    // --- reading any row without moving (for grid models) ---
    TkoValor ValorEm(int linha, int campo) const;
    std::string TextoEm(int linha, int campo) const;

    // --- controls ---
    // While disabled (nesting counts) observers hear nothing; the last EnableControls sends one reset and
    // the cursor when anything happened.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return FDesligados > 0; }
    // The observer must outlive its registration.
    void AdicionarObservador(TkoObservadorTabela* observador);
    void RemoverObservador(TkoObservadorTabela* observador);

private:
    friend class TkoCampo;
    using TLinha = std::vector<TkoValor>;

    void ExigirAberta() const;
    void ExigirEstrutura() const;
    void ConfirmarPendente();
    void DefinirCursor(int linha);
    void CarregarCaches();
    void Alterou(int linha);
    TkoValor& Celula(int campo);
    template <typename F> void Avisar(F&& f);
    void PickerAlterado();
    void PickerDestruido(const TkoTabela* picker);

    std::vector<std::unique_ptr<TkoCampo>> FCampos;
    std::vector<TLinha> FLinhas;
    TEstadoTabela FEstado = TEstadoTabela::etFechada;
    int FCursor = -1;
    bool FEof = true;
    bool FBof = true;
    TLinha FCopia; // the edited row's values before Edit
    int FDesligados = 0;
    bool FPerdeuAvisos = false;
    std::vector<TkoObservadorTabela*> FObservadores;
    std::vector<TkoTabela*> FDependentes; // tables whose display fields read this one
    std::vector<TkoTabela*> FPickers;     // tables this one's display fields read
};

} // namespace tecoro
