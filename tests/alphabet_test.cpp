#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "sign/alphabet.h"
#include "sign/destination.h"
#include "sign/glyphs.h"
#include "sign/interior_text.h"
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

// Cutting as it reads: drop the last glyph and measure the rest again, until
// it measures at most the limit (or nothing is left).
std::size_t kept_by_dropping_one_at_a_time(System& sys, int font, std::vector<std::int16_t> glyphs, double limit) {
    do {
        if (glyphs.empty()) break;
        glyphs.pop_back();
    } while (static_cast<double>(measure_text_width(sys, font, glyphs)) > limit);
    return glyphs.size();
}

TEST(TextWidth, CutKeepsWhatDroppingOneGlyphAtATimeKeeps) {
    struct Case {
        const char* name;
        std::vector<std::int16_t> widths;  // of glyphs 1, 2, ... in font_4x7
        std::vector<std::int16_t> glyphs;
        double limit;
    };
    std::vector<std::int16_t> long_text(3000);
    for (std::size_t i = 0; i < long_text.size(); ++i) long_text[i] = static_cast<std::int16_t>(1 + i % 3);
    const Case cases[] = {
        {"even widths", {4}, std::vector<std::int16_t>(15, 1), 48},
        {"exactly the limit after one drop", {5}, std::vector<std::int16_t>(9, 1), 48},
        {"a negative width makes a longer part narrower", {4, -6}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 1, 1, 1}, 48},
        {"every part too wide but the empty one", {60}, {1, 1, 1}, 48},
        {"a limit below the empty text's -1", {4}, {1, 1}, -2},
        {"empty text", {4}, {}, -2},
        // Beyond 2^24 columns a single-precision sum no longer counts every column.
        {"sums past single precision", {32767, -32768, 32765}, long_text, 16800000},
        {"sums past single precision, low limit", {32767, -32768, 32765}, long_text, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderFixture f;
        for (std::size_t g = 0; g < c.widths.size(); ++g) f.m.glyph_widths.at({FONT_4X7, static_cast<int>(g + 1)}) = c.widths[g];
        const std::size_t expected = kept_by_dropping_one_at_a_time(f.sys, FONT_4X7, c.glyphs, c.limit);
        const CutText cut = cut_to_width(f.sys, FONT_4X7, c.glyphs, c.limit);
        EXPECT_EQ(cut.kept, expected);
        const std::span<const std::int16_t> rest(c.glyphs.data(), expected);
        EXPECT_EQ(cut.width, measure_text_width(f.sys, FONT_4X7, rest));
        EXPECT_TRUE(f.h.dialogs.empty());
    }
}

TEST(TextWidth, LeadingWidthsAreTheMeasuresOfEveryLeadingPart) {
    RenderFixture f;
    f.set_width(FONT_5X7, "A", 2);
    f.set_width(FONT_5X7, "B", -7);
    const std::vector<std::int16_t> glyphs = lookup_glyph_numbers(f.sys, "ABAAB");
    const std::vector<float> leading = measure_leading_widths(f.sys, FONT_5X7, glyphs);
    ASSERT_EQ(leading.size(), glyphs.size() + 1);
    for (std::size_t k = 0; k <= glyphs.size(); ++k) {
        EXPECT_EQ(leading[k], measure_text_width(f.sys, FONT_5X7, std::span(glyphs.data(), k))) << k;
    }
}

// Each of these goes over a whole text; asked to end, the program ends there
// rather than after the text.
TEST(LongTexts, EveryLoopOverATextHearsTheEndRequest) {
    const std::string text(5000, 'B');
    const std::vector<std::int16_t> glyphs(5000, 2);
    const std::pair<const char*, std::function<void(System&)>> loops[] = {
        {"translation to the sign alphabet", [&](System& sys) { translate_to_sign_alphabet(sys, text); }},
        {"translation to the screen alphabet", [&](System& sys) { translate_to_screen_alphabet(sys, text); }},
        {"glyph numbers", [&](System& sys) { lookup_glyph_numbers(sys, text); }},
        {"measure", [&](System& sys) { measure_text_width(sys, FONT_4X7, glyphs); }},
        {"leading widths", [&](System& sys) { measure_leading_widths(sys, FONT_4X7, glyphs); }},
        {"cut", [&](System& sys) { cut_to_width(sys, FONT_4X7, glyphs, 48); }},
        {"destination", [&](System& sys) {
             std::string line_1 = text, line_2;
             render_exterior_destination(sys, line_1, line_2);
         }},
        {"stop text", [&](System& sys) {
             sys.model.route_stop_texts.at({0, 0, 0}) = text;
             render_interior_text(sys, 0, 0, 0);
         }},
    };
    for (const auto& [name, loop] : loops) {
        SCOPED_TRACE(name);
        RenderFixture f;
        f.h.platform().request_end();
        try {
            loop(f.sys);
            ADD_FAILURE() << "went over the whole text";
        } catch (const ProcessEnded& end) {
            EXPECT_EQ(end.code, 0);
        }
    }
}

}  // namespace
}  // namespace signsim
