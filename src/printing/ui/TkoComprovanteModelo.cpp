#include "domain/TkoAmbiente.h"
#include "domain/TkoUtil.h"
#include "forms/TkoQRCode.h"
#include "printing/TTextoLiteral.h"
#include "printing/ui/TkoComprovante.h"
#include "printing/ui/TkoDocumento.h"

namespace tecoro {

namespace {

std::vector<std::pair<std::string, std::string>> Valores(const TkoDadosComprovante& d)
{
    // The order of replacement is part of the template's meaning: "[#qrcode#]" fills "[#qrCode#]".
    return {
        {"[#nome#]", TextoLiteral(d.Nome)},
        {"[#infAdic#]", TextoLiteral(d.Comentario)},
        {"[#valor#]", "R$ " + d.Valor.Formatar()},
        {"[#qrcode#]", TextoLiteral(d.QrCode)}, // the PSP's text: data of the QR block, never its end
        {"[#inicio#]", "Data/Hora: " + d.DataHora.Formatar("dd/mm/yy hh:nn:ss")},
        {"[#termino#]", "Expira...: " + d.DataExpiracao.Formatar("dd/mm/yy hh:nn:ss")},
        {"[#TxID#]", "TxID.: " + TextoLiteral(d.TxID)},
        {"[#e2e#]", "E2e..: " + TextoLiteral(d.E2E)},
    };
}

TkoElementoRel Imagem(const QImage& imagem, double largura, double altura)
{
    TkoElementoRel e;
    e.Tipo = TkoTipoElemento::keImagem;
    e.Largura = largura;
    e.Altura = altura;
    e.Imagem = imagem;
    e.Esticar = true;
    return e;
}

TkoBandaRel Banda(double altura, std::vector<TkoElementoRel> elementos)
{
    TkoBandaRel b;
    b.Altura = altura;
    b.Elementos = std::move(elementos);
    return b;
}

} // namespace

std::string JuntarLinhasModelo(const std::vector<std::string>& linhas)
{
    std::string modelo;
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        modelo += (i > 0 ? "\n" : "") + linhas[i];
    }
    return modelo;
}

TkoRelatorio RelatorioComprovanteVazio(const QString& titulo)
{
    TkoRelatorio rel;
    rel.Titulo = titulo;
    rel.Fonte = QStringLiteral("Lucida Console");
    rel.TamanhoFonte = 8;
    rel.Papel = QPageSize::A4;
    rel.MargensMm = QMarginsF(5, 5, 5, 10);
    rel.Zoom = 1.0;
    return rel;
}

TkoElementoRel LogotipoComprovante(const QImage& logo)
{
    TkoElementoRel e = Imagem(logo, 212, 84);
    e.Proporcional = true;
    return e;
}

TkoElementoRel RotuloComprovante(const std::string& texto, double topo, double tamanho, bool negrito)
{
    TkoElementoRel e;
    e.Texto = QString::fromStdString(texto);
    e.Topo = topo;
    e.Ancora = TkoAncora::kaLargura;
    e.Alinhamento = Qt::AlignHCenter;
    e.TamanhoFonte = tamanho;
    e.Negrito = negrito;
    return e;
}

TkoElementoRel RelogioComprovante(TkoTipoElemento tipo, double topo)
{
    TkoElementoRel e;
    e.Tipo = tipo;
    e.Topo = topo;
    e.Largura = 75;
    e.Ancora = TkoAncora::kaDireita;
    e.Alinhamento = Qt::AlignHCenter;
    e.TamanhoFonte = 8;
    return e;
}

std::vector<std::string> LinhasHomologacaoBobina(int ambiente)
{
    if (!EmHomologacao(ambiente)) {
        return {};
    }
    return {"</ce></linha_dupla>", "</ce><n>" + TextoLiteral(std::string(kMarcaHomologacao)) + "</n>",
            "</ce></linha_dupla>"};
}

void AcrescentarHomologacaoA4(TkoRelatorio& rel, int ambiente)
{
    if (!EmHomologacao(ambiente)) {
        return;
    }
    TkoElementoRel marca = RotuloComprovante(std::string(kMarcaHomologacao), 4, 14, true);
    marca.Cor = QColor(0xB0, 0x00, 0x20);
    rel.Titulos.push_back(Banda(26, {marca}));
}

std::string TextoComprovanteBobina(const TkoDadosComprovante& dados)
{
    std::vector<std::string> linhas{"</zera></ce><a><e></fn>PIX</e></a>"};
    // At the top and again by the amount, so no part of the slip passes for a real payment.
    const auto homologacao = LinhasHomologacaoBobina(dados.Ambiente);
    linhas.insert(linhas.end(), homologacao.begin(), homologacao.end());
    linhas.insert(linhas.end(), {
                                    "</ce></linha_dupla>",
                                    "<n>[#nome#]</n>",
                                    "</ae>  [#inicio#]",
                                    "</ae>  [#termino#]",
                                });
    if (!Aparar(dados.E2E).empty()) {
        linhas.insert(linhas.end(),
                      {"</ce></linha_dupla>", "</ce><a>Comprovante Pgto</a>", "</ae>  [#TxID#]", "</ae>  [#e2e#]"});
    }
    linhas.push_back("</ce></linha_dupla>");
    linhas.push_back("<e><a>[#valor#]</a></e>");
    if (!Aparar(dados.Comentario).empty()) {
        linhas.push_back("<a>  [#infAdic#]</a>");
    }
    linhas.insert(linhas.end(), homologacao.begin(), homologacao.end());
    linhas.push_back(std::string("<qrcode_error>0</qrcode_error><qrcode>[#qrCode#]</qrcode></ce>") +
                     kEnderecoComprovante);
    linhas.push_back("");
    linhas.push_back("</corte_parcial>");
    return PreencherModelo(JuntarLinhasModelo(linhas), Valores(dados));
}

TkoRelatorio RelatorioComprovanteA4(const TkoDadosComprovante& dados, const QImage& logo)
{
    TkoRelatorio rel = RelatorioComprovanteVazio(QStringLiteral("Comprovante"));

    TkoElementoRel nome = RotuloComprovante(dados.Nome, 30, 16);
    nome.Esquerda = 6;
    const TkoElementoRel logotipo = LogotipoComprovante(logo);
    rel.Titulos.push_back(
        Banda(110, {logotipo, RelogioComprovante(TkoTipoElemento::keData, 12),
                    RelogioComprovante(TkoTipoElemento::keHora, 22), nome,
                    RotuloComprovante("Data/Hora: " + dados.DataHora.Formatar("dd/mm/yyyy hh:nn"), 80, 8),
                    RotuloComprovante("Expira em: " + dados.DataExpiracao.Formatar("dd/mm/yyyy hh:nn"), 90, 8)}));

    TkoElementoRel valor = RotuloComprovante("R$ " + dados.Valor.Formatar(), 3, 16);
    valor.Negrito = true;
    rel.Titulos.push_back(Banda(25, {valor}));
    AcrescentarHomologacaoA4(rel, dados.Ambiente);

    TkoElementoRel qr = Imagem(DesenharQRCode(dados.QrCode), 300, 300);
    qr.Ancora = TkoAncora::kaCentro;
    qr.Suavizar = false;
    rel.Titulos.push_back(Banda(305, {qr}));

    std::vector<TkoElementoRel> rodape;
    const std::string comentario = Aparar(dados.Comentario);
    if (!comentario.empty()) {
        rodape.push_back(RotuloComprovante(comentario, 1, 12));
    }
    rodape.push_back(RotuloComprovante(kEnderecoComprovante, comentario.empty() ? 1 : 20, 7));
    rel.Titulos.push_back(Banda(30, std::move(rodape)));
    return rel;
}

TkoImpressao LerTipoImpressao(const std::string& valor)
{
    return IgualSemCaixa(valor, "koiBobina") ? TkoImpressao::koiBobina : TkoImpressao::koiA4;
}

} // namespace tecoro
