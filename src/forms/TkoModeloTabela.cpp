/*
 * Connects TkoTabela to Qt widgets through two observers. TkoModeloTabela exposes the table's
 * visible fields as model columns and turns the table's row and reset notifications into Qt's
 * begin/end signals. TkoEditCampo binds a line edit to one field: typed text is written back
 * through Gravar, and each notification calls Atualizar to refresh the box. ConverterMascara
 * translates field edit masks into Qt input masks, and Literais with TextoParaCampo turn the
 * masked display back into field text.
 */
#include "forms/TkoModeloTabela.h"

namespace tecoro {

namespace {

bool Numerico(TTipoCampo t)
{
    return t == TTipoCampo::tcInteiro || t == TTipoCampo::tcDecimal || t == TTipoCampo::tcReal;
}

// Characters that Qt's input masks read as commands; as literals they need a backslash.
const QString kMetaQt = "AaNnXx90Dd#HhBb><!\\[]{}";

} // namespace

TkoModeloTabela::TkoModeloTabela(TkoTabela& tabela, QObject* parent) : QAbstractTableModel(parent), FTabela(&tabela)
{
    MapearColunas();
    FTabela->AdicionarObservador(this);
}

TkoModeloTabela::~TkoModeloTabela()
{
    if (FTabela != nullptr) {
        FTabela->RemoverObservador(this);
    }
}

// FColunas maps model column to field index, visible fields only; e.g. fields 0 shown, 1 hidden, 2
// shown give {0, 2}, so model column 1 is field 2.
void TkoModeloTabela::MapearColunas()
{
    FColunas.clear();
    if (FTabela == nullptr) {
        return;
    }
    for (int i = 0; i < FTabela->FieldCount(); ++i) {
        if (FTabela->Field(i).Visible()) {
            FColunas.push_back(i);
        }
    }
}

TkoCampo& TkoModeloTabela::CampoDaColuna(int coluna) const
{
    return FTabela->Field(FColunas.at(static_cast<std::size_t>(coluna)));
}

// Returns -1 for a name the table lacks, for a hidden field, and when detached.
int TkoModeloTabela::ColunaDoCampo(std::string_view nome) const
{
    TkoCampo* c = FTabela != nullptr ? FTabela->FindField(nome) : nullptr;
    if (c == nullptr) {
        return -1;
    }
    for (std::size_t i = 0; i < FColunas.size(); ++i) {
        if (FColunas[i] == c->Indice()) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int TkoModeloTabela::rowCount(const QModelIndex& parent) const
{
    // An inactive or detached table shows no rows, which every later bounds check relies on.
    return parent.isValid() || FTabela == nullptr || !FTabela->Active() ? 0 : FTabela->RecordCount();
}

int TkoModeloTabela::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(FColunas.size());
}

QVariant TkoModeloTabela::data(const QModelIndex& index, int role) const
{
    // Rows at or past rowCount answer nothing, covering indexes kept by a view after the table
    // shrank.
    if (!index.isValid() || FTabela == nullptr || index.row() >= rowCount()) {
        return {};
    }
    const int campo = FColunas.at(static_cast<std::size_t>(index.column()));
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(FTabela->TextoEm(index.row(), campo));
    case Qt::EditRole: {
        const TkoValor v = FTabela->ValorEm(index.row(), campo);
        // A null value (monostate) edits as an empty string, whatever TextoEm displays for it.
        if (std::holds_alternative<std::monostate>(v)) {
            return QString();
        }
        return QString::fromStdString(FTabela->TextoEm(index.row(), campo));
    }
    case Qt::TextAlignmentRole:
        return Numerico(FTabela->Field(campo).Tipo()) ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                      : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant TkoModeloTabela::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) {
        return {};
    }
    if (orientation == Qt::Vertical) {
        // Row headers are 1-based row numbers.
        return section + 1;
    }
    if (section < 0 || section >= columnCount()) {
        return {};
    }
    return QString::fromStdString(CampoDaColuna(section).DisplayLabel());
}

Qt::ItemFlags TkoModeloTabela::flags(const QModelIndex& index) const
{
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!CampoDaColuna(index.column()).ReadOnly()) {
        f |= Qt::ItemIsEditable;
    }
    return f;
}

bool TkoModeloTabela::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Going through flags means read-only fields refuse edits here as well as in the view.
    if (role != Qt::EditRole || !index.isValid() || FTabela == nullptr || !(flags(index) & Qt::ItemIsEditable)) {
        return false;
    }
    // The write moves to the row, edits, sets and posts; an ETecoro rolls it back with Cancel and
    // returns false so the view keeps the old value. Other exception types are not caught here.
    FTabela->MoveTo(index.row());
    FTabela->Edit();
    try {
        CampoDaColuna(index.column()).SetAsString(value.toString().toStdString());
        FTabela->Post();
    }
    catch (const ETecoro&) {
        FTabela->Cancel();
        return false;
    }
    return true;
}

// Insert and remove notifications come in pairs from the table, before and after the change,
// matching Qt's rule that begin and end calls bracket each row change.
void TkoModeloTabela::AntesDeInserirLinha(int linha)
{
    beginInsertRows({}, linha, linha);
}

void TkoModeloTabela::LinhaInserida(int /*linha*/)
{
    endInsertRows();
}

void TkoModeloTabela::AntesDeRemoverLinha(int linha)
{
    beginRemoveRows({}, linha, linha);
}

void TkoModeloTabela::LinhaRemovida(int /*linha*/)
{
    endRemoveRows();
}

void TkoModeloTabela::LinhaAlterada(int linha)
{
    if (linha >= 0 && linha < rowCount() && columnCount() > 0) {
        emit dataChanged(index(linha, 0), index(linha, columnCount() - 1));
    }
}

void TkoModeloTabela::CursorMovido(int linha)
{
    emit LinhaAtualMudou(linha);
}

void TkoModeloTabela::AntesDeReiniciar()
{
    // FReiniciando lets only one reset be open: a repeated AntesDeReiniciar does not begin a
    // second one, and TabelaReiniciada closes only a reset that was opened.
    if (!FReiniciando) {
        FReiniciando = true;
        beginResetModel();
    }
}

void TkoModeloTabela::TabelaReiniciada()
{
    if (FReiniciando) {
        // Columns are remapped inside the reset, while views are told not to read the model.
        MapearColunas();
        FReiniciando = false;
        endResetModel();
    }
}

// A structure change may alter which fields are visible, so columns are rebuilt inside a full
// reset.
void TkoModeloTabela::EstruturaAlterada()
{
    beginResetModel();
    MapearColunas();
    endResetModel();
}

// A display change repaints every cell without changing the row or column count.
void TkoModeloTabela::ExibicaoAlterada()
{
    if (rowCount() > 0 && columnCount() > 0) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
}

void TkoModeloTabela::TabelaDestruida()
{
    beginResetModel();
    // Once detached the model reports zero rows and columns, so CampoDaColuna is never reached
    // through a valid index.
    FTabela = nullptr;
    FColunas.clear();
    endResetModel();
}

// Only changes letter case; every input is accepted, so it never blocks typing.
QValidator::State TkoValidadorCaixa::validate(QString& input, int& /*pos*/) const
{
    if (FCaixa == TCaixaTexto::Maiusculas) {
        input = input.toUpper();
    }
    else if (FCaixa == TCaixaTexto::Minusculas) {
        input = input.toLower();
    }
    return Acceptable;
}

// Converts a "pattern;save-literals;blank" mask to Qt syntax; e.g. "!(999)000-0000;0;_" drops '!',
// turns 9 into 0 and 0 into 9, and gives "(000)999-9999;_" with SalvarLiterais false and Branco
// '_'.
TMascaraQt ConverterMascara(const QString& mascara)
{
    TMascaraQt r;
    if (mascara.isEmpty()) {
        return r;
    }
    const QStringList partes = mascara.split(u';');
    const QString m = partes[0];
    if (partes.size() > 1) {
        // Any second part other than "0", an empty one included, keeps literals in the stored
        // value.
        r.SalvarLiterais = partes[1].trimmed() != "0";
    }
    if (partes.size() > 2 && !partes[2].isEmpty()) {
        r.Branco = partes[2][0];
    }
    QString q;
    for (qsizetype i = 0; i < m.size(); ++i) {
        const QChar c = m[i];
        switch (c.unicode()) {
        case u'!':
            break; // leading blanks are trimmed anyway
        case u'>':
            q += u'>';
            break;
        case u'<':
            // The pair "<>" becomes Qt's '!', which switches case conversion off.
            if (i + 1 < m.size() && m[i + 1] == u'>') {
                q += u'!';
                ++i;
            }
            else {
                q += u'<';
            }
            break;
        case u'\\':
            // An escaped character stays literal; the backslash is written again only when Qt
            // would read that character as a command. A trailing backslash is dropped.
            if (i + 1 < m.size()) {
                ++i;
                if (kMetaQt.contains(m[i])) {
                    q += u'\\';
                }
                q += m[i];
            }
            break;
        // Upper-case source letters and 0 are required, lower-case letters and 9 optional, mapped
        // to Qt's required and optional letter, letter-or-digit, any-character and digit codes.
        case u'L':
            q += u'A';
            break;
        case u'l':
            q += u'a';
            break;
        case u'A':
            q += u'N';
            break;
        case u'a':
            q += u'n';
            break;
        case u'C':
            q += u'X';
            break;
        case u'c':
            q += u'x';
            break;
        case u'0':
            q += u'9';
            break;
        case u'9':
            q += u'0';
            break;
        case u'#':
            q += u'#';
            break;
        default:
            // Other characters are literals, escaped when Qt would otherwise read them as
            // commands.
            if (kMetaQt.contains(c)) {
                q += u'\\';
            }
            q += c;
        }
    }
    // The blank character follows Qt's ';' separator.
    r.Mascara = q + u';' + r.Branco;
    return r;
}

namespace {

// Positions of the mask's fixed characters in the shown text.
QList<bool> Literais(const QString& mascaraQt)
{
    // One entry per displayed character; case markers take no position, and an escaped character
    // counts as literal. E.g. "99/99" gives false, false, true, false, false.
    QList<bool> r;
    const QString m = mascaraQt.section(u';', 0, 0);
    for (qsizetype i = 0; i < m.size(); ++i) {
        const QChar c = m[i];
        if (c == u'>' || c == u'<' || c == u'!') {
            continue;
        }
        if (c == u'\\') {
            ++i;
            r << true;
            continue;
        }
        r << !QString("AaNnXx90Dd#HhBb").contains(c);
    }
    return r;
}

} // namespace

TkoEditCampo::TkoEditCampo(TkoTabela& tabela, const std::string& campo, QWidget* parent)
    : QLineEdit(parent), FTabela(&tabela), FCampo(&tabela.FieldByName(campo))
{
    setObjectName(QString::fromStdString(FCampo->FieldName()));
    FMascara = ConverterMascara(QString::fromStdString(FCampo->EditMask()));
    // A mask takes precedence: the length limit applies only to text fields without one.
    if (!FMascara.Mascara.isEmpty()) {
        setInputMask(FMascara.Mascara);
    }
    else if (FCampo->Tipo() == TTipoCampo::tcTexto && FCampo->Size() > 0) {
        setMaxLength(FCampo->Size());
    }
    setReadOnly(FCampo->ReadOnly());
    // Only editable two-decimal fields get money handling; everything else uses the plain text
    // path.
    FMoeda = FCampo->Tipo() == TTipoCampo::tcDecimal && FCampo->Decimais() == 2 && !FCampo->ReadOnly();
    if (FMoeda) {
        PrepararMoeda();
    }
    FTabela->AdicionarObservador(this);
    // textEdited fires only on operator changes, so setText from Atualizar does not write back.
    connect(this, &QLineEdit::textEdited, this, [this] { Gravar(); });
    connect(this, &QLineEdit::editingFinished, this, [this] {
        // Only what the operator typed goes back: a shown value is never rewritten in the box's letter case.
        if (FCampo != nullptr && !isReadOnly() && isModified() && !Gravar()) {
            emit ValorRecusado(
                QString("Valor inválido para o campo %1").arg(QString::fromStdString(FCampo->DisplayLabel())));
        }
    });
    Atualizar();
}

TkoEditCampo::~TkoEditCampo()
{
    if (FTabela != nullptr) {
        FTabela->RemoverObservador(this);
    }
}

void TkoEditCampo::SetCaixa(TkoValidadorCaixa::TCaixaTexto caixa)
{
    // The old validator is deleted only after the new one is in place, so the box never holds a
    // deleted validator.
    auto* anterior = validator();
    setValidator(new TkoValidadorCaixa(caixa, this));
    delete anterior;
}

// E.g. Qt mask "99/99;_" showing "12/__": '/' is dropped as a literal and the blanks become
// spaces, giving "12"; with FBrancoComoZero the result is "1200".
QString TkoEditCampo::TextoParaCampo() const
{
    if (FMascara.Mascara.isEmpty()) {
        return text();
    }
    const QString mostrado = displayText();
    const QList<bool> literais = Literais(FMascara.Mascara);
    QString r;
    bool vazio = true;
    for (qsizetype i = 0; i < mostrado.size(); ++i) {
        const bool literal = i < literais.size() && literais[i];
        QChar c = mostrado[i];
        if (!literal) {
            if (c == FMascara.Branco || c == u' ') {
                c = FBrancoComoZero ? u'0' : u' ';
            }
            else {
                vazio = false;
            }
        }
        if (!literal || FMascara.SalvarLiterais) {
            r += c;
        }
    }
    // A mask with nothing typed into it is an empty value, not a text of separators.
    return vazio ? QString() : r.trimmed();
}

bool TkoEditCampo::Gravar()
{
    if (FCampo == nullptr || FCampo->ReadOnly()) {
        return false;
    }
    if (FMoeda) {
        return GravarMoeda();
    }
    // While FAtualizando is set, Atualizar returns early, so a notification caused by this write
    // cannot rewrite the box being typed in.
    FAtualizando = true;
    bool ok = true;
    try {
        // Only browsing is switched to edit; the record is not posted here.
        if (FTabela->State() == TEstadoTabela::etNavegando) {
            FTabela->Edit();
        }
        FCampo->SetAsString(TextoParaCampo().toStdString());
    }
    catch (const ETecoro&) {
        ok = false;
    }
    FAtualizando = false;
    return ok;
}

void TkoEditCampo::Atualizar()
{
    if (FAtualizando) {
        return;
    }
    if (FCampo == nullptr) {
        setText({});
        return;
    }
    if (FMoeda) {
        AtualizarMoeda();
        return;
    }
    // Lookup fields show their display text, others their stored text.
    const std::string texto = FCampo->Lookup() ? FCampo->DisplayText() : FCampo->AsString();
    const QString novo = QString::fromStdString(texto);
    // Comparing with TextoParaCampo avoids resetting a box whose masked text already means this
    // value, which would move the cursor.
    if (novo != TextoParaCampo()) {
        setText(novo);
        if (!hasFocus()) {
            setCursorPosition(0); // a box not being typed in shows where its text starts
        }
    }
}

void TkoEditCampo::LinhaAlterada(int linha)
{
    // Changes to other rows do not concern this box.
    if (FTabela != nullptr && linha == FTabela->Linha()) {
        Atualizar();
    }
}

void TkoEditCampo::CursorMovido(int /*linha*/)
{
    Atualizar();
}

void TkoEditCampo::TabelaReiniciada()
{
    Atualizar();
}

void TkoEditCampo::TabelaDestruida()
{
    // Detached: the box goes empty and read-only, and clearing FMoeda turns off the money paths
    // that use FCampo.
    FTabela = nullptr;
    FCampo = nullptr;
    FMoeda = false;
    setReadOnly(true);
    setText({});
}

} // namespace tecoro
