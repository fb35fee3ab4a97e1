// Field rules and JSON helpers the PIX records share; included by the records' sources only.
// The rules raise EPixException with the rule's own message.
#pragma once

#include "domain/TDataHora.h"
#include "domain/TkoUtil.h"
#include "pix/TPixExcecoes.h"
#include "pix/TPixJson.h"
#include "pix/TPixUtil.h"

#include <string>
#include <string_view>
#include <utility>

namespace tecoro {

inline void TextoSe(TJson& obj, const char* nome, const std::string& valor)
{
    if (!valor.empty()) {
        obj[nome] = valor;
    }
}

// Date-time written without zone: the stored value with "Z".
inline std::string DataHoraSemZona(TDataHora v)
{
    return FormatarDataHoraPIX(v, 0);
}

inline TDataHora LerDataHora(const TJson& obj, const char* nome, int& offset)
{
    return LerDataHoraPIX(JsonTexto(obj, nome), offset);
}

inline TDataHora LerDataHora(const TJson& obj, const char* nome)
{
    int offset = 0;
    return LerDataHoraPIX(JsonTexto(obj, nome), offset);
}

[[noreturn]] inline void Falhar(const std::string& mensagem)
{
    throw EPixException(mensagem);
}

inline void ExigirChave(const std::string& v)
{
    if (IdentificarTipoChave(v) == TPIXTipoChave::tchNenhuma) {
        Falhar(FormatarMensagem("Chave Inválida: %s", {v}));
    }
}

inline void ExigirTxId(const std::string& v, int maximo, int minimo)
{
    const std::string msg = ConferirTxId(v, maximo, minimo);
    if (!msg.empty()) {
        Falhar(msg);
    }
}

// Sets campo to the trimmed txid once it passes (26 to 35 letters and digits); an empty one clears it.
inline void AtribuirTxId(std::string& campo, const std::string& v)
{
    std::string s = Aparar(v);
    if (s == campo) {
        return;
    }
    if (!s.empty()) {
        ExigirTxId(s, 35, 26);
    }
    campo = std::move(s);
}

// Sets campo to s once conferir accepts it (conferir's message is raised otherwise); an empty s clears it.
inline void AtribuirConferido(std::string& campo, std::string s, std::string (*conferir)(std::string_view))
{
    if (s == campo) {
        return;
    }
    if (!s.empty()) {
        const std::string msg = conferir(s);
        if (!msg.empty()) {
            Falhar(msg);
        }
    }
    campo = std::move(s);
}

} // namespace tecoro
