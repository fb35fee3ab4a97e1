// What the settings tests share: typing into the screen's boxes, pressing its buttons, reading the store.
#pragma once

#include "domain/TkoMeioPgto.h"
#include "domain/TkoTabela.h"
#include "settings/TkoConfiguracao.h"
#include "storage/TkoQuery.h"
#include "storage/TkoSQLite.h"
#include "support/TkoTesteAmbiente.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <string>
#include <vector>

namespace tecoro::teste {

inline QString Foco()
{
    QWidget* w = QApplication::focusWidget();
    return w != nullptr ? w->objectName() : QString();
}

// Types texto key by key; each key carries its character, accented letters included.
inline void Teclar(QWidget* w, const QString& texto)
{
    for (const QChar c : texto) {
        QKeyEvent pressiona(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &pressiona);
        QKeyEvent solta(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &solta);
    }
}

// Types texto into the screen's box, replacing what it held, as an operator would.
inline void Digitar(QWidget& tela, const char* caixa, const QString& texto)
{
    auto* e = tela.findChild<QLineEdit*>(caixa);
    QVERIFY2(e != nullptr, caixa);
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    e->setCursorPosition(0);
    Teclar(e, texto);
}

inline void EscolherUF(QWidget& tela, const QString& uf)
{
    auto* combo = tela.findChild<QComboBox*>("estado");
    const int i = combo->findText(uf);
    combo->setCurrentIndex(i);
    emit combo->activated(i);
}

inline void Clicar(QWidget& tela, const char* botao)
{
    auto* b = tela.findChild<QAbstractButton*>(botao);
    QVERIFY2(b != nullptr, botao);
    QTest::mouseClick(b, Qt::LeftButton);
}

// A company that passes every check.
inline void PreencherEmpresa(TkoConfiguracao& tela, const QString& nome = "Padaria Sol")
{
    Digitar(tela, "cnpj", "99999999000191");
    Digitar(tela, "nome", nome);
    EscolherUF(tela, "SP");
    Digitar(tela, "cidade", "Campinas");
    Digitar(tela, "cep", "13010100");
}

// Sets a cell of the methods grid the way its editor does.
inline bool Celula(TkoConfiguracao& tela, int linha, int coluna, const QString& valor)
{
    auto* grade = tela.findChild<QTableView*>("gradeMeios");
    return grade->model()->setData(grade->model()->index(linha, coluna), valor, Qt::EditRole);
}

inline QString TextoDaCelula(TkoConfiguracao& tela, int linha, int coluna)
{
    auto* grade = tela.findChild<QTableView*>("gradeMeios");
    return grade->model()->index(linha, coluna).data().toString();
}

// Values into fields of the current method row, as the credentials dialog leaves them.
inline void Definir(TkoTabela& meios, const std::vector<std::pair<std::string, std::string>>& valores)
{
    if (meios.State() == TEstadoTabela::etNavegando) {
        meios.Edit();
    }
    for (const auto& [campo, valor] : valores) {
        meios.FieldByName(campo).SetAsString(valor);
    }
}

inline std::vector<std::string> Textos(const TAvisosGravados& avisos)
{
    std::vector<std::string> r;
    for (const auto& a : avisos.Avisos()) {
        r.push_back(a.Texto);
    }
    return r;
}

// One value of the database, by a select with no parameters.
inline std::string Consultar(const std::string& sql)
{
    TkoSQLite banco;
    banco.Conexao().Abrir();
    std::string r;
    {
        TkoQuery q(banco.Conexao(), sql);
        q.Abrir();
        r = q.Eof() ? std::string("<nenhum>") : q.Campo(0).AsString();
    }
    banco.Conexao().Fechar();
    return r;
}

} // namespace tecoro::teste
