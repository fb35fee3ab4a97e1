// The master password in the settings tests: storing one, and answering its question as the operator would.
#pragma once

#include "domain/TkoClients.h"
#include "domain/TkoTabela.h"
#include "forms/TFrmInspector.h"
#include "forms/TkoDialogoTeste.h"
#include "storage/TkoSQLite.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tecoro::teste {

// Stores hash as the master password (operator "000").
inline void GuardarSenhaMestre(const std::string& hash)
{
    auto operador = TkoClients::CriaCliOperador();
    operador->Append();
    operador->FieldByName("operador").SetAsString("000");
    operador->FieldByName("senha").SetAsString(hash);
    operador->Post();
    TkoSQLite().GravarOperador(*operador);
}

inline std::string SenhaMestreGuardada()
{
    auto operador = TkoClients::CriaCliOperador();
    TkoSQLite().CarregarOperador(*operador);
    return operador->RecordCount() == 0 ? std::string("<nenhuma>") : operador->FieldByName("senha").AsString();
}

// Answers the next showings of the master-password question ("Senha mestre") with the texts in order; an
// empty answer cancels. Other dialogs are left alone. Stops answering when destroyed.
class TRespostasSenha
{
public:
    explicit TRespostasSenha(std::vector<std::optional<QString>> respostas)
        : FFila(std::make_shared<std::vector<std::optional<QString>>>(std::move(respostas)))
    {
        auto fila = FFila;
        auto mostradas = FMostradas;
        auto ativo = FAtivo;
        auto armar = FArmar;
        *FArmar = [=] {
            AoAbrirDialogo(
                [=](QWidget* w) {
                    if (!*ativo || static_cast<std::size_t>(*mostradas) >= fila->size()) {
                        return;
                    }
                    if (w->windowTitle() != QStringLiteral("Tecoro — Senha mestre")) {
                        (*armar)(); // another dialog: keep waiting for the question
                        return;
                    }
                    const auto resposta = fila->at(static_cast<std::size_t>((*mostradas)++));
                    if (static_cast<std::size_t>(*mostradas) < fila->size()) {
                        (*armar)();
                    }
                    if (!resposta) {
                        static_cast<QDialog*>(w)->reject();
                        return;
                    }
                    auto* e = w->findChild<QLineEdit*>("senha");
                    e->setFocus();
                    e->selectAll();
                    QTest::keyClick(e, Qt::Key_Backspace);
                    QTest::keyClicks(e, *resposta);
                    QTest::mouseClick(w->findChild<QPushButton*>("BtOK"), Qt::LeftButton);
                },
                "tecoro::TFrmInspector");
        };
        (*FArmar)();
    }
    ~TRespostasSenha()
    {
        *FAtivo = false;
        *FArmar = nullptr;
    }
    TRespostasSenha(const TRespostasSenha&) = delete;
    TRespostasSenha& operator=(const TRespostasSenha&) = delete;

    int Mostradas() const { return *FMostradas; }

private:
    std::shared_ptr<std::vector<std::optional<QString>>> FFila;
    std::shared_ptr<int> FMostradas = std::make_shared<int>(0);
    std::shared_ptr<bool> FAtivo = std::make_shared<bool>(true);
    std::shared_ptr<std::function<void()>> FArmar = std::make_shared<std::function<void()>>();
};

} // namespace tecoro::teste
