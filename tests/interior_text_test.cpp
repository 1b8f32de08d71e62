/*
 * Checks render_interior_text on a RenderFixture. It covers which text font draws a stop text, how
 * over-wide text is cut and centred in 96 columns, how characters become glyphs, and how bad
 * indexes and over-wide glyphs are reported.
 */
#include <gtest/gtest.h>

#include <array>

#include "sign/glyphs.h"
#include "sign/interior_text.h"
#include "support/render_fixture.h"

namespace signsim {
namespace {

using testing::decode_glyph_cell;
using testing::glyph_code;
using testing::dots;
using testing::glyph_run;
using testing::RenderFixture;

// Every glyph of a font gets that font's width, with A widened by a_extra. font is the font
// expected to draw the text.
struct Case {
    const char* name;
    std::array<int, 3> widths;  // font_4x7, font_5x7, font_7x7
    int a_extra;                // added to the width of "A" in every font
    std::string text;
    int font;
    std::string row;  // columns 0..95 of every row
};

TEST(InteriorText, FontChoiceCuttingAndCentring) {
    // The drawn width is the glyph widths plus one gap between neighbours, starting at (96 -
    // width) / 2 rounded down, so "ABC" at 5 is 17 columns from 39. 8 + 77 + 11 fits 7x7 exactly,
    // while an A of 9 makes 97 and falls to 5x7, which is 73 columns from 11. Cutting drops
    // trailing glyphs, so 24 glyphs of 3 take 95 columns.
    const Case cases[] = {
        {"three glyphs of 5", {4, 5, 5}, 0, "ABC", 2, dots(39) + glyph_run("ABC", 5) + dots(40)},
        {"exactly 96 in 7x7", {5, 6, 7}, 1, "ABBBBBBBBBBB", 2, "AAAAAAAA." + glyph_run("BBBBBBBBBBB", 7)},
        {"97 in 7x7 goes to 5x7", {4, 5, 7}, 2, "ABBBBBBBBBBB", 1,
         dots(11) + "AAAAAAA." + glyph_run("BBBBBBBBBBB", 5) + dots(12)},
        {"fits only 4x7", {3, 9, 9}, 0, "ABCDEFGHIJKL", 0, dots(24) + glyph_run("ABCDEFGHIJKL", 3) + dots(25)},
        {"cut to exactly 96", {6, 9, 9}, -1, "A" + std::string(15, 'B'), 0, "AAAAA." + glyph_run(std::string(13, 'B'), 6)},
        {"cut to 24 of 30", {3, 9, 9}, 0, std::string(30, 'B'), 0, glyph_run(std::string(24, 'B'), 3) + "."},
        {"single glyph of 5", {5, 5, 5}, 0, "A", 2, dots(45) + "AAAAA" + dots(46)},
        {"single glyph of 6", {6, 6, 6}, 0, "A", 2, dots(45) + "AAAAAA" + dots(45)},
        {"single glyph of 7", {7, 7, 7}, 0, "A", 2, dots(44) + "AAAAAAA" + dots(45)},
        {"empty text", {5, 5, 5}, 0, "", 2, dots(96)},
    };
    for (const auto& c : cases) {
        RenderFixture f;
        // The other two fonts' tables are reset, so the expected row can only come from c.font.
        for (int font = 0; font < 3; ++font) {
            f.set_width(font, c.widths[static_cast<std::size_t>(font)]);
            f.set_width(font, "A", c.widths[static_cast<std::size_t>(font)] + c.a_extra);
            if (font != c.font) const_cast<CellTable3&>(text_font(f.m, font)).reset();
        }
        // Fills one column and one row past the interior too. The dots in the expected rows then
        // show that the earlier picture was cleared, and (96, 7) shows that the spare slot is left
        // alone.
        for (int col = 0; col <= 96; ++col) {
            for (int r = 0; r <= 7; ++r) f.m.interior_frame.at({col, r}) = 5;  // an earlier picture
        }
        f.m.route_stop_texts.at({1, 7, 3}) = c.text;
        render_interior_text(f.sys, 1, 7, 3);

        for (int r = 0; r < INTERIOR_ROWS; ++r) EXPECT_EQ(f.interior(r), c.row) << c.name << " row " << r;
        // Each glyph cell must decode to the frame row it sits in.
        for (int col = 0; col < INTERIOR_COLUMNS; ++col) {
            for (int r = 0; r < INTERIOR_ROWS; ++r) {
                const std::int16_t v = f.m.interior_frame.at({col, r});
                if (v != 0) {
                    ASSERT_EQ(decode_glyph_cell(v).row, r) << c.name;
                }
            }
        }
        EXPECT_EQ(f.m.interior_frame.at({96, 7}), 5) << c.name;  // the spare slots are left alone
        EXPECT_TRUE(f.h.dialogs.empty()) << c.name;

        // The stop text stays whole, so the next call draws the same picture.
        EXPECT_EQ(f.m.route_stop_texts.at({1, 7, 3}), c.text) << c.name;
        render_interior_text(f.sys, 1, 7, 3);
        EXPECT_EQ(f.interior(0), c.row) << c.name;
    }
}

TEST(InteriorText, TextIsTranslatedAndUnknownCharactersAreGlyphZero) {
    RenderFixture f;
    f.m.alphabet_strings.at({1}) = "~xyz";  // the file spells A, B, C as x, y, z
    f.set_width(FONT_7X7, 5);
    f.set_width(FONT_7X7, "~", 2);
    f.m.route_stop_texts.at({0, 0, 0}) = "xy@z";
    render_interior_text(f.sys, 0, 0, 0);
    // 5 + 5 + 2 + 5 + 3 gaps = 20 columns from column 38.
    EXPECT_EQ(f.interior(2), dots(38) + "AAAAA.BBBBB.~~.CCCCC" + dots(38));
    // Column 51 is the second column of the glyph drawn for the unknown "@". That glyph is glyph
    // 0, which "~" also maps to as the first character of the alphabet string.
    EXPECT_EQ(f.m.interior_frame.at({51, 2}), glyph_code(0, 1, 2));
}

TEST(InteriorText, IndexesAreRoundedAndAnIndexOutsideTheTableLeavesTheSignDark) {
    RenderFixture f;
    f.m.route_stop_texts.at({0, 2, 4}) = "A";
    f.m.route_stop_texts.at({0, 0, 4}) = "B";  // what a read with the bad index replaced by 0 would find
    // The indexes round to 0, 2 and 4, with halves going to the even neighbour. The 3-column glyph
    // then starts at column 46.
    render_interior_text(f.sys, 0.5f, 1.5f, 4.4f);
    EXPECT_EQ(f.interior(0), dots(46) + "AAA" + dots(47));
    EXPECT_TRUE(f.h.dialogs.empty());

    // Each triple has one index outside the table. Each render leaves the row dark and raises one
    // error 9.
    for (const auto& [direction, stop, field] : {std::array<float, 3>{3, 2, 4}, std::array<float, 3>{0, -1, 4},
                                                 std::array<float, 3>{0, 2, 11}}) {
        render_interior_text(f.sys, direction, stop, field);
        EXPECT_EQ(f.interior(0), dots(96)) << direction << " " << stop << " " << field;
    }
    EXPECT_EQ(f.h.error_numbers(), std::vector<int>(3, 9));

    render_interior_text(f.sys, 0, 2, 10.5f);  // field 10: a slot of the table, always empty
    EXPECT_EQ(f.interior(0), dots(96));
    EXPECT_EQ(f.h.error_numbers().size(), 3u);
}

TEST(InteriorText, GlyphWiderThanItsFontReportsEachCellOfTheExtraColumn) {
    RenderFixture f;
    f.set_width(FONT_7X7, "A", 10);  // font_7x7 holds columns 0..8
    f.m.route_stop_texts.at({0, 0, 0}) = "A";
    render_interior_text(f.sys, 0, 0, 0);
    // The font holds 9 columns, so column 9 is out of range once in each of the seven rows. The
    // glyph is centred from column 43, and its column 9, at column 52, shows column 0.
    EXPECT_EQ(f.h.error_numbers(), std::vector<int>(7, 9));
    EXPECT_EQ(f.interior(0), dots(43) + std::string(10, 'A') + dots(43));
    EXPECT_EQ(f.m.interior_frame.at({51, 3}), glyph_code(1, 8, 3));
    EXPECT_EQ(f.m.interior_frame.at({52, 3}), glyph_code(1, 0, 3));  // column 0 in place of column 9
}

}  // namespace
}  // namespace signsim
