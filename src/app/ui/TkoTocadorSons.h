// The program's player of sounds: the WAV resources of the chime, the expiry tone and the alert, played
// through Qt Multimedia by the sound module beside the executable (TkoSaidaSons.h). Window thread only.
#pragma once

#include "app/ui/TkoSaidaSons.h"
#include "platform/TkoSom.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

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
    // Plays the sound unless "config.ini" turns sounds off ([config] wSom=NAO, read at each call). The sound
    // module and the audio are loaded at the first use, so the start of the program does not pay for them; a
    // sound still loading plays as soon as it is ready. A missing audio device is silent, and so is a missing
    // or broken module (said once in the log).
    void Tocar(TkoSom som);
    static QString Recurso(TkoSom som);
    // Whether the system output is in use: false before the first sound and when the module is missing.
    bool SaidaCarregada() const { return FSaidaSistema != nullptr; }

private:
    TkoSaidaSons* SaidaSistema();

    std::function<void(const QString&)> FSaida;
    std::unique_ptr<TkoSaidaSons> FSaidaSistema;
    bool FModuloProcurado = false;
    bool FInstalado = false;
};

} // namespace tecoro
