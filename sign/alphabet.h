// The alphabet translation: file, sign and screen forms of a text, and the
// glyph that the sign alphabet gives each character.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace signsim {

struct System;

// File alphabet to sign alphabet, and sign alphabet to screen alphabet. Each
// character is compared with alphabet positions 2..38 in turn, with no early
// exit, so a replaced character may be replaced again at a later position.
std::string translate_to_sign_alphabet(System& sys, const std::string& text);
std::string translate_to_screen_alphabet(System& sys, const std::string& text);

// The glyph (1..70) of a character of the sign alphabet: the last of
// positions 2..71 that holds it, minus one; 0 when none does.
std::int16_t lookup_glyph_number(System& sys, char character);
// The glyph number of every character of a text, in order.
std::vector<std::int16_t> lookup_glyph_numbers(System& sys, const std::string& text);

}  // namespace signsim
