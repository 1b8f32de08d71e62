// The alphabet translation between the file, sign and screen forms of a text,
// and the glyph number of a character of the sign alphabet.
#include "sign/alphabet.h"

#include <array>
#include <cstddef>

#include "sign/system.h"

namespace signsim {

namespace {

constexpr std::size_t FIRST_ALPHABET_POSITION = 2;  // position 1 stands for glyph 0 and is never consulted
constexpr std::size_t LAST_TRANSLATED_POSITION = FIRST_ALPHABET_POSITION + ALPHABET_TRANSLATION_LENGTH - 1;
constexpr std::size_t LAST_GLYPH_POSITION = GLYPH_COUNT;  // glyph g sits at position g + 1

// The replacement of one character: it is compared with positions 2..38 of
// `source` in turn, and a character that has just been replaced is compared
// with the later positions too; a missing target character leaves it as it is.
char translated(const std::string& source, const std::string& target, char c) {
    for (std::size_t q = FIRST_ALPHABET_POSITION; q <= LAST_TRANSLATED_POSITION; ++q) {
        if (q <= source.size() && c == source[q - 1] && q <= target.size()) c = target[q - 1];
    }
    return c;
}

std::int16_t glyph_in(const std::string& sign_alphabet, char character) {
    std::int16_t glyph = 0;
    for (std::size_t position = FIRST_ALPHABET_POSITION; position <= LAST_GLYPH_POSITION; ++position) {
        if (position <= sign_alphabet.size() && sign_alphabet[position - 1] == character) {
            glyph = static_cast<std::int16_t>(position - 1);
        }
    }
    return glyph;
}

// What a rule of one character gives for each byte, worked out the first
// time that byte is met, so a long text costs one look-up per character.
template <typename Result>
class ByteMemo {
public:
    template <typename Rule>
    Result operator()(char c, Rule rule) {
        const auto b = static_cast<unsigned char>(c);
        if (!known_[b]) {
            results_[b] = rule(c);
            known_[b] = true;
        }
        return results_[b];
    }

private:
    std::array<Result, 256> results_{};
    std::array<bool, 256> known_{};
};

// Replaces, character by character, the characters of `source` by those of
// `target`.
std::string translate(Platform& p, const std::string& text, const std::string& source, const std::string& target) {
    ByteMemo<char> memo;
    std::string result = text;
    for (char& c : result) {
        p.checkpoint();
        c = memo(c, [&](char original) { return translated(source, target, original); });
    }
    return result;
}

}  // namespace

std::string translate_to_sign_alphabet(System& sys, const std::string& text) {
    Platform& p = sys.platform;
    return translate(p, text, sys.model.alphabet_strings.get(p, 1), sys.model.alphabet_strings.get(p, 0));
}

std::string translate_to_screen_alphabet(System& sys, const std::string& text) {
    Platform& p = sys.platform;
    return translate(p, text, sys.model.alphabet_strings.get(p, 0), sys.model.alphabet_strings.get(p, 2));
}

std::int16_t lookup_glyph_number(System& sys, char character) {
    return glyph_in(sys.model.alphabet_strings.get(sys.platform, 0), character);
}

std::vector<std::int16_t> lookup_glyph_numbers(System& sys, const std::string& text) {
    Platform& p = sys.platform;
    const std::string& sign_alphabet = sys.model.alphabet_strings.get(p, 0);
    ByteMemo<std::int16_t> memo;
    std::vector<std::int16_t> glyphs;
    glyphs.reserve(text.size());
    for (char c : text) {
        p.checkpoint();
        glyphs.push_back(memo(c, [&](char character) { return glyph_in(sign_alphabet, character); }));
    }
    return glyphs;
}

}  // namespace signsim
