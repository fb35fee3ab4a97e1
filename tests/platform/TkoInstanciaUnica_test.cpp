/*
 * Tests single-instance registration, network-drive detection and opening an address in a browser,
 * using real names, files and a script. When two instances share a name, registering the second
 * reports that one exists and triggers the first instance's callback. That callback runs
 * asynchronously, so the tests poll for it with Aguardar.
 */
#include "platform/TkoInstanciaUnica.h"
#include "support/TkoTesteAmbiente.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <sys/stat.h>
#include <thread>

namespace tecoro::plataforma {
namespace {

std::string NomeUnico()
{
    // A random suffix keeps runs of the suite from colliding on the same name.
    return "TecoroTeste" + std::to_string(std::random_device{}());
}

template <typename F> bool Aguardar(F condicao)
{
    // Polls up to 200 times at 10 ms intervals, about two seconds, then checks once more so a
    // condition met during the last sleep still counts.
    for (int i = 0; i < 200 && !condicao(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condicao();
}

TEST(TkoInstanciaUnica, SegundaInstanciaChamaAPrimeiraEDesiste)
{
    const auto nome = NomeUnico();
    std::atomic<int> chamadas{0};
    TkoInstanciaUnica primeira(nome);
    ASSERT_EQ(primeira.Registrar([&] { ++chamadas; }), TkoInstanciaUnica::TResultado::Primeira);

    TkoInstanciaUnica segunda(nome);
    // The second instance's callback must never run; only the first one's counter moves.
    EXPECT_EQ(segunda.Registrar([] { FAIL() << "a segunda instância não deve ser chamada"; }),
              TkoInstanciaUnica::TResultado::JaExiste);
    EXPECT_TRUE(Aguardar([&] { return chamadas.load() == 1; }));

    TkoInstanciaUnica terceira(nome);
    // An empty callback is accepted, and registering still triggers the first instance's callback.
    EXPECT_EQ(terceira.Registrar({}), TkoInstanciaUnica::TResultado::JaExiste);
    EXPECT_TRUE(Aguardar([&] { return chamadas.load() == 2; }));
}

TEST(TkoInstanciaUnica, NomeFicaLivreQuandoAPrimeiraTermina)
{
    const auto nome = NomeUnico();
    {
        TkoInstanciaUnica primeira(nome);
        ASSERT_EQ(primeira.Registrar({}), TkoInstanciaUnica::TResultado::Primeira);
    }
    // Destroying the first instance at the end of the block frees the name for a new one.
    TkoInstanciaUnica nova(nome);
    EXPECT_EQ(nova.Registrar({}), TkoInstanciaUnica::TResultado::Primeira);
}

TEST(UnidadeDeRede, DiscoLocalEInexistenteNaoSaoRede)
{
    teste::TPastaTemporaria pasta;
    EXPECT_FALSE(UnidadeDeRede(pasta.Caminho().string()));
    EXPECT_FALSE(UnidadeDeRede(pasta.Arquivo("nao-existe/nem-isto")));
}

TEST(AbrirEndereco, PassaOEnderecoComoUmArgumentoSemShell)
{
    teste::TPastaTemporaria pasta;
    const auto saida = pasta.Arquivo("recebido.txt");
    // The script writes the argument count and the first argument. Getting '1|' plus the whole
    // address shows that the spaces, the ';' and the '$(...)' reached it as one argument, not
    // parsed by a shell.
    pasta.Escrever("navegador.sh", "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" + saida + "'\n");
    chmod(pasta.Arquivo("navegador.sh").c_str(), 0700);
    setenv("TECORO_NAVEGADOR", pasta.Arquivo("navegador.sh").c_str(), 1);
    const std::string endereco = "https://example.invalid/send/?phone=+5511999&text=a b;$(touch x)&c";
    EXPECT_TRUE(AbrirEndereco(endereco));
    EXPECT_TRUE(Aguardar([&] { return pasta.Ler("recebido.txt") == "1|" + endereco; })) << pasta.Ler("recebido.txt");
    EXPECT_FALSE(AbrirEndereco(""));
    setenv("TECORO_NAVEGADOR", pasta.Arquivo("nao-existe").c_str(), 1);
    EXPECT_FALSE(AbrirEndereco("https://example.invalid/"));
    unsetenv("TECORO_NAVEGADOR");
}

} // namespace
} // namespace tecoro::plataforma
