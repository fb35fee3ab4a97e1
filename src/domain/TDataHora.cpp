/*
 * Implements TDataHora's calendar arithmetic, formatting and parsing on a plain count of
 * milliseconds since 1970-01-01, with std::chrono's civil calendar turning day numbers into dates.
 * Every field accessor splits the count into a whole day, floored so that instants before 1970
 * work, and an offset within that day. The parsers read digits at fixed positions and hand the
 * pieces to Criar, whose validation turns impossible dates into nullopt.
 */
#include "domain/TDataHora.h"

#include <cstdio>
#include <stdexcept>

namespace tecoro {

namespace {

using namespace std::chrono;

constexpr std::int64_t kMsDia = 86400000LL;

// Floor division by a day: -1 ms gives day -1 (1969-12-31), where plain division would round
// toward zero and give day 0.
std::int64_t DiaDe(std::int64_t ms)
{
    return ms >= 0 ? ms / kMsDia : -((-ms + kMsDia - 1) / kMsDia);
}

year_month_day Civil(std::int64_t ms)
{
    return year_month_day{sys_days{days{DiaDe(ms)}}};
}

// Because the day is floored, the offset is always 0..86399999: -1 ms gives 86399999, that is
// 23:59:59.999.
std::int64_t NoDia(std::int64_t ms)
{
    return ms - DiaDe(ms) * kMsDia;
}

std::string DoisDigitos(int v)
{
    char b[16];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

// Reads exactly n decimal digits at pos, with no sign; false when the text is too short or any
// character is not a digit, and out is then left untouched.
bool LerInt(std::string_view t, std::size_t pos, std::size_t n, int& out)
{
    if (pos + n > t.size()) {
        return false;
    }
    int v = 0;
    for (std::size_t i = pos; i < pos + n; ++i) {
        if (t[i] < '0' || t[i] > '9') {
            return false;
        }
        v = v * 10 + (t[i] - '0');
    }
    out = v;
    return true;
}

// Turns Criar's exception into nullopt, so the parsers report impossible values such as 31/02 as
// malformed.
std::optional<TDataHora> Montar(int a, int m, int d, int h, int n, int s, int z)
{
    try {
        return TDataHora::Criar(a, m, d, h, n, s, z);
    }
    catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}

// Reads " hh:nn[:ss[.zzz]]" starting at pos (the separator is at pos).
bool LerHora(std::string_view t, std::size_t pos, int& h, int& n, int& s, int& z)
{
    // Without a separator at pos (end of text, or any other character) the time is midnight and
    // the rest of the text is ignored.
    h = n = s = z = 0;
    if (pos >= t.size()) {
        return true;
    }
    if (t[pos] != ' ' && t[pos] != 'T') {
        return true;
    }
    if (!LerInt(t, pos + 1, 2, h) || pos + 3 >= t.size() || t[pos + 3] != ':' || !LerInt(t, pos + 4, 2, n)) {
        return false;
    }
    if (pos + 6 < t.size() && t[pos + 6] == ':') {
        if (!LerInt(t, pos + 7, 2, s)) {
            return false;
        }
        if (pos + 9 < t.size() && t[pos + 9] == '.') {
            // The result is not checked: a fraction that is not three digits leaves z at 0 instead
            // of failing the parse.
            LerInt(t, pos + 10, 3, z);
        }
    }
    return true;
}

} // namespace

TDataHora TDataHora::Criar(int ano, int mes, int dia, int hora, int minuto, int segundo, int ms)
{
    // ok() rejects months outside 1..12 and days past the month's end, such as 2023-02-29; a
    // negative month or day becomes a huge unsigned value and fails the same way.
    const year_month_day ymd{year{ano}, month{static_cast<unsigned>(mes)}, day{static_cast<unsigned>(dia)}};
    if (!ymd.ok() || hora < 0 || hora > 23 || minuto < 0 || minuto > 59 || segundo < 0 || segundo > 59 || ms < 0 ||
        ms > 999) {
        throw std::invalid_argument("data ou hora inválida");
    }
    const std::int64_t d = sys_days{ymd}.time_since_epoch().count();
    // Worked: 1970-01-02 01:00:00.000 is 1 day * 86400000 + 3600 * 1000 = 90000000 ms.
    return DeMilissegundos(d * kMsDia + ((hora * 60LL + minuto) * 60 + segundo) * 1000 + ms);
}

int TDataHora::Ano() const
{
    return static_cast<int>(Civil(FMs).year());
}
int TDataHora::Mes() const
{
    return static_cast<int>(static_cast<unsigned>(Civil(FMs).month()));
}
int TDataHora::Dia() const
{
    return static_cast<int>(static_cast<unsigned>(Civil(FMs).day()));
}
int TDataHora::Hora() const
{
    return static_cast<int>(NoDia(FMs) / 3600000);
}
int TDataHora::Minuto() const
{
    return static_cast<int>(NoDia(FMs) / 60000 % 60);
}
int TDataHora::Segundo() const
{
    return static_cast<int>(NoDia(FMs) / 1000 % 60);
}
int TDataHora::Milissegundo() const
{
    return static_cast<int>(NoDia(FMs) % 1000);
}

int TDataHora::DiaDaSemana() const
{
    // c_encoding counts Sunday as 0, so adding 1 gives the header's 1..7.
    return static_cast<int>(weekday{sys_days{days{DiaDe(FMs)}}}.c_encoding()) + 1;
}

TDataHora TDataHora::Data() const
{
    return DeMilissegundos(DiaDe(FMs) * kMsDia);
}

std::string TDataHora::Formatar(std::string_view padrao) const
{
    std::string r;
    std::size_t i = 0;
    // Tests the pattern at the current position; the branches below try "yyyy" before "yy" so that
    // a four-letter year does not print as two two-digit years.
    auto comeca = [&](std::string_view p) { return padrao.substr(i, p.size()) == p; };
    while (i < padrao.size()) {
        if (comeca("yyyy")) {
            char b[16];
            std::snprintf(b, sizeof b, "%04d", Ano());
            r += b;
            i += 4;
        }
        else if (comeca("yy")) {
            r += DoisDigitos(Ano() % 100);
            i += 2;
        }
        else if (comeca("mm")) {
            r += DoisDigitos(Mes());
            i += 2;
        }
        else if (comeca("dd")) {
            r += DoisDigitos(Dia());
            i += 2;
        }
        else if (comeca("hh")) {
            r += DoisDigitos(Hora());
            i += 2;
        }
        else if (comeca("nn")) {
            r += DoisDigitos(Minuto());
            i += 2;
        }
        else if (comeca("ss")) {
            r += DoisDigitos(Segundo());
            i += 2;
        }
        else if (comeca("zzz")) {
            char b[16];
            std::snprintf(b, sizeof b, "%03d", Milissegundo());
            r += b;
            i += 3;
        }
        else {
            // Any other character, including a lone 'y', 'm' or 'z', is copied as it stands.
            r += padrao[i++];
        }
    }
    return r;
}

std::optional<TDataHora> TDataHora::LerISO(std::string_view t)
{
    int a = 0, m = 0, d = 0, h = 0, n = 0, s = 0, z = 0;
    // The length is checked before t[4] and t[7] are indexed; the earlier four-digit read already
    // needs at least four characters.
    if (!LerInt(t, 0, 4, a) || t.size() < 10 || t[4] != '-' || !LerInt(t, 5, 2, m) || t[7] != '-' ||
        !LerInt(t, 8, 2, d)) {
        return std::nullopt;
    }
    // Position 10 is just past the date: "2024-05-01T08:30" gives 08:30:00.000.
    if (!LerHora(t, 10, h, n, s, z)) {
        return std::nullopt;
    }
    return Montar(a, m, d, h, n, s, z);
}

std::optional<TDataHora> TDataHora::LerBR(std::string_view t)
{
    int a = 0, m = 0, d = 0, h = 0, n = 0, s = 0, z = 0;
    // The same layout as LerISO with the day first: "01/05/2024 08:30" gives 2024-05-01 08:30.
    if (!LerInt(t, 0, 2, d) || t.size() < 10 || t[2] != '/' || !LerInt(t, 3, 2, m) || t[5] != '/' ||
        !LerInt(t, 6, 4, a)) {
        return std::nullopt;
    }
    if (!LerHora(t, 10, h, n, s, z)) {
        return std::nullopt;
    }
    return Montar(a, m, d, h, n, s, z);
}

} // namespace tecoro
