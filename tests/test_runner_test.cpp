// The test mode as the operator sees it: the loading line, the stop choice,
// the dots each step draws and how long the steps take.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/test_runner.h"
#include "platform/cp437.h"
#include "tests/host/headless.h"
#include "sign/model.h"
#include "sign/system.h"
#include "support/fixture.h"

namespace signsim {
namespace {

constexpr std::int16_t UNLIT = 8;
constexpr std::int16_t LIT = 14;

std::string blanks(std::size_t n) { return std::string(n, ' '); }

// A system whose test pictures, once loaded, start at exterior cell (1, 2)
// and interior cell (4, 5): dot 0 of every scan order.
struct TestBench : testing::SystemOnFolder {
    TestBench() {
        m.destination_modules = 3;
        m.unlit_colour = UNLIT;
        m.lit_colour = LIT;
        m.delay_loop_count = 3;
        for (int c = 0; c < EXTERIOR_MAX_COLUMNS; ++c)
            for (int r = 0; r < EXTERIOR_ROWS; ++r) m.exterior_dot_colours.at({c, r}) = LIT;
        for (int order = 0; order < SCAN_ORDER_COUNT; ++order) {
            m.exterior_scan_order.at({2 * order, 0}) = 5;
            m.exterior_scan_order.at({2 * order + 1, 0}) = 210;
            m.interior_scan_order.at({2 * order, 0}) = 100;
            m.interior_scan_order.at({2 * order + 1, 0}) = 395;
        }
    }

    // The two lists of a test, one picture each, lit in every dot.
    void write_one_picture_lists(const char* exterior_list = "hwteszt.lpx", const char* interior_list = "hwteszb.lpx") {
        folder.write(exterior_list, "1\r\nall\r\n");
        folder.write(interior_list, "1\r\nall\r\n");
        write_lit_pictures();
    }
    void write_lit_pictures() {
        std::string exterior, interior;
        for (int i = 0; i < EXTERIOR_DOT_COUNT; ++i) exterior += "1\r\n";
        for (int i = 0; i < INTERIOR_DOT_COUNT; ++i) interior += "1\r\n";
        folder.write("teszt/all.lpx", exterior);
        folder.write("teszt/belso/all.lpx", interior);
    }
    std::uint8_t exterior_dot_pixel() const { return h.pixel(int(exterior_dot_x(1, 3)), int(exterior_dot_y(2))); }
    std::uint8_t interior_dot_pixel() const { return h.pixel(int(interior_dot_x(4)), int(interior_dot_y(5))); }
    std::uint64_t steps_played() const { return p.pause_passes / static_cast<std::uint64_t>(m.delay_loop_count); }
};

class TestRunner : public ::testing::Test, protected TestBench {};

TEST_F(TestRunner, AZeroTypedDuringLoadingEndsTheTestAfterOneFullStep) {
    write_one_picture_lists();
    m.exterior_dot_colours.at({1, 2}) = 4;
    h.type("0");

    run_test_sequence(sys, "hwteszt.lpx");

    EXPECT_TRUE(h.dialogs.empty());
    EXPECT_EQ(p.pause_passes, 3u);  // the step's pause is taken before the test ends
    EXPECT_EQ(exterior_dot_pixel(), 4);
    EXPECT_EQ(interior_dot_pixel(), LIT);
}

TEST_F(TestRunner, EveryOtherKeyCostsOneStep) {
    h.type("12j");
    h.press(KEY_UP);
    h.type("a0b");
    run_test_sequence(sys, "hwtesz2.lpx");
    EXPECT_EQ(steps_played(), 6u);
    EXPECT_EQ(p.keys().pop(), "b");  // keys after the "0" stay queued

    // Keys arriving one at a time, as the operator types during the test.
    p.pause_passes = 0;
    h.script_keys({"5", "x", KEY_DOWN, "0", "9"});
    run_test_sequence(sys, "hwtesz2.lpx");
    EXPECT_EQ(steps_played(), 4u);
}

TEST_F(TestRunner, WithoutPauseUnitStepsFollowEachOtherDirectly) {
    m.delay_loop_count = 0;
    h.type("ab0");
    run_test_sequence(sys, "kepteszt.lpx");
    EXPECT_EQ(p.pause_passes, 0u);
    EXPECT_EQ(p.keys().size(), 0u);
}

TEST_F(TestRunner, WithoutZeroTheTestEndsAfterTheLastAllowedStep) {
    // The steps just below the limit, played through the runner's step loop.
    EXPECT_EQ(play_test_steps(sys, TEST_STEP_LIMIT - 2), TEST_STEP_LIMIT + 1);
    EXPECT_EQ(steps_played(), 3u);
    p.pause_passes = 0;
    EXPECT_EQ(play_test_steps(sys, TEST_STEP_LIMIT), 2000000001);
    EXPECT_EQ(steps_played(), 1u);
    // A "0" still ends the test in the step that polls it.
    p.pause_passes = 0;
    h.type("x0");
    EXPECT_EQ(play_test_steps(sys, 100), 102);
    EXPECT_EQ(steps_played(), 2u);
}

TEST_F(TestRunner, ShowsTheTitleWhileLoadingAndTheStopChoiceAfterwards) {
    const struct {
        const char* exterior_list;
        const char* title;
        const char* interior_list;
    } cases[] = {
        {"hwteszt.lpx", "HW-teszt 1", "hwteszb.lpx"},
        {"hwtesz2.lpx", "HW-teszt 2", "hwtesz2b.lpx"},
        {"kepteszt.lpx", "Kép-teszt", "kepteszb.lpx"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.exterior_list);
        // While loading: the first dialog (the missing list) is answered No,
        // which ends the process with the loading line on the screen.
        {
            testing::SystemOnFolder empty;
            empty.h.answer_dialogs({false});
            EXPECT_THROW(run_test_sequence(empty.sys, k.exterior_list), ProcessEnded);
            EXPECT_EQ(empty.h.error_numbers(), std::vector<int>{53});
            const std::string line = cp437(k.title) + cp437(" betöltése...");
            EXPECT_EQ(empty.h.screen_row(10), blanks(19) + line + blanks(80 - 19 - line.size()));
        }

        // Each test reads its own two lists: only those are there.
        TestBench bench;
        bench.write_one_picture_lists(k.exterior_list, k.interior_list);
        // Text beyond column 54 stays; the stop choice covers columns 1 to 54.
        for (int row = 1; row <= 10; ++row) {
            bench.p.locate_cursor(row, 1);
            bench.p.print_string(std::string(80, 'x'), false);
        }
        bench.h.type("0");
        run_test_sequence(bench.sys, k.exterior_list);

        EXPECT_TRUE(bench.h.dialogs.empty());
        EXPECT_EQ(bench.exterior_dot_pixel(), LIT);
        EXPECT_EQ(bench.interior_dot_pixel(), LIT);
        const std::string stop = cp437("0: teszt leállítása");
        EXPECT_EQ(bench.h.screen_row(1), stop + blanks(54 - stop.size()) + std::string(26, 'x'));
        for (int row = 2; row <= 10; ++row) EXPECT_EQ(bench.h.screen_row(row), blanks(54) + std::string(26, 'x'));
        EXPECT_EQ(bench.p.text().row(), 11);
        EXPECT_EQ(bench.p.text().column(), 1);
    }
}

TEST_F(TestRunner, AnUnknownListStartsNoTest) {
    h.type("0");
    for (const char* name : {"HWTESZT.LPX", "hwteszb.lpx", "", "teszt"}) run_test_sequence(sys, name);
    EXPECT_TRUE(h.dialogs.empty());
    EXPECT_EQ(p.keys().size(), 1u);
    EXPECT_EQ(p.pause_passes, 0u);
    for (int row = 1; row <= 30; ++row) EXPECT_EQ(h.screen_row(row), blanks(80));
}

TEST_F(TestRunner, ASignWhoseListIsMissingStaysDarkWhileTheOtherPlays) {
    folder.write("hwteszb.lpx", "1\r\nall\r\n");
    write_lit_pictures();
    h.type("0");
    run_test_sequence(sys, "hwteszt.lpx");
    EXPECT_EQ(h.error_numbers(), (std::vector<int>{53, 52}));
    EXPECT_EQ(exterior_dot_pixel(), 0);
    EXPECT_EQ(interior_dot_pixel(), LIT);
}

}  // namespace
}  // namespace signsim
