#include <gtest/gtest.h>

#include "support/render_fixture.h"

namespace signsim {
namespace {

using testing::RenderFixture;

// Alphabets are written 1-based in the cases below: the first character of
// each string is position 1.
struct TranslationCase {
    const char* name;
    std::string file_alphabet;
    std::string sign_alphabet;
    std::string text;
    std::string expected;
};

TEST(AlphabetTranslation, FileToSignTable) {
    const TranslationCase cases[] = {
        {"empty text", "_rst", "_RST", "", ""},
        {"positions 2-4", "_rst", "_RST", "tsr9", "TSR9"},
        // x at 5 becomes y, which the file alphabet holds at 9: y becomes z.
        {"chained forward", "_...x...y", "_...y...z", "x", "z"},
        // x at 9 becomes y; position 5, where y would become z, is passed.
        {"no chain backward", "_...y...x", "_...z...y", "x", "y"},
        {"position 1 only", "x...", "y...", "x", "x"},
        {"position 38 translated", "_" + std::string(36, '.') + "x", "_" + std::string(36, '.') + "y", "x", "y"},
        {"position 39 ignored", "_" + std::string(37, '.') + "x", "_" + std::string(37, '.') + "y", "x", "x"},
        // The sign alphabet has no position 5: x stays and the scan goes on to 9.
        {"short target", "_...x...x", "_..", "x", "x"},
        {"short target, later position", "_..x....y", "_..z", "xy", "zy"},
        {"identical alphabets", "_abc", "_abc", "cab", "cab"},
        {"empty alphabets", "", "", "abc", "abc"},
    };
    for (const auto& c : cases) {
        RenderFixture f;
        f.m.alphabet_strings.at({1}) = c.file_alphabet;
        f.m.alphabet_strings.at({0}) = c.sign_alphabet;
        EXPECT_EQ(translate_to_sign_alphabet(f.sys, c.text), c.expected) << c.name;
    }
}

TEST(AlphabetTranslation, SignToScreenUsesSignAndScreenAlphabets) {
    RenderFixture f;
    f.m.alphabet_strings.at({0}) = "_...x...y";
    f.m.alphabet_strings.at({1}) = "_abc";  // not consulted
    f.m.alphabet_strings.at({2}) = "_...y...z";
    EXPECT_EQ(translate_to_screen_alphabet(f.sys, "xya"), "zza");
    EXPECT_TRUE(f.h.dialogs.empty());
}

TEST(GlyphLookup, PositionsTwoToSeventyOneWithTheLastOccurrenceWinning) {
    RenderFixture f;
    std::string alphabet(80, '.');
    alphabet[0] = 'a';   // position 1: never a glyph
    alphabet[1] = 'b';   // position 2: glyph 1
    alphabet[70] = 'c';  // position 71: glyph 70
    alphabet[71] = 'd';  // position 72: beyond the glyphs
    alphabet[4] = 'e';   // positions 5 and 20: the later one counts
    alphabet[19] = 'e';
    f.m.alphabet_strings.at({0}) = alphabet;
    const std::pair<char, int> cases[] = {{'a', 0}, {'b', 1}, {'c', 70}, {'d', 0}, {'e', 19}, {'z', 0}};
    for (auto [c, glyph] : cases) EXPECT_EQ(lookup_glyph_number(f.sys, c), glyph) << c;

    f.m.alphabet_strings.at({0}) = "";
    EXPECT_EQ(lookup_glyph_number(f.sys, 'b'), 0);
}

TEST(TextWidth, SumsGlyphWidthsWithOneGapAndCountsGlyphZero) {
    RenderFixture f;
    f.set_width(FONT_5X7, 4);
    f.set_width(FONT_5X7, "A", 2);
    f.set_width(FONT_5X7, "~", 6);  // glyph 0
    EXPECT_EQ(measure_text_width(f.sys, FONT_5X7, ""), -1);
    EXPECT_EQ(measure_text_width(f.sys, FONT_5X7, "A"), 2);
    EXPECT_EQ(measure_text_width(f.sys, FONT_5X7, "AB"), 2 + 1 + 4);
    EXPECT_EQ(measure_text_width(f.sys, FONT_5X7, "A@B"), 2 + 1 + 6 + 1 + 4);  // "@" is not in the alphabet
    EXPECT_EQ(measure_text_width(f.sys, FONT_7X7, "AB"), 3 + 1 + 3);
}

}  // namespace
}  // namespace signsim
