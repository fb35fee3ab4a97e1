// Short audible alert for notices. One implementation per system.
#pragma once

namespace tecoro {

// Sounds a short alert (a 783 Hz tone of 400 ms where the system can make one). Returns at once, never
// blocks on a missing sound device or terminal, and ignores every error.
void Bipe() noexcept;

} // namespace tecoro
