// Small helpers for the tests that drive the main window: rows and payment methods written straight to the
// store of the test's program folder, controls found by name, and a charge typed as the operator types it.
#pragma once

#include "domain/TkoClients.h"
#include "domain/TkoTransacao.h"
#include "forms/TkoDialogoTeste.h"
#include "storage/TkoSQLite.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

namespace tecoro::teste {

// Opens the box's list with Alt+Down, as the operator does, and picks the entry showing texto with Enter.
inline void EscolherNaCaixa(QComboBox* caixa, const QString& texto)
{
    caixa->setFocus();
    QTest::keyClick(caixa, Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY(caixa->view()->isVisible());
    caixa->view()->setCurrentIndex(caixa->model()->index(caixa->findText(texto), 0));
    QTest::keyClick(caixa->view(), Qt::Key_Return);
}

// When the next settings form opens, picks texto in its box named caixa and confirms the form with F9.
inline void EscolherNoFormularioAoAbrir(const char* caixa, const QString& texto)
{
    AoAbrirDialogo(
        [caixa, texto](QWidget* w) {
            EscolherNaCaixa(w->findChild<QComboBox*>(caixa), texto);
            QTest::keyClick(w, Qt::Key_F9);
        },
        "tecoro::TFrmInspector");
}

// Adds a payment method to the ones stored (convenio empty: the monitor cannot consult it, so a test that
// uses it never reaches a real PSP).
inline void GravarMeioJanela(const std::string& cod, const std::string& descricao, const std::string& convenio = "")
{
    auto meios = TkoClients::CriaCliMeioPgto();
    TkoSQLite banco;
    banco.CarregarMeioPgto(*meios, false);
    meios->Append();
    meios->FieldByName("cod").SetAsString(cod);
    meios->FieldByName("descricao").SetAsString(descricao);
    meios->FieldByName("convenio").SetAsString(convenio);
    meios->FieldByName("timeout").SetAsInteger(30);
    meios->Post();
    banco.GravarMeioPgto(*meios);
}

// A charge of method "m1" whose copy-and-paste text is "copia-" and its key.
inline TkoTransacao Transacao(const std::string& pk, int status, TDataHora criada, TDataHora expira,
                              std::int64_t centavos = 1050)
{
    TkoTransacao t;
    t.PK = pk;
    t.CodMeio = "m1";
    t.DataHora = criada;
    t.Valor = TkoMoeda::DeCentavos(centavos);
    t.Comentario = "coment " + pk;
    t.TxID = "tx" + pk;
    t.DataExpiracao = expira;
    t.Status = status;
    t.CopiaECola = "copia-" + pk;
    t.qrCode = t.CopiaECola;
    return t;
}

inline void Gravar(const TkoTransacao& t)
{
    TkoSQLite().GravarTransacao(t);
}

inline TkoTransacao GravarTransacaoJanela(const std::string& pk, int status, TDataHora expira,
                                          const std::string& copiaECola, int centavos = 1050)
{
    TkoTransacao t = Transacao(pk, status, expira.IncMinutos(-30), expira, centavos);
    t.CodMeio = "sem-meio"; // no stored method: the monitor logs it and never talks to a PSP
    t.CopiaECola = copiaECola;
    t.qrCode = copiaECola;
    Gravar(t);
    return t;
}

// The amounts of every stored charge, in the store's order.
inline std::vector<TkoMoeda> ValoresGravados()
{
    TkoTransacoes todas;
    TkoSQLite().CarregarTransacoes(todas, "");
    std::vector<TkoMoeda> r;
    for (const auto& t : todas) {
        r.push_back(t->Valor);
    }
    return r;
}

template <typename T> T* Controle(QWidget& janela, const char* nome)
{
    T* w = janela.findChild<T*>(nome);
    if (w == nullptr) {
        qFatal("controle %s não encontrado", nome);
    }
    return w;
}

// The status line over the main window's grid.
inline QString TextoBanner(QWidget& janela)
{
    return Controle<QLabel>(janela, "LbStatus")->text();
}

// Picks the grid's row as the operator does, with a click on its first cell (the window shown first). At start no
// row is current unless a charge is still awaited.
inline void EscolherLinha(QWidget& janela, int linha)
{
    if (!janela.isVisible()) {
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
    }
    auto* grade = Controle<QAbstractItemView>(janela, "dbGridTransacoes");
    QTest::mouseClick(grade->viewport(), Qt::LeftButton, {},
                      grade->visualRect(grade->model()->index(linha, 0)).center());
    QCOMPARE(grade->currentIndex().row(), linha);
}

// "Novo" with the mouse, then the amount typed over the field's text and confirmed with Enter.
inline void DigitarNovoValor(QWidget& janela, const QString& valor)
{
    QTest::mouseClick(Controle<QPushButton>(janela, "btNovo"), Qt::LeftButton);
    auto* campo = Controle<QLineEdit>(janela, "dbValor");
    campo->selectAll();
    QTest::keyClicks(campo, valor);
    QTest::keyClick(campo, Qt::Key_Return);
}

} // namespace tecoro::teste
