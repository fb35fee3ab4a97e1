// The dialog itself: its frame, its properties, showing it and closing it.
#include "forms/TFrmInspector.h"

#include "domain/TkoAvisos.h"
#include "domain/TkoExcecao.h"
#include "domain/TkoRelogio.h"
#include "domain/TkoUtil.h"
#include "forms/TFrmInspectorInterno.h"
#include "forms/TkoModeloTabela.h"
#include "forms/TkoTituloJanela.h"

#include <QApplication>
#include <QBuffer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSplitter>
#include <QTextEdit>

namespace tecoro {

using namespace inspector;

// Writes the picture as JPEG into an in-memory buffer and hands back the raw bytes; the string may
// contain zero bytes.
std::string ImagemParaTexto(const QImage& imagem)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    imagem.save(&buffer, "JPG");
    return bytes.toStdString();
}

QImage TextoParaImagem(const std::string& bytes)
{
    QImage imagem;
    // The format is detected from the bytes; empty or unreadable bytes leave a null QImage.
    imagem.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
    return imagem;
}

TFrmInspector::TFrmInspector(QWidget* parent) : QDialog(parent), FCorTitulo(0x05, 0x03, 0x34)
{
    setObjectName("FrmInspector");
    setFont(Verdana(8));
    setModal(true);
    FBarraTitulo = new QLabel(this);
    FBarraTitulo->setObjectName("BarraTitulo");
    FBarraTitulo->setFont(Verdana(9, true));
    FLbAjuda = new QLabel("F1-Ajuda", FBarraTitulo);
    FLbAjuda->setObjectName("LbAjuda");
    FLbAjuda->setFont(Verdana(8, true));
    // Applies the starting colour so the title bar and the help label share one palette from the
    // start.
    SetCorTitulo(FCorTitulo);

    FRolagem = new QScrollArea(this);
    FRolagem->setObjectName("Rolagem");
    FRolagem->setFocusPolicy(Qt::NoFocus);
    // Not resizable: Dispor and AjustarAltura set the panel's size themselves.
    FRolagem->setWidgetResizable(false);
    FPainel = new QWidget;
    FPainel->setObjectName("PainelLinhas");
    FDivisor = new QSplitter(Qt::Horizontal, FPainel);
    FDivisor->setObjectName("Divisor");
    FDivisor->setChildrenCollapsible(false);
    FColTitulos = new QWidget;
    FColTitulos->setObjectName("ColunaTitulos");
    FColEditores = new QWidget;
    FColEditores->setObjectName("ColunaEditores");
    FDivisor->addWidget(FColTitulos);
    FDivisor->addWidget(FColEditores);
    // Both columns are watched by this dialog's eventFilter.
    FColEditores->installEventFilter(this);
    FColTitulos->installEventFilter(this);
    FRolagem->setWidget(FPainel);

    FLinhaAjuda = new QLabel(this);
    FLinhaAjuda->setObjectName("LinhaAjuda");
    FLinhaAjuda->setFont(Verdana(8, true));
    Fundo(FLinhaAjuda, Qt::white);
    FBtOK = new QPushButton("&OK [F9]", this);
    FBtOK->setObjectName("BtOK");
    // Without auto-default, Enter in an editor does not press OK through QDialog's default-button
    // handling.
    FBtOK->setAutoDefault(false);
    FBtOK->installEventFilter(this);
    FBtCancelar = new QPushButton("&Cancelar [ESC]", this);
    FBtCancelar->setObjectName("BtCancelar");
    FBtCancelar->setAutoDefault(false);
    connect(FBtOK, &QPushButton::clicked, this, [this] { Confirmar(); });
    connect(FBtCancelar, &QPushButton::clicked, this, &TFrmInspector::reject);

    // F1, F3 and F9 start disabled and are kept in FAtalhos; exec enables them only while the
    // dialog runs modally. Only F9 is connected here, to Confirmar.
    const QKeySequence teclas[] = {Qt::Key_F1, Qt::Key_F3, Qt::Key_F9};
    for (const QKeySequence& t : teclas) {
        auto* atalho = new QShortcut(t, this);
        atalho->setContext(Qt::WindowShortcut);
        atalho->setEnabled(false);
        if (t == QKeySequence(Qt::Key_F9)) {
            connect(atalho, &QShortcut::activated, this, [this] { Confirmar(); });
        }
        FAtalhos.push_back(atalho);
    }
    // Ctrl+D puts the current date-time in the focused row's column; it does nothing when CtrlD is
    // off, the focus is not on a row editor, or the field is read-only.
    auto* agora = new QShortcut(QKeySequence("Ctrl+D"), this);
    connect(agora, &QShortcut::activated, this, [this] {
        TLinha* l = LinhaDoEditor(QApplication::focusWidget());
        if (!CtrlD || l == nullptr || l->Campo->Leitura) {
            return;
        }
        TkoCampo& coluna = Coluna(*l->Campo);
        const TkoValor anterior = coluna.Valor();
        try {
            // Text and memo columns get the date-time as text, for example 05/03/2024 14:07:09;
            // every other kind gets it as a date-time value.
            if (coluna.Tipo() == TTipoCampo::tcTexto || coluna.Tipo() == TTipoCampo::tcMemo) {
                coluna.SetAsString(Agora().Formatar("dd/mm/yyyy hh:nn:ss"));
            }
            else {
                coluna.SetAsDataHora(Agora());
            }
        }
        catch (const ETecoro&) {
            // A value the column refuses leaves it unchanged, and no change check runs.
            return;
        }
        // The previous value goes to Verificar so it can be put back when the field's check
        // refuses the change.
        Verificar(*l, anterior);
    });
    resize(largura, 200);
}

TFrmInspector::~TFrmInspector()
{
    // Stops the table from notifying this dialog while its members are torn down.
    if (FDataSet) {
        FDataSet->RemoverObservador(this);
    }
    // The editors observe the table: they go before it, without this filter watching them go.
    for (auto& l : FLinhas) {
        l->Editor->removeEventFilter(this);
        if (auto* combo = qobject_cast<QComboBox*>(l->Editor); combo != nullptr && combo->lineEdit() != nullptr) {
            combo->lineEdit()->removeEventFilter(this);
        }
    }
    FColEditores->removeEventFilter(this);
    FColTitulos->removeEventFilter(this);
    // Rows go first, then the scroll area is deleted here with the panel and every editor inside
    // it, while FDataSet still exists; the members are destroyed only after this body.
    FLinhas.clear();
    delete FRolagem;
    FRolagem = nullptr;
}

void TFrmInspector::SetTitulo(const QString& titulo)
{
    FTitulo = titulo;
    setWindowTitle(TituloJanela(titulo));
    FBarraTitulo->setText(" " + titulo);
}

void TFrmInspector::SetCorTitulo(const QColor& cor)
{
    FCorTitulo = cor;
    QPalette p = FBarraTitulo->palette();
    p.setColor(QPalette::Window, cor);
    p.setColor(QPalette::WindowText, Qt::white);
    FBarraTitulo->setPalette(p);
    FBarraTitulo->setAutoFillBackground(true);
    FLbAjuda->setPalette(p);
}

QString TFrmInspector::TextoLateral()
{
    // Once the rows are built the side text no longer changes; reading or setting it then only
    // shows a notice.
    if (FIniciado) {
        Avisar("Desenvolver");
        return {};
    }
    return FTextoLateral;
}

void TFrmInspector::SetTextoLateral(const QString& texto)
{
    if (FIniciado) {
        Avisar("Desenvolver");
        return;
    }
    FTextoLateral = texto;
    // AjustarAltura adds this width to the window, and Construir creates the side box only when
    // the text is not empty.
    FLarguraLateral = 250;
}

TCampo* TFrmInspector::AdicionarBanda(const std::string& nome, const std::string& titulo)
{
    TCampo* c = Campos.Add();
    c->Nome = nome;
    c->Titulo = titulo;
    // The kind alone marks it as a heading: CriarTabela gives it no column and CriarLinhas opens a
    // new band at it.
    c->IntTipo = TIntTipo::IntBanda;
    return c;
}

TkoCampo& TFrmInspector::Coluna(const TCampo& campo) const
{
    // Needs the table, which exists only after the first show built it.
    return FDataSet->FieldByName(campo.Nome);
}

TFrmInspector::TLinha* TFrmInspector::LinhaDoEditor(QObject* objeto)
{
    for (auto& l : FLinhas) {
        // Extra rows are skipped. An editable combo's inner line edit also maps to its row,
        // because focus and keys land there.
        if (l->Extra) {
            continue;
        }
        if (l->Editor == objeto) {
            return l.get();
        }
        if (auto* combo = qobject_cast<QComboBox*>(l->Editor); combo != nullptr && combo->lineEdit() == objeto) {
            return l.get();
        }
    }
    return nullptr;
}

TFrmInspector::TLinha* TFrmInspector::LinhaDoCampo(const std::string& nome)
{
    for (auto& l : FLinhas) {
        // Matches the name without regard to case; the first non-extra row wins.
        if (!l->Extra && IgualSemCaixa(l->Campo->Nome, nome)) {
            return l.get();
        }
    }
    return nullptr;
}

void TFrmInspector::Leitura(const std::string& nome, bool flag)
{
    TCampo* c = Campos.FieldByName(nome);
    if (c == nullptr) {
        return;
    }
    // The flag is stored on the description, so rows built later start with it; a row that already
    // exists is restyled at once.
    c->Leitura = flag;
    if (TLinha* l = LinhaDoCampo(nome)) {
        AplicarLeitura(*l);
    }
}

void TFrmInspector::Caixa(const std::string& nome, TCaixa caixa)
{
    TCampo* c = Campos.FieldByName(nome);
    if (c == nullptr) {
        return;
    }
    c->Caixa = caixa;
    if (TLinha* l = LinhaDoCampo(nome)) {
        // Only text-box rows take the case; combos and checkboxes keep theirs.
        if (auto* e = qobject_cast<TkoEditCampo*>(l->Editor)) {
            e->SetCaixa(caixa == TCaixa::ecUpperCase   ? TkoValidadorCaixa::TCaixaTexto::Maiusculas
                        : caixa == TCaixa::ecLowerCase ? TkoValidadorCaixa::TCaixaTexto::Minusculas
                                                       : TkoValidadorCaixa::TCaixaTexto::Normal);
        }
    }
}

void TFrmInspector::LinhaAlterada(int /*linha*/)
{
    // Change notices that arrive while FAtualizando is set are ignored, so they do not start
    // another refresh.
    if (!FAtualizando) {
        AtualizarEditores();
    }
}

void TFrmInspector::TabelaReiniciada()
{
    AtualizarEditores();
}

int TFrmInspector::exec()
{
    // Building may throw; the catch restores the cursor before rethrowing, so it does not stay
    // busy.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    QWidget* foco = nullptr;
    try {
        if (!FIniciado) {
            Construir();
            foco = FocoInicial();
        }
        else {
            // On later shows the focus goes to the first editable row, or to OK when there is no
            // such row.
            for (const auto& l : FLinhas) {
                if (!l->Extra && !l->Campo->Leitura) {
                    foco = l->Editor;
                    break;
                }
            }
            if (foco == nullptr) {
                foco = FBtOK;
            }
        }
    }
    catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    // The side box, created by Construir, needs showing only the first time.
    if (!FIniciado && FLateral != nullptr) {
        FLateral->show();
    }
    AjustarAltura();
    FIniciado = true;
    // With BandaFlex every band starts collapsed on each show, and none counts as the open one.
    if (BandaFlex) {
        for (auto& b : FBandas) {
            AlternarBanda(*b, false);
        }
        FBandaAberta = nullptr;
    }
    QApplication::restoreOverrideCursor();
    // The table enters edit mode and the editors are refreshed before the Cancel snapshot and each
    // row's ValorAoEntrar are taken, so both hold what the operator sees on entry.
    FDataSet->Edit();
    AtualizarEditores();
    FCancelando = false;
    FRecusaPendente = false;
    GuardarValores();
    for (auto& l : FLinhas) {
        if (!l->Extra) {
            l->ValorAoEntrar = Coluna(*l->Campo).Valor();
        }
    }
    // A collapsed band is opened when it holds the row that gets the focus.
    if (TLinha* l = LinhaDoEditor(foco); l != nullptr && !l->Banda->Aberta) {
        AlternarBanda(*l->Banda, true);
    }
    foco->setFocus();
    AtivarAtalhos();
    // The shortcuts work only while the dialog runs modally.
    const int r = QDialog::exec();
    DesativarAtalhos();
    return r;
}

void TFrmInspector::reject()
{
    // Nothing is checked on the way out, and the answers go back to what they were when the dialog was shown.
    FCancelando = true;
    // A pending edit is posted first; after closing, RestaurarValores puts back what
    // GuardarValores kept.
    if (FDataSet && FDataSet->State() != TEstadoTabela::etNavegando) {
        FDataSet->Post();
    }
    QDialog::reject();
    RestaurarValores();
}

} // namespace tecoro
