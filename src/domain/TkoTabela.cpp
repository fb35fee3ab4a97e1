/*
 * Implements the in-memory table: each row is a vector of TkoValor indexed by field position,
 * fields are owned by the table, and one cursor plus FEstado drive append, insert, edit, post,
 * cancel and delete. Every change reaches observers through Avisar, which, while controls are
 * disabled, only records that a notice was lost so EnableControls can send one reset. Display
 * fields link tables both ways: a dependent lists its pickers in FPickers and each picker lists
 * the dependent in FDependentes. This lets a picker's changes repaint uncached display fields, and
 * lets destruction on either side unlink the other. Structure changes need a closed table; row and
 * cursor operations need an open one.
 */
#include "domain/TkoTabela.h"

#include "domain/TkoUtil.h"

#include <algorithm>
#include <stdexcept>

namespace tecoro {

namespace {

bool Nulo(const TkoValor& v)
{
    return std::holds_alternative<std::monostate>(v);
}

} // namespace

// --------------------------------------------------------------------------------------------- TkoTabela

TkoTabela::TkoTabela() = default;

// Unlinks from each picker so none calls back into this table, tells each dependent to blank the
// display fields reading it, then warns observers. TabelaDestruida is called directly rather than
// through Avisar, so it arrives even while controls are disabled. The list is copied because an
// observer may unregister while told.
TkoTabela::~TkoTabela()
{
    for (TkoTabela* p : FPickers) {
        std::erase(p->FDependentes, this);
    }
    for (TkoTabela* d : FDependentes) {
        d->PickerDestruido(this);
    }
    for (auto* o : std::vector<TkoObservadorTabela*>(FObservadores)) {
        o->TabelaDestruida();
    }
}

// Called by a picker being destroyed: display fields reading it lose their picker and then show
// empty.
void TkoTabela::PickerDestruido(const TkoTabela* picker)
{
    for (auto& c : FCampos) {
        if (c->FLookup && c->FLookup->Picker == picker) {
            c->FLookup->Picker = nullptr;
        }
    }
    std::erase(FPickers, picker);
    Avisar([](TkoObservadorTabela& o) { o.ExibicaoAlterada(); });
}

// Only dependents with an uncached display field on this table are told; cached fields keep the
// values loaded at Open until the dependent reopens.
void TkoTabela::PickerAlterado()
{
    for (TkoTabela* d : FDependentes) {
        const bool semCache = std::any_of(d->FCampos.begin(), d->FCampos.end(), [this](const auto& c) {
            return c->FLookup && !c->FLookup->Cache && c->FLookup->Picker == this;
        });
        if (semCache) {
            d->Avisar([](TkoObservadorTabela& o) { o.ExibicaoAlterada(); });
        }
    }
}

// While DisableControls is in force the notice is dropped and only its loss is remembered.
template <typename F> void TkoTabela::Avisar(F&& f)
{
    if (FDesligados > 0) {
        FPerdeuAvisos = true;
        return;
    }
    // A copy: an observer may unregister itself while being told.
    for (auto* o : std::vector<TkoObservadorTabela*>(FObservadores)) {
        f(*o);
    }
}

void TkoTabela::ExigirAberta() const
{
    if (!Active()) {
        throw std::logic_error("Operação numa tabela fechada");
    }
}

void TkoTabela::ExigirEstrutura() const
{
    if (Active()) {
        throw std::logic_error("A estrutura da tabela só muda com ela fechada");
    }
}

// Each existing row gets a null cell at the end so row width keeps matching FCampos. The new
// field's index is its position, so indices stay 0 to FieldCount()-1.
TkoCampo& TkoTabela::AdicionarCampo(std::string nome, char letra, TTipoCampo tipo, int tamanho, int decimais)
{
    ExigirEstrutura();
    if (FindField(nome) != nullptr) {
        throw ETabela("Campo '" + nome + "' repetido");
    }
    const int indice = FieldCount();
    FCampos.push_back(
        std::unique_ptr<TkoCampo>(new TkoCampo(*this, indice, std::move(nome), letra, tipo, tamanho, decimais)));
    for (auto& linha : FLinhas) {
        linha.emplace_back();
    }
    Avisar([](TkoObservadorTabela& o) { o.EstruturaAlterada(); });
    return *FCampos.back();
}

// The two FieldByName calls on picker only check that its fields exist, throwing ETabela
// otherwise. A field cannot be its own key and a table cannot be its own picker. The two-way link
// is added once per picker, however many display fields share it.
void TkoTabela::DefinirCampoLookup(const std::string& nomeCampo, TkoTabela& picker, const std::string& campoChave,
                                   bool cache, const std::string& campoResultado, const std::string& campoChavePicker)
{
    ExigirEstrutura();
    TkoCampo& campo = FieldByName(nomeCampo);
    const TkoCampo& chave = FieldByName(campoChave);
    picker.FieldByName(campoResultado);
    picker.FieldByName(campoChavePicker);
    if (&chave == &campo || &picker == this) {
        throw std::logic_error("Campo de exibição inválido: " + nomeCampo);
    }
    auto lookup = std::make_unique<TkoCampo::TLookup>();
    lookup->Picker = &picker;
    lookup->Chave = chave.FIndice;
    lookup->Cache = cache;
    lookup->CampoResultado = campoResultado;
    lookup->CampoChavePicker = campoChavePicker;
    campo.FLookup = std::move(lookup);
    if (std::find(FPickers.begin(), FPickers.end(), &picker) == FPickers.end()) {
        FPickers.push_back(&picker);
        picker.FDependentes.push_back(this);
    }
    Avisar([](TkoObservadorTabela& o) { o.EstruturaAlterada(); });
}

TkoCampo& TkoTabela::Field(int indice) const
{
    if (indice < 0 || indice >= FieldCount()) {
        throw std::out_of_range("TkoTabela::Field");
    }
    return *FCampos[static_cast<std::size_t>(indice)];
}

TkoCampo* TkoTabela::FindField(std::string_view nome) const
{
    for (const auto& c : FCampos) {
        if (IgualSemCaixa(c->FNome, nome)) {
            return c.get();
        }
    }
    return nullptr;
}

TkoCampo& TkoTabela::FieldByName(std::string_view nome) const
{
    TkoCampo* c = FindField(nome);
    if (c == nullptr) {
        throw ETabela("Campo '" + std::string(nome) + "' não encontrado");
    }
    return *c;
}

// Rebuilds each cached display field's map from the picker's current rows. Null keys are skipped,
// and emplace keeps the first entry: picker keys 7 and 7 with results "A" and "B" leave 7 -> "A".
// Uncached fields and fields whose picker is gone are untouched.
void TkoTabela::CarregarCaches()
{
    for (auto& c : FCampos) {
        if (!c->FLookup || !c->FLookup->Cache || c->FLookup->Picker == nullptr) {
            continue;
        }
        TkoCampo::TLookup& l = *c->FLookup;
        const TkoTabela& p = *l.Picker;
        const TkoCampo& pChave = p.FieldByName(l.CampoChavePicker);
        const TkoCampo& pResultado = p.FieldByName(l.CampoResultado);
        l.Valores.clear();
        for (int r = 0; r < p.RecordCount(); ++r) {
            const TkoValor vp = pChave.ValorNaLinha(r);
            if (!Nulo(vp)) {
                l.Valores.emplace(pChave.TextoDe(vp, false), pResultado.TextoDe(pResultado.ValorNaLinha(r), false));
            }
        }
    }
}

// Opening an open table does nothing. Caches load before the state changes; the cursor starts at
// row 0, or -1 with no rows, with Bof set and Eof set only when empty.
void TkoTabela::Open()
{
    if (Active()) {
        return;
    }
    Avisar([](TkoObservadorTabela& o) { o.AntesDeReiniciar(); });
    CarregarCaches();
    FEstado = TEstadoTabela::etNavegando;
    FCursor = FLinhas.empty() ? -1 : 0;
    FBof = true;
    FEof = FLinhas.empty();
    Avisar([](TkoObservadorTabela& o) { o.TabelaReiniciada(); });
    Avisar([this](TkoObservadorTabela& o) { o.CursorMovido(FCursor); });
}

// The pending change is posted before the reset notices, so it is kept rather than lost with the
// state.
void TkoTabela::Close()
{
    if (!Active()) {
        return;
    }
    ConfirmarPendente();
    Avisar([](TkoObservadorTabela& o) { o.AntesDeReiniciar(); });
    FEstado = TEstadoTabela::etFechada;
    FCursor = -1;
    FBof = FEof = true;
    Avisar([](TkoObservadorTabela& o) { o.TabelaReiniciada(); });
}

// A pending change is dropped with FCopia, not posted. Dependents are told because every key they
// looked up is gone.
void TkoTabela::EmptyDataSet()
{
    ExigirAberta();
    Avisar([](TkoObservadorTabela& o) { o.AntesDeReiniciar(); });
    FEstado = TEstadoTabela::etNavegando;
    FCopia.clear();
    FLinhas.clear();
    FCursor = -1;
    FBof = FEof = true;
    Avisar([](TkoObservadorTabela& o) { o.TabelaReiniciada(); });
    Avisar([](TkoObservadorTabela& o) { o.CursorMovido(-1); });
    PickerAlterado();
}

void TkoTabela::ConfirmarPendente()
{
    if (FEstado == TEstadoTabela::etEditando || FEstado == TEstadoTabela::etInserindo) {
        Post();
    }
}

// Only real moves are announced. Callers that must announce a different row at the same index set
// FCursor to -1 first.
void TkoTabela::DefinirCursor(int linha)
{
    if (linha == FCursor) {
        return;
    }
    FCursor = linha;
    Avisar([linha](TkoObservadorTabela& o) { o.CursorMovido(linha); });
}

// Write access for field setters, allowed only while editing or inserting, when FCursor names a
// real row.
TkoValor& TkoTabela::Celula(int campo)
{
    if (FEstado != TEstadoTabela::etEditando && FEstado != TEstadoTabela::etInserindo) {
        throw std::logic_error("A tabela não está em edição nem em inclusão");
    }
    return FLinhas[static_cast<std::size_t>(FCursor)][static_cast<std::size_t>(campo)];
}

void TkoTabela::Alterou(int linha)
{
    Avisar([linha](TkoObservadorTabela& o) { o.LinhaAlterada(linha); });
}

// The new row's index is the old RecordCount: with 3 rows it becomes row 3, and the cursor moves
// there after the notices.
void TkoTabela::Append()
{
    ExigirAberta();
    ConfirmarPendente();
    const int linha = RecordCount();
    Avisar([linha](TkoObservadorTabela& o) { o.AntesDeInserirLinha(linha); });
    FLinhas.emplace_back(FCampos.size());
    FEstado = TEstadoTabela::etInserindo;
    Avisar([linha](TkoObservadorTabela& o) { o.LinhaInserida(linha); });
    FBof = FEof = false;
    DefinirCursor(linha);
}

void TkoTabela::Insert()
{
    ExigirAberta();
    ConfirmarPendente();
    // With no current row the new row goes first.
    const int linha = FCursor < 0 ? 0 : FCursor;
    Avisar([linha](TkoObservadorTabela& o) { o.AntesDeInserirLinha(linha); });
    FLinhas.emplace(FLinhas.begin() + linha, FCampos.size());
    FEstado = TEstadoTabela::etInserindo;
    Avisar([linha](TkoObservadorTabela& o) { o.LinhaInserida(linha); });
    FBof = FEof = false;
    // The old current row moved down; the new one takes its place.
    FCursor = -1;
    DefinirCursor(linha);
}

// An empty table appends instead. Otherwise the current row is copied into FCopia so Cancel can
// restore it.
void TkoTabela::Edit()
{
    ExigirAberta();
    if (FEstado == TEstadoTabela::etEditando || FEstado == TEstadoTabela::etInserindo) {
        return;
    }
    if (FLinhas.empty()) {
        Append();
        return;
    }
    FCopia = FLinhas[static_cast<std::size_t>(FCursor)];
    FEstado = TEstadoTabela::etEditando;
}

// Values were already written into the row, so posting only ends the mode, clears the copy and
// tells observers and dependents.
void TkoTabela::Post()
{
    if (FEstado != TEstadoTabela::etEditando && FEstado != TEstadoTabela::etInserindo) {
        return;
    }
    FEstado = TEstadoTabela::etNavegando;
    FCopia.clear();
    Alterou(FCursor);
    PickerAlterado();
}

// Does nothing while browsing. Cancelling an append on 3 rows removes row 3 and moves the cursor
// to min(3, 2) = 2.
void TkoTabela::Cancel()
{
    if (FEstado == TEstadoTabela::etEditando) {
        FLinhas[static_cast<std::size_t>(FCursor)] = std::move(FCopia);
        FCopia.clear();
        FEstado = TEstadoTabela::etNavegando;
        Alterou(FCursor);
    }
    else if (FEstado == TEstadoTabela::etInserindo) {
        FEstado = TEstadoTabela::etNavegando;
        const int linha = FCursor;
        Avisar([linha](TkoObservadorTabela& o) { o.AntesDeRemoverLinha(linha); });
        FLinhas.erase(FLinhas.begin() + linha);
        Avisar([linha](TkoObservadorTabela& o) { o.LinhaRemovida(linha); });
        // Forcing -1 makes DefinirCursor announce the move even when the index is unchanged, since
        // another row now sits there.
        FCursor = -1;
        DefinirCursor(std::min(linha, RecordCount() - 1));
        FBof = FEof = FLinhas.empty();
    }
}

// While inserting this only drops the new row. A pending edit is ended without restoring, since
// its row goes away.
void TkoTabela::Delete()
{
    ExigirAberta();
    if (FEstado == TEstadoTabela::etInserindo) {
        Cancel();
        PickerAlterado();
        return;
    }
    if (FLinhas.empty()) {
        throw ETabela("Não há registro para apagar");
    }
    FEstado = TEstadoTabela::etNavegando;
    FCopia.clear();
    const int linha = FCursor;
    // Taken before the erase. With 5 rows, deleting row 4 sets Eof; deleting row 2 leaves Eof
    // false, with the old row 3 now current at index 2.
    const bool eraUltima = linha == RecordCount() - 1;
    Avisar([linha](TkoObservadorTabela& o) { o.AntesDeRemoverLinha(linha); });
    FLinhas.erase(FLinhas.begin() + linha);
    Avisar([linha](TkoObservadorTabela& o) { o.LinhaRemovida(linha); });
    FCursor = -1;
    DefinirCursor(std::min(linha, RecordCount() - 1));
    // Deleting the last row ends a "while not Eof" walk that deletes as it goes.
    FEof = eraUltima || FLinhas.empty();
    FBof = FLinhas.empty();
    PickerAlterado();
}

// Bof is set even when there are rows.
void TkoTabela::First()
{
    ExigirAberta();
    ConfirmarPendente();
    DefinirCursor(FLinhas.empty() ? -1 : 0);
    FBof = true;
    FEof = FLinhas.empty();
}

// Eof is set while standing on the last row; with no rows the cursor becomes -1.
void TkoTabela::Last()
{
    ExigirAberta();
    ConfirmarPendente();
    DefinirCursor(RecordCount() - 1);
    FEof = true;
    FBof = FLinhas.empty();
}

// At the last row the cursor stays and only Eof turns true.
void TkoTabela::Next()
{
    ExigirAberta();
    ConfirmarPendente();
    if (FCursor + 1 < RecordCount()) {
        DefinirCursor(FCursor + 1);
        FBof = FEof = false;
    }
    else {
        FEof = true;
        FBof = FLinhas.empty();
    }
}

// At row 0 the cursor stays and only Bof turns true.
void TkoTabela::Prior()
{
    ExigirAberta();
    ConfirmarPendente();
    if (FCursor > 0) {
        DefinirCursor(FCursor - 1);
        FBof = FEof = false;
    }
    else {
        FBof = true;
        FEof = FLinhas.empty();
    }
}

// Out-of-range rows are clipped: on 4 rows MoveTo(10) goes to 3 and MoveTo(-2) to 0.
void TkoTabela::MoveTo(int linha)
{
    ExigirAberta();
    ConfirmarPendente();
    if (FLinhas.empty()) {
        FBof = FEof = true;
        return;
    }
    DefinirCursor(std::clamp(linha, 0, RecordCount() - 1));
    FBof = FEof = false;
}

// The field is found before posting, so an unknown name throws without ending a pending change.
// Rows are read through ValorNaLinha, so display and aggregate fields can be searched.
bool TkoTabela::Locate(std::string_view campo, const TkoValor& valor, bool semCaixa)
{
    ExigirAberta();
    const TkoCampo& c = FieldByName(campo);
    ConfirmarPendente();
    TkoValor alvo;
    const bool texto = c.Tipo() == TTipoCampo::tcTexto || c.Tipo() == TTipoCampo::tcMemo;
    if (texto && std::holds_alternative<std::string>(valor)) {
        alvo = valor; // uncut: a longer text must not match its first characters
    }
    else {
        try {
            alvo = c.Converter(valor);
        }
        catch (const ETabela&) {
            return false; // a value the field cannot hold matches no row
        }
    }
    const std::string* textoAlvo = std::get_if<std::string>(&alvo);
    for (int r = 0; r < RecordCount(); ++r) {
        const TkoValor v = c.ValorNaLinha(r);
        const std::string* texto = std::get_if<std::string>(&v);
        const bool igual =
            (semCaixa && texto != nullptr && textoAlvo != nullptr) ? IgualSemCaixa(*texto, *textoAlvo) : v == alvo;
        if (igual) {
            DefinirCursor(r);
            FBof = FEof = false;
            return true;
        }
    }
    return false;
}

TkoValor TkoTabela::ValorEm(int linha, int campo) const
{
    return Field(campo).ValorNaLinha(linha);
}

// Unlike ValorEm, the value comes back in display form.
std::string TkoTabela::TextoEm(int linha, int campo) const
{
    const TkoCampo& c = Field(campo);
    return c.TextoDe(c.ValorNaLinha(linha), true);
}

void TkoTabela::DisableControls()
{
    ++FDesligados;
}

// An unbalanced call is ignored. Only when the count returns to zero and a notice was lost are a
// reset pair and the current cursor sent; otherwise nothing is sent.
void TkoTabela::EnableControls()
{
    if (FDesligados == 0) {
        return;
    }
    if (--FDesligados > 0 || !FPerdeuAvisos) {
        return;
    }
    FPerdeuAvisos = false;
    Avisar([](TkoObservadorTabela& o) { o.AntesDeReiniciar(); });
    Avisar([](TkoObservadorTabela& o) { o.TabelaReiniciada(); });
    Avisar([this](TkoObservadorTabela& o) { o.CursorMovido(FCursor); });
}

// Null and repeated registrations are ignored, so each observer hears each notice once.
void TkoTabela::AdicionarObservador(TkoObservadorTabela* observador)
{
    if (observador != nullptr &&
        std::find(FObservadores.begin(), FObservadores.end(), observador) == FObservadores.end()) {
        FObservadores.push_back(observador);
    }
}

void TkoTabela::RemoverObservador(TkoObservadorTabela* observador)
{
    std::erase(FObservadores, observador);
}

} // namespace tecoro
