// Every setting of "config.ini", with its section and its default, declared once here.
// Add a setting with one line in the list below; read it where it is needed with LerConfig.
#pragma once

#include <string>
#include <string_view>

namespace tecoro {

struct TkoChaveConfig
{
    std::string_view Secao;
    std::string_view Chave;
    std::string_view Padrao; // what a missing file, section or key reads as
};

namespace config {

inline constexpr TkoChaveConfig wDemo{"config", "wDemo", "NAO"}; // exactly "SIM": demonstration mode
inline constexpr TkoChaveConfig wLog{"config", "wLog", "NAO"};   // exactly "SIM": PIX client log
inline constexpr TkoChaveConfig wSom{"config", "wSom", "SIM"};   // "NAO": no chime, tone or alert sound
// Days a transaction stays in the working table before it is moved to the archive; below 1 reads as the default.
inline constexpr TkoChaveConfig wDiasRetencao{"config", "wDiasRetencao", "200"};
inline constexpr TkoChaveConfig wImpressao{"Impressora", "wImpressao", "koiA4"};
inline constexpr TkoChaveConfig wModelo{"Impressora", "wModelo", ""};
inline constexpr TkoChaveConfig wPorta{"Impressora", "wPorta", ""};
inline constexpr TkoChaveConfig wColunasFonteNormal{"Impressora", "wColunasFonteNormal", "48"};
inline constexpr TkoChaveConfig wLinhasEntreCupons{"Impressora", "wLinhasEntreCupons", "0"};
inline constexpr TkoChaveConfig FClient_SecureProtocols{"TkoRestClient", "FClient_SecureProtocols", "[null]"};
// Demonstration service and page (the local tecoro-demo-service by default) and the demonstration account.
inline constexpr TkoChaveConfig wDemoServico{"Demonstracao", "wServico", "http://127.0.0.1:8686"};
inline constexpr TkoChaveConfig wDemoPagina{"Demonstracao", "wPagina", "http://127.0.0.1:8686/demonstracao/"};
inline constexpr TkoChaveConfig wDemoEmail{"Demonstracao", "wEmail", "demonstracao@tecoro.example"};
inline constexpr TkoChaveConfig wDemoSenha{"Demonstracao", "wSenha", "Qm7Tr#Lx2Wp$Zk9Vb4Nd8Hc6!"};
inline constexpr TkoChaveConfig wDemoChave{"Demonstracao", "wChave",
                                           "d3a9e71c0b5f28e4c6a17d9b30f2e58c4a16b7d09e3f52c8a61d4b07e9c2f35"};
// Extra trusted authorities (PEM bundle) for a demonstration service on HTTPS; empty: the system's only.
inline constexpr TkoChaveConfig wDemoArquivoCA{"Demonstracao", "wArquivoCA", ""};
// Milliseconds each request to the demonstration service may take to connect, and in all; 0 or less reads
// as the default (a silent service must never hold the window).
inline constexpr TkoChaveConfig wDemoTempoConexao{"Demonstracao", "wTempoConexao", "5000"};
inline constexpr TkoChaveConfig wDemoTempoLimite{"Demonstracao", "wTempoLimite", "10000"};
// The maker's web page (logo click, text behind the QR code) and contact line of the main window, and the
// WhatsApp web sender that receives "/send/?phone=...&text=...".
inline constexpr TkoChaveConfig wSiteFabricante{"Tecoro", "wSite", "https://www.tecoro.example"};
inline constexpr TkoChaveConfig wContatoFabricante{"Tecoro", "wContato", "contato@tecoro.example"};
inline constexpr TkoChaveConfig wWhatsAppEnvio{"Tecoro", "wWhatsApp", "https://api.whatsapp.com"};
// Section "config": charges above this amount (Brazilian form, "5.000,00") are confirmed by the operator
// first; 0 never asks.
inline constexpr TkoChaveConfig wLimiteValor{"config", "wLimiteValor", "5.000,00"};
// The payment method chosen last (its code), offered again at the next start.
inline constexpr TkoChaveConfig wUltimoMeio{"config", "wUltimoMeio", ""};
// Size of the program's text and drawing in percent (100 to 200), taken at the next start.
inline constexpr TkoChaveConfig wTamanhoTexto{"config", "wTamanhoTexto", "100"};
// The customer's window: "SIM" always (full-screen on a second screen when there is one, else a window the
// cashier places), "AUTO" only while a second screen is connected, anything else ("NAO") never.
inline constexpr TkoChaveConfig wTelaCliente{"config", "wTelaCliente", "NAO"};
// The shop's logo on the customer's window: an image file (a relative path is in the program folder); empty: none.
inline constexpr TkoChaveConfig wLogoLoja{"config", "wLogoLoja", ""};
// "NAO": never offer a contingency QR (a static QR of the key) when the bank cannot be reached for a new charge.
inline constexpr TkoChaveConfig wContingencia{"config", "wContingencia", "SIM"};

// The database: "SQLite" (the file in the program folder) or "PostgreSQL" (a server several counters share),
// where the server is and how to log in (the password kept scrambled, like the PSP credentials).
inline constexpr TkoChaveConfig wBancoTipo{"Banco", "wTipo", "SQLite"};
inline constexpr TkoChaveConfig wBancoHost{"Banco", "host", "127.0.0.1"};
inline constexpr TkoChaveConfig wBancoPorta{"Banco", "port", "5432"};
inline constexpr TkoChaveConfig wBancoNome{"Banco", "database", "tecoro"};
inline constexpr TkoChaveConfig wBancoUsuario{"Banco", "user", "tecoro"};
inline constexpr TkoChaveConfig wBancoSenha{"Banco", "password", ""};
inline constexpr TkoChaveConfig wBancoModoSSL{"Banco", "sslmode", "prefer"};
// This counter's name in the charges it makes; empty: the computer's name.
inline constexpr TkoChaveConfig wCaixa{"Banco", "wCaixa", ""};
// Seconds a monitor holds a pending charge it checks; another counter takes it over once they have passed.
inline constexpr TkoChaveConfig wReservaSegundos{"Banco", "wReservaSegundos", "60"};

} // namespace config

// Full path of "config.ini" in the program folder.
std::string ArquivoConfig();

// Reads the setting from "config.ini" now (no cache, so another screen's change counts at once). A missing
// or unreadable file, section or key gives the default; reading never writes the file and never throws.
std::string LerConfig(const TkoChaveConfig& chave);
// The setting as a whole number; text that is not one gives the default's number.
int LerConfigInteiro(const TkoChaveConfig& chave);
// True only when the setting is exactly "SIM" (upper case).
bool LerConfigSim(const TkoChaveConfig& chave);
// Writes one setting, keeping the rest of the file as it was. Throws EkoArmazenamento when it cannot.
void GravarConfig(const TkoChaveConfig& chave, const std::string& valor);

} // namespace tecoro
