/*
 * Tests render_route_number, which normalises the number string in place and then draws it on both
 * signs. On the exterior sign it uses a font chosen by the number's length; on the interior sign
 * it uses the 7x7 font followed by the express symbol and a clock. RenderFixture holds the sign
 * model, the host clock and the dialog log. Its frames are read back as strings in which a dot
 * marks a dark cell, and glyph_code and decode_glyph_cell check which glyph column and row fed a
 * cell.
 */
#include <gtest/gtest.h>

#include "sign/route_number.h"
#include "support/render_fixture.h"

namespace signsim {
namespace {

using testing::decode_glyph_cell;
using testing::glyph_code;
using testing::dots;
using testing::RenderFixture;

std::string run(char c, std::size_t n) { return std::string(n, c); }

// The clock in interior row 0, columns 48..95, with every digit 3 columns wide.
std::string clock_art(const std::string& hhmm) {
    // 14 + 3 + 1 + 3 + 1 + 3 + 3 + 1 + 3 + 16 = 48 columns. hhmm[2] is the colon, which is always
    // drawn as ":::".
    return dots(14) + run(hhmm[0], 3) + "." + run(hhmm[1], 3) + "." + ":::" + run(hhmm[3], 3) + "." +
           run(hhmm[4], 3) + dots(16);
}

TEST(RouteNumber, ExpressNumberWithClockAtNineOhFive) {
    RenderFixture f;
    f.set_width(FONT_7X7, "1", 3);
    f.set_width(FONT_7X7, "2590", 5);
    // Widths: "1" is 3, the other digits are 5, and the colon is 9.
    f.set_width(FONT_7X7, ":", 9);  // the colon is drawn 3 columns wide whatever its width
    f.m.express_frame_pattern.at({0, 0}) = 1;   // lights a cell the number leaves dark
    f.m.express_frame_pattern.at({5, 5}) = 1;   // and one the number lights
    f.m.express_frame_pattern.at({30, 7}) = 2;  // other values light nothing
    f.m.express_frame_pattern.at({31, 7}) = -1;
    // 9:05:00, shown as "09:05".
    f.h.set_time(9 * 3600 + 5 * 60);
    std::string number = "*012";

    render_route_number(f.sys, number);

    // The mark is stripped and the leading zero dropped: "*012" becomes "12".
    EXPECT_EQ(number, "12");
    // Two characters use 14-column glyphs: 2 + 14 + 14 + 2 = 32 columns, 0..31.
    EXPECT_EQ(f.exterior(2, 0, 31), ".." + run('1', 14) + run('2', 14) + "..");
    EXPECT_EQ(f.exterior(0, 0, 31), "#" + dots(31));
    // Column 5 is the fourth column of "1" (columns 2, 3, 4, 5), and the pattern cell lights it
    // there too.
    EXPECT_EQ(f.exterior(5, 0, 31), ".." + run('1', 3) + "#" + run('1', 10) + run('2', 14) + "..");
    EXPECT_EQ(f.exterior(7, 0, 31), ".." + run('1', 14) + run('2', 14) + "..");
    // Column 16 is the first column of the second digit (2 + 14), and row 13 is font row 11.
    EXPECT_EQ(f.m.exterior_frame.at({16, 13}), glyph_code(39, 0, 11));
    // Column 15 is glyph column 13 of the first digit, and row 2 is font row 0.
    EXPECT_EQ(f.m.exterior_frame.at({15, 2}), glyph_code(38, 13, 0));
    EXPECT_TRUE(RenderFixture::dark(f.m.exterior_frame, 32, 127, 0, 15));

    // 3 + 1 + 5 + 1 + 7 + 1 + 6 = 24 columns, centred in the 48-column left half with 12 on each
    // side.
    const std::string number_and_symbol = dots(12) + "111.22222.JJJJJJJ.jjjjjj" + dots(12);
    // The 26-column clock starts 10 columns into the right half and leaves 12 after it.
    const std::string expected_row = number_and_symbol + dots(10) + "00000.99999.:::00000.55555" + dots(12);
    for (int r = 0; r < INTERIOR_ROWS; ++r) EXPECT_EQ(f.interior(r), expected_row) << r;
    // Column 14 is the third column of "1" (columns 12..14).
    EXPECT_EQ(f.m.interior_frame.at({14, 6}), glyph_code(38, 2, 6));
    // "J" spans columns 22..28, so column 28 is its glyph column 6.
    EXPECT_EQ(f.m.interior_frame.at({28, 3}), glyph_code(10, 6, 3));
    EXPECT_EQ(f.m.interior_frame.at({35, 0}), glyph_code(36, 5, 0));
    // The colon spans columns 70..72 and is drawn from glyph columns 0..2 even though its width is
    // 9.
    EXPECT_EQ(f.m.interior_frame.at({72, 1}), glyph_code(51, 2, 1));
    EXPECT_TRUE(f.h.dialogs.empty());
}

TEST(RouteNumber, NormalisationAndTheExpressMark) {
    struct Case {
        std::string text, normalised;
        bool express;
    } cases[] = {
        {"", "0", false},       {"*", "0", true},         {"*0", "0", true},       {"*000", "0", true},
        {"00012", "12", false}, {"0000", "0", false},     {"0A0", "A0", false},    {"000012345", "1234", false},
        {"ABCDE", "ABCD", false}, {"**5", "*5", true},    {"0*5", "*5", false},
    };
    for (const auto& c : cases) {
        RenderFixture f;
        // This pattern cell being lit shows that the exterior express frame was drawn, and a "J"
        // in the interior shows the express symbol.
        f.m.express_frame_pattern.at({0, 0}) = 1;
        std::string number = c.text;
        render_route_number(f.sys, number);
        EXPECT_EQ(number, c.normalised) << c.text;
        EXPECT_EQ(f.m.exterior_frame.at({0, 0}) == 1, c.express) << c.text;
        EXPECT_EQ(f.interior(0).find('J') != std::string::npos, c.express) << c.text;
    }
}

TEST(RouteNumber, ExteriorLayoutByLengthInItsOwnFont) {
    struct Case {
        std::string number;
        CellTable3 SignModel::*font;
        std::string row;
        int first_column, width;
    } cases[] = {
        {"1", &SignModel::route_number_font_2, dots(9) + run('1', 14) + dots(9), 9, 14},
        {"12", &SignModel::route_number_font_2, ".." + run('1', 14) + run('2', 14) + "..", 2, 14},
        {"123", &SignModel::route_number_font_3, ".." + run('1', 9) + run('2', 9) + run('3', 9) + "...", 2, 9},
        {"1234", &SignModel::route_number_font_4,
         ".." + run('1', 7) + run('2', 7) + run('3', 7) + run('4', 7) + "..", 2, 7},
    };
    for (const auto& c : cases) {
        RenderFixture f(6);
        // Only the font of this length keeps its glyphs; the others are dark.
        for (auto font : {&SignModel::route_number_font_2, &SignModel::route_number_font_3,
                          &SignModel::route_number_font_4}) {
            if (font != c.font) (f.m.*font).reset();
        }
        // The exterior is prefilled with 5 so that the checks below prove the render clears it.
        for (int col = 0; col <= 128; ++col) {
            for (int r = 0; r <= 16; ++r) f.m.exterior_frame.at({col, r}) = 5;
        }
        std::string number = c.number;
        render_route_number(f.sys, number);
        for (int r = 2; r <= 13; ++r) EXPECT_EQ(f.exterior(r, 0, 31), c.row) << c.number << " row " << r;
        for (int r : {0, 1, 14, 15}) EXPECT_EQ(f.exterior(r, 0, 31), dots(32)) << c.number << " row " << r;
        EXPECT_TRUE(RenderFixture::dark(f.m.exterior_frame, 32, 127, 0, 15)) << c.number;
        // Each cell comes from its own glyph column and font row 0..11.
        for (int col = c.first_column; col < c.first_column + c.width * static_cast<int>(c.number.size()); ++col) {
            for (int r = 2; r <= 13; ++r) {
                const auto cell = decode_glyph_cell(f.m.exterior_frame.at({col, r}));
                // The glyph column is the offset from the first column modulo the glyph width, and
                // the font row is the sign row minus 2.
                ASSERT_EQ(cell.column, (col - c.first_column) % c.width) << c.number;
                ASSERT_EQ(cell.row, r - 2) << c.number;
            }
        }
    }
}

TEST(RouteNumber, InteriorNumberCentringAndGlyphZero) {
    struct Case {
        std::string number;
        std::string left_half;  // interior row 0, columns 0..47
    } cases[] = {
        // Width 9: 39 spare columns, the odd one on the right.
        {"5", dots(19) + run('5', 9) + dots(20)},
        // "@" has no glyph: it counts 4 columns plus its gap and stays dark.
        {"1@1", dots(18) + "111" + "." + "...." + "." + "111" + dots(18)},
    };
    for (const auto& c : cases) {
        RenderFixture f;
        f.set_width(FONT_7X7, "5", 9);
        f.set_width(FONT_7X7, "~", 4);
        std::string number = c.number;
        render_route_number(f.sys, number);
        EXPECT_EQ(f.interior(0, 0, 47), c.left_half) << c.number;
    }
    // On the exterior the missing glyph is drawn from glyph 0 of the number font.
    RenderFixture f;
    std::string number = "1@1";
    render_route_number(f.sys, number);
    // A three-character number uses 9-column glyphs, and "@" is drawn with "~"'s art.
    EXPECT_EQ(f.exterior(2, 0, 31), ".." + run('1', 9) + run('~', 9) + run('1', 9) + "...");
}

TEST(RouteNumber, ClockRoundsToTheNearestSecond) {
    const std::pair<double, std::string> cases[] = {
        {0, "00:00"},           {3599.4, "00:59"}, {9 * 3600 + 4 * 60 + 59.4, "09:04"},
        {9 * 3600 + 4 * 60 + 59.6, "09:05"}, {12 * 3600 + 30 * 60 + 0.5, "12:30"},  // tie to even
        {86399.4, "23:59"},     {86399.5, "24:00"},
    };
    for (const auto& [time, shown] : cases) {
        RenderFixture f;
        f.h.set_time(time);
        std::string number = "1";
        render_route_number(f.sys, number);
        EXPECT_EQ(f.interior(3, 48, 95), clock_art(shown)) << time;
        // The host time is read once per render.
        EXPECT_EQ(f.h.time_readings, 1u);
    }
}

TEST(RouteNumber, ExpressNumberStartingLeftOfTheSignReportsEachCellOfThatColumn) {
    RenderFixture f;
    f.set_width(FONT_7X7, "ABCD", 8);  // w = 35: start column (33 - 35) \ 2 = -1
    std::string number = "*ABCD";
    render_route_number(f.sys, number);

    // One error 9 for each of the 7 cells of the glyph column that would land in column -1.
    EXPECT_EQ(f.h.error_numbers(), std::vector<int>(7, 9));
    EXPECT_EQ(f.interior(0, 0, 61),
              run('A', 7) + "." + run('B', 8) + "." + run('C', 8) + "." + run('D', 8) + "." + run('J', 7) + "." +
                  run('j', 6) + dots(13));
    // Interior column 0 holds "A"'s glyph column 1.
    EXPECT_EQ(f.m.interior_frame.at({0, 0}), glyph_code(1, 1, 0));  // glyph column 0 went nowhere
    // The clock starts at column 62, which is 48 + 14.
    EXPECT_EQ(f.interior(0, 62, 95), clock_art("00:00").substr(14));
}

TEST(RouteNumber, ClearsEarlierPicturesOfBothSigns) {
    RenderFixture f;
    for (int c = 0; c <= 96; ++c) {
        for (int r = 0; r <= 7; ++r) f.m.interior_frame.at({c, r}) = 5;
    }
    std::string number = "1";
    render_route_number(f.sys, number);
    // "1" is 3 columns wide: 45 spare, 22 on the left and 23 on the right; there is no symbol
    // because the number is not express.
    EXPECT_EQ(f.interior(5), dots(22) + "111" + dots(23) + clock_art("00:00"));
    // The sign uses columns 0..95, so column 96 keeps its 5.
    EXPECT_EQ(f.m.interior_frame.at({96, 7}), 5);  // the spare slots are not the sign's
}

}  // namespace
}  // namespace signsim
