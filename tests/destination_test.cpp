/*
 * Tests for `render_exterior_destination`: the font it picks for one line or two, how it cuts text
 * that is too wide, and how it centres text in the destination area. They also cover break
 * characters, glyph widths below zero, clearing the area, characters outside the alphabet and
 * glyphs wider than their font. Each case builds a `RenderFixture` through `fixture`, renders,
 * then compares the frame rows and the possibly shortened strings. A second render of the drawn
 * text checks that a cut is not applied twice.
 */
#include <gtest/gtest.h>

#include <array>
#include <sstream>

#include "sign/destination.h"
#include "sign/glyphs.h"
#include "support/render_fixture.h"

namespace signsim {
namespace {

using testing::decode_glyph_cell;
using testing::glyph_code;
using testing::dots;
using testing::glyph_run;
using testing::RenderFixture;

// A fixture whose glyphs all have the same width within each text font, and
// in which only the text fonts `used` keep their bitmaps, so a line drawn
// from the wrong font table shows up dark.
std::unique_ptr<RenderFixture> fixture(int modules, std::array<int, 5> widths, std::initializer_list<int> used) {
    // The destination area is 16 columns per module, starting at column 32.
    auto f = std::make_unique<RenderFixture>(static_cast<std::int16_t>(modules));
    // Every one of the TEXT_FONT_COUNT text fonts gets its width from `widths`, indexed by font
    // number.
    for (int font = 0; font < TEXT_FONT_COUNT; ++font) {
        f->set_width(font, widths[static_cast<std::size_t>(font)]);
        if (std::find(used.begin(), used.end(), font) == used.end()) {
            // `text_font` hands back a const reference, so `const_cast` is needed to reset the
            // table in place. The dark line this leaves is what the row strings and `expect_rows`
            // detect.
            const_cast<CellTable3&>(text_font(f->m, font)).reset();
        }
    }
    return f;
}

// Every lit cell of rows first..last of the destination area came from font
// row r - first; every other row of columns 32..127 is dark.
void expect_rows(const RenderFixture& f, int first, int last, const std::string& name) {
    // Only columns 32 and up are scanned; the route-number field in columns 0..31 is left
    // unchecked.
    for (int r = 0; r < EXTERIOR_ROWS; ++r) {
        for (int c = 32; c < EXTERIOR_MAX_COLUMNS; ++c) {
            const std::int16_t v = f.m.exterior_frame.at({c, r});
            if (r < first || r > last) {
                ASSERT_EQ(v, 0) << name << " column " << c << " row " << r;
            } else if (v != 0) {
                // A lit cell must hold the font row matching its offset from `first`. A font drawn
                // one row too high or low fails here even if its columns are right.
                ASSERT_EQ(decode_glyph_cell(v).row, r - first) << name << " column " << c << " row " << r;
            }
        }
    }
}

// One single-line layout: the input text, the font expected to draw it, and the frame it should
// leave.
struct OneLineCase {
    const char* name;
    int modules;
    std::array<int, 5> widths;  // font index 0..4
    std::string text;
    int font;
    std::string drawn;  // the text afterwards
    std::string row;    // columns 32..127 of every row the font covers
};

TEST(ExteriorDestination, OneLineFontChoiceCuttingAndCentring) {
    const std::array<int, 5> example{4, 5, 5, 5, 6};
    // Worked case "fits 7x9": three modules give A = 48. In 7x12, six glyphs of width 6 plus five
    // gaps take 41 columns, over 48 - 16, so 7x12 is refused. In 7x9 they take 6 * 5 + 5 = 35,
    // leaving 13 spare columns, split 6 left and 7 right. An odd spare column goes to the right,
    // and 48 dark columns follow.
    const OneLineCase cases[] = {
        // 41 columns in 7x12 is more than 48 - 16; 35 in 7x9 fits.
        {"fits 7x9", 3, example, "ABCDEF", 3, "ABCDEF", dots(6) + glyph_run("ABCDEF", 5) + dots(7 + 48)},
        {"fits 7x12 with four modules", 4, example, "ABCDEF", 4, "ABCDEF",
         dots(11) + glyph_run("ABCDEF", 6) + dots(12 + 32)},
        {"7x12 at exactly A - 16", 3, {9, 9, 9, 9, 2}, "ABCDEFGHIJK", 4, "ABCDEFGHIJK",
         dots(8) + glyph_run("ABCDEFGHIJK", 2) + dots(8 + 48)},
        {"A - 15 goes to 7x9", 3, {9, 9, 9, 1, 1}, "ABCDEFGHIJKLMNOPQ", 3, "ABCDEFGHIJKLMNOPQ",
         dots(7) + glyph_run("ABCDEFGHIJKLMNOPQ", 1) + dots(8 + 48)},
        {"exactly A in 7x9", 3, {6, 6, 6, 6, 6}, "ABCDEFG", 3, "ABCDEFG", glyph_run("ABCDEFG", 6) + dots(48)},
        {"exactly A in 4x7 is not cut", 3, {6, 7, 7, 7, 7}, "ABCDEFG", 0, "ABCDEFG", glyph_run("ABCDEFG", 6) + dots(48)},
        {"A + 1 in 4x7 is cut", 3, {4, 6, 6, 6, 6}, "ABCDEFGHIJ", 0, "ABCDEFGHI",
         dots(2) + glyph_run("ABCDEFGHI", 4) + dots(2 + 48)},
        {"cut to nine of fifteen", 3, {4, 6, 6, 6, 6}, "ABCDEFGHIJKLMNO", 0, "ABCDEFGHI",
         dots(2) + glyph_run("ABCDEFGHI", 4) + dots(2 + 48)},
        {"odd spare columns", 3, {9, 9, 9, 3, 3}, "ABCDEFGHIJK", 3, "ABCDEFGHIJK",
         dots(2) + glyph_run("ABCDEFGHIJK", 3) + dots(3 + 48)},
    };
    // Rows each font occupies, by font index: the three 7-row fonts sit at rows 4..10, font 3 at
    // rows 0..11 and font 4 at rows 0..13.
    constexpr std::array<std::pair<int, int>, 5> rows_of_font{{{4, 10}, {4, 10}, {4, 10}, {0, 11}, {0, 13}}};
    for (const auto& c : cases) {
        // Only the expected font keeps its bitmaps, so a lit row proves which font was chosen.
        auto f = fixture(c.modules, c.widths, {c.font});
        std::string line_1 = c.text;
        std::string line_2;
        // `line_1` is passed by reference and comes back cut when it does not fit. An empty
        // `line_2` selects the one-line layout.
        render_exterior_destination(f->sys, line_1, line_2);
        EXPECT_EQ(line_1, c.drawn) << c.name;
        EXPECT_EQ(line_2, "") << c.name;
        const auto [first, last] = rows_of_font[static_cast<std::size_t>(c.font)];
        for (int r = first; r <= last; ++r) EXPECT_EQ(f->exterior(r), c.row) << c.name << " row " << r;
        expect_rows(*f, first, last, c.name);
        // None of these cases may raise a dialog.
        EXPECT_TRUE(f->h.dialogs.empty()) << c.name;

        // The shortened text is drawn the same way again and not cut again.
        const std::string again = line_1;
        // Rendering the drawn text a second time must leave both the string and the first row
        // unchanged.
        render_exterior_destination(f->sys, line_1, line_2);
        EXPECT_EQ(line_1, again) << c.name;
        EXPECT_EQ(f->exterior(first), c.row) << c.name;
    }
}

// One two-line layout: the fonts the lines may use, the text after any cut, and the glyph rows
// expected for each line.
struct TwoLineCase {
    const char* name;
    int modules;
    std::string line_1, line_2;
    std::initializer_list<int> fonts;  // text fonts the two lines use
    std::string drawn_1, drawn_2;
    std::string row_1, row_2;  // columns 32..31 + A of rows 0..6 and 8..14
};

TEST(ExteriorDestination, TwoLinesWithCommonFontsAndBreaks) {
    // Widths 4, 5 and 6 in the 7-row fonts 4x7, 5x7 and 7x7.
    const TwoLineCase cases[] = {
        // 55 and 69 columns in 7x7; line 2 fits 5x7 (59), so line 1 follows it (47).
        {"common font", 4, "ABCDEFGH", "IJKLMNOPQR", {1}, "ABCDEFGH", "IJKLMNOPQR",
         dots(8) + glyph_run("ABCDEFGH", 5) + dots(9), dots(2) + glyph_run("IJKLMNOPQR", 5) + dots(3)},
        {"break ending keeps line 1's font", 4, "ABCDEFG-", "IJKLMNOPQR", {1, 2}, "ABCDEFG-", "IJKLMNOPQR",
         dots(4) + glyph_run("ABCDEFG-", 6) + dots(5), dots(2) + glyph_run("IJKLMNOPQR", 5) + dots(3)},
        {"break opening keeps line 1's font", 4, "ABCDEFGH", "(JKLMNOPQR", {1, 2}, "ABCDEFGH", "(JKLMNOPQR",
         dots(4) + glyph_run("ABCDEFGH", 6) + dots(5), dots(2) + glyph_run("(JKLMNOPQR", 5) + dots(3)},
        // Line 1 fits only 4x7; the opening lets line 2 try 7x7.
        {"line 2 larger after an opening", 4, "ABCDEFGHIJKLM", "(ABC", {0, 2}, "ABCDEFGHIJKLM", "(ABC",
         glyph_run("ABCDEFGHIJKLM", 4), dots(18) + glyph_run("(ABC", 6) + dots(19)},
        {"line 2 never larger without a break", 4, "ABCDEFGHIJKLM", "ABCD", {0}, "ABCDEFGHIJKLM", "ABCD",
         glyph_run("ABCDEFGHIJKLM", 4), dots(22) + glyph_run("ABCD", 4) + dots(23)},
        {"empty line 1", 4, "", "AB", {2}, "", "AB", dots(64), dots(25) + glyph_run("AB", 6) + dots(26)},
        {"a blank is a second line", 4, "ABC", " ", {2}, "ABC", " ", dots(22) + glyph_run("ABC", 6) + dots(22),
         dots(29) + "      " + dots(29)},
        // Line 2 is cut in 4x7 and line 1 is measured again in it.
        {"line 2 cut", 3, "ABCDE", "ABCDEFGHIJKLMNO", {0}, "ABCDE", "ABCDEFGHI",
         dots(12) + glyph_run("ABCDE", 4) + dots(12), dots(2) + glyph_run("ABCDEFGHI", 4) + dots(2)},
        // Cutting leaves a blank at the end of line 1: a break.
        {"cut line 1 ending in a blank", 3, "ABCDEFGH JKLMNO", "AB", {0, 2}, "ABCDEFGH ", "AB",
         dots(2) + glyph_run("ABCDEFGH ", 4) + dots(2), dots(17) + glyph_run("AB", 6) + dots(18)},
        {"cut line 1 without a break", 3, "ABCDEFGHIJKLMNO", "AB", {0}, "ABCDEFGHI", "AB",
         dots(2) + glyph_run("ABCDEFGHI", 4) + dots(2), dots(19) + glyph_run("AB", 4) + dots(20)},
    };
    for (const auto& c : cases) {
        // Widths 4, 5 and 6 belong to the 7-row fonts 0..2. Fonts 3 and 4 get 9, and only the
        // fonts the case lists keep their bitmaps.
        auto f = fixture(c.modules, {4, 5, 6, 9, 9}, c.fonts);
        // `area` is A, the destination width in columns.
        const int area = 16 * c.modules;
        std::string line_1 = c.line_1;
        std::string line_2 = c.line_2;
        render_exterior_destination(f->sys, line_1, line_2);
        EXPECT_EQ(line_1, c.drawn_1) << c.name;
        EXPECT_EQ(line_2, c.drawn_2) << c.name;
        for (int r = 0; r <= 6; ++r) EXPECT_EQ(f->exterior(r, 32, 31 + area), c.row_1) << c.name << " row " << r;
        for (int r = 8; r <= 14; ++r) EXPECT_EQ(f->exterior(r, 32, 31 + area), c.row_2) << c.name << " row " << r;
        EXPECT_EQ(f->exterior(7), dots(96)) << c.name;
        EXPECT_EQ(f->exterior(15), dots(96)) << c.name;
        // Columns right of the configured area stay dark across every row.
        EXPECT_TRUE(RenderFixture::dark(f->m.exterior_frame, 32 + area, 127, 0, 15)) << c.name;
        if (!line_1.empty()) {
            EXPECT_EQ(decode_glyph_cell(f->m.exterior_frame.at({32 + area / 2, 6})).row, 6) << c.name;
        }
        EXPECT_EQ(decode_glyph_cell(f->m.exterior_frame.at({32 + area / 2, 14})).row, 6) << c.name;
        EXPECT_TRUE(f->h.dialogs.empty()) << c.name;

        // Copies are rendered, so the first result stays available for comparison.
        std::string again_1 = line_1, again_2 = line_2;
        render_exterior_destination(f->sys, again_1, again_2);
        EXPECT_EQ(again_1, line_1) << c.name;
        EXPECT_EQ(again_2, line_2) << c.name;
    }
}

TEST(ExteriorDestination, EveryBreakEndingKeepsTheLargerFontOfLine1) {
    // The string holds five break endings, and one of them is a blank.
    for (char ending : std::string("-,> /")) {
        auto f = fixture(4, {4, 5, 6, 9, 9}, {1, 2});
        std::string line_1 = std::string("ABCDEFG") + ending;
        std::string line_2 = "IJKLMNOPQR";
        render_exterior_destination(f->sys, line_1, line_2);
        EXPECT_EQ(f->exterior(0, 32, 95), dots(4) + glyph_run(line_1, 6) + dots(5)) << ending;
    }
}

TEST(ExteriorDestination, CutWalksBackOverNegativeWidthsAsDroppingOneByOneWould) {
    // font_4x7: B adds 5 columns, Z takes 5 away. Ten B measure 49, more than
    // 48; the first thirteen characters measure 44 again and are kept.
    const std::string line = "BBBBBBBBBBZZBBB";
    const std::string kept = "BBBBBBBBBBZZB";
    const std::pair<std::string, std::string> lines[] = {{line, ""}, {line, "B"}, {"B", line}};
    for (const auto& [text_1, text_2] : lines) {
        auto f = fixture(3, {4, 9, 9, 9, 9}, {0});
        // A width of -6 plus the one gap column gives the 5 columns the comment above counts
        // against each Z.
        f->set_width(FONT_4X7, "Z", -6);
        std::string line_1 = text_1;
        std::string line_2 = text_2;
        render_exterior_destination(f->sys, line_1, line_2);
        // The long text is cut to the same 13 characters wherever it appears; the short line is
        // left as given.
        EXPECT_EQ(line_1, text_1 == line ? kept : text_1) << text_1 << " / " << text_2;
        EXPECT_EQ(line_2, text_2 == line ? kept : text_2) << text_1 << " / " << text_2;
        EXPECT_TRUE(f->h.dialogs.empty());
    }
}

TEST(ExteriorDestination, ClearsTheWholeAreaAndLeavesTheRouteNumberField) {
    RenderFixture f(3);
    // The fill reaches column 128 and row 16, one past the 128 by 16 area, so writes outside it
    // would show.
    for (int c = 0; c <= 128; ++c) {
        for (int r = 0; r <= 16; ++r) f.m.exterior_frame.at({c, r}) = 5;
    }
    std::string line_1, line_2;
    render_exterior_destination(f.sys, line_1, line_2);
    // Two empty lines still darken the whole destination area, columns 32..127 by rows 0..15.
    EXPECT_TRUE(RenderFixture::dark(f.m.exterior_frame, 32, 127, 0, 15));
    for (int c = 0; c < 32; ++c) {
        for (int r = 0; r < 16; ++r) ASSERT_EQ(f.m.exterior_frame.at({c, r}), 5);
    }
    // The cell just outside the area must also keep its value.
    EXPECT_EQ(f.m.exterior_frame.at({128, 16}), 5);
    EXPECT_TRUE(f.h.dialogs.empty());
}

TEST(ExteriorDestination, CharacterOutsideTheAlphabetIsDrawnAsGlyphZero) {
    RenderFixture f(3, 20);
    // In FONT_7X9, A and B are 3 columns wide and `~` is 5.
    f.set_width(FONT_7X9, "AB", 3);
    f.set_width(FONT_7X9, "~", 5);
    std::string line_1 = "A@B";  // 3 + 5 + 3 + 2 = 13 columns
    std::string line_2;
    render_exterior_destination(f.sys, line_1, line_2);
    // A = 48, and 48 - 13 = 35 spare columns split 17 left and 18 right. The `@` is drawn with `~`
    // cells, the width and bitmap of glyph zero.
    EXPECT_EQ(f.exterior(0, 32, 79), dots(17) + "AAA.~~~~~.BBB" + dots(18));
    // Column 57 is 32 + 17 + 3 + 1 + 4, the fifth column of the glyph drawn for `@`.
    EXPECT_EQ(f.m.exterior_frame.at({57, 11}), glyph_code(0, 4, 11));
}

TEST(ExteriorDestination, GlyphWiderThanItsFontReportsEachCellOfTheExtraColumn) {
    RenderFixture f(3, 60);
    // This makes A eight columns wide, one column more than the font stores.
    f.set_width(FONT_4X7, "A", 8);  // font_4x7 holds columns 0..6
    std::string line_1 = "A";
    std::string line_2;
    render_exterior_destination(f.sys, line_1, line_2);
    // Error 9 is reported seven times, once per cell of the one extra column, one for each row of
    // the 7-row font.
    EXPECT_EQ(f.h.error_numbers(), std::vector<int>(7, 9));
    // Row 4 is the top row of 4x7. The 8 columns are centred in 48 with 20 spare on each side.
    EXPECT_EQ(f.exterior(4, 32, 79), dots(20) + "AAAAAAAA" + dots(20));
    // Column 58 is 32 + 20 + 6, the last column the font stores.
    EXPECT_EQ(f.m.exterior_frame.at({58, 4}), glyph_code(1, 6, 0));
    EXPECT_EQ(f.m.exterior_frame.at({59, 4}), glyph_code(1, 0, 0));  // column 0 in place of column 7
}

}  // namespace
}  // namespace signsim
