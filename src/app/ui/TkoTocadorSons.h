// The program's player of sounds: the WAV resources of the chime, the expiry tone and the alert, played
// through Qt Multimedia. Window thread only.
#pragma once

#include "platform/TkoSom.h"

#include <QObject>
#include <QString>

#include <array>
#include <functional>

class QSoundEffect;

namespace tecoro {

class TkoTocadorSons : public QObject
{
public:
    // saida receives the resource of each sound to play (tests record it); without one the sound goes to
    // the system's audio output.
    explicit TkoTocadorSons(std::function<void(const QString& recurso)> saida = {}, QObject* pai = nullptr);
    // Removes itself as the process's player when it is the one installed.
    ~TkoTocadorSons() override;
    TkoTocadorSons(const TkoTocadorSons&) = delete;
    TkoTocadorSons& operator=(const TkoTocadorSons&) = delete;

    // Becomes the player behind TocarSom and Bipe.
    void Instalar();
    // Plays the sound unless "config.ini" turns sounds off ([config] wSom=NAO, read at each call). The audio
    // is loaded at the first use, so the start of the program does not pay for it; a sound still loading
    // plays as soon as it is ready. A missing audio device is silent.
    void Tocar(TkoSom som);
    static QString Recurso(TkoSom som);

private:
    QSoundEffect* Efeito(TkoSom som);

    std::function<void(const QString&)> FSaida;
    std::array<QSoundEffect*, 3> FEfeitos{};
    bool FInstalado = false;
};

} // namespace tecoro
