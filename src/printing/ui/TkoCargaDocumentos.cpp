#include "printing/ui/TkoCargaDocumentos.h"

#include "domain/TkoClients.h"
#include "domain/TkoExcecao.h"
#include "domain/TkoMeioPgto.h"
#include "domain/TkoTransacao.h"
#include "domain/TkoUtil.h"
#include "storage/TkoSQLite.h"

#include <map>

namespace tecoro {

TkoDadosComprovante CarregarDadosComprovante(TkoSQLite& banco, const std::string& pk)
{
    auto transacoes = TkoClients::CriaCliTransacoes();
    auto empresa = TkoClients::CriaCliEmpresa();
    const TkoFiltroSQL filtro = FiltroPorPK(pk);
    banco.CarregarTransacoes(*transacoes, filtro.Texto, filtro.Parametros);
    banco.CarregarEmpresa(*empresa);
    if (transacoes->RecordCount() == 0) {
        throw ETecoro("Transação não encontrada.");
    }
    transacoes->First();
    TkoDadosComprovante d;
    if (empresa->RecordCount() > 0) {
        empresa->First();
        d.Nome = empresa->FieldByName("nome").AsString();
    }
    d.DataHora = transacoes->FieldByName("datahora").AsDataHora();
    d.DataExpiracao = transacoes->FieldByName("dataexpiracao").AsDataHora();
    d.Valor = transacoes->FieldByName("valor").AsMoeda();
    d.Comentario = transacoes->FieldByName("comentario").AsString();
    d.TxID = transacoes->FieldByName("txid").AsString();
    d.E2E = transacoes->FieldByName("e2e").AsString();
    d.QrCode = transacoes->FieldByName("qrcode").AsString();
    return d;
}

std::vector<TkoLinhaLista> CarregarLinhasLista(TkoSQLite& banco, const TkoFiltroSQL& filtro, TDataHora inicio)
{
    auto tabela = TkoClients::CriaCliTransacoes(";data,D,8");
    banco.CarregarTransacoesDoPeriodo(*tabela, inicio, filtro.Texto, filtro.Parametros);
    TkoMeios meios;
    banco.CarregarMeioPgto(meios, true);
    std::map<std::string, std::string> nomes;
    for (const auto& m : meios) {
        nomes.emplace(m->Cod, m->Descricao); // the first method with a code wins
    }
    // Display texts are cut to their table fields' sizes, as the grid shows them.
    const int tamanhoMeio = tabela->FieldByName("codmeio_int").Size();
    const int tamanhoStatus = tabela->FieldByName("status_int").Size();
    std::vector<TkoLinhaLista> linhas;
    linhas.reserve(static_cast<std::size_t>(tabela->RecordCount()));
    for (tabela->First(); !tabela->Eof(); tabela->Next()) {
        TkoLinhaLista l;
        l.PK = tabela->FieldByName("pk").AsString();
        l.CodMeio = tabela->FieldByName("codmeio").AsString();
        l.DataHora = tabela->FieldByName("datahora").AsDataHora();
        l.Data = l.DataHora.Data();
        l.Valor = tabela->FieldByName("valor").AsMoeda();
        l.Comentario = tabela->FieldByName("comentario").AsString();
        l.Caixa = tabela->FieldByName("caixa").AsString();
        l.Status = static_cast<int>(tabela->FieldByName("status").AsInteger());
        const std::string_view status = NomeDoStatus(l.Status);
        l.Status_int = CortarTexto(status.empty() ? std::to_string(l.Status) : std::string(status),
                                   static_cast<std::size_t>(tamanhoStatus));
        const auto meio = nomes.find(l.CodMeio);
        l.CodMeio_int =
            meio == nomes.end() ? std::string() : CortarTexto(meio->second, static_cast<std::size_t>(tamanhoMeio));
        linhas.push_back(std::move(l));
    }
    return linhas;
}

} // namespace tecoro
