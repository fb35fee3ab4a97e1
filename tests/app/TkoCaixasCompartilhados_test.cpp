// Two counters of a shop on one PostgreSQL database, each a process of its own with its own charge monitor,
// against one PSP: they create, cancel and follow payments side by side, one is killed in the middle, and the
// other takes its charges over once their leases run out. No charge is lost, none is asked about by both
// monitors at once.
#include "TServicoPSPTeste.h"

#include "domain/TkoClients.h"
#include "domain/TkoTabela.h"
#include "domain/TkoTransacao.h"
#include "storage/TkoConfig.h"
#include "storage/TkoSQLite.h"
#include "support/TServidorPG.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace tecoro {
namespace {

using namespace std::chrono_literals;

// A counter process with a program folder of its own (its config.ini a copy of the test's, naming the counter),
// killed (if still running) when the object goes.
class TCaixa
{
public:
    TCaixa(const teste::TPastaTemporaria& pasta, const std::string& nome, int quantidade)
    {
        const std::filesystem::path casa = pasta.Caminho() / nome;
        std::filesystem::create_directories(casa);
        std::filesystem::copy_file(pasta.Arquivo("config.ini"), casa / "config.ini");
        std::ofstream(casa / "config.ini", std::ios::app) << "[Banco]\r\nwCaixa=" << nome << "\r\n";
        std::vector<std::string> ambiente;
        for (char** e = environ; *e != nullptr; ++e) {
            if (std::string(*e).rfind("TECORO_HOME=", 0) != 0) {
                ambiente.emplace_back(*e);
            }
        }
        ambiente.push_back("TECORO_HOME=" + casa.string());
        std::vector<char*> envp;
        for (auto& e : ambiente) {
            envp.push_back(e.data());
        }
        envp.push_back(nullptr);
        int tubo[2];
        if (pipe(tubo) != 0) {
            throw std::runtime_error("pipe");
        }
        posix_spawn_file_actions_t acoes;
        posix_spawn_file_actions_init(&acoes);
        posix_spawn_file_actions_adddup2(&acoes, tubo[0], 0);
        posix_spawn_file_actions_addclose(&acoes, tubo[1]);
        std::string programa = TECORO_FILHO_CAIXA, caixa = nome, n = std::to_string(quantidade);
        char* argumentos[] = {programa.data(), caixa.data(), n.data(), nullptr};
        const int r = posix_spawn(&FPid, programa.c_str(), &acoes, nullptr, argumentos, envp.data());
        posix_spawn_file_actions_destroy(&acoes);
        close(tubo[0]);
        FEntrada = tubo[1]; // kept open: the counter runs until it closes
        if (r != 0) {
            throw std::runtime_error("posix_spawn");
        }
    }
    ~TCaixa() { Matar(); }
    TCaixa(const TCaixa&) = delete;
    TCaixa& operator=(const TCaixa&) = delete;

    void Matar()
    {
        if (FPid > 0) {
            kill(FPid, SIGKILL);
            waitpid(FPid, nullptr, 0);
            FPid = -1;
        }
        if (FEntrada >= 0) {
            close(FEntrada);
            FEntrada = -1;
        }
    }
    // False once the process ended by itself (a failure: it only ends when told).
    bool Vivo() const { return FPid > 0 && waitpid(FPid, nullptr, WNOHANG) == 0; }

private:
    pid_t FPid = -1;
    int FEntrada = -1;
};

class TCaixasTeste : public teste::TServicoPSPTeste
{
protected:
    void SetUp() override
    {
        Iniciar("SICRED");
        auto& servidor = teste::TServidorPG::DoTeste();
        servidor.ApontarConfig(servidor.NovoBanco());
        GravarConfig(config::wReservaSegundos, std::to_string(kPrazo.count()));
        GravarMeioSicredi(30);
        // Every look-up takes a while, so two monitors asking about one charge would overlap at the PSP.
        teste::TRespostaForcada lenta;
        lenta.AtrasoMs = 120;
        lenta.Caminho = "/cob/";
        lenta.Vezes = 1000000;
        FSimulador->ResponderProxima(lenta);
    }

    // Each stored charge by its comment: its status, txid and counter.
    struct TLinha
    {
        int Status;
        std::string TxID, Caixa;
    };
    static std::map<std::string, TLinha> Linhas()
    {
        TkoTransacoes todas;
        TkoSQLite().CarregarTransacoes(todas, "");
        std::map<std::string, TLinha> r;
        for (const auto& t : todas) {
            r[t->Comentario] = {t->Status, t->TxID, t->Caixa};
        }
        return r;
    }

    static std::string Descrever()
    {
        std::string r;
        for (const auto& [comentario, l] : Linhas()) {
            r += comentario + " " + std::to_string(l.Status) + " " + l.Caixa + "\n";
        }
        return r;
    }

    // Waits up to limite for condicao, checking meanwhile that no charge is being asked about twice at once;
    // true when condicao came true.
    bool Aguardar(const std::function<bool()>& condicao, std::chrono::seconds limite)
    {
        const auto fim = std::chrono::steady_clock::now() + limite;
        while (std::chrono::steady_clock::now() < fim) {
            ConferirConsultasSimultaneas();
            if (condicao()) {
                return true;
            }
            std::this_thread::sleep_for(15ms);
        }
        return false;
    }
    void ConferirConsultasSimultaneas()
    {
        std::set<std::string> emCurso;
        const auto requisicoes = FSimulador->Requisicoes();
        for (std::size_t i = 0; i < requisicoes.size(); ++i) {
            const auto& r = requisicoes[i];
            // A charge's own consult ("/cob/{txid}"); two listings of the method at once ask about no charge.
            if (r.Metodo == "GET" && r.Status == 0 && r.Caminho.find("/cob/") != std::string::npos &&
                !emCurso.insert(r.Caminho).second) {
                FSimultaneas.emplace(r.Caminho, i);
            }
        }
    }
    // The look-ups of one charge in flight together that were not one counter's cancel: a counter pauses its
    // monitor and consults the charge before cancelling it, and the request its monitor gave up on pausing is
    // still being answered by the slow PSP. The cancel's consult is the one followed by the charge's cancel.
    std::set<std::string> SimultaneasDeDoisMonitores() const
    {
        const auto requisicoes = FSimulador->Requisicoes();
        std::set<std::string> r;
        for (const auto& [caminho, segunda] : FSimultaneas) {
            std::size_t seguinte = segunda + 1;
            while (seguinte < requisicoes.size() && requisicoes[seguinte].Caminho != caminho) {
                ++seguinte;
            }
            if (seguinte == requisicoes.size() || requisicoes[seguinte].Metodo != "PATCH") {
                r.insert(caminho);
            }
        }
        return r;
    }

    static constexpr std::chrono::seconds kPrazo{3};
    // Look-ups of one charge that were in flight together: the charge, and where the later one is in the record.
    std::set<std::pair<std::string, std::size_t>> FSimultaneas;
};

TEST_F(TCaixasTeste, DoisCaixasNoMesmoBancoNuncaConsultamAMesmaCobrancaAoMesmoTempoESobrevivemAQuedaDeUm)
{
    constexpr int kPorCaixa = 6; // the 3rd and 6th of each are cancelled by their counter
    auto a = std::make_unique<TCaixa>(FPasta, "caixa-a", kPorCaixa);
    TCaixa b(FPasta, "caixa-b", kPorCaixa);
    const auto todasCriadas = [&] {
        const auto linhas = Linhas();
        int prontas = 0;
        for (const auto& [comentario, l] : linhas) {
            const int i = comentario.back() - '0';
            prontas += (i % 3 == 0 ? l.Status == kStatusCancelado : l.Status == kStatusPendente) ? 1 : 0;
        }
        return prontas == 2 * kPorCaixa;
    };
    ASSERT_TRUE(Aguardar(todasCriadas, 120s)) << "os dois caixas não criaram suas cobranças:\n" << Descrever();

    // Paid at the PSP while both counters run: each payment is recorded, whichever monitor holds the charge.
    for (const char* c : {"caixa-a-1", "caixa-b-1", "caixa-b-2"}) {
        FSimulador->Pagar(Linhas().at(c).TxID, std::string("pago ") + c);
    }
    const auto pagas = [&](std::initializer_list<const char*> comentarios) {
        return [comentarios] {
            const auto linhas = Linhas();
            for (const char* c : comentarios) {
                if (linhas.at(c).Status != kStatusRecebido) {
                    return false;
                }
            }
            return true;
        };
    };
    ASSERT_TRUE(Aguardar(pagas({"caixa-a-1", "caixa-b-1", "caixa-b-2"}), 60s));
    ASSERT_TRUE(a->Vivo() && b.Vivo());

    // Counter A dies in the middle of a pass, holding leases; what is paid afterwards is still recorded, by B,
    // once A's leases have run out.
    a->Matar();
    const auto morte = std::chrono::steady_clock::now();
    for (const char* c : {"caixa-a-2", "caixa-a-4", "caixa-b-4"}) {
        FSimulador->Pagar(Linhas().at(c).TxID);
    }
    ASSERT_TRUE(Aguardar(pagas({"caixa-a-2", "caixa-a-4", "caixa-b-4"}), 60s)) << "o caixa B não assumiu";
    EXPECT_LT(std::chrono::steady_clock::now() - morte, kPrazo + 20s);
    EXPECT_TRUE(b.Vivo());
    b.Matar();
    ConferirConsultasSimultaneas();

    // Nothing lost or made twice: one charge at the PSP per stored row, each in the state its story gave it.
    const auto linhas = Linhas();
    ASSERT_EQ(linhas.size(), 2u * kPorCaixa);
    EXPECT_EQ(FSimulador->Cobrancas().size(), 2u * kPorCaixa);
    const std::set<std::string> recebidas = {"caixa-a-1", "caixa-a-2", "caixa-a-4",
                                             "caixa-b-1", "caixa-b-2", "caixa-b-4"};
    for (const auto& [comentario, l] : linhas) {
        SCOPED_TRACE(comentario);
        const int i = comentario.back() - '0';
        const int esperado = recebidas.count(comentario) > 0 ? kStatusRecebido
                             : i % 3 == 0                    ? kStatusCancelado
                                                             : kStatusPendente;
        EXPECT_EQ(l.Status, esperado);
        EXPECT_EQ(l.Caixa, comentario.substr(0, 7));
        EXPECT_EQ(FSimulador->Cobranca(l.TxID)["txid"], l.TxID);
    }
    const auto simultaneas = SimultaneasDeDoisMonitores();
    EXPECT_TRUE(simultaneas.empty()) << "consultadas por dois monitores ao mesmo tempo: " << *simultaneas.begin();
}

} // namespace
} // namespace tecoro
