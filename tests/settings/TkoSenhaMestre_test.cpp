/*
 * Tests the master password: the two stored hash forms that TkoValidarSenha accepts, the change
 * dialog TkoTrocarSenha, the password question asked by TkoValidarSenha::Executar, and the offer
 * to set a password. Each case starts with a fresh TPastaTemporaria, and TAvisosGravados captures
 * every notice. Results are read back through TkoSQLite as the row of operator "000". Dialog
 * handlers are registered with AoAbrirDialogo before the call that shows the dialog. Responder
 * re-registers itself after each showing, so a list of attempts answers the showings one after
 * another.
 */
#include "TkoSenhaMestre_test.h"

#include "TkoSenhaTeste.h"

#include "domain/TkoClients.h"
#include "forms/TFrmInspector.h"
#include "forms/TkoDialogoTeste.h"
#include "settings/TkoSenhaMestre.h"
#include "storage/TkoSQLite.h"
#include "support/TkoTesteAmbiente.h"

#include <QCryptographicHash>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <memory>

using namespace tecoro;
using namespace tecoro::teste;

namespace {

// Fixed salt for the older hash form, kept here so Esperado can compute the expected value on its
// own; if it differs from the salt the code under test uses, HashDaSenha fails.
const QByteArray kSal = "Vobe7HuniKarLeptoMwaZidRosquaNel4BexuTrimGalfo9PyneDuckaWolsEmbr";

// The expected hash, computed apart: MD5 of the salt and the password's ASCII bytes, "?" for anything else.
std::string Esperado(const QString& senha)
{
    QByteArray bytes = kSal;
    for (const QChar c : senha) {
        bytes += c.unicode() < 128 ? static_cast<char>(c.unicode()) : '?';
    }
    // 16 MD5 bytes give 32 upper-case hex characters, the form stored for the older scheme.
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper().toStdString();
}

// Returns "<nenhuma>" when the operator table is empty; otherwise returns operador and senha of
// the current record, joined by ":", for example "000:<hash>".
std::string Guardada()
{
    auto operador = TkoClients::CriaCliOperador();
    TkoSQLite banco;
    banco.CarregarOperador(*operador);
    if (operador->RecordCount() == 0) {
        return "<nenhuma>";
    }
    return operador->FieldByName("operador").AsString() + ":" + operador->FieldByName("senha").AsString();
}

// The stored row is "000" with the new form of senha.
bool GuardadaNova(const std::string& senha)
{
    const std::string g = Guardada();
    // rfind(..., 0) == 0 is a prefix test that covers both the operator and the new form;
    // substr(4) drops "000:" so Confere gets only the hash.
    return g.rfind("000:pbkdf2-sha256$600000$", 0) == 0 && TkoValidarSenha::Confere(senha, g.substr(4));
}

// One showing's answers for the earlier, new and confirmation boxes; with Cancelar set, the dialog
// is rejected and the texts are ignored.
struct TTentativa
{
    const char* Anterior;
    const char* Nova;
    const char* Confirma;
    bool Cancelar = false;
};

// Answers each showing of the dialog with the next attempt; returns how many times it was shown.
int Responder(TkoTrocarSenha& trocar, std::vector<TTentativa> tentativas, bool& resultado,
              std::vector<QStringList>* mostrados = nullptr)
{
    // The counter, queue, re-arm function and flag live in shared_ptrs, so the copies captured by
    // the handlers see the same state after Responder returns.
    auto mostradas = std::make_shared<int>(0);
    auto fila = std::make_shared<std::vector<TTentativa>>(std::move(tentativas));
    auto armar = std::make_shared<std::function<void()>>();
    auto ativo = std::make_shared<bool>(true); // an answer armed for a showing that never came stays idle
    *armar = [=] {
        AoAbrirDialogo(
            [=](QWidget* w) {
                if (!*ativo) {
                    return;
                }
                auto& f = *static_cast<TFrmInspector*>(w);
                const TTentativa t = fila->at(static_cast<std::size_t>(*mostradas));
                ++*mostradas;
                if (mostrados != nullptr) {
                    QStringList valores;
                    for (const char* campo : {"anterior", "nova", "confirma"}) {
                        auto* e = f.findChild<QLineEdit*>(campo);
                        valores << (e != nullptr ? e->text() : QStringLiteral("<sem caixa>"));
                    }
                    mostrados->push_back(valores);
                }
                if (t.Cancelar) {
                    static_cast<QDialog&>(f).reject();
                    return;
                }
                // Each box is cleared with select-all and Backspace, then typed into; a box that
                // is absent is skipped instead of failing.
                for (const auto& [campo, valor] : {std::pair{"anterior", t.Anterior}, std::pair{"nova", t.Nova},
                                                   std::pair{"confirma", t.Confirma}}) {
                    auto* e = f.findChild<QLineEdit*>(campo);
                    if (e == nullptr) {
                        continue; // no earlier password to ask for
                    }
                    e->setFocus();
                    e->selectAll();
                    QTest::keyClick(e, Qt::Key_Backspace);
                    QTest::keyClicks(e, QString::fromUtf8(valor));
                }
                // The next handler must be armed before OK is clicked, so it is already in place
                // if the click leads to the next showing.
                if (static_cast<std::size_t>(*mostradas) < fila->size()) {
                    (*armar)();
                }
                QTest::mouseClick(f.findChild<QPushButton*>("BtOK"), Qt::LeftButton);
            },
            "tecoro::TFrmInspector");
    };
    (*armar)();
    // Executar returns whether the password was changed; the following lines disarm any handler
    // still pending and break the cycle of armar holding its own shared_ptr.
    resultado = trocar.Executar();
    *ativo = false;
    *armar = nullptr;
    return *mostradas;
}

} // namespace

void TkoSenhaMestreTeste::HashDaSenha()
{
    // The older form, still read: MD5 of the fixed salt and the password.
    for (const char* senha : {"", "segredo", "Segredo", "pão", "pao"}) {
        const std::string md5 = TkoValidarSenha::ValidarMD5(senha);
        QCOMPARE(md5, Esperado(QString::fromUtf8(senha)));
        QVERIFY(TkoValidarSenha::Confere(senha, md5));
    }
    // Case matters: the hash of "segredo" does not accept "Segredo".
    QVERIFY(!TkoValidarSenha::Confere("Segredo", TkoValidarSenha::ValidarMD5("segredo")));
    QVERIFY(TkoValidarSenha::Confere("p?o", TkoValidarSenha::ValidarMD5("pão")));
    // New and changed passwords: PBKDF2 with a salt of their own.
    const std::string h = TkoValidarSenha::Validar("segredo");
    // The new form is the text pbkdf2-sha256, the number 600000, a salt and a hash, joined by "$";
    // the salt and hash are unpadded base64 of 22 and 43 characters (16 and 32 bytes).
    QVERIFY2(QString::fromStdString(h).contains(
                 QRegularExpression(R"(^pbkdf2-sha256\$600000\$[A-Za-z0-9+/]{22}\$[A-Za-z0-9+/]{43}$)")),
             h.c_str());
    QVERIFY(TkoValidarSenha::Confere("segredo", h));
    QVERIFY(!TkoValidarSenha::Confere("Segredo", h));
    // A hash missing its last character is refused.
    QVERIFY(!TkoValidarSenha::Confere("segredo", h.substr(0, h.size() - 1)));
}

// Case 1: a wrong earlier password gives "Senha não confere", and a confirmation that differs in
// case gives "Nova senha não confere."; the third attempt saves. Case 2: three wrong answers end
// the dialog, so the fourth is never used. Case 3: cancelling on the second showing ends it with
// one message.
void TkoSenhaMestreTeste::Tentativas()
{
    struct
    {
        const char* Guardada; // plain; nullptr: none stored
        std::vector<TTentativa> Tentativas;
        bool Trocou;
        int Mostradas;
        std::vector<std::string> Mensagens;
        const char* Final; // the password stored at the end
    } casos[] = {
        {"velha",
         {{"errada", "n", "n"}, {"velha", "nova", "Nova"}, {"velha", "nova", "nova"}},
         true,
         3,
         {"Senha não confere", "Nova senha não confere.", "Nova senha gravada com sucesso."},
         "nova"},
        {"velha",
         {{"a", "n", "n"}, {"b", "n", "n"}, {"c", "n", "n"}, {"velha", "n", "n"}},
         false,
         3, // a fourth try needs the menu again
         {"Senha não confere", "Senha não confere", "Senha não confere"},
         "velha"},
        {"velha", {{"x", "n", "n"}, {"", "", "", true}, {"velha", "n", "n"}}, false, 2, {"Senha não confere"}, "velha"},
        // An empty new password is stored too: from then on the previous password must be empty.
        {"velha", {{"velha", "", ""}}, true, 1, {"Nova senha gravada com sucesso."}, ""},
    };
    for (const auto& c : casos) {
        TPastaTemporaria pasta;
        TAvisosGravados avisos;
        // Seeds the older MD5 form, so every case also checks whether it gets upgraded.
        if (c.Guardada != nullptr) {
            auto operador = TkoClients::CriaCliOperador();
            operador->Append();
            operador->FieldByName("operador").SetAsString("000");
            operador->FieldByName("senha").SetAsString(TkoValidarSenha::ValidarMD5(c.Guardada));
            operador->Post();
            TkoSQLite().GravarOperador(*operador);
        }
        TkoTrocarSenha trocar;
        bool trocou = false;
        const int mostradas = Responder(trocar, c.Tentativas, trocou);
        std::vector<std::string> textos;
        for (const auto& a : avisos.Avisos()) {
            textos.push_back(a.Texto);
            // Every notice offers only "&OK"; the red scheme marks refusals and the success notice
            // has no parameters.
            QCOMPARE(a.Opcoes, std::string("&OK"));
            // A refused password is an error; the success notice keeps the ordinary scheme.
            QCOMPARE(a.Parametros, std::string(a.Texto.find("não confere") != std::string::npos ? "cor=VERMELHO" : ""));
        }
        QCOMPARE(textos, c.Mensagens);
        QCOMPARE(trocou, c.Trocou);
        QCOMPARE(mostradas, c.Mostradas);

        // A successful change stores the PBKDF2 form; a failed one leaves the seeded MD5 hash
        // exactly as it was.
        if (c.Trocou) {
            QVERIFY(GuardadaNova(c.Final));
        }
        else {
            QCOMPARE(Guardada(), "000:" + Esperado(QString::fromUtf8(c.Final)));
        }
    }
}

// With no password stored, the dialog has no "anterior" box, the "qualquer" answer for it is
// skipped, and the first showing saves.
void TkoSenhaMestreTeste::SemSenhaGuardadaAceitaQualquerAnterior()
{
    TPastaTemporaria pasta;
    TAvisosGravados avisos;
    QCOMPARE(Guardada(), std::string("<nenhuma>"));
    {
        // With none set, the dialog asks for no earlier password.
        TkoTrocarSenha trocar;
        bool trocou = false;
        std::vector<QStringList> mostrados;
        QCOMPARE(Responder(trocar, {{"qualquer", "Mestra", "Mestra"}}, trocou, &mostrados), 1);
        QVERIFY(trocou);
        QCOMPARE(mostrados.at(0).at(0), QStringLiteral("<sem caixa>"));
    }
    QVERIFY(GuardadaNova("Mestra"));
    // The values typed stay in the dialog between showings.
    TkoTrocarSenha trocar;
    bool trocou = false;
    std::vector<QStringList> mostrados;
    Responder(trocar, {{"errada", "x", "x"}, {"Mestra", "y", "y"}}, trocou, &mostrados);
    QVERIFY(trocou);
    QCOMPARE(mostrados.size(), std::size_t{2});
    QCOMPARE(mostrados[1], QStringList({"errada", "x", "x"}));
    QVERIFY(GuardadaNova("y"));
}

// In TRespostasSenha, std::nullopt cancels. Case 3: a wrong case-sensitive answer, then a cancel,
// gives two showings and one error, and "Mestra" is never typed.
void TkoSenhaMestreTeste::PerguntaTresVezes()
{
    struct
    {
        std::vector<std::optional<QString>> Respostas;
        bool Aceita;
        int Mostradas;
        int Erros;
    } casos[] = {
        {{"errada", "Mestra"}, true, 2, 1},
        {{"a", "b", "c", "Mestra"}, false, 3, 3}, // a fourth try needs the command again
        {{"mestra", std::nullopt, "Mestra"}, false, 2, 1},
    };
    for (const auto& c : casos) {
        TPastaTemporaria pasta;
        TAvisosGravados avisos;
        // Seeds the older form so the tests can see whether an accepted answer rewrites it.
        GuardarSenhaMestre(TkoValidarSenha::ValidarMD5("Mestra"));
        TkoValidarSenha validar;
        TRespostasSenha respostas(c.Respostas);
        QCOMPARE(validar.Executar(), c.Aceita);
        QCOMPARE(respostas.Mostradas(), c.Mostradas);
        QCOMPARE(avisos.Avisos().size(), std::size_t(c.Erros));
        for (const auto& a : avisos.Avisos()) {
            QCOMPARE(a.Texto, std::string("Senha não confere"));
            QCOMPARE(a.Parametros, std::string("cor=VERMELHO")); // an error: red, with the error icon
        }
        // The older form is replaced at the first right answer, and only then.
        if (c.Aceita) {
            QVERIFY(GuardadaNova("Mestra"));
        }
        else {
            QCOMPARE(Guardada(), "000:" + Esperado("Mestra"));
        }
    }
}

// With no password stored, Executar accepts without asking, and ExigirSenhaMestre passes even with
// a null parent.
void TkoSenhaMestreTeste::SemSenhaNaoPergunta()
{
    TPastaTemporaria pasta;
    TAvisosGravados avisos;
    TkoValidarSenha validar;
    TRespostasSenha respostas({"qualquer"});
    QVERIFY(validar.Executar());
    QCOMPARE(respostas.Mostradas(), 0);
    QVERIFY(!TkoValidarSenha::Definida());
    QVERIFY(ExigirSenhaMestre(nullptr));
}

void TkoSenhaMestreTeste::OfereceDefinirASenha()
{
    TPastaTemporaria pasta;
    TAvisosGravados avisos;
    // Option 2 of "&Sim;&Não" declines; the offer still returns true and stores nothing.
    avisos.Responder(2); // "&Não"
    QVERIFY(OferecerSenhaMestre(nullptr));
    QCOMPARE(avisos.Avisos().size(), std::size_t(1));
    QCOMPARE(avisos.Avisos()[0].Opcoes, std::string("&Sim;&Não"));
    QCOMPARE(Guardada(), std::string("<nenhuma>"));

    // "&Sim" opens the change dialog; once set, nothing is offered any more.
    avisos.Responder(1);
    // No password is stored yet, so only the new and confirmation boxes are filled.
    AoAbrirDialogo(
        [](QWidget* w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("Tecoro — Trocar senha mestre"));
            for (const char* campo : {"nova", "confirma"}) {
                QTest::keyClicks(w->findChild<QLineEdit*>(campo), "Nova1");
            }
            QTest::mouseClick(w->findChild<QPushButton*>("BtOK"), Qt::LeftButton);
        },
        "tecoro::TFrmInspector");
    QVERIFY(OferecerSenhaMestre(nullptr));
    QVERIFY(GuardadaNova("Nova1"));
    // Once a password is stored, OferecerSenhaMestre returns false and shows nothing.
    QVERIFY(!OferecerSenhaMestre(nullptr));
}

QTEST_MAIN(TkoSenhaMestreTeste)
