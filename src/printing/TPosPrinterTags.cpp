// The printer's tag list, and the translation of the single tags into the model's commands, with the font,
// alignment and page-mode state they leave behind.
#include "printing/TPosPrinter.h"

#include <algorithm>

namespace tecoro {

void TPosPrinter::RegistrarTags()
{
    // Each entry pairs a tag id with the tag text, its help text and the Bloco flag, all passed to
    // Adicionar as they stand.
    struct TRegistro
    {
        TTagId Id;
        const char* Nome;
        const char* Ajuda;
        bool Bloco;
    };
    using T = TTagId;
    // Every entry with Bloco false has a case in TraduzirTagGenerica. Every entry with Bloco true
    // (alignment blocks, barcodes, QR, drawer number, page-mode values, logo values,
    // <ignorar_tags>) reaches its default and yields nothing there.
    static const TRegistro kTags[] = {
        {T::tgExpandidoLiga, "<e>", "Liga fonte expandida", false},
        {T::tgExpandidoDesliga, "</e>", "Desliga fonte expandida", false},
        {T::tgAlturaDuplaLiga, "<a>", "Liga altura dupla", false},
        {T::tgAlturaDuplaDesliga, "</a>", "Desliga altura dupla", false},
        {T::tgNegritoLiga, "<n>", "Liga negrito", false},
        {T::tgNegritoDesliga, "</n>", "Desliga negrito", false},
        {T::tgSublinhadoLiga, "<s>", "Liga sublinhado", false},
        {T::tgSublinhadoDesliga, "</s>", "Desliga sublinhado", false},
        {T::tgCondensadoLiga, "<c>", "Liga condensado", false},
        {T::tgCondensadoDesliga, "</c>", "Desliga condensado", false},
        {T::tgItalicoLiga, "<i>", "Liga itálico", false},
        {T::tgItalicoDesliga, "</i>", "Desliga itálico", false},
        {T::tgFonteNormal, "</fn>", "Fonte normal", false},
        {T::tgFonteA, "</fa>", "Fonte A", false},
        {T::tgFonteB, "</fb>", "Fonte B", false},
        {T::tgInvertidoLiga, "<in>", "Liga impressão invertida", false},
        {T::tgInvertidoDesliga, "</in>", "Desliga impressão invertida", false},
        {T::tgAlinhadoEsquerda, "</ae>", "Alinhado à esquerda", false},
        {T::tgAlinhadoCentro, "</ce>", "Centralizado", false},
        {T::tgAlinhadoDireita, "</ad>", "Alinhado à direita", false},
        {T::tgLinhaSimples, "</linha_simples>", "Linha simples", false},
        {T::tgLinhaDupla, "</linha_dupla>", "Linha dupla", false},
        {T::tgPularLinhas, "</pular_linhas>", "Pula linhas entre cupons", false},
        {T::tgLogo, "</logo>", "Imprime o logotipo da impressora", false},
        {T::tgCorte, "</corte>", "Corte do papel", false},
        {T::tgCorteParcial, "</corte_parcial>", "Corte parcial", false},
        {T::tgCorteTotal, "</corte_total>", "Corte total", false},
        {T::tgAbreGaveta, "</abre_gaveta>", "Abre a gaveta", false},
        {T::tgBeep, "</beep>", "Sinal sonoro", false},
        {T::tgZera, "</zera>", "Reinicia a impressora e a configura", false},
        {T::tgLF, "</lf>", "Avanço de linha", false},
        {T::tgCR, "</cr>", "Retorno de carro", false},
        {T::tgReset, "</reset>", "Reinicia a impressora", false},
        {T::tgBlocoDireita, "<ad>", "Texto alinhado à direita", true},
        {T::tgBlocoEsquerda, "<ae>", "Texto alinhado à esquerda", true},
        {T::tgBlocoCentro, "<ce>", "Texto centralizado", true},
        {T::tgEAN8, "<ean8>", "Código de barras EAN 8", true},
        {T::tgEAN13, "<ean13>", "Código de barras EAN 13", true},
        {T::tgStd, "<std>", "Código de barras Standard 2 de 5", true},
        {T::tgInter, "<inter>", "Código de barras Intercalado 2 de 5", true},
        {T::tgCode11, "<code11>", "Código de barras Code 11", true},
        {T::tgCode39, "<code39>", "Código de barras Code 39", true},
        {T::tgCode93, "<code93>", "Código de barras Code 93", true},
        {T::tgCode128, "<code128>", "Código de barras Code 128", true},
        {T::tgUPCA, "<upca>", "Código de barras UPC-A", true},
        {T::tgUPCE, "<upce>", "Código de barras UPC-E", true},
        {T::tgCodaBar, "<codabar>", "Código de barras Codabar", true},
        {T::tgMSI, "<msi>", "Código de barras MSI", true},
        {T::tgCode128a, "<code128a>", "Código de barras Code 128 subconjunto A", true},
        {T::tgCode128b, "<code128b>", "Código de barras Code 128 subconjunto B", true},
        {T::tgCode128c, "<code128c>", "Código de barras Code 128 subconjunto C", true},
        {T::tgQRCode, "<qrcode>", "Código QR", true},
        {T::tgAbreGavetaBloco, "<abre_gaveta>", "Abre a gaveta de número informado", true},
        {T::tgBarraMostrar, "<barra_mostrar>", "Mostra o código abaixo das barras (0 ou 1)", true},
        {T::tgBarraLargura, "<barra_largura>", "Largura das barras (0 a 5)", true},
        {T::tgBarraAltura, "<barra_altura>", "Altura das barras (0 a 255)", true},
        {T::tgQRCode, "<qrcode>", "Código QR", true},
        {T::tgQRCodeTipo, "<qrcode_tipo>", "Tipo do código QR", true},
        {T::tgQRCodeLargura, "<qrcode_largura>", "Largura do módulo do código QR", true},
        {T::tgQRCodeError, "<qrcode_error>", "Nível de correção de erros do código QR", true},
        {T::tgBMP, "<bmp>", "Imagem monocromática", true},
        {T::tgModoPaginaLiga, "<mp>", "Liga o modo página", false},
        {T::tgModoPaginaDesliga, "</mp>", "Imprime a página e desliga o modo página", false},
        {T::tgModoPaginaImprimir, "</mp_imprimir>", "Imprime a página", false},
        {T::tgModoPaginaDirecao, "<mp_direcao>", "Direção do modo página (0 a 3)", true},
        {T::tgModoPaginaEsquerda, "<mp_esquerda>", "Margem esquerda do modo página", true},
        {T::tgModoPaginaTopo, "<mp_topo>", "Margem superior do modo página", true},
        {T::tgModoPaginaLargura, "<mp_largura>", "Largura do modo página", true},
        {T::tgModoPaginaAltura, "<mp_altura>", "Altura do modo página", true},
        {T::tgModoPaginaEspaco, "<mp_espaco>", "Espaço entre linhas do modo página", true},
        {T::tgModoPaginaConfigurar, "</mp_configurar>", "Envia a região do modo página", false},
        {T::tgModoPaginaPosicao, "<mp_pos>", "Posição no modo página (x,y)", true},
        {T::tgLogoImprimir, "<logo_imprimir>", "Imprime o logotipo (0 ou 1)", true},
        {T::tgLogoKC1, "<logo_kc1>", "KeyCode1 do logotipo", true},
        {T::tgLogoKC2, "<logo_kc2>", "KeyCode2 do logotipo", true},
        {T::tgLogoFatorX, "<logo_fatorx>", "Fator X do logotipo (1 a 4)", true},
        {T::tgLogoFatorY, "<logo_fatory>", "Fator Y do logotipo (1 a 4)", true},
        {T::tgIgnorarTags, "<ignorar_tags>", "Conteúdo impresso sem traduzir as tags", true},
    };
    // Registered in table order.
    for (const auto& t : kTags) {
        FTags.Tags.Adicionar(t.Id, t.Nome, t.Ajuda, t.Bloco);
    }
}

std::string TPosPrinter::TraduzirTag(const TTag& tag)
{
    // The early return comes before AtualizarEstado, so an ignored or unsupported tag leaves the
    // font, alignment and page-mode state as they were. The set is tested by the tag's numeric id.
    if (FTags.IgnorarTags || FModeloObj->TagsNaoSuportadas.test(static_cast<std::size_t>(tag.Id))) {
        return {};
    }
    std::string saida;
    // The model object gets the first chance, and a false return sends the tag to the generic
    // translation.
    if (!FModeloObj->TraduzirTag(tag, saida)) {
        saida = TraduzirTagGenerica(tag);
    }
    // Runs after the command is built, so the builders still see the state before this tag. It
    // runs whichever path produced the output, even an empty one.
    AtualizarEstado(tag.Id);
    return saida;
}

std::string TPosPrinter::TraduzirTagGenerica(const TTag& tag)
{
    using T = TTagId;
    using F = TPosTipoFonte;
    auto& m = *FModeloObj;
    const auto& c = m.Cmd;
    // Each on/off pair shares one call, with ligar true only for the on tag.
    switch (tag.Id) {
    case T::tgExpandidoLiga:
    case T::tgExpandidoDesliga:
        return m.ComandoFonte(F::ftExpandido, tag.Id == T::tgExpandidoLiga);
    case T::tgAlturaDuplaLiga:
    case T::tgAlturaDuplaDesliga:
        return m.ComandoFonte(F::ftAlturaDupla, tag.Id == T::tgAlturaDuplaLiga);
    case T::tgNegritoLiga:
    case T::tgNegritoDesliga:
        return m.ComandoFonte(F::ftNegrito, tag.Id == T::tgNegritoLiga);
    case T::tgSublinhadoLiga:
    case T::tgSublinhadoDesliga:
        return m.ComandoFonte(F::ftSublinhado, tag.Id == T::tgSublinhadoLiga);
    case T::tgCondensadoLiga:
    case T::tgCondensadoDesliga:
        return m.ComandoFonte(F::ftCondensado, tag.Id == T::tgCondensadoLiga);
    case T::tgItalicoLiga:
    case T::tgItalicoDesliga:
        return m.ComandoFonte(F::ftItalico, tag.Id == T::tgItalicoLiga);
    case T::tgInvertidoLiga:
    case T::tgInvertidoDesliga:
        return m.ComandoFonte(F::ftInvertido, tag.Id == T::tgInvertidoLiga);
    case T::tgFonteA:
    case T::tgFonteB:
        // Font A and font B are one flag: A turns ftFonteB off.
        return m.ComandoFonte(F::ftFonteB, tag.Id == T::tgFonteB);
    case T::tgAlinhadoEsquerda:
        return c.AlinhadoEsquerda;
    case T::tgAlinhadoDireita:
        return c.AlinhadoDireita;
    case T::tgAlinhadoCentro:
        return c.AlinhadoCentro;
    case T::tgFonteNormal:
        return c.FonteNormal;
    case T::tgZera:
        // Zera resets and then re-sends the model's initialization, so the printer is configured
        // again; Reset sends only the reset.
        return c.Zera + m.ComandoInicializa();
    case T::tgReset:
        return c.Zera;
    case T::tgLinhaSimples:
        // ColunasFonte is clamped at 0, since a negative count converted to size_t would become a
        // huge length.
        return std::string(static_cast<std::size_t>(std::max(0, ColunasFonte())), '-');
    case T::tgLinhaDupla:
        return std::string(static_cast<std::size_t>(std::max(0, ColunasFonte())), '=');
    case T::tgPularLinhas:
        return m.ComandoPuloLinhas(LinhasEntreCupons);
    case T::tgCorte:
    case T::tgCorteParcial:
    case T::tgCorteTotal: {
        // Only </corte> follows TipoCorte; the partial and total tags always cut their own way.
        const bool parcial =
            tag.Id == T::tgCorteParcial || (tag.Id == T::tgCorte && TipoCorte == TPosTipoCorte::ctParcial);
        // The lines between receipts are fed whether or not CortaPapel lets the cut itself be
        // sent.
        std::string r = m.ComandoPuloLinhas(LinhasEntreCupons);
        if (CortaPapel) {
            r += parcial ? c.CorteParcial : c.CorteTotal;
        }
        return r;
    }
    case T::tgAbreGaveta:
        // The single tag always opens drawer 1.
        return m.ComandoGaveta(1);
    case T::tgBeep:
        return c.Beep;
    case T::tgLogo:
        // With IgnorarLogo set the tag produces nothing and the logo settings are not read.
        return ConfigLogo.IgnorarLogo ? std::string() : m.ComandoLogo();
    case T::tgLF:
        return m.ComandoPuloLinhas(1);
    case T::tgCR:
        // Carriage return is a literal byte, not taken from the model's table.
        return "\r";
    case T::tgModoPaginaLiga:
        return c.LigaModoPagina;
    case T::tgModoPaginaDesliga:
        // Leaving page mode prints the page first.
        return c.ImprimePagina + c.DesligaModoPagina;
    case T::tgModoPaginaImprimir:
        return c.ImprimePagina;
    case T::tgModoPaginaConfigurar:
        return m.ComandoConfiguraModoPagina();
    default:
        return {};
    }
}

void TPosPrinter::AtualizarEstado(TTagId id)
{
    using T = TTagId;
    using F = TPosTipoFonte;
    // Mirrors the font, alignment and page-mode cases of the translation. Tags that leave no
    // state, such as cuts, lines, beep and barcodes, reach the default.
    switch (id) {
    case T::tgExpandidoLiga:
    case T::tgExpandidoDesliga:
        FonteStatus.Definir(F::ftExpandido, id == T::tgExpandidoLiga);
        break;
    case T::tgAlturaDuplaLiga:
    case T::tgAlturaDuplaDesliga:
        FonteStatus.Definir(F::ftAlturaDupla, id == T::tgAlturaDuplaLiga);
        break;
    case T::tgNegritoLiga:
    case T::tgNegritoDesliga:
        FonteStatus.Definir(F::ftNegrito, id == T::tgNegritoLiga);
        break;
    case T::tgSublinhadoLiga:
    case T::tgSublinhadoDesliga:
        FonteStatus.Definir(F::ftSublinhado, id == T::tgSublinhadoLiga);
        break;
    case T::tgCondensadoLiga:
    case T::tgCondensadoDesliga:
        FonteStatus.Definir(F::ftCondensado, id == T::tgCondensadoLiga);
        break;
    case T::tgItalicoLiga:
    case T::tgItalicoDesliga:
        FonteStatus.Definir(F::ftItalico, id == T::tgItalicoLiga);
        break;
    case T::tgInvertidoLiga:
    case T::tgInvertidoDesliga:
        FonteStatus.Definir(F::ftInvertido, id == T::tgInvertidoLiga);
        break;
    case T::tgFonteA:
    case T::tgFonteB:
        FonteStatus.Definir(F::ftFonteB, id == T::tgFonteB);
        break;
    case T::tgAlinhadoEsquerda:
        TipoAlinhamento = TPosTipoAlinhamento::alEsquerda;
        break;
    case T::tgAlinhadoDireita:
        TipoAlinhamento = TPosTipoAlinhamento::alDireita;
        break;
    case T::tgAlinhadoCentro:
        TipoAlinhamento = TPosTipoAlinhamento::alCentro;
        break;
    case T::tgModoPaginaLiga:
    case T::tgModoPaginaDesliga:
        // Only <mp> and </mp> change ModoPaginaLigado; </mp_imprimir> prints without leaving the
        // mode.
        ModoPaginaLigado = id == T::tgModoPaginaLiga;
        break;
    case T::tgFonteNormal:
        // Every font flag returns to a default-constructed TPosFonte, font B included.
        FonteStatus = TPosFonte{};
        break;
    case T::tgZera:
    case T::tgReset: {
        // The font B choice survives a reset while the other flags are cleared.
        const bool fonteB = FonteStatus.Tem(F::ftFonteB);
        FonteStatus = TPosFonte{};
        FonteStatus.Definir(F::ftFonteB, fonteB);
        // Inicializada is true after </zera>, which re-sends the initialization, and false after
        // </reset>, which does not.
        Inicializada = id == T::tgZera;
        break;
    }
    default:
        break;
    }
}

} // namespace tecoro
