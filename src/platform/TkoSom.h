// The program's short sounds. The sound itself is made by a player the application installs (the toolkit's
// audio, with the sounds as resources); this seam keeps the libraries below the window free of it. Without
// a player nothing sounds.
#pragma once

#include <functional>

namespace tecoro {

enum class TkoSom { Alerta, Pagamento, Expiracao };

using TkoTocador = std::function<void(TkoSom)>;

// Makes tocador the process's player (empty: silence) and returns the one it replaces. Window thread.
TkoTocador InstalarTocador(TkoTocador tocador);
// Plays som through the installed player. Returns at once and ignores every error of the player.
void TocarSom(TkoSom som) noexcept;
// The alert of notices that must stand out: TocarSom(TkoSom::Alerta).
void Bipe() noexcept;

} // namespace tecoro
