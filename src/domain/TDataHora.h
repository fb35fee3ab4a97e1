// Local wall-clock date-time with millisecond resolution, as the counter's clock shows it (no time zone).
// The default value is the "zero" date 1899-12-30 00:00:00, meaning "no date".
#pragma once

#include <chrono>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tecoro {

class TDataHora
{
public:
    using Duracao = std::chrono::milliseconds;

    constexpr TDataHora() = default;
    // Throws std::invalid_argument for a date or time that does not exist.
    static TDataHora Criar(int ano, int mes, int dia, int hora = 0, int minuto = 0, int segundo = 0, int ms = 0);
    // Milliseconds since 1970-01-01 00:00:00 local time.
    static constexpr TDataHora DeMilissegundos(std::int64_t ms)
    {
        TDataHora d;
        d.FMs = ms;
        return d;
    }
    constexpr std::int64_t Milissegundos() const { return FMs; }

    bool Zero() const { return FMs == kZero; }
    int Ano() const;
    int Mes() const;
    int Dia() const;
    int Hora() const;
    int Minuto() const;
    int Segundo() const;
    int Milissegundo() const;
    // 1 = Sunday ... 7 = Saturday.
    int DiaDaSemana() const;
    // The same day at 00:00:00.000.
    TDataHora Data() const;

    TDataHora operator+(Duracao d) const { return DeMilissegundos(FMs + d.count()); }
    TDataHora operator-(Duracao d) const { return DeMilissegundos(FMs - d.count()); }
    Duracao operator-(TDataHora o) const { return Duracao(FMs - o.FMs); }
    TDataHora IncDias(int n) const { return *this + std::chrono::hours(24LL * n); }
    TDataHora IncMinutos(std::int64_t n) const { return *this + std::chrono::minutes(n); }
    TDataHora IncSegundos(std::int64_t n) const { return *this + std::chrono::seconds(n); }
    constexpr auto operator<=>(const TDataHora&) const = default;

    // Pattern letters: "yyyy", "yy", "mm", "dd", "hh", "nn", "ss", "zzz"; anything else is copied.
    // "mm" right after "hh" still means month here: use "nn" for minutes.
    std::string Formatar(std::string_view padrao) const;
    // "yyyy-mm-dd hh:nn:ss" (the database's text form).
    std::string FormatarISO() const { return Formatar("yyyy-mm-dd hh:nn:ss"); }

    // Reads "yyyy-mm-dd", "yyyy-mm-dd hh:nn", "yyyy-mm-dd hh:nn:ss" and "yyyy-mm-dd hh:nn:ss.zzz"
    // ("T" may stand for the blank). Anything after that is ignored. nullopt when malformed.
    static std::optional<TDataHora> LerISO(std::string_view texto);
    // Reads "dd/mm/yyyy" with an optional " hh:nn" or " hh:nn:ss". nullopt when malformed.
    static std::optional<TDataHora> LerBR(std::string_view texto);

private:
    static constexpr std::int64_t kZero = -2209161600000LL; // 1899-12-30 00:00:00
    std::int64_t FMs = kZero;
};

} // namespace tecoro
