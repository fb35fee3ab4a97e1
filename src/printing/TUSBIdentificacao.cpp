/*
 * Builds the USB identification table from INI-style text: a map of vendor id to name and, per
 * vendor id, a map of product id to description, hardware kind and protocol. Carregar reads the
 * whole program-folder file when it exists and otherwise parses the built-in text through the same
 * DoTexto. Keys are stored lower-cased, and each lookup first validates and lower-cases its ids
 * with ConferirId, so upper-case ids from a device still match. Nome builds on Produto and the
 * vendor map to give a name even for devices the table lacks.
 */
#include "printing/TUSBIdentificacao.h"

#include "domain/TkoUtil.h"
#include "platform/TkoPlataforma.h"
#include "printing/TDevice.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tecoro {

namespace {

// Parsed by DoTexto like any file; products that leave out the kind or the protocol keep 0 for it.
const char* const kTabelaEmbutida = R"([Vendors]
0483=STMicroelectronics
04b8=Epson
0525=PLX Technology
067b=Prolific
0a5f=Zebra
0b1b=Bematech
0dd4=Custom
0fe6=Sospita
154f=Shandong New
1753=Gertec
1cbe=Texas Instruments
1c8a=Shin Heung
20d1=Dascom
23b8=Daruma
2d84=Zhuhai J-Speed
3036=Control iD
324f=Sunmi
[0483]
5742=Tec Toy,Q4;1;10
5743=Tanca,TP-550;1;10
[04b8]
0202=USB Controller;0;1
0e03=TM-T20;1;1
0e27=TM-T20X;1;1
[0525]
a4a7=Tanca, TS-1000;3;2
[067b]
2303=USB-to-Serial Comm Port;0
[0a5f]
00d3=GC420t;2;0
[0b1b]
0003=MP-4200 TH;1;0
0006=MP-5100 TH;1;2
0007=MP-2800 TH;1;1
[0dd4]
018e=Q3X;1;7
818e=Q3X;1;7
[0fe6]
811e=Tanca, TP-650;1;10
[154f]
1000=Elgin, L42;2;0
1300=Sunmi, NT210;1;0
[1753]
0b00=G250
[1cbe]
0002=Dimep, D-Print 250;1;1
[1c8a]
3001=Sweda, SI-300S;1;1
3002=Sweda, SI-300S;1;1
[20d1]
0700=Elgin, L42 PRO;2;0
7007=Elgin, I7;1;1
7008=Elgin, I9;1;1
[23b8]
0005=DR800;1;3
[2d84]
7589=Elgin, L42DT;2;0
71a9=Tanca, TLP-300;2;0
[3036]
0001=Print iD;1;1
[324f]
00d2=NT312;1;12
)";

std::string Aparar(const std::string& s)
{
    // Carriage returns are trimmed too, so a file with CRLF line endings, read line by line,
    // leaves no carriage return on keys or values.
    const auto i = s.find_first_not_of(" \t\r\n");
    if (i == std::string::npos) {
        return {};
    }
    return s.substr(i, s.find_last_not_of(" \t\r\n") - i + 1);
}

// Four hexadecimal digits, lower-cased; anything else is rejected with the field's name.
std::string ConferirId(const char* campo, const std::string& id)
{
    // A wrong length starts ok as false and the && keeps it false, so a five-digit id or one
    // containing a g is rejected.
    bool ok = id.size() == 4;
    for (const char c : id) {
        ok = ok && std::isxdigit(static_cast<unsigned char>(c)) != 0;
    }
    if (!ok) {
        throw EDeviceException(std::string(campo) + " inválido [" + id + "]");
    }
    return Minusculas(id);
}

int Inteiro(const std::string& s)
{
    try {
        // stoi reads a leading number and stops, so "10x" gives 10; text with no number, or one
        // out of int range, gives 0 instead of throwing.
        return std::stoi(Aparar(s));
    }
    catch (const std::exception&) {
        return 0;
    }
}

} // namespace

TUSBIdentificacao TUSBIdentificacao::DoTexto(const std::string& ini)
{
    TUSBIdentificacao t;
    std::istringstream in(ini);
    std::string linha, secao;
    while (std::getline(in, linha)) {
        linha = Aparar(linha);
        if (linha.empty() || linha[0] == ';' || linha[0] == '#') {
            continue;
        }
        // Section names are trimmed and lower-cased, so "[Vendors]" and "[ABCD]" match the
        // lower-case names looked up later.
        if (linha.front() == '[' && linha.back() == ']') {
            secao = Minusculas(Aparar(linha.substr(1, linha.size() - 2)));
            continue;
        }
        const auto igual = linha.find('=');
        if (igual == std::string::npos) {
            continue;
        }
        // Keys are lower-cased while values keep their case; a key repeated in a section replaces
        // the earlier one.
        const std::string chave = Minusculas(Aparar(linha.substr(0, igual)));
        const std::string valor = Aparar(linha.substr(igual + 1));
        if (secao == "vendors") {
            t.FFabricantes[chave] = valor;
            continue;
        }
        TUSBProduto p;
        std::istringstream partes(valor);
        std::string parte;
        // The value splits at semicolons: "X;2;5" gives description X, kind 2 and protocol 5,
        // while a bare "X" leaves kind and protocol at 0.
        std::getline(partes, p.Descricao, ';');
        p.Descricao = Aparar(p.Descricao);
        if (std::getline(partes, parte, ';')) {
            p.Tipo = Inteiro(parte);
        }
        if (std::getline(partes, parte, ';')) {
            p.Protocolo = Inteiro(parte);
        }
        t.FProdutos[secao][chave] = p;
    }
    return t;
}

TUSBIdentificacao TUSBIdentificacao::Embutida()
{
    return DoTexto(kTabelaEmbutida);
}

TUSBIdentificacao TUSBIdentificacao::Carregar()
{
    const std::filesystem::path arquivo = PastaDoPrograma() + "USBID.ini";
    std::error_code ec;
    // The error_code overload does not throw: a path that cannot be checked counts as absent and
    // the built-in table is used.
    if (std::filesystem::exists(arquivo, ec)) {
        std::ifstream in(arquivo, std::ios::binary);
        std::ostringstream texto;
        texto << in.rdbuf();
        return DoTexto(texto.str());
    }
    return Embutida();
}

bool TUSBIdentificacao::ConheceFabricante(const std::string& vendorId) const
{
    return FFabricantes.count(ConferirId("VendorID", vendorId)) > 0;
}

const TUSBProduto* TUSBIdentificacao::Produto(const std::string& vendorId, const std::string& productId) const
{
    const auto vid = ConferirId("VendorID", vendorId);
    // Both ids are validated before any lookup, so a malformed product id throws even for an
    // unknown vendor.
    const auto pid = ConferirId("ProductID", productId);
    const auto v = FProdutos.find(vid);
    if (v == FProdutos.end()) {
        return nullptr;
    }
    const auto p = v->second.find(pid);
    return p == v->second.end() ? nullptr : &p->second;
}

std::string TUSBIdentificacao::Nome(const std::string& vendorId, const std::string& productId) const
{
    const TUSBProduto* p = Produto(vendorId, productId);
    const auto vid = Minusculas(vendorId);
    // Produto has already validated both ids, so this fallback joins them lower-cased, as in
    // "abcd, 0001".
    if (p == nullptr) {
        return vid + ", " + Minusculas(productId);
    }
    if (p->Descricao.find(',') != std::string::npos) {
        return p->Descricao; // the description names its own maker
    }
    // A vendor missing from the Vendors section is named by its id instead.
    const auto f = FFabricantes.find(vid);
    return (f == FFabricantes.end() ? vid : f->second) + ", " + p->Descricao;
}

} // namespace tecoro
