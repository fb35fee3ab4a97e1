// The payment methods grid of the settings screen: its model, which checks a row once, when it is left or posted,
// and the drop-downs of its PSP and environment columns. Window thread only.
#pragma once

#include "domain/TkoTabela.h"
#include "domain/TkoUtil.h"
#include "forms/TkoModeloTabela.h"

#include <QComboBox>
#include <QStyledItemDelegate>

#include <functional>
#include <string>
#include <vector>

namespace tecoro {

// A column that shows a picker's description and stores its code in the row's key field (the picker's field of
// the same name).
struct TColunaPicker
{
    const char* Campo;
    const char* Chave;
    TkoTabela* Picker;
};

// The methods grid: cells change the current row without posting it, so a row is checked once, when it is
// left or posted; the PSP and environment columns take a picker's description and store its code.
class TModeloMeios final : public TkoModeloTabela
{
public:
    TModeloMeios(TkoTabela& meios, std::vector<TColunaPicker> pickers, std::function<bool()> postar, QObject* parent)
        : TkoModeloTabela(meios, parent), FPickers(std::move(pickers)), FPostar(std::move(postar))
    {
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = TkoModeloTabela::flags(index);
        if (index.isValid() && Tabela() != nullptr) {
            f |= Qt::ItemIsEditable;
        }
        return f;
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::EditRole && index.isValid() && PickerDe(CampoDaColuna(index.column())) != nullptr) {
            return TkoModeloTabela::data(index, Qt::DisplayRole);
        }
        return TkoModeloTabela::data(index, role);
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        TkoTabela* t = Tabela();
        if (role != Qt::EditRole || !index.isValid() || t == nullptr) {
            return false;
        }
        if (index.row() != t->Linha()) {
            if (!FPostar()) {
                return false;
            }
            t->MoveTo(index.row());
        }
        const std::string texto = value.toString().toStdString();
        try {
            TkoCampo& campo = CampoDaColuna(index.column());
            const TColunaPicker* picker = PickerDe(campo);
            std::string codigo;
            if (picker != nullptr) {
                const int cChave = picker->Picker->FieldByName(picker->Chave).Indice();
                const int cDescricao = picker->Picker->FieldByName("descricao").Indice();
                for (int i = 0; i < picker->Picker->RecordCount(); ++i) {
                    if (picker->Picker->TextoEm(i, cDescricao) == texto) {
                        codigo = picker->Picker->TextoEm(i, cChave);
                    }
                }
                if (codigo.empty()) {
                    return false;
                }
            }
            if (t->State() == TEstadoTabela::etNavegando) {
                t->Edit();
            }
            if (picker != nullptr) {
                t->FieldByName(picker->Chave).SetAsString(codigo);
            }
            else {
                campo.SetAsString(texto);
            }
        }
        catch (const ETecoro&) {
            return false;
        }
        return true;
    }

private:
    const TColunaPicker* PickerDe(const TkoCampo& campo) const
    {
        for (const auto& p : FPickers) {
            if (campo.FieldName() == p.Campo) {
                return &p;
            }
        }
        return nullptr;
    }

    std::vector<TColunaPicker> FPickers;
    std::function<bool()> FPostar;
};

// A drop-down of a picker's descriptions (the six PSP names, the environments) in its column.
class TDelegadoPicker final : public QStyledItemDelegate
{
public:
    TDelegadoPicker(TkoTabela& picker, const char* nome, QObject* parent)
        : QStyledItemDelegate(parent), FPicker(picker), FNome(nome)
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& /*option*/,
                          const QModelIndex& /*index*/) const override
    {
        auto* combo = new QComboBox(parent);
        combo->setObjectName(FNome);
        const int c = FPicker.FieldByName("descricao").Indice();
        for (int i = 0; i < FPicker.RecordCount(); ++i) {
            combo->addItem(QString::fromStdString(FPicker.TextoEm(i, c)));
        }
        return combo;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        static_cast<QComboBox*>(editor)->setCurrentText(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
    }

private:
    TkoTabela& FPicker;
    QString FNome;
};

} // namespace tecoro
