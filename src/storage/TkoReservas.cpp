// Leases on pending charges, and the number that tells every counter the charges changed.
#include "storage/TkoSQLite.h"
#include "storage/TkoSQLiteAuxiliar.h"

#include <atomic>

namespace tecoro {

bool TkoSQLite::ReservarCobranca(const std::string& pk, const std::string& dono, const std::string& caixa,
                                 TDataHora agora, TDataHora ate)
{
    TAbertura aberta(FConexao);
    // A charge nobody holds yet is its own counter's while that counter could still take it (no longer ago than
    // a lease lasts); so the counter that made it follows it, cancels it and prints it without another
    // counter's monitor asking the PSP about it meanwhile.
    TkoQuery q(FConexao, "update transacoes set reservado_por=:dono, reservado_ate=:ate where pk=:pk and "
                         "status in (1, 5, 7) and (reservado_por = :dono or reservado_ate < :agora or "
                         "(reservado_ate is null and (caixa = :caixa or caixa is null or datahora < :vencido)))");
    q.Parametro("dono", dono)
        .Parametro("ate", ate)
        .Parametro("pk", pk)
        .Parametro("agora", agora)
        .Parametro("caixa", caixa)
        .Parametro("vencido", agora - (ate - agora));
    return q.Executar() == 1;
}

void TkoSQLite::LiberarReservas(const std::string& dono)
{
    TAbertura aberta(FConexao);
    TkoQuery q(FConexao, "update transacoes set reservado_por=null, reservado_ate=null where reservado_por=:dono");
    q.Parametro("dono", dono).Executar();
}

namespace {

std::atomic<std::int64_t> gProprias{0};

} // namespace

void TkoSQLite::ContarAlteracaoPropria()
{
    ++gProprias;
}

std::int64_t TkoSQLite::AlteracoesDesteProcesso()
{
    return gProprias.load();
}

std::int64_t TkoSQLite::NumeroDeAlteracoes()
{
    TAbertura aberta(FConexao);
    TkoQuery q(FConexao, "select n from alteracoes where id = 1");
    q.Abrir();
    return q.Eof() ? 0 : q.Campo(0).AsInteger();
}

} // namespace tecoro
