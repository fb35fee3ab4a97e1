// The questions the main window asks through the Inspector form.
#pragma once

#include "domain/TDataHora.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace tecoro {

class TCampo;
class TFrmInspector;

// A new plain field of the question's form: its name, type letter, size and caption.
TCampo* NovoCampo(TFrmInspector& f, const std::string& nome, const std::string& tipo, int tamanho,
                  const std::string& titulo);

// (code, caption) pairs in the order they are offered.
using TkoOpcoes = std::vector<std::pair<std::string, std::string>>;

// "Selecione o meio de Pagamento": the chosen method's code, or nothing when cancelled.
std::optional<std::string> PerguntarMeioDePagamento(QWidget* pai, const TkoOpcoes& meios, const std::string& atual);
// "Tamanho do texto": the percentage chosen (100 to 200), or nothing when cancelled.
std::optional<int> PerguntarTamanhoTexto(QWidget* pai, int atual);
// "Envio Copia e Cola por WhatsApp": the number as typed, or nothing when cancelled.
std::optional<std::string> PerguntarFoneWhatsApp(QWidget* pai);

struct TkoFiltroLista
{
    TDataHora DataIni;
    TDataHora DataFin;
    std::string CodMeio;
    int CodStatus = 2;
    std::string Tipo = "a4"; // "bobina", "a4" or "csv"
};

// The reconciliation list's filter. The same dialog comes back with the values last entered.
class TkoPerguntaFiltroLista
{
public:
    TkoPerguntaFiltroLista(QWidget* pai, const TkoOpcoes& meios, TDataHora hoje);
    ~TkoPerguntaFiltroLista();
    // False when cancelled; otherwise filtro holds what was entered.
    bool Executar(TkoFiltroLista& filtro);

private:
    std::unique_ptr<TFrmInspector> FInspector;
};

} // namespace tecoro
