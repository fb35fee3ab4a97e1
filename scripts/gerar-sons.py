#!/usr/bin/env python3
"""Writes the program's sounds (src/app/ui/sons/*.wav): 16-bit mono PCM made from sine tones.

Run it again only to change a sound; the WAV files are kept in the repository as resources."""
import math
import os
import struct
import wave

TAXA = 22050
PASTA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "app", "ui", "sons")


def nota(freq, segundos, decaimento, volume=0.6, harmonico=0.25):
    """A bell-like note: fast attack, exponential decay, a little of the octave above."""
    amostras = []
    ataque = int(0.004 * TAXA)
    total = int(segundos * TAXA)
    for i in range(total):
        t = i / TAXA
        envelope = min(1.0, i / ataque) * math.exp(-decaimento * t)
        # A short fade at the very end so the note never stops on a click.
        envelope *= min(1.0, (total - i) / (0.01 * TAXA))
        v = math.sin(2 * math.pi * freq * t) + harmonico * math.sin(2 * math.pi * 2 * freq * t)
        amostras.append(volume * envelope * v / (1 + harmonico))
    return amostras


def tom(freq, segundos, volume=0.5):
    """A steady tone with 10 ms fades."""
    total = int(segundos * TAXA)
    borda = 0.01 * TAXA
    return [volume * min(1.0, i / borda, (total - i) / borda) * math.sin(2 * math.pi * freq * i / TAXA)
            for i in range(total)]


def gravar(nome, amostras):
    with wave.open(os.path.join(PASTA, nome), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(TAXA)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, a)) * 32767)) for a in amostras))


os.makedirs(PASTA, exist_ok=True)
# Payment: two rising notes, C6 then G6, like a cash-register bell.
gravar("pagamento.wav", nota(1046.5, 0.16, 6) + nota(1568.0, 0.5, 5))
# Expiry: two falling, lower and softer notes, easy to tell from the payment.
gravar("expiracao.wav", nota(523.25, 0.22, 4, 0.5, 0.5) + nota(392.0, 0.4, 4, 0.5, 0.5))
# Alert of notices: a 783 Hz tone of 400 ms.
gravar("alerta.wav", tom(783.0, 0.4))
