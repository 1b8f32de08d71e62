/*
 * Tests of the dot drawing for the exterior and interior signs. `visit_exterior_dots` and
 * `visit_interior_dots` are checked to reach each dot once, at a 5-pixel pitch, in the row, column
 * or whole-row order. `draw_exterior_sign`, `draw_interior_sign` and `draw_blank_signs` are
 * checked for the colour each dot state and fault gives, and for the width drawn. They also cover
 * the number of pause passes made and how an end request stops them. `busy_wait` is tested on its
 * own for its count and its end handling.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <ostream>
#include <tuple>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "tests/host/headless.h"
#include "sign/dot_order.h"
#include "sign/drawing.h"
#include "sign/model.h"
#include "sign/system.h"
#include "support/fixture.h"

namespace signsim {
namespace {

using Drawing = testing::SystemOnFolder;

// One visitor callback, with the column and row cut to whole numbers and the dot's screen
// position.
struct Visit {
    int column;
    int row;
    long x;
    long y;
    bool operator==(const Visit&) const = default;
};
// Printer used by the gtest failure messages.
std::ostream& operator<<(std::ostream& out, const Visit& v) {
    return out << "(" << v.column << "," << v.row << " at " << v.x << "," << v.y << ")";
}

// Collects the visits in the order the visitor makes them.
std::vector<Visit> exterior_visits(int modules, DotOrder order) {
    std::vector<Visit> visits;
    visit_exterior_dots(modules, order, [&](double c, double r, long x, long y) {
        visits.push_back({static_cast<int>(c), static_cast<int>(r), x, y});
    });
    return visits;
}

std::vector<Visit> interior_visits(DotOrder order) {
    std::vector<Visit> visits;
    visit_interior_dots(order, [&](double c, double r, long x, long y) {
        visits.push_back({static_cast<int>(c), static_cast<int>(r), x, y});
    });
    return visits;
}

// Every dot of the sign's used area once, each at its screen box.
void expect_each_dot_once(const std::vector<Visit>& visits, int columns, int rows, long left, long top) {
    // `seen` catches a dot visited twice. Each position must sit 5 pixels per column right of
    // `left` and 5 per row below `top`.
    std::set<std::pair<int, int>> seen;
    for (const Visit& v : visits) {
        EXPECT_TRUE(seen.insert({v.column, v.row}).second) << v;
        EXPECT_EQ(v.x, left + 5 * v.column) << v;
        EXPECT_EQ(v.y, top + 5 * v.row) << v;
    }
    // The count proves no dot is missing. The first and last entries of the set confirm the column
    // range runs from 0 to columns - 1.
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(columns * rows));
    EXPECT_EQ(seen.begin()->first, 0);
    EXPECT_EQ(seen.rbegin()->first, columns - 1);
}

TEST(DrawingOrder, ExteriorDestinationAreaBeforeRouteNumberField) {
    for (int modules = 3; modules <= 6; ++modules) {
        // The sign is centred on x = 320. With three modules there are 80 columns of 5 pixels, so
        // 400 pixels from x = 120. With six modules there are 128 columns from x = 0.
        const long left = 240 - 40 * modules;
        const int columns = 32 + 16 * modules;
        for (bool rows : {true, false}) {
            const auto visits = exterior_visits(modules, rows ? DotOrder::ROWS : DotOrder::COLUMNS);
            ASSERT_EQ(visits.size(), static_cast<std::size_t>(16 * columns));
            expect_each_dot_once(visits, columns, 16, left, 200);
            // Both orders start at column 32 of row 0 and end at column 31 of row 15. The
            // destination area comes first and the route-number field is drawn last.
            EXPECT_EQ(visits.front(), (Visit{32, 0, left + 160, 200})) << modules;
            EXPECT_EQ(visits.back(), (Visit{31, 15, left + 155, 275})) << modules;
            // Column 0, row 0 follows the destination part of row 0 in the row
            // order, the whole destination area in the column order.
            const std::size_t first_route_number = rows ? 16 * modules : 256 * modules;
            EXPECT_EQ(visits[first_route_number], (Visit{0, 0, left, 200})) << modules << rows;
            // The second dot is the next column in row order and the next row in column order.
            EXPECT_EQ(visits[1], rows ? (Visit{33, 0, left + 165, 200}) : (Visit{32, 1, left + 160, 205}));
        }
    }
    EXPECT_EQ(exterior_visits(3, DotOrder::ROWS).front().x, 280);
    EXPECT_EQ(exterior_visits(6, DotOrder::ROWS).front().x, 160);
}

// The order of the blank drawing at start-up: each row in one run from
// column 0 to the last, the route-number field and the destination area together.
TEST(DrawingOrder, ExteriorWholeRowsFromColumn0) {
    for (int modules = 3; modules <= 6; ++modules) {
        const long left = 240 - 40 * modules;
        const int columns = 32 + 16 * modules;
        const auto visits = exterior_visits(modules, DotOrder::WHOLE_ROWS);
        ASSERT_EQ(visits.size(), static_cast<std::size_t>(16 * columns));
        expect_each_dot_once(visits, columns, 16, left, 200);
        for (std::size_t i = 0; i < visits.size(); ++i) {
            // Visit i is column i % columns of row i / columns, so the route-number field and the
            // destination area come in one run.
            const int column = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
            ASSERT_EQ(visits[i], (Visit{column, row, left + 5 * column, 200 + 5 * row})) << modules << " " << i;
        }
    }
}

TEST(DrawingOrder, InteriorRowsOrColumns) {
    for (DotOrder order : {DotOrder::ROWS, DotOrder::COLUMNS, DotOrder::WHOLE_ROWS}) {
        // WHOLE_ROWS visits the interior the same way as ROWS.
        const bool rows = order != DotOrder::COLUMNS;
        const auto visits = interior_visits(order);
        // The interior is 96 columns by 7 rows, 672 dots, with its top left at (80, 370).
        ASSERT_EQ(visits.size(), 672u);
        expect_each_dot_once(visits, 96, 7, 80, 370);
        EXPECT_EQ(visits.front(), (Visit{0, 0, 80, 370}));
        // The last dot, (95, 6), is at 80 + 475 and 370 + 30.
        EXPECT_EQ(visits.back(), (Visit{95, 6, 555, 400}));
        EXPECT_EQ(visits[1], rows ? (Visit{1, 0, 85, 370}) : (Visit{0, 1, 80, 375}));
        if (rows) {
            EXPECT_EQ(visits[96], (Visit{0, 1, 80, 375}));
        }
    }
}

// The page after a drawing that the end request stopped after its first dot:
// the one box of that dot, and nothing else.
TEST(DrawingOrder, FirstBoxDrawnIsColumn32Row0AndInterior00) {
    // x is the first box of the destination area, column 32, at 120 + 160 or 0 + 160.
    for (const auto& [modules, x] : {std::pair{3, 280}, std::pair{6, 160}}) {
        for (int wipe : {0, 1}) {
            Drawing t;
            t.m.destination_modules = static_cast<std::int16_t>(modules);
            t.m.wipe_order = static_cast<std::int16_t>(wipe);
            t.m.unlit_colour = 9;
            // The end request is set before drawing, so the draw throws `ProcessEnded` after its
            // first dot.
            t.p.request_end();
            EXPECT_THROW(draw_exterior_sign(t.sys), ProcessEnded);
            int painted = 0;
            for (int py = 0; py < 480; ++py)
                for (int px = 0; px < 640; ++px) painted += t.h.pixel(px, py) != 0;
            // Sixteen pixels are a 4 by 4 box from (x, 200) to (x + 3, 203).
            EXPECT_EQ(painted, 16) << modules;
            EXPECT_EQ(t.h.pixel(x, 200), 9) << modules;
            EXPECT_EQ(t.h.pixel(x + 3, 203), 9) << modules;
        }
    }
    Drawing t;
    t.m.unlit_colour = 9;
    t.p.request_end();
    EXPECT_THROW(draw_interior_sign(t.sys), ProcessEnded);
    EXPECT_EQ(t.h.pixel(80, 370), 9);
    EXPECT_EQ(t.h.pixel(83, 373), 9);
    // Both neighbouring boxes, right and below, stay unpainted.
    EXPECT_EQ(t.h.pixel(85, 370), 0);
    EXPECT_EQ(t.h.pixel(80, 375), 0);
}

// One dot state. From the table: any nonzero value lights the dot, `FAULT_STUCK_LIT` lights it and
// `FAULT_STUCK_DARK` darkens it. Fault 3 acts like no fault. Colour entries 17, -1 and 16 are
// shown as 1, 15 and 0, the entry's low four bits.
struct DotCase {
    std::int16_t value;
    std::int16_t fault;
    std::int16_t lit;  // the dot's colour map entry (exterior)
    int expected;
};
// Unlit colour 8.
const DotCase DOT_CASES[] = {
    {0, FAULT_NONE, 3, 8},        {1, FAULT_NONE, 3, 3},        {7, FAULT_NONE, 3, 3},
    {-1, FAULT_NONE, 3, 3},       {0, FAULT_STUCK_LIT, 3, 3},   {1, FAULT_STUCK_DARK, 3, 8},
    {0, FAULT_STUCK_DARK, 3, 8},  {1, FAULT_STUCK_LIT, 3, 3},   {1, 3, 3, 3},
    {0, 3, 3, 8},                 {1, FAULT_NONE, 17, 1},       {1, FAULT_NONE, -1, 15},
    {1, FAULT_NONE, 16, 0},       {0, FAULT_STUCK_LIT, 0, 0},
};

// Every wipe order tried, including 2 and -1, must give the same pixels.
TEST(DrawExteriorSign, DrawsEachDotByTheDotStateRule) {
    for (int wipe : {1, 0, 2, -1}) {
        Drawing t;
        t.m.destination_modules = 6;
        t.m.wipe_order = static_cast<std::int16_t>(wipe);
        t.m.unlit_colour = 8;
        // Case i on column i of row 2.
        for (int i = 0; i < static_cast<int>(std::size(DOT_CASES)); ++i) {
            // With six modules the sign starts at x = 0, so case i lands at x = 5i. Row 2 lands at
            // y = 210.
            t.m.exterior_frame.at({i, 2}) = DOT_CASES[i].value;
            t.m.exterior_fault_mask.at({i, 2}) = DOT_CASES[i].fault;
            t.m.exterior_dot_colours.at({i, 2}) = DOT_CASES[i].lit;
        }
        draw_exterior_sign(t.sys);
        for (int i = 0; i < static_cast<int>(std::size(DOT_CASES)); ++i) {
            EXPECT_EQ(t.h.pixel(5 * i, 210), DOT_CASES[i].expected) << "case " << i << " wipe " << wipe;
            EXPECT_EQ(t.h.pixel(5 * i + 3, 213), DOT_CASES[i].expected) << "case " << i;
            // Each box is 4 pixels wide; the fifth pixel is the gap before the next dot.
            EXPECT_EQ(t.h.pixel(5 * i + 4, 210), 0) << "gap " << i;
        }
        // Column 127, row 15 is never written, so the bottom-right box shows the unlit colour.
        EXPECT_EQ(t.h.pixel(635, 275), 8);
        EXPECT_TRUE(t.h.dialogs.empty());
    }
}

TEST(DrawInteriorSign, DrawsEachDotByTheDotStateRuleInLitColour) {
    for (const auto& [lit, unlit, shown_lit, shown_unlit] :
         {std::tuple{3, 8, 3, 8}, std::tuple{17, -1, 1, 15}, std::tuple{16, 31, 0, 15}}) {
        Drawing t;
        t.m.wipe_order = 1;
        t.m.lit_colour = static_cast<std::int16_t>(lit);
        t.m.unlit_colour = static_cast<std::int16_t>(unlit);
        for (int i = 0; i < static_cast<int>(std::size(DOT_CASES)); ++i) {
            t.m.interior_frame.at({i, 6}) = DOT_CASES[i].value;
            t.m.interior_fault_mask.at({i, 6}) = DOT_CASES[i].fault;
        }
        draw_interior_sign(t.sys);
        for (int i = 0; i < static_cast<int>(std::size(DOT_CASES)); ++i) {
            // Cases expected unlit in the exterior table show the unlit colour here; all others
            // show the lit colour.
            const int expected = DOT_CASES[i].expected == 8 ? shown_unlit : shown_lit;
            EXPECT_EQ(t.h.pixel(80 + 5 * i, 400), expected) << "case " << i;
        }
        // Pixel (558, 403) lies in the box of the last dot, (95, 6).
        EXPECT_EQ(t.h.pixel(558, 403), shown_unlit);
    }
}

TEST(DrawExteriorSign, DrawsOnlyTheConfiguredWidth) {
    Drawing t;
    t.m.destination_modules = 3;
    t.m.wipe_order = 1;
    t.m.unlit_colour = 8;
    for (int r = 0; r <= 16; ++r) {
        for (int c = 0; c <= 128; ++c) {
            t.m.exterior_frame.at({c, r}) = 1;
            t.m.exterior_dot_colours.at({c, r}) = 5;
        }
    }
    draw_exterior_sign(t.sys);
    // With three modules, column 0 is at x = 120 and column 79 ends at x = 518.
    EXPECT_EQ(t.h.pixel(120, 200), 5);
    EXPECT_EQ(t.h.pixel(518, 278), 5);
    EXPECT_EQ(t.h.pixel(119, 200), 0);
    EXPECT_EQ(t.h.pixel(520, 200), 0);  // column 80 is not drawn
    EXPECT_EQ(t.h.pixel(518, 280), 0);  // nor row 16
    // 80 columns by 16 rows make 1280 dots, one pause pass each with a delay of 0.
    EXPECT_EQ(t.p.pause_passes, 1280u);
}

TEST(DrawBlankSigns, LightsOnlyStuckLitDotsAndLeavesTheFramesAlone) {
    Drawing t;
    t.m.destination_modules = 4;
    t.m.wipe_order = 0;
    t.m.unlit_colour = 8;
    t.m.lit_colour = 10;
    for (int r = 0; r < 16; ++r) {
        for (int c = 0; c < 96; ++c) {
            t.m.exterior_frame.at({c, r}) = 1;
            t.m.exterior_dot_colours.at({c, r}) = 5;
        }
    }
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 96; ++c) t.m.interior_frame.at({c, r}) = 1;
    t.m.exterior_fault_mask.at({40, 3}) = FAULT_STUCK_LIT;
    t.m.exterior_dot_colours.at({40, 3}) = 12;
    t.m.exterior_fault_mask.at({41, 3}) = FAULT_STUCK_DARK;
    t.m.interior_fault_mask.at({7, 1}) = FAULT_STUCK_LIT;

    draw_blank_signs(t.sys);
    // W = 4: column c is at x = 80 + 5c.
    EXPECT_EQ(t.h.pixel(80, 200), 8);
    // The stuck-lit dot (40, 3) is at x = 80 + 200, y = 215 and shows its own colour-map entry,
    // 12. Every other exterior dot stays unlit although its frame value is 1.
    EXPECT_EQ(t.h.pixel(280, 215), 12);
    EXPECT_EQ(t.h.pixel(285, 215), 8);
    EXPECT_EQ(t.h.pixel(558, 278), 8);
    // The stuck-lit interior dot (7, 1) is at x = 115 and shows the lit colour, 10.
    EXPECT_EQ(t.h.pixel(115, 375), 10);
    EXPECT_EQ(t.h.pixel(120, 375), 8);
    EXPECT_EQ(t.h.pixel(558, 403), 8);
    // The blank drawing reads the frames but never writes them.
    EXPECT_EQ(t.m.exterior_frame.at({0, 0}), 1);
    EXPECT_EQ(t.m.interior_frame.at({0, 0}), 1);

    // The pictures come back with the next drawings.
    draw_exterior_sign(t.sys);
    draw_interior_sign(t.sys);
    EXPECT_EQ(t.h.pixel(80, 200), 5);
    // After the blank drawing, the stuck-dark dot is still drawn unlit.
    EXPECT_EQ(t.h.pixel(285, 215), 8);  // stuck dark
    EXPECT_EQ(t.h.pixel(120, 375), 10);
}

TEST(Drawing, EveryDotIsFollowedByDelayPlusOnePausePasses) {
    struct Case {
        const char* what;
        void (*draw)(System&);
        int modules;
        std::int32_t delay;
        std::uint64_t passes;
    };
    // Passes are dots times delay + 1. The exterior has 16 * (32 + 16W) dots, so 1280, 1792 and
    // 2048 for W = 3, 5 and 6. The interior always has 672. The blank drawing covers both signs.
    const Case cases[] = {
        {"exterior W 6", draw_exterior_sign, 6, 1000, 2048u * 1001u},
        {"exterior W 3", draw_exterior_sign, 3, 0, 1280u},
        {"exterior W 5", draw_exterior_sign, 5, 1, 1792u * 2u},
        {"interior", draw_interior_sign, 6, 0, 672u},
        {"interior", draw_interior_sign, 3, 1000, 672u * 1001u},
        {"blank W 4", draw_blank_signs, 4, 2, (1536u + 672u) * 3u},
        {"blank W 6", draw_blank_signs, 6, 0, 2048u + 672u},
    };
    for (const Case& k : cases) {
        for (int wipe : {0, 1}) {
            Drawing t;
            t.m.destination_modules = static_cast<std::int16_t>(k.modules);
            t.m.delay_loop_count = k.delay;
            t.m.wipe_order = static_cast<std::int16_t>(wipe);
            k.draw(t.sys);
            // The wipe order does not change the count.
            EXPECT_EQ(t.p.pause_passes, k.passes) << k.what << " delay " << k.delay;
        }
    }
}

TEST(BusyWait, MakesExactlyTheGivenPassesAndHonoursAnEndRequest) {
    Drawing t;
    busy_wait(t.p, 0);
    // Zero and negative counts make no passes.
    busy_wait(t.p, -3);
    EXPECT_EQ(t.p.pause_passes, 0u);
    busy_wait(t.p, 12345);
    EXPECT_EQ(t.p.pause_passes, 12345u);
    t.p.request_end();
    // An end request makes `busy_wait` throw before it counts any pass.
    EXPECT_THROW(busy_wait(t.p, 10), ProcessEnded);
    EXPECT_EQ(t.p.pause_passes, 12345u);
}

}  // namespace
}  // namespace signsim
