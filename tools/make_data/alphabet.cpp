// The glyph table and the three alphabets built from it.
//
// The signs show capitals only. Glyphs 1..37 are the characters whose bytes
// differ between the alphabets: the files may spell the letters in lower case
// (the translation into the sign alphabet turns them into capitals), the
// accented letters are written with their lower-case code page 437 letters
// (o double acute as o circumflex, u double acute as u circumflex), and the
// operator screen shows the nearest capital that code page 437 holds.
#include "make_data.h"

#include <cstdint>
#include <set>

namespace make_data {

namespace {

// Placeholders of the express mark: half blocks, which no text uses.
constexpr unsigned char kExpressLeft = 0xDD;
constexpr unsigned char kExpressRight = 0xDE;

std::vector<GlyphDef> build_table() {
    std::vector<GlyphDef> t;
    auto add = [&t](std::string_view utf8, unsigned char sign, unsigned char file, unsigned char screen) {
        t.push_back(GlyphDef{static_cast<int>(t.size()) + 1, utf8, sign, file, screen});
    };
    auto letter = [&add](char capital) {
        const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        const std::string_view name(letters + (capital - 'A'), 1);
        add(name, static_cast<unsigned char>(capital), static_cast<unsigned char>(capital - 'A' + 'a'),
            static_cast<unsigned char>(capital));
    };
    for (char c = 'A'; c <= 'I'; ++c) letter(c);                  // 1..9
    add("\xE2\x96\x8C", kExpressLeft, kExpressLeft, kExpressLeft);  // 10
    for (char c = 'J'; c <= 'Z'; ++c) letter(c);                  // 11..27
    add("Á", 0xA0, 0xA0, 'A');                                   // 28
    add("É", 0x90, 0x82, 0x90);                                   // 29
    add("Í", 0xA1, 0xA1, 'I');                                   // 30
    add("Ó", 0xA2, 0xA2, 'O');                                   // 31
    add("Ö", 0x99, 0x94, 0x99);                                   // 32
    add("Ő", 0x93, 0x93, 0x99);                                   // 33
    add("Ú", 0xA3, 0xA3, 'U');                                   // 34
    add("Ü", 0x9A, 0x81, 0x9A);                                   // 35
    add("\xE2\x96\x90", kExpressRight, kExpressRight, kExpressRight);  // 36
    add("Ű", 0x96, 0x96, 0x9A);                                   // 37
    const char* digits = "1234567890";                            // 38..47
    for (int i = 0; i < 10; ++i) {
        const auto b = static_cast<unsigned char>(digits[i]);
        add(std::string_view(digits + i, 1), b, b, b);
    }
    const char* marks = "-.,: /()><'!?+&;=%*";                    // 48..66
    for (int i = 0; marks[i] != 0; ++i) {
        const auto b = static_cast<unsigned char>(marks[i]);
        add(std::string_view(marks + i, 1), b, b, b);
    }
    add("°", 0xF8, 0xF8, 0xF8);                                   // 67
    add("#", '#', '#', '#');                                      // 68
    add("[", '[', '[', '[');                                      // 69
    add("]", ']', ']', ']');                                      // 70
    return t;
}

// Position 1 of every alphabet is never consulted; this byte marks it.
constexpr char kPlaceholder = '~';

}  // namespace

const std::vector<GlyphDef>& glyph_table() {
    static const std::vector<GlyphDef> table = build_table();
    return table;
}

std::string sign_alphabet() {
    std::string s(1, kPlaceholder);
    for (const GlyphDef& g : glyph_table()) s += static_cast<char>(g.sign);
    return s;
}

std::string file_alphabet() {
    std::string s(1, kPlaceholder);
    for (const GlyphDef& g : glyph_table())
        if (g.glyph <= signsim::ALPHABET_TRANSLATION_LENGTH) s += static_cast<char>(g.file);
    return s;
}

std::string screen_alphabet() {
    std::string s(1, kPlaceholder);
    for (const GlyphDef& g : glyph_table())
        if (g.glyph <= signsim::ALPHABET_TRANSLATION_LENGTH) s += static_cast<char>(g.screen);
    return s;
}

std::array<std::string, 4> alphabet_texts() {
    return {sign_alphabet(), file_alphabet(), screen_alphabet(), "tartalek"};
}

namespace {

// Decodes one UTF-8 character at `i`, advancing it.
std::uint32_t next_code_point(std::string_view s, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i++]);
    if (b0 < 0x80) return b0;
    int extra = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : 1;
    std::uint32_t cp = b0 & (0x3Fu >> extra);
    for (; extra > 0; --extra) {
        if (i >= s.size()) throw SourceError("broken UTF-8 in \"" + std::string(s) + "\"");
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3Fu);
    }
    return cp;
}

}  // namespace

std::string to_file_bytes(std::string_view utf8) {
    static const std::map<std::uint32_t, unsigned char> accented = {
        {0xE1, 0xA0}, {0xE9, 0x82}, {0xED, 0xA1}, {0xF3, 0xA2}, {0xF6, 0x94},
        {0x151, 0x93}, {0xFA, 0xA3}, {0xFC, 0x81}, {0x171, 0x96},
        {0xC1, 0xA0}, {0xC9, 0x90}, {0xCD, 0xA1}, {0xD3, 0xA2}, {0xD6, 0x99},
        {0x150, 0x93}, {0xDA, 0xA3}, {0xDC, 0x9A}, {0x170, 0x96},
        {0xB0, 0xF8}, {0x258C, kExpressLeft}, {0x2590, kExpressRight},
    };
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::uint32_t cp = next_code_point(utf8, i);
        if (cp >= 0x20 && cp < 0x7F) {
            out += static_cast<char>(cp);
        } else if (auto it = accented.find(cp); it != accented.end()) {
            out += static_cast<char>(it->second);
        } else {
            throw SourceError("character U+" + std::to_string(cp) + " has no byte in the files: \"" +
                              std::string(utf8) + "\"");
        }
    }
    return out;
}

void check_alphabets(Simulator& sim) {
    const std::string sign = sign_alphabet();
    std::set<unsigned char> seen;
    for (std::size_t i = 1; i < sign.size(); ++i)
        if (!seen.insert(static_cast<unsigned char>(sign[i])).second)
            throw SourceError("the sign alphabet holds a byte twice");
    // Every translated position lands where it should, with no later position
    // of the same alphabet taking the result further.
    const std::string file = file_alphabet(), screen = screen_alphabet();
    for (std::size_t q = 1; q <= static_cast<std::size_t>(signsim::ALPHABET_TRANSLATION_LENGTH); ++q) {
        if (sim.to_sign(file.substr(q, 1)) != sign.substr(q, 1))
            throw SourceError("file alphabet position " + std::to_string(q + 1) + " does not reach its sign byte");
        if (sim.to_screen(sign.substr(q, 1)) != screen.substr(q, 1))
            throw SourceError("sign alphabet position " + std::to_string(q + 1) + " does not reach its screen byte");
        if (sim.glyph_of(static_cast<unsigned char>(sign[q])) != static_cast<int>(q))
            throw SourceError("sign alphabet position " + std::to_string(q + 1) + " is not its glyph");
    }
}

}  // namespace make_data
