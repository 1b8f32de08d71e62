/*
 * Converts UTF-8 text to code-page-437 bytes by decoding one character at a time and looking its
 * code point up in a table of accented letters.
 */
#include "platform/cp437.h"

#include <cstdint>

namespace signsim {

namespace {

struct Letter {
    char32_t code;
    unsigned char byte;
};

constexpr Letter LETTERS[] = {
    {U'Ç', 0x80}, {U'ü', 0x81}, {U'é', 0x82}, {U'â', 0x83}, {U'ä', 0x84}, {U'à', 0x85}, {U'å', 0x86},
    {U'ç', 0x87}, {U'ê', 0x88}, {U'ë', 0x89}, {U'è', 0x8A}, {U'ï', 0x8B}, {U'î', 0x8C}, {U'ì', 0x8D},
    {U'Ä', 0x8E}, {U'Å', 0x8F}, {U'É', 0x90}, {U'æ', 0x91}, {U'Æ', 0x92}, {U'ô', 0x93}, {U'ö', 0x94},
    {U'ò', 0x95}, {U'û', 0x96}, {U'ù', 0x97}, {U'ÿ', 0x98}, {U'Ö', 0x99}, {U'Ü', 0x9A}, {U'á', 0xA0},
    {U'í', 0xA1}, {U'ó', 0xA2}, {U'ú', 0xA3}, {U'ñ', 0xA4}, {U'Ñ', 0xA5},
};

}  // namespace

std::string cp437(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        char32_t code = 0;
        std::size_t length = 1;
        // Only two- and three-byte sequences are decoded. Any other lead byte, or a stray
        // continuation byte, counts as one byte with code 0, which the table lacks, so it becomes
        // "?".
        if ((b & 0xE0) == 0xC0) {
            code = b & 0x1FU;
            length = 2;
        } else if ((b & 0xF0) == 0xE0) {
            code = b & 0x0FU;
            length = 3;
        }
        // For "é" (C3 A9) this gives (3 << 6) | 0x29 = 0xE9, which the table turns into 0x82. A
        // sequence cut short by the end is built from the bytes present, and i then passes the
        // end, ending the loop.
        for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3FU);
        i += length;
        char byte = '?';
        for (const Letter& l : LETTERS)
            if (l.code == code) byte = static_cast<char>(l.byte);
        out += byte;
    }
    return out;
}

}  // namespace signsim
