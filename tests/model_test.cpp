/*
 * Tests of the sign model built on a headless host: the bounds each table gets when created, how
 * the indexes passed to get and set are rounded and checked, what a refused access does, the rule
 * that picks a dot's colour from its value and fault, and where dots fall on the screen. Each
 * refused access shows up as an error dialog recorded by the host. Answering No to one ends the
 * process with EXIT_BY_ERROR, while the host's default answer lets the run go on.
 */
#include <gtest/gtest.h>

#include "tests/host/headless.h"
#include "sign/model.h"

namespace signsim {
namespace {

TEST(SignModel, IsCreatedEmptyWithItsAllocatedBounds) {
    Headless h;
    auto m = create_sign_model(h.platform());
    using I2 = CellTable2::Index;
    using I3 = CellTable3::Index;
    // An upper bound is the largest valid index in each dimension, inclusive, so the at({128, 16})
    // read below is in range.
    EXPECT_EQ(m->exterior_frame.upper_bounds(), (I2{128, 16}));
    EXPECT_EQ(m->interior_frame.upper_bounds(), (I2{96, 7}));
    EXPECT_EQ(m->exterior_test_frames.upper_bounds(), (I3{200, 128, 16}));
    EXPECT_EQ(m->interior_test_frames.upper_bounds(), (I3{200, 96, 7}));
    EXPECT_EQ(m->exterior_scan_order.upper_bounds(), (I2{6, 2048}));
    EXPECT_EQ(m->interior_scan_order.upper_bounds(), (I2{6, 672}));
    EXPECT_EQ(m->glyph_widths.upper_bounds(), (I2{5, 71}));
    EXPECT_EQ(m->font_4x7.upper_bounds(), (I3{71, 6, 7}));
    EXPECT_EQ(m->font_7x9.upper_bounds(), (I3{71, 8, 12}));
    EXPECT_EQ(m->font_7x12.upper_bounds(), (I3{71, 8, 14}));
    EXPECT_EQ(m->route_number_font_2.upper_bounds(), (I3{71, 14, 12}));
    EXPECT_EQ(m->route_number_font_3.upper_bounds(), (I3{71, 9, 12}));
    EXPECT_EQ(m->route_number_font_4.upper_bounds(), (I3{71, 7, 12}));
    EXPECT_EQ(m->express_frame_pattern.upper_bounds(), (I2{32, 16}));
    EXPECT_EQ(m->programme_entries.upper_bounds(), (TextTable2::Index{1000, 8}));
    EXPECT_EQ(m->route_stop_texts.upper_bounds(), (TextTable3::Index{2, 200, 10}));
    EXPECT_EQ(m->alphabet_strings.upper_bounds(), (TextTable1::Index{4}));
    // Even the last slot of each table starts at zero or as an empty text.
    EXPECT_EQ(m->exterior_frame.at({128, 16}), 0);
    EXPECT_EQ(m->programme_entries.at({1000, 8}), "");
    EXPECT_EQ(m->delay_loop_count, 0);
    EXPECT_EQ(m->destination_modules, 0);
    EXPECT_EQ(m->menu_key, "");
}

TEST(SignModel, IndexesAreRoundedAndBoundChecked) {
    Headless h;
    Platform& p = h.platform();
    auto m = create_sign_model(p);

    m->exterior_frame.set(p, 7, 128, 16);  // the spare slot is valid
    EXPECT_EQ(m->exterior_frame.get(p, 128, 16), 7);
    EXPECT_TRUE(h.dialogs.empty());

    m->exterior_frame.set(p, 5, 0, 3);
    m->exterior_frame.set(p, 9, 129, 3);  // not written
    // The refused write raises error 9 once; with the host's default answer the run continues past
    // it.
    EXPECT_EQ(h.error_numbers(), std::vector<int>{9});
    EXPECT_EQ(m->exterior_frame.get(p, 129, 3), 5);  // read from column 0
    // The out-of-range read raises its own second error 9.
    EXPECT_EQ(h.error_numbers(), (std::vector<int>{9, 9}));
    EXPECT_EQ(h.dialogs[0].caption, "Unhandled Error #9");
    EXPECT_NE(h.dialogs[0].text.find("\nSubscript out of range\nContinue?"), std::string::npos);
    EXPECT_EQ(h.dialogs[0].text.rfind("Line: ", 0), 0u);

    // Indexes round half to even: 44.5 goes to 44 and 45.5 goes to 46.
    m->interior_frame.set(p, 1, 44.5, 0);
    m->interior_frame.set(p, 2, 45.5, 0);
    EXPECT_EQ(m->interior_frame.at({44, 0}), 1);
    EXPECT_EQ(m->interior_frame.at({46, 0}), 2);
    // Values wrap to 16 bits: 70000 - 65536 = 4464.
    m->interior_frame.set(p, 70000, 1, 1);
    EXPECT_EQ(m->interior_frame.at({1, 1}), 4464);
    m->interior_frame.set(p, 3, -0.5, 0);  // -0.5 rounds to 0: valid
    EXPECT_EQ(m->interior_frame.at({0, 0}), 3);
    // Only the two error-9 dialogs were raised; rounding and wrapping raised none.
    EXPECT_EQ(h.dialogs.size(), 2u);
}

TEST(SignModel, NoAnswerToAnErrorEndsTheProcess) {
    Headless h;
    auto m = create_sign_model(h.platform());
    h.answer_dialogs({false});
    try {
        (void)m->interior_frame.get(h.platform(), 97, 0);
        FAIL();
    } catch (const ProcessEnded& e) {
        EXPECT_EQ(e.code, EXIT_BY_ERROR);
    }
}

TEST(SignModel, DotStateRule) {
    struct Case {
        std::int16_t value, fault, expected;
    } cases[] = {
        {0, FAULT_NONE, 8},  {1, FAULT_NONE, 14},  {-1, FAULT_NONE, 14}, {7, FAULT_NONE, 14},
        {0, FAULT_STUCK_LIT, 14}, {1, FAULT_STUCK_DARK, 8}, {0, FAULT_STUCK_DARK, 8}, {1, 3, 14}, {0, 3, 8},
    };
    // Lit is 14 and dark is 8. Stuck-lit always gives lit and stuck-dark always gives dark;
    // otherwise any non-zero value is lit, even -1 or 7, and fault 3 acts like no fault.
    for (const Case& c : cases) EXPECT_EQ(dot_state_colour(c.value, c.fault, 14, 8), c.expected) << c.value << "/" << c.fault;
    // A blank dot is lit only when it is stuck lit.
    EXPECT_EQ(blank_dot_colour(FAULT_STUCK_LIT, 14, 8), 14);
    EXPECT_EQ(blank_dot_colour(FAULT_NONE, 14, 8), 8);
}

TEST(SignModel, ScreenGeometry) {
    // Columns are 5 pixels apart for either second argument: with 6, column 32 is at 160 and
    // column 127 at 635; with 3, column 32 is at 280 and column 79 at 515, which is 120 pixels
    // right of the 6 case.
    EXPECT_EQ(exterior_dot_x(127, 6), 635);
    EXPECT_EQ(exterior_dot_x(79, 3), 515);
    EXPECT_EQ(exterior_dot_x(32, 3), 280);
    EXPECT_EQ(exterior_dot_x(32, 6), 160);
    EXPECT_EQ(exterior_dot_y(15), 275);
    EXPECT_EQ(interior_dot_x(95), 555);
    EXPECT_EQ(interior_dot_y(6), 400);
}

}  // namespace
}  // namespace signsim
