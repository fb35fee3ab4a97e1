// The system's font configuration, read ahead on a thread of its own. Reading it (dozens of configuration
// files) is the largest single cost of the first text a window lays out; it does not depend on the window, so
// it can run while the program opens its database.
#pragma once

namespace tecoro::plataforma {

// Starts reading the font configuration on its own thread, once per process. While it lives, the reading is
// waited for before the object goes; the thread does nothing else.
class TkoPreparoFontes
{
public:
    TkoPreparoFontes();
    ~TkoPreparoFontes();
    TkoPreparoFontes(const TkoPreparoFontes&) = delete;
    TkoPreparoFontes& operator=(const TkoPreparoFontes&) = delete;
};

// Waits for the reading started by a TkoPreparoFontes, if one is under way; returns at once otherwise. Call it
// before the first text is measured, so the window's thread takes the configuration instead of reading it a
// second time. Any thread.
void AguardarFontes();

} // namespace tecoro::plataforma
