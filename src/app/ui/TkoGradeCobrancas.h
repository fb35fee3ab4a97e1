// The main window's grid of charges: the colours of its rows, its row numbers' header, its columns and the texts
// whose widths it is sized for. Window thread only.
#pragma once

#include "app/ui/TkoAparenciaPIX.h"
#include "domain/TkoAmbiente.h"
#include "domain/TkoDevolucao.h"
#include "domain/TkoMeioPgto.h"
#include "domain/TkoTabela.h"
#include "domain/TkoTransacao.h"
#include "forms/TkoModeloTabela.h"

#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QStringList>

#include <cstdint>
#include <map>
#include <string>

namespace tecoro {

// Colours every cell by its row's status, as the counter reads them at a glance. A received row with refunds
// shows their situation instead: the row stays received in the store, the refunds are its own table's.
class TkoCoresPorStatus : public QIdentityProxyModel
{
public:
    TkoCoresPorStatus(TkoTabela& tabela, const std::map<std::string, TkoResumoDevolucoes>& devolucoes, QObject* pai)
        : QIdentityProxyModel(pai), FTabela(tabela), FDevolucoes(devolucoes)
    {
        FCampoStatus = tabela.FieldByName("status").Indice();
        FCampoPK = tabela.FieldByName("pk").Indice();
        FCampoAmbiente = tabela.FieldByName("ambiente").Indice();
    }

    QVariant data(const QModelIndex& indice, int papel) const override
    {
        if (papel == Qt::BackgroundRole) {
            const std::int64_t status = Status(indice.row());
            if (const TkoResumoDevolucoes* r = Devolucao(indice.row()); status == kStatusRecebido && r != nullptr) {
                return CorDaSituacao(*r);
            }
            if (status == kStatusPendente) {
                return aparencia::kAmarelo;
            }
            if (status == kStatusContingencia) {
                return CorDaContingencia();
            }
            if (status == kStatusRecebido) {
                return aparencia::kVerde;
            }
            if (status == 0) {
                return QColor(Qt::white);
            }
            if (status == kStatusNaoConfirmado) {
                return aparencia::kCinza;
            }
            return aparencia::kVermelho;
        }
        if (papel == Qt::ForegroundRole) {
            return QColor(Qt::black);
        }
        // A test charge says so on its own row, in words, wherever the operator looks.
        if (Homologacao(indice.row())) {
            if (papel == Qt::DisplayRole && EhColuna(indice.column(), "comentario")) {
                return QString::fromUtf8(kMarcaHomologacao.data(), static_cast<qsizetype>(kMarcaHomologacao.size())) +
                       QStringLiteral(" · ") + QIdentityProxyModel::data(indice, papel).toString();
            }
            if (papel == Qt::ToolTipRole && !EhColuna(indice.column(), "status_int")) {
                return QString::fromUtf8(kMarcaHomologacao.data(), static_cast<qsizetype>(kMarcaHomologacao.size()));
            }
            if (papel == Qt::FontRole) {
                QFont f = QIdentityProxyModel::data(indice, papel).value<QFont>();
                f.setItalic(true);
                return f;
            }
        }
        // The grid marks it "Contingência" in the status column's width; the tip and the banner say it waits.
        if (papel == Qt::ToolTipRole && EhColunaStatus(indice.column()) &&
            Status(indice.row()) == kStatusContingencia) {
            return QString::fromUtf8(kTextoContingenciaAguardando);
        }
        if ((papel == Qt::DisplayRole || papel == Qt::ToolTipRole) && EhColunaStatus(indice.column()) &&
            Status(indice.row()) == kStatusRecebido) {
            if (const TkoResumoDevolucoes* r = Devolucao(indice.row())) {
                return papel == Qt::DisplayRole ? TextoSituacao(*r) : TextoBannerDevolucao(*r);
            }
        }
        if (papel == Qt::ToolTipRole) {
            // A text the column is too narrow for is elided on screen; the pointer shows it whole.
            return QIdentityProxyModel::data(indice, Qt::DisplayRole);
        }
        return QIdentityProxyModel::data(indice, papel);
    }

private:
    std::int64_t Status(int linha) const
    {
        const auto v = FTabela.ValorEm(linha, FCampoStatus);
        const std::int64_t* s = std::get_if<std::int64_t>(&v);
        return s != nullptr ? *s : 0;
    }

    const TkoResumoDevolucoes* Devolucao(int linha) const
    {
        if (FDevolucoes.empty()) {
            return nullptr;
        }
        const auto v = FTabela.ValorEm(linha, FCampoPK);
        const std::string* pk = std::get_if<std::string>(&v);
        if (pk == nullptr) {
            return nullptr;
        }
        const auto achado = FDevolucoes.find(*pk);
        return achado == FDevolucoes.end() ? nullptr : &achado->second;
    }

    bool EhColunaStatus(int coluna) const { return EhColuna(coluna, "status_int"); }

    bool EhColuna(int coluna, const char* campo) const
    {
        const auto* modelo = static_cast<const TkoModeloTabela*>(sourceModel());
        return modelo != nullptr && coluna == modelo->ColunaDoCampo(campo);
    }

    bool Homologacao(int linha) const
    {
        const auto v = FTabela.ValorEm(linha, FCampoAmbiente);
        const std::int64_t* a = std::get_if<std::int64_t>(&v);
        return a != nullptr && EmHomologacao(static_cast<int>(*a));
    }

    TkoTabela& FTabela;
    const std::map<std::string, TkoResumoDevolucoes>& FDevolucoes;
    int FCampoStatus = 0;
    int FCampoPK = 0;
    int FCampoAmbiente = 0;
};

// The row numbers' header, whose width AjustarLargurasGrid fixes for the largest number the grid shows: it
// does not measure the number of every row (twice, before the first frame) for a width it will not take.
class TkoCabecalhoLinhas : public QHeaderView
{
public:
    explicit TkoCabecalhoLinhas(QWidget* pai) : QHeaderView(Qt::Vertical, pai)
    {
        // As the table's own row header.
        setSectionsClickable(true);
        setHighlightSections(true);
    }

    QSize sizeHint() const override
    {
        if (minimumWidth() > 0 && minimumWidth() == maximumWidth()) {
            return {minimumWidth(), defaultSectionSize()};
        }
        return QHeaderView::sizeHint();
    }
};

struct TColunaGrid
{
    const char* Campo;
    const char* Titulo;
    int Largura;
};

inline constexpr TColunaGrid kColunas[] = {{"codmeio_int", "Meio Pgto.", 107},
                                           {"datahora", "Data/Hora", 120},
                                           {"valor", "Valor", 69},
                                           {"comentario", "Comentario", 307},
                                           {"status_int", "Status", 119}};

// The payment methods' names the grid shows whole: the stored ones and the demonstration's, the longest cut
// where a long name would take the comment's room (it is elided, whole in the tooltip).
inline QStringList NomesDosMeios(const TkoMeios& meios)
{
    constexpr int kMaiorNome = 18;
    QStringList nomes{QStringLiteral("Demonstração")};
    for (const auto& meio : meios) {
        nomes << QString::fromStdString(meio->Descricao).left(kMaiorNome);
    }
    return nomes;
}

// Every text the status column shows: a charge's status or what its refunds came to.
inline QStringList TextosDeStatus()
{
    QStringList textos;
    auto juntar = [&textos](std::string_view nome) {
        textos << QString::fromUtf8(nome.data(), static_cast<qsizetype>(nome.size()));
    };
    for (int status = kStatusPendente; status <= kStatusContingencia; ++status) {
        juntar(NomeDoStatus(status));
    }
    for (auto s : {TkoSituacaoDevolucao::sdEmProcessamento, TkoSituacaoDevolucao::sdParcial,
                   TkoSituacaoDevolucao::sdDevolvido, TkoSituacaoDevolucao::sdNaoRealizada,
                   TkoSituacaoDevolucao::sdDevolvidoBanco, TkoSituacaoDevolucao::sdValorDiferente}) {
        juntar(NomeDaSituacao(s));
    }
    return textos;
}

} // namespace tecoro
