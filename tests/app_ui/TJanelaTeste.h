// Small helpers for the tests that drive the main window: rows and payment methods written straight to the
// store of the test's program folder, and controls found by name.
#pragma once

#include "domain/TkoClients.h"
#include "domain/TkoTransacao.h"
#include "storage/TkoSQLite.h"

#include <QWidget>

#include <string>

namespace tecoro::teste {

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

inline TkoTransacao GravarTransacaoJanela(const std::string& pk, int status, TDataHora expira,
                                          const std::string& copiaECola, int centavos = 1050)
{
    TkoTransacao t;
    t.PK = pk;
    t.CodMeio = "sem-meio"; // no stored method: the monitor logs it and never talks to a PSP
    t.DataHora = expira.IncMinutos(-30);
    t.Valor = TkoMoeda::DeCentavos(centavos);
    t.Comentario = "coment " + pk;
    t.TxID = "tx" + pk;
    t.DataExpiracao = expira;
    t.Status = status;
    t.CopiaECola = copiaECola;
    t.qrCode = copiaECola;
    TkoSQLite().GravarTransacao(t);
    return t;
}

template <typename T> T* Controle(QWidget& janela, const char* nome)
{
    T* w = janela.findChild<T*>(nome);
    if (w == nullptr) {
        qFatal("controle %s não encontrado", nome);
    }
    return w;
}

} // namespace tecoro::teste
