/*
 * Pins the behaviour of the TkoCripto64 substitution cipher and of the credential wrappers
 * CifrarCredencial and DecifrarCredencial built on top of it. Fixed outputs guard stored data.
 * Random texts show that each input character becomes two output characters from kAlfabeto and
 * that decrypting gives the input back. Other tests show that characters outside the alphabet
 * throw ECripto64. The credential tests check that values in the old format still read and write
 * byte for byte, while any byte string round-trips exactly.
 */
#include "domain/TkoCripto64.h"
#include "domain/TkoUtil.h"

#include <gtest/gtest.h>

#include <random>

namespace tecoro {
namespace {

TEST(TkoCripto64, TextosGravadosNaoMudamNunca)
{
    // Pinned outputs: the substitution alphabets and the pair order must never change, or stored
    // credentials become unreadable. The second text is long enough to wrap past alphabet 13.
    EXPECT_EQ(TkoCripto64::Criptografar("Tecoro2026"), "eLQZZnqsn3h3UaJZAJ2M");
    EXPECT_EQ(TkoCripto64::Criptografar("eyJhbGciOiJIUzI1NiJ9"), "p3JoyFJmW11BB1iWNVq79TIogabZPv9BS9MqhyNm");
    EXPECT_EQ(TkoCripto64::Decriptografar("p3JoyFJmW11BB1iWNVq79TIogabZPv9BS9MqhyNm"), "eyJhbGciOiJIUzI1NiJ9");
    // Empty in gives empty out in both directions, so a blank stored value needs no special case.
    EXPECT_EQ(TkoCripto64::Criptografar(""), "");
    EXPECT_EQ(TkoCripto64::Decriptografar(""), "");
}

TEST(TkoCripto64, IdaEVoltaDobraOTamanho)
{
    // A fixed seed makes the random texts the same on every run, so a failure can be reproduced.
    std::mt19937 gerador(7);
    // Every length from one to 64 characters is tried, so both short and long texts are covered.
    for (int n = 1; n <= 64; ++n) {
        std::string texto;
        for (int i = 0; i < n; ++i) {
            // Characters are drawn only from kAlfabeto, so Criptografar must accept every one of
            // them.
            texto += TkoCripto64::kAlfabeto[gerador() % TkoCripto64::kAlfabeto.size()];
        }
        const std::string cifrado = TkoCripto64::Criptografar(texto);
        // Each input character yields exactly two output characters; ASSERT ends the test at the
        // first mismatch, so the checks below never run on a wrong-sized result.
        ASSERT_EQ(cifrado.size(), 2 * texto.size());
        // The cipher text itself stays inside kAlfabeto, so it can be decrypted or stored where
        // only alphabet characters are accepted.
        EXPECT_EQ(cifrado.find_first_not_of(TkoCripto64::kAlfabeto), std::string::npos);
        EXPECT_EQ(TkoCripto64::Decriptografar(cifrado), texto);
    }
}

TEST(TkoCripto64, ForaDoAlfabetoFalha)
{
    // Each sample holds at least one character outside the alphabet: a dash, plus and slash, a
    // padding "=", UTF-8 accented letters, and a lone space.
    for (const char* texto : {"abc-def", "YWJj+/", "a=", "ação", " "}) {
        try {
            TkoCripto64::Criptografar(texto);
            // Reaching here means nothing was thrown, which fails the test and names the input.
            ADD_FAILURE() << texto;
        }
        catch (const ECripto64& e) {
            // The exact message is checked, not only the exception type.
            EXPECT_STREQ(e.what(), "TkoCripto64: Não é base64");
        }
        // Decriptografar must reject the same inputs, whatever their length.
        EXPECT_THROW(TkoCripto64::Decriptografar(texto), ECripto64) << texto;
    }
}

TEST(Credencial, NenhumTextoAntigoComecaPeloMarcador)
{
    // The first pair depends only on the first character: trying every one covers every possible text.
    for (const char c : TkoCripto64::kAlfabeto) {
        // The suffix only pads the text. Comparing just the marker-length prefix shows that no
        // ciphertext in the old format can be read as the marked format.
        const std::string cifrado = TkoCripto64::Criptografar(std::string(1, c) + "Qx9");
        EXPECT_NE(cifrado.substr(0, kMarcadorCredencial.size()), kMarcadorCredencial) << c;
    }
}

TEST(Credencial, ValoresAntigosLidosEGravadosComoAntes)
{
    // The samples include the empty value, a JWT-like text, a hex string, one with a dash, and
    // short texts built from "z".
    const char* valores[] = {"",
                             "eyJpZCI6IjBjZDFlMGQiLCJjb2RpZ29QdWJsaWNhZG9yIjowfQ",
                             "d27b77790cffab3d0a0c1e6f7a4c5b9e",
                             "client-secret",
                             "Zz",
                             "zz",
                             "z"};
    for (const std::string v : valores) {
        const std::string b64 = CodificarBase64(v);
        // The old Base64 format could only hold values whose Base64 has no "+" or "/", because
        // Criptografar rejects those; only such values are compared with the old encoding.
        if (b64.find_first_of("+/") == std::string::npos) {
            const std::string antigo = TkoCripto64::Criptografar(b64);
            EXPECT_EQ(DecifrarCredencial(antigo, true), v) << v;
            // Writing must give the identical old text, so resaving a credential does not change
            // what is stored.
            EXPECT_EQ(CifrarCredencial(v, true), antigo) << v;
        }
        // Without Base64, the old format only existed for values made wholly of alphabet
        // characters, so "client-secret" is skipped here because of its dash.
        if (v.find_first_not_of(TkoCripto64::kAlfabeto) == std::string::npos) {
            const std::string antigo = TkoCripto64::Criptografar(v);
            EXPECT_EQ(DecifrarCredencial(antigo, false), v) << v;
            EXPECT_EQ(CifrarCredencial(v, false), antigo) << v;
        }
    }
}

TEST(Credencial, QualquerValorVoltaExato)
{
    struct TCaso
    {
        std::string Valor;
        bool ComBase64;
    };
    const TCaso casos[] = {
        // Client secrets that are themselves Base64: "+", "/" and padding in the value.
        {"v/A+3k9w/QZ+ZpLk1tXQ==", true},
        {"v/A+3k9w/QZ+ZpLk1tXQ==", false},
        // Values whose Base64 holds "+" or "/".
        {"?>?>~~ÿ", true},
        // Banco do Brasil ids and secrets with "-", "_", "." (JWT-like) and UUID-like Itaú ids.
        {"eyJpZCI6IjBjZDFlMGQtN2UiLCJjb2RpZ29QdWJsaWNhZG9yIjowfQ.a-b_c", false},
        {"7c1e2f90-3b4a-4d5e-9f60-1a2b3c4d5e6f", false},
        {"7c1e2f90-3b4a-4d5e-9f60-1a2b3c4d5e6f", true},
        // Accented letters, the escape letter itself, blanks, control and high bytes.
        {"Sênha-Ação_ñ.ü", false},
        {"zzz z1 zZ", false},
        {std::string("a\0b\xff\x01", 5), false},
        {std::string("a\0b\xff\x01", 5), true},
        {"senha PFX: 123/456", false},
    };
    for (const auto& c : casos) {
        const std::string gravado = CifrarCredencial(c.Valor, c.ComBase64);
        // Whatever bytes the value holds, including NUL and 0xFF, the stored form uses only
        // alphabet characters.
        EXPECT_EQ(gravado.find_first_not_of(TkoCripto64::kAlfabeto), std::string::npos) << c.Valor;
        EXPECT_EQ(DecifrarCredencial(gravado, c.ComBase64), c.Valor) << c.Valor;
    }
    // Confirms the test data: this value's Base64 really contains "+" or "/", so its case keeps
    // covering that path.
    EXPECT_NE(CodificarBase64("?>?>~~ÿ").find_first_of("+/"), std::string::npos);
}

TEST(Credencial, TextoCorrompidoFalha)
{
    // A marker followed by a payload that does not decode must throw rather than return a wrong
    // value.
    std::string corrompido(kMarcadorCredencial);
    corrompido += TkoCripto64::Criptografar("abcz1");
    EXPECT_THROW(DecifrarCredencial(corrompido, false), ECripto64);
    // Without the marker and with a dash, Base64 mode also throws.
    EXPECT_THROW(DecifrarCredencial("ab-cd", true), ECripto64);
}

} // namespace
} // namespace tecoro
