#include "app/TkoHoraDoBalcao.h"

#include <cstdint>
#include <ctime>

namespace tecoro {

TDataHora HoraDoBalcao(TDataHora valor, int offset)
{
    if (valor.Zero() || offset == -1) {
        return valor;
    }
    // TDataHora counts milliseconds as if the value were UTC; with the offset added it is UTC indeed.
    const std::int64_t utc = valor.Milissegundos() + offset * 60000LL;
    const auto t = static_cast<std::time_t>(utc / 1000);
    std::tm tm{};
    localtime_r(&t, &tm);
    return TDataHora::Criar(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                            static_cast<int>(utc % 1000));
}

} // namespace tecoro
