// "Conciliação com o banco" at the counter: the bank's listing of what it received, matched with the charges.
#include "app/TkoConciliacaoBanco.h"
#include "app/TkoConsultaCobranca.h"
#include "app/ui/TFrmPIX.h"
#include "app/ui/TkoPerguntaConciliacao.h"
#include "domain/TkoAvisos.h"
#include "domain/TkoRelogio.h"
#include "printing/ui/TkoRelConciliacao.h"
#include "storage/TkoLogTxt.h"
#include "storage/TkoSQLite.h"

#include <QApplication>
#include <QCursor>

#include <map>
#include <string>

namespace tecoro {

// Two loads: the first fills a code-to-description map that labels the listing's rows, and the
// second fills the options offered in the dialog.
void TFrmPIX::ConciliacaoClick()
{
    TkoOpcoes meios;
    std::map<std::string, std::string> nomes;
    try {
        TkoMeios atuais;
        TkoSQLite banco;
        banco.CarregarMeioPgto(atuais, true);
        for (const auto& m : atuais) {
            nomes[m->Cod] = m->Descricao;
        }
        TkoMeios ativos;
        banco.CarregarMeioPgto(ativos, false);
        for (const auto& m : ativos) {
            meios.emplace_back(m->Cod, m->Descricao);
        }
    }
    catch (const std::exception& e) {
        Avisar(e.what(), "&OK", "cor=VERMELHO");
        return;
    }
    TkoPerguntaConciliacao pergunta(this, meios, Agora());
    TkoFiltroConciliacao filtro;
    // The dialog returns after each run until cancelled. A missing date, or an end before the
    // start (for example from the 10th to the 9th), asks again.
    while (pergunta.Executar(filtro)) {
        if (filtro.DataIni.Zero() || filtro.DataFin.Zero() || filtro.DataFin < filtro.DataIni) {
            Avisar("Informe o período: a data final não pode ser anterior à inicial.", "&OK", "cor=VERMELHO");
            continue;
        }
        try {
            TkoResultadoConciliacao r;
            {
                // The local struct's destructor restores the cursor even when the bank call
                // throws.
                QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
                struct TCursor
                {
                    ~TCursor() { QApplication::restoreOverrideCursor(); }
                } volta;
                r = ConciliarComBanco(filtro.DataIni, filtro.DataFin, filtro.CodMeio, FonteListagemPix(FDemo),
                                      [](const std::string& linha) {
                                          try {
                                              TkoLogTxt log;
                                              log.Arquivo = TkoConsultaCobranca::ArquivoLog();
                                              log.MaximoDeLinhas = 10000;
                                              log.DiminuirPara = 5000;
                                              log.AddLog(Agora().Formatar("dd/mm/yy hh:nn:ss") + " " + linha);
                                          }
                                          catch (...) {
                                              // The log is a diagnostic aid; the charge is recorded all the same.
                                          }
                                      });
            }
            // The view is reloaded only when some charge was recorded as received.
            if (r.Registradas > 0) {
                AtualizarTransacoes();
            }
            // Methods whose listing failed are named one per line. The list is still produced from
            // what the others returned, and it carries those failures too.
            if (!r.Falhas.empty()) {
                std::string texto = "Não foi possível obter a listagem do banco de:";
                for (const auto& f : r.Falhas) {
                    texto += "\r\n" + f;
                }
                Avisar(texto, "&OK", "cor=VERMELHO");
            }
            if (r.Registradas > 0) {
                Avisar(std::to_string(r.Registradas) +
                       (r.Registradas == 1 ? " cobrança recebida no banco foi registrada como recebida."
                                           : " cobranças recebidas no banco foram registradas como recebidas."));
            }
            ExecutarConciliacao(filtro.Tipo, MontarLinhasConciliacao(r.Itens, nomes), filtro.DataIni, filtro.DataFin,
                                r.Falhas, FLogo);
        }
        catch (const std::exception& e) {
            Avisar(e.what(), "&OK", "cor=VERMELHO");
        }
    }
}

} // namespace tecoro
