// What the sound module (built from modulo-sons/, a shared library beside the executable) offers the player:
// Qt Multimedia and the audio stack below it are loaded at the first sound, not at every start.
#pragma once

#include <QString>

class QObject;

namespace tecoro {

class TkoSaidaSons
{
public:
    virtual ~TkoSaidaSons() = default;
    // Plays the WAV at the resource path (":/..."); loads it on first use and plays it once it is ready. A
    // missing audio device is silent. Window thread.
    virtual void Tocar(const QString& recurso) = 0;
};

// The module's entry point: a new output owned by the caller.
using TkoCriarSaidaSons = TkoSaidaSons* (*)();
inline constexpr const char* kCriarSaidaSons = "TecoroCriarSaidaSons";
// The module's file name without prefix or suffix, looked for in the executable's folder.
inline constexpr const char* kModuloSons = "tecoro-sons";

} // namespace tecoro
