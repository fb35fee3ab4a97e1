// Small text helpers shared by the whole system. Texts are UTF-8; "character" means a Unicode code point
// (so an accented letter counts once) unless a function says bytes.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace tecoro {

// Empties lista; when texto, trimmed, is blank, stops there. Otherwise adds every piece of texto followed by
// the separator, in order: "a;b" gives a, b; "a;b;" gives a, b and an empty piece. An empty separator gives
// texto as the one piece.
void SepararTexto(std::string_view texto, std::string_view separador, std::vector<std::string>& lista);
std::vector<std::string> SepararTexto(std::string_view texto, std::string_view separador);

// The n-th piece (from 1) of texto split at separador; the whole text for every n when the separator does
// not occur in it; empty for a piece beyond the last (and for n below 1).
std::string ParteDoTexto(std::string_view texto, std::string_view separador, int n);

// texto repeated n times; empty when n is 0 or less.
std::string Replicar(std::string_view texto, int n);

// texto left-justified to exactly n characters: padded with blanks or cut. Empty when n is 0 or less.
std::string AjustarTexto(std::string_view texto, int n);

// texto without the characters that are not among permitidos.
std::string SomenteCaracteres(std::string_view texto, std::string_view permitidos);

// Standard Base64 of the text's bytes, without "=" padding.
std::string CodificarBase64(std::string_view texto);
// The inverse: stops at the first character outside the Base64 alphabet (so "=" ends it); leftover bits
// are dropped.
std::string DecodificarBase64(std::string_view texto);

// True when the CNPJ's two check digits are right (modulo-11 rule of the Federal Revenue). The trimmed text
// must have exactly 14 characters; the first twelve may be digits or upper-case letters A-Z (each counting as
// its character code minus 48), the last two must be digits. Blank, shorter, longer or all-zero text is false.
bool ValidarCNPJ(std::string_view texto);

// A fresh random GUID as 36 lower-case characters, 8-4-4-4-12 hexadecimal digits joined by "-", no braces.
// Empty when the system has no source of randomness.
std::string NovoGuid();

// The pieces one after the other in a single text, sized once. Prefer it to chains of "literal" + text,
// whose inlined copies GCC 12 misreads as overlapping (-Wrestrict) in optimised builds.
std::string Juntar(std::initializer_list<std::string_view> partes);

// texto without leading and trailing blanks and control characters (codes up to 32).
std::string Aparar(std::string_view texto);
// Number of characters (code points) of a UTF-8 text.
std::size_t ContarCaracteres(std::string_view texto);
// The first n characters of texto; never splits a multi-byte character.
std::string CortarTexto(std::string_view texto, std::size_t n);
// Compares ASCII letters without regard to case; other bytes must be equal.
bool IgualSemCaixa(std::string_view a, std::string_view b);
// texto with its ASCII letters upper-cased (lower-cased); every other byte, UTF-8 ones included, unchanged.
std::string Maiusculas(std::string_view texto);
std::string Minusculas(std::string_view texto);

} // namespace tecoro
