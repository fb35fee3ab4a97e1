#include "TkoSenhaMestre_test.h"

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

const QByteArray kSal = "Vobe7HuniKarLeptoMwaZidRosquaNel4BexuTrimGalfo9PyneDuckaWolsEmbr";

// The expected hash, computed apart: MD5 of the salt and the password's ASCII bytes, "?" for anything else.
std::string Esperado(const QString& senha)
{
    QByteArray bytes = kSal;
    for (const QChar c : senha) {
        bytes += c.unicode() < 128 ? static_cast<char>(c.unicode()) : '?';
    }
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper().toStdString();
}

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
                        valores << f.findChild<QLineEdit*>(campo)->text();
                    }
                    mostrados->push_back(valores);
                }
                if (t.Cancelar) {
                    static_cast<QDialog&>(f).reject();
                    return;
                }
                for (const auto& [campo, valor] : {std::pair{"anterior", t.Anterior}, std::pair{"nova", t.Nova},
                                                   std::pair{"confirma", t.Confirma}}) {
                    auto* e = f.findChild<QLineEdit*>(campo);
                    e->setFocus();
                    e->selectAll();
                    QTest::keyClick(e, Qt::Key_Backspace);
                    QTest::keyClicks(e, QString::fromUtf8(valor));
                }
                if (static_cast<std::size_t>(*mostradas) < fila->size()) {
                    (*armar)();
                }
                QTest::mouseClick(f.findChild<QPushButton*>("BtOK"), Qt::LeftButton);
            },
            "tecoro::TFrmInspector");
    };
    (*armar)();
    resultado = trocar.Executar();
    *ativo = false;
    *armar = nullptr;
    return *mostradas;
}

} // namespace

void TkoSenhaMestreTeste::HashDaSenha()
{
    for (const char* senha : {"", "segredo", "Segredo", "pão", "pao"}) {
        const std::string h = TkoValidarSenha::Validar(senha);
        QCOMPARE(h, Esperado(QString::fromUtf8(senha)));
        QCOMPARE(h.size(), std::size_t{32});
        QVERIFY(QString::fromStdString(h).contains(QRegularExpression("^[0-9A-F]{32}$")));
    }
    QVERIFY(TkoValidarSenha::Validar("segredo") != TkoValidarSenha::Validar("Segredo"));
    QCOMPARE(TkoValidarSenha::Validar("pão"), TkoValidarSenha::Validar("p?o"));
}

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
        // An empty new password is the hash of the salt alone.
        {"velha", {{"velha", "", ""}}, true, 1, {"Nova senha gravada com sucesso."}, ""},
    };
    for (const auto& c : casos) {
        TPastaTemporaria pasta;
        TAvisosGravados avisos;
        if (c.Guardada != nullptr) {
            auto operador = TkoClients::CriaCliOperador();
            operador->Append();
            operador->FieldByName("operador").SetAsString("000");
            operador->FieldByName("senha").SetAsString(TkoValidarSenha::Validar(c.Guardada));
            operador->Post();
            TkoSQLite().GravarOperador(*operador);
        }
        TkoTrocarSenha trocar;
        bool trocou = false;
        const int mostradas = Responder(trocar, c.Tentativas, trocou);
        std::vector<std::string> textos;
        for (const auto& a : avisos.Avisos()) {
            textos.push_back(a.Texto);
            QCOMPARE(a.Opcoes, std::string("&OK"));
            // A refused password is an error; the success notice keeps the ordinary scheme.
            QCOMPARE(a.Parametros, std::string(a.Texto.find("não confere") != std::string::npos ? "cor=VERMELHO" : ""));
        }
        QCOMPARE(textos, c.Mensagens);
        QCOMPARE(trocou, c.Trocou);
        QCOMPARE(mostradas, c.Mostradas);

        QCOMPARE(Guardada(), "000:" + Esperado(QString::fromUtf8(c.Final)));
    }
}

void TkoSenhaMestreTeste::SemSenhaGuardadaAceitaQualquerAnterior()
{
    TPastaTemporaria pasta;
    TAvisosGravados avisos;
    QCOMPARE(Guardada(), std::string("<nenhuma>"));
    {
        TkoTrocarSenha trocar;
        bool trocou = false;
        QCOMPARE(Responder(trocar, {{"qualquer", "Mestra", "Mestra"}}, trocou), 1);
        QVERIFY(trocou);
    }
    QCOMPARE(Guardada(), "000:" + Esperado("Mestra"));
    // The values typed stay in the dialog between showings.
    TkoTrocarSenha trocar;
    bool trocou = false;
    std::vector<QStringList> mostrados;
    Responder(trocar, {{"errada", "x", "x"}, {"Mestra", "y", "y"}}, trocou, &mostrados);
    QVERIFY(trocou);
    QCOMPARE(mostrados.size(), std::size_t{2});
    QCOMPARE(mostrados[1], QStringList({"errada", "x", "x"}));
    QCOMPARE(Guardada(), "000:" + Esperado("y"));
}

QTEST_MAIN(TkoSenhaMestreTeste)
