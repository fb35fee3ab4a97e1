#include "storage/TkoHashSenha.h"

#include <gtest/gtest.h>

#include <regex>

namespace tecoro {
namespace {

// Salt "0123456789abcdef"; hashes computed apart (Python's hashlib.pbkdf2_hmac).
const std::string kSal = "MDEyMzQ1Njc4OWFiY2RlZg";

TEST(HashSenha, FormaGuardadaEhPBKDF2ComSalAleatorio)
{
    const std::string h = HashSenha("segredo", 1000);
    EXPECT_TRUE(std::regex_match(h, std::regex(R"(pbkdf2-sha256\$1000\$[A-Za-z0-9+/]{22}\$[A-Za-z0-9+/]{43})"))) << h;
    EXPECT_NE(HashSenha("segredo", 1000), h); // a fresh salt every time
    EXPECT_TRUE(ConferirHashSenha("segredo", h));
    EXPECT_FALSE(ConferirHashSenha("Segredo", h));
    EXPECT_FALSE(ConferirHashSenha("", h));
    EXPECT_TRUE(EhHashSenha(h));
    EXPECT_LE(HashSenha("x").size(), 100u);
}

TEST(HashSenha, ConfereTextosCalculadosFora)
{
    EXPECT_TRUE(
        ConferirHashSenha("segredo", "pbkdf2-sha256$3$" + kSal + "$erMZF9B/+EkJIJ5aeUfAMGPHbit4kzHaiL1YWHgX/d8"));
    // The real count, once: the default of every stored password.
    const std::string real = "pbkdf2-sha256$600000$" + kSal + "$OORqVGOsDIGx+Qi8Qby+FYMGAJOYWxSB0Z8SZUlsl5s";
    EXPECT_TRUE(ConferirHashSenha("pão", real));
    EXPECT_EQ(HashSenha("pão").rfind("pbkdf2-sha256$600000$", 0), 0u);
}

TEST(HashSenha, TextoMalFormadoNuncaConfere)
{
    const std::string hash = "erMZF9B/+EkJIJ5aeUfAMGPHbit4kzHaiL1YWHgX/d8";
    for (const std::string& texto : {
             std::string(),
             "pbkdf2-sha256$3$" + kSal + "$" + hash + "$",         // a part too many
             "pbkdf2-sha1$3$" + kSal + "$" + hash,                 // another algorithm
             "pbkdf2-sha256$0$" + kSal + "$" + hash,               // no iterations
             "pbkdf2-sha256$3x$" + kSal + "$" + hash,              // not a number
             "pbkdf2-sha256$99999999999$" + kSal + "$" + hash,     // too many to wait for
             "pbkdf2-sha256$3$" + kSal.substr(2) + "$" + hash,     // short salt
             "pbkdf2-sha256$3$" + kSal + "$" + hash.substr(0, 40), // short hash
             std::string("6B3A55E0261B0304143F805A24924D0C"),      // the older MD5 form
         }) {
        EXPECT_FALSE(EhHashSenha(texto)) << texto;
        EXPECT_FALSE(ConferirHashSenha("segredo", texto)) << texto;
    }
}

TEST(HashSenha, IgualdadeEmTempoConstante)
{
    EXPECT_TRUE(IguaisTempoConstante("abc", "abc"));
    EXPECT_FALSE(IguaisTempoConstante("abc", "abd"));
    EXPECT_FALSE(IguaisTempoConstante("abc", "abcd"));
    EXPECT_TRUE(IguaisTempoConstante("", ""));
}

} // namespace
} // namespace tecoro
