// The service display as the operator drives it: keys on a programmed route
// and its route files, then the screen, what both signs read and when they
// sweep in.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/cp437.h"
#include "support/console_script.h"

namespace signsim {
namespace {

using testing::ConsoleRig;
using testing::RunEnd;

// Route 7, the only programmed entry, so the route entry shows it at once and
// Enter takes it: "1" goes to Far End over three stops, "2" to Depot over two.
void programme_route_7(ConsoleRig& rig) {
    rig.programme({{"7", "7", "out", "back", "Far End", "via Mill", "Depot", "via Bridge"}});
    rig.route_file("out", {{"Market", "out 0 a"}, {"Church", "out 1 a"}, {"Terminus"}});
    rig.route_file("back", {{"Depot Gate", "back 0 a"}, {"Bridge"}});
}

// The interior sign on page 0 at midnight: the route number and the clock.
const std::string NUMBER_PAGE = "7 00:00";
const std::vector<std::string> TO_FAR_END = {"Far End", "via Mill"};
const std::vector<std::string> TO_DEPOT = {"Depot", "via Bridge"};

std::vector<bool> sweeps(const ConsoleRig& rig) {
    std::vector<bool> out;
    for (const auto& pass : rig.passes) out.push_back(pass.exterior_swept);
    return out;
}

// Only the first pass of a service sweeps the exterior sign in.
std::vector<bool> first_only(std::size_t passes) {
    std::vector<bool> out(passes, false);
    out.at(0) = true;
    return out;
}

TEST(ServiceDisplay, PrintsTheMenuAndTheStopName) {
    ConsoleRig rig;
    programme_route_7(rig);
    rig.p.locate_cursor(10, 1);
    rig.p.print_string(std::string(80, 'X'), false);

    ASSERT_EQ(rig.service("<Enter>1"), RunEnd::WAITING);

    const char* menu[] = {"0: törlés", "1: HW-teszt 1", "2: HW-teszt 2", "3: kép-teszt", "c: célállomás váltása",
                          "j: másik járat kiírása", "felfelé nyíl: megálló léptetése",
                          "lefelé nyíl: megálló visszaléptetése"};
    for (int r = 1; r <= 8; ++r) {
        const std::string line = cp437(menu[r - 1]);
        EXPECT_EQ(rig.h.screen_row(r).substr(0, 52), line + std::string(52 - line.size(), ' ')) << r;
    }
    // 62 blanks clear the line before the name; what lies beyond stays.
    EXPECT_EQ(rig.h.screen_row(10), "Market" + std::string(56, ' ') + std::string(18, 'X'));
    EXPECT_EQ(rig.cursor_row(), 1);
    EXPECT_EQ(rig.cursor_column(), 1);
    ASSERT_EQ(rig.passes.size(), 1u);
    EXPECT_EQ(rig.passes[0].interior, NUMBER_PAGE);
    EXPECT_EQ(rig.passes[0].route_number, "7");
    EXPECT_EQ(rig.passes[0].destination, TO_FAR_END);
    EXPECT_TRUE(rig.passes[0].page_shows_pictures);
    EXPECT_TRUE(rig.errors().empty());
}

TEST(ServiceDisplay, PagesTurnThroughTheStopsTextsUpToTheFirstEmptyOne) {
    struct Case {
        const char* what;
        std::vector<std::string> texts;
        std::vector<std::string> interior;  // pass by pass
    };
    const std::string number_page = "7 01:00";
    const std::vector<std::string> ten = {"t0", "t1", "t2", "t3", "t4", "t5", "t6", "t7", "t8", "t9"};
    const Case cases[] = {
        {"texts 0 to 2",
         {"t0", "t1", "t2"},
         {number_page, "t0", "t1", "t2", number_page, "t0", "t1", "t2", number_page}},
        {"all ten texts",
         ten,
         {number_page, "t0", "t1", "t2", "t3", "t4", "t5", "t6", "t7", "t8", "t9", number_page, "t0"}},
        {"text 0 empty", {"", "t1"}, {number_page, number_page, number_page}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConsoleRig rig;
        programme_route_7(rig);
        rig.route_file("out", {c.texts});
        rig.m.page_seconds = 1;
        rig.h.set_time(3600);
        rig.h.set_time_step(0.5);
        rig.h.idle_poll_limit = 1000;

        ASSERT_EQ(rig.service("<Enter>1", c.interior.size()), RunEnd::STOPPED);

        EXPECT_EQ(rig.interior_readings(), c.interior);
        EXPECT_EQ(rig.passes.back().stop_name, c.texts[0]);
        EXPECT_EQ(sweeps(rig), first_only(c.interior.size()));
    }
}

TEST(ServiceDisplay, APageTimeOfZeroOrLessEndsTheWaitAtItsFirstPoll) {
    struct Case {
        std::int16_t page_seconds;
        double time_step;
    };
    for (const Case c : {Case{0, 0.1}, Case{-5, 0}}) {
        SCOPED_TRACE(c.page_seconds);
        ConsoleRig rig;
        programme_route_7(rig);
        rig.m.page_seconds = c.page_seconds;
        rig.h.set_time(500);
        rig.h.set_time_step(c.time_step);
        // Five passes, four waits: a wait of more than one empty poll would
        // reach the limit and stop the run waiting.
        rig.h.idle_poll_limit = 5;

        ASSERT_EQ(rig.service("<Enter>1", 5), RunEnd::STOPPED);

        EXPECT_EQ(rig.interior_readings(),
                  (std::vector<std::string>{"7 00:08", "Market", "out 0 a", "7 00:08", "Market"}));
    }
}

TEST(ServiceDisplay, AWaitAcrossMidnightEndsWhenTheTimeOfDayFallsBack) {
    ConsoleRig rig;
    programme_route_7(rig);
    rig.m.page_seconds = 10;
    rig.h.set_time(86399);
    rig.h.set_time_step(0.5);
    rig.h.idle_poll_limit = 1000;

    ASSERT_EQ(rig.service("<Enter>1", 4), RunEnd::STOPPED);

    EXPECT_EQ(rig.interior_readings(), (std::vector<std::string>{"7 23:59", "Market", "out 0 a", "7 00:00"}));
}

TEST(ServiceDisplay, UpAndDownStepWithinTheStopsAndShowTheirFirstText) {
    ConsoleRig rig;
    programme_route_7(rig);

    ASSERT_EQ(rig.service("<Enter>1<Down><Up><Up><Up><Down><Down><Down>"), RunEnd::WAITING);

    // Down on the first stop and Up on the last keep the stop.
    const std::vector<std::string> names = {"Market", "Market",   "Church", "Terminus",
                                            "Terminus", "Church", "Market", "Market"};
    EXPECT_EQ(rig.stop_names(), names);
    std::vector<std::string> interior = names;
    interior[0] = NUMBER_PAGE;
    EXPECT_EQ(rig.interior_readings(), interior);
    EXPECT_EQ(sweeps(rig), first_only(names.size()));
}

TEST(ServiceDisplay, CShowsTheOtherDestinationFromItsFirstStopAndTwiceReturns) {
    ConsoleRig rig;
    programme_route_7(rig);

    ASSERT_EQ(rig.service("<Enter>1<Up>c<Up>c"), RunEnd::WAITING);

    EXPECT_EQ(rig.stop_names(), (std::vector<std::string>{"Market", "Church", "Depot Gate", "Bridge", "Market"}));
    EXPECT_EQ(rig.interior_readings(),
              (std::vector<std::string>{NUMBER_PAGE, "Church", "Depot Gate", "Bridge", "Market"}));
    const std::vector<std::vector<std::string>> destinations = {TO_FAR_END, TO_FAR_END, TO_DEPOT, TO_DEPOT,
                                                                TO_FAR_END};
    for (std::size_t i = 0; i < destinations.size(); ++i) EXPECT_EQ(rig.passes[i].destination, destinations[i]) << i;
    EXPECT_EQ(sweeps(rig), (std::vector<bool>{true, false, true, false, true}));
}

TEST(ServiceDisplay, ThePageAfterCFollowsTheStopShownUntilThen) {
    // The page cycle after "c" still looks at the first text of the stop shown
    // before; the other direction's first stop then shows that page.
    struct Case {
        const char* shown_first_text;
        const char* other_first_text;
        const char* interior_after_c;
    };
    for (const Case c : {Case{"Market", "", ""}, Case{"", "Depot Gate", "7 00:00"}}) {
        SCOPED_TRACE(c.shown_first_text);
        ConsoleRig rig;
        programme_route_7(rig);
        rig.route_file("out", {{c.shown_first_text}});
        rig.route_file("back", {{c.other_first_text}});

        ASSERT_EQ(rig.service("<Enter>1c"), RunEnd::WAITING);

        ASSERT_EQ(rig.passes.size(), 2u);
        EXPECT_EQ(rig.passes[1].stop_name, c.other_first_text);
        EXPECT_EQ(rig.passes[1].destination, TO_DEPOT);
        EXPECT_EQ(rig.passes[1].interior, c.interior_after_c);
    }
}

TEST(ServiceDisplay, AfterATestBothSignsShowTheServiceAgainFromPageOne) {
    ConsoleRig rig;
    programme_route_7(rig);

    // The test runs until its own "0"; the direction and the stop stay.
    ASSERT_EQ(rig.service("<Enter>1<Up>30"), RunEnd::WAITING);

    ASSERT_EQ(rig.passes.size(), 3u);
    EXPECT_EQ(rig.passes[2].stop_name, "Church");
    EXPECT_EQ(rig.passes[2].interior, "Church");
    EXPECT_EQ(rig.passes[2].destination, TO_FAR_END);
    EXPECT_TRUE(rig.passes[2].exterior_swept);
    EXPECT_TRUE(rig.passes[2].page_shows_pictures);
}

TEST(ServiceDisplay, ZeroWipesBothSignsAndLeaves) {
    ConsoleRig rig;
    programme_route_7(rig);

    ASSERT_EQ(rig.service("<Enter>1<Up>0"), RunEnd::RETURNED);

    ASSERT_EQ(rig.passes.size(), 2u);
    EXPECT_EQ(rig.passes[1].interior, "Church");
    EXPECT_TRUE(rig.passes[1].page_shows_pictures);
    EXPECT_TRUE(rig.page_shows_blank_signs());
}

TEST(ServiceDisplay, JLeadsToTheRouteEntryOfTheServiceShownAndTheNextServiceStartsAfresh) {
    ConsoleRig rig;
    rig.programme({{"5", "5"}, {"7", "7", "out", "back", "Far End", "via Mill", "Depot", "via Bridge"}});
    rig.route_file("out", {{"Market", "out 0 a"}, {"Church", "out 1 a"}, {"Terminus"}});
    rig.route_file("back", {{"Depot Gate", "back 0 a"}, {"Bridge"}});

    // Browse to 7, choose Depot, one stop on, then "j": the entry shows 7.
    ASSERT_EQ(rig.service("<Up><Enter>2<Up>j"), RunEnd::WAITING);
    EXPECT_EQ(rig.stop_names(), (std::vector<std::string>{"Depot Gate", "Bridge"}));
    EXPECT_EQ(rig.passes[0].destination, TO_DEPOT);
    EXPECT_EQ(rig.row(1), cp437("Kérem a viszonylatszámot:") + " 7");

    // The next service shows its first stop and page 0, and sweeps in.
    ASSERT_EQ(rig.service("<Enter>1"), RunEnd::WAITING);
    ASSERT_EQ(rig.passes.size(), 3u);
    EXPECT_EQ(rig.passes[2].stop_name, "Market");
    EXPECT_EQ(rig.passes[2].interior, NUMBER_PAGE);
    EXPECT_EQ(rig.passes[2].destination, TO_FAR_END);
    EXPECT_TRUE(rig.passes[2].exterior_swept);
    EXPECT_TRUE(rig.errors().empty());
}

TEST(ServiceDisplay, FreeModeShowsTheNumberAndTurnsPagesOverTheStopsAnEarlierServiceLeft) {
    ConsoleRig rig;
    programme_route_7(rig);
    rig.h.set_time_step(60);  // the clock moves on between passes

    // Depot first; then 99, which is not programmed.
    ASSERT_EQ(rig.service("<Enter>2j<BS>99<Enter>c<Down><Up>c"), RunEnd::WAITING);

    ASSERT_EQ(rig.passes.size(), 6u);
    EXPECT_EQ(rig.passes[0].stop_name, "Depot Gate");
    const std::vector<testing::ServicePass> free(rig.passes.begin() + 1, rig.passes.end());
    for (std::size_t i = 0; i < free.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(free[i].stop_name, "");  // the route entry's blank row stays
        EXPECT_EQ(free[i].route_number, "99");
        EXPECT_TRUE(free[i].destination.empty());
        EXPECT_EQ(free[i].interior.substr(0, 3), "99 ");
        // "c" changes nothing, so only the first pass sweeps the exterior in.
        EXPECT_EQ(free[i].exterior_swept, i == 0);
    }
    // The pages run over Depot's stops, whose direction stays: Depot Gate
    // has two texts, Bridge (one Up on) one. The interior sign keeps the
    // number page of the last page-0 pass, clock and all, until the cycle
    // comes back to page 0 after Bridge's only text.
    EXPECT_EQ(free[1].interior, free[0].interior);
    EXPECT_EQ(free[2].interior, free[0].interior);
    EXPECT_EQ(free[3].interior, free[0].interior);
    EXPECT_NE(free[4].interior, free[0].interior);
    EXPECT_TRUE(rig.errors().empty());
}

// Sign alphabet the fixture's; the files write A, B and C as a, b and c, and
// the operator screen shows them as X, Y and Z.
struct ThreeAlphabets : ConsoleRig {
    ThreeAlphabets() {
        m.alphabet_strings.at({1}) = "~abc";
        m.alphabet_strings.at({2}) = "~XYZ";
        programme({{"5"}, {"a1", "b1", "out", "back", "c stop", "b line", "a end", ""}});
        folder.write("jarat/out.lpx", "abc,,,,,,,,,\r\n");
        folder.write("jarat/back.lpx", "cab,,,,,,,,,\r\n");
    }
};

TEST(ServiceDisplay, TheScreenShowsScreenFormsAndTheSignsSignForms) {
    {
        ThreeAlphabets rig;
        ASSERT_EQ(rig.service("<Up>"), RunEnd::WAITING);
        EXPECT_EQ(rig.row(1, 26), " X1");
    }
    {
        // A typed number is compared with the screen form.
        ThreeAlphabets rig;
        ASSERT_EQ(rig.service("<BS><BS>X1<Enter>"), RunEnd::WAITING);
        EXPECT_EQ(rig.row(1), "1: Z stop");
        EXPECT_EQ(rig.row(2), "2: X end");
    }
    ThreeAlphabets rig;
    ASSERT_EQ(rig.service("<BS><BS>X1<Enter>1<Up>"), RunEnd::WAITING);
    ASSERT_EQ(rig.passes.size(), 2u);
    EXPECT_EQ(rig.passes[0].stop_name, "XYZ");
    EXPECT_EQ(rig.passes[0].route_number, "B1");
    EXPECT_EQ(rig.passes[0].interior, "B1 00:00");
    EXPECT_EQ(rig.passes[0].destination, (std::vector<std::string>{"C stop", "B line"}));
    EXPECT_EQ(rig.passes[1].interior, "ABC");
}

TEST(ServiceDisplay, EveryPageShowsItsOwnTextAndEveryNumberPageTheNumberAsProgrammed) {
    ConsoleRig rig;
    rig.programme({{"7", "*007", "out", "back", "Far End", "", "Depot", ""}});
    rig.route_file("out", {{"Market"}, {"CHURCH", "NORTH GATE", "BUS 7"}});
    rig.route_file("back", {{"Depot Gate"}});
    rig.m.page_seconds = 1;
    rig.h.set_time_step(0.5);
    rig.h.idle_poll_limit = 1000;

    ASSERT_EQ(rig.service("<Enter>1<Up>", 5), RunEnd::STOPPED);

    // The express symbol (glyphs J and j) beside the number on every number
    // page: each is drawn from the number as the programme gives it.
    EXPECT_EQ(rig.interior_readings(),
              (std::vector<std::string>{"7Jj 00:00", "CHURCH", "NORTH GATE", "BUS 7", "7Jj 00:00"}));
    EXPECT_EQ(rig.passes[4].route_number, "7");
}

TEST(ServiceDisplay, ACutDestinationStaysCutUntilTheDestinationIsChosenAgain) {
    // One-line destinations; the tallest font (7x12, rows 0 to 13) is
    // narrower than the others (rows 4 to 10). "Far End" fits none of them
    // and is cut to "Far En", which then fits the tallest font: the cut line
    // is what the next passes render, and a test shows it as it is now.
    ConsoleRig rig;
    rig.programme({{"7", "7", "out", "back", "Far End", "", "Depot", ""}});
    rig.route_file("out", {{"Market"}, {"Church"}});
    rig.route_file("back", {{"Depot Gate"}});
    for (int font = 0; font < TEXT_FONT_COUNT; ++font)
        for (int g = 0; g < GLYPH_COUNT; ++g) rig.m.glyph_widths.at({font, g}) = font == FONT_7X12 ? 4 : 7;

    ASSERT_EQ(rig.service("<Enter>1<Up>10cc"), RunEnd::WAITING);

    ASSERT_EQ(rig.passes.size(), 5u);
    const std::vector<std::string> cut = {"Far En"};
    const std::pair<int, int> small{4, 10}, tall{0, 13};
    EXPECT_EQ(rig.passes[0].destination, cut);
    EXPECT_EQ(rig.passes[0].destination_rows, small);
    // One stop on, the exterior sign is not drawn again: it still shows the
    // line in the small font.
    EXPECT_EQ(rig.passes[1].destination_rows, tall);
    EXPECT_FALSE(rig.passes[1].page_shows_pictures);
    EXPECT_EQ(rig.passes[2].destination, cut);  // after the test
    EXPECT_EQ(rig.passes[2].destination_rows, tall);
    EXPECT_TRUE(rig.passes[2].page_shows_pictures);
    EXPECT_EQ(rig.passes[3].destination, std::vector<std::string>{"Depot"});
    EXPECT_EQ(rig.passes[4].destination, cut);  // chosen again: cut again
    EXPECT_EQ(rig.passes[4].destination_rows, small);
}

}  // namespace
}  // namespace signsim
