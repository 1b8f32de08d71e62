// The route entry and the service choice as the operator drives them: keys on
// the programme and the route files, then the entry screen, the destination
// choice and the service that follows.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/cp437.h"
#include "support/console_script.h"

namespace signsim {
namespace {

using testing::ConsoleRig;
using testing::RunEnd;

std::string repeated(const std::string& keys, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += keys;
    return out;
}

TEST(RouteEntry, ScreenOverwritesTenLinesOf44Columns) {
    ConsoleRig rig;
    rig.p.locate_cursor(2, 1);
    rig.p.print_string(std::string(80, 'X'), false);

    ASSERT_EQ(rig.service(""), RunEnd::WAITING);

    EXPECT_EQ(rig.row(1), cp437("Kérem a viszonylatszámot:"));
    EXPECT_EQ(rig.h.screen_row(2), std::string(44, ' ') + std::string(36, 'X'));
    EXPECT_EQ(rig.row(3), cp437("felfelé nyíl: következö beprogramozott járat"));
    EXPECT_EQ(rig.row(4), cp437("lefelé nyíl: elözö beprogramozott járat"));
    EXPECT_EQ(rig.row(5), cp437("*: gyorsjárat"));
    for (int r = 6; r <= 10; ++r) EXPECT_EQ(rig.row(r), "") << r;
    // Slot 0 is empty: nothing shown, cursor where the number starts.
    EXPECT_EQ(rig.cursor_row(), 1);
    EXPECT_EQ(rig.cursor_column(), 27);
}

TEST(RouteEntry, TypingFollowsTheLengthLetterAndExpressRules) {
    struct Case {
        const char* keys;
        const char* shown;  // row 1 from column 26: the mark, then the number
        int cursor_column;
    };
    const Case cases[] = {
        {"12*", "*12", 29},
        {"12**", " 12", 29},
        {"1234*5", "*1234", 31},  // the mark is never refused
        {"12345", " 1234", 31},
        {"ab7", " AB", 29},       // two letters: nothing more is taken
        {"ab7<BS>7B9", " A7B", 30},  // Backspace gives a letter back
        {"1A2Bc9", " 1A2B", 31},
        {"Zq5", " ZQ", 29},
        {"1#xY9", " 1XY", 30},    // "#" is ignored and counts nothing
        {"*<BS>", "", 27},
        {"*<BS>12345", " 1234", 31},
        {"*1<BS>", "*", 27},
        {"*1<BS><BS>", "", 27},
        {"123<BS><BS>", " 1", 28},
        {"<BS><BS>5", " 5", 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        ConsoleRig rig;
        ASSERT_EQ(rig.service(c.keys), RunEnd::WAITING);
        EXPECT_EQ(rig.row(1, 26), c.shown);
        EXPECT_EQ(rig.cursor_row(), 1);
        EXPECT_EQ(rig.cursor_column(), c.cursor_column);
        EXPECT_TRUE(rig.errors().empty());
    }
}

TEST(RouteEntry, BrowsingShowsProgrammedNumbersAndCountsTheirLetters) {
    struct Case {
        const char* keys;
        const char* shown;
    };
    const Case cases[] = {
        {"", " 5"},
        {"9<Down>", " 5"},                       // Down at slot 0 only redraws
        {"<Up>", "*12A"},
        {"<Up>B9", "*12AB"},                     // the mark is not a letter: B is the second
        {"<Up>*", " 12A"},
        {"<Up><Up>7", " M-1"},                   // "-" counts: nothing more is taken
        {"<Up><Up><BS><BS><BS>", ""},
        {"<Up><Up><BS><BS><BS>7AB", " 7A"},      // only the M went off the count
        {"<Up><Up><Up>9<Up>", " M-1"},           // Up on the last entry
        {"<Up><Up><Down>", "*12A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        ConsoleRig rig;
        rig.programme({{"5"}, {"*12A"}, {"M-1"}});
        ASSERT_EQ(rig.service(c.keys), RunEnd::WAITING);
        EXPECT_EQ(rig.row(1, 26), c.shown);
    }
}

TEST(RouteEntry, ANumberTooLongForRowOneReportsError5AndTheEntryGoesOn) {
    for (std::size_t length : {std::size_t{53}, std::size_t{54}}) {
        SCOPED_TRACE(length);
        ConsoleRig rig;
        rig.programme({{"*" + std::string(length, '1')}});
        ASSERT_EQ(rig.service("*"), RunEnd::WAITING);
        // Showing the entry, then removing its mark, each place the cursor after it.
        const std::vector<int> expected = length == 53 ? std::vector<int>{} : std::vector<int>{5, 5};
        EXPECT_EQ(rig.errors(), expected);
        EXPECT_EQ(rig.row(1, 26), " " + std::string(length, '1'));
    }
}

TEST(RouteSearch, AnEmptyNumberMatchesTheEmptySlotsUpToTheLast) {
    ConsoleRig rig;
    rig.programme({{"5", "5"}, {"6", "6"}});

    // Free mode with an empty number; then "j" shows slot 999, and 998 times
    // Down lead back to slot 1.
    ASSERT_EQ(rig.service("<BS><Enter>j" + repeated("<Down>", 998)), RunEnd::WAITING);

    ASSERT_EQ(rig.passes.size(), 1u);
    EXPECT_EQ(rig.passes[0].interior, "0 00:00");
    EXPECT_TRUE(rig.passes[0].destination.empty());
    EXPECT_EQ(rig.row(1, 26), " 6");
}

// Slot 3 matches 7 but names no route file; slot 8 is programmed under the
// number that slot 3 gives the signs.
std::vector<std::vector<std::string>> slots_up_to(int last) {
    std::vector<std::vector<std::string>> slots = {{"1"}, {"2"}, {"3"}, {"7", "7E"}, {"4"},
                                                   {"5"}, {"6"}, {"8"},
                                                   {"7E", "7E sign", "a", "b", "Dest A", "A2", "Dest B", "B2"}};
    slots.resize(static_cast<std::size_t>(last) + 1);
    return slots;
}

TEST(RouteSearch, AMatchWithoutRouteFileHandsItsSignNumberToLaterSlots) {
    {
        ConsoleRig rig;
        rig.programme(slots_up_to(8));
        rig.route_file("a", {{"A stop"}});
        rig.route_file("b", {{"B stop"}});
        ASSERT_EQ(rig.service("<BS>7<Enter>1j"), RunEnd::WAITING);
        ASSERT_EQ(rig.passes.size(), 1u);
        EXPECT_EQ(rig.passes[0].stop_name, "A stop");
        EXPECT_EQ(rig.passes[0].route_number, "7E s");  // slot 8's number for the signs
        EXPECT_EQ(rig.passes[0].destination, (std::vector<std::string>{"Dest A", "A2"}));
        EXPECT_EQ(rig.row(1, 26), " 7E");  // the entry goes on from slot 8
    }
    {
        // Without slot 8: free mode under slot 3's number for the signs.
        ConsoleRig rig;
        rig.programme(slots_up_to(4));
        ASSERT_EQ(rig.service("<BS>7<Enter>j"), RunEnd::WAITING);
        ASSERT_EQ(rig.passes.size(), 1u);
        EXPECT_EQ(rig.passes[0].stop_name, "");
        EXPECT_EQ(rig.passes[0].route_number, "7E");
        EXPECT_EQ(rig.passes[0].interior, "7E 00:00");
        EXPECT_TRUE(rig.passes[0].destination.empty());
        EXPECT_EQ(rig.row(1, 26), " 7");  // the entry goes on from slot 3
    }
}

TEST(RouteSearch, TheLowerOfTwoSlotsWithTheSameNumberIsFound) {
    ConsoleRig rig;
    rig.programme({{"1"}, {"2"}, {"9", "9", "a", "b", "X", "", "Y", ""}, {"3"}, {"4"},
                   {"9", "9", "a", "b", "P", "", "Q", ""}});
    ASSERT_EQ(rig.service("<Up><Up><Up><Up><Up><Enter>"), RunEnd::WAITING);
    EXPECT_EQ(rig.row(1), "1: X");
}

TEST(RouteSearch, TypedLettersAreCapitalsSoALowerCaseNumberIsReachedOnlyByBrowsing) {
    const std::vector<std::string> entry = {"12a", "12a", "a", "b", "X", "", "Y", ""};
    {
        ConsoleRig rig;
        rig.programme({{"1"}, entry});
        ASSERT_EQ(rig.service("<BS>12a<Enter>"), RunEnd::WAITING);
        ASSERT_EQ(rig.passes.size(), 1u);  // free mode: no destination choice
        EXPECT_EQ(rig.passes[0].interior, "12A 00:00");
    }
    ConsoleRig rig;
    rig.programme({{"1"}, entry});
    ASSERT_EQ(rig.service("<Up><Enter>"), RunEnd::WAITING);
    EXPECT_EQ(rig.row(2), "2: Y");  // the destination choice
    EXPECT_TRUE(rig.passes.empty());
}

void programme_route_7(ConsoleRig& rig) {
    rig.programme({{"7", "7", "out", "back", "Far End", "via Mill", "Depot", "via Bridge"}});
    rig.route_file("out", {{"Out 0", "a"}, {"Out 1", "b"}});
    rig.route_file("back", {{"Back 0", "c"}});
}

TEST(DestinationChoice, ListsTheFirstLineOfEachDirectionOverTheEntryScreen) {
    ConsoleRig rig;
    programme_route_7(rig);
    ASSERT_EQ(rig.service("<Enter>"), RunEnd::WAITING);
    EXPECT_EQ(rig.h.screen_row(1), "1: Far End" + std::string(70, ' '));
    EXPECT_EQ(rig.row(2), "2: Depot");
    for (int r = 3; r <= 10; ++r) EXPECT_EQ(rig.row(r), "") << r;
}

TEST(DestinationChoice, IgnoresOtherKeysAndReadsBothDirectionsWhicheverIsChosen) {
    const std::vector<std::string> to_far_end = {"Far End", "via Mill"};
    const std::vector<std::string> to_depot = {"Depot", "via Bridge"};
    struct Case {
        const char* choice;
        std::vector<std::string> stops;  // chosen, Up, Up, "c", Up
        std::vector<std::string> first_destination, other_destination;
    };
    const Case cases[] = {
        {"1", {"Out 0", "Out 1", "Out 1", "Back 0", "Back 0"}, to_far_end, to_depot},
        {"2", {"Back 0", "Back 0", "Back 0", "Out 0", "Out 1"}, to_depot, to_far_end},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        ConsoleRig rig;
        programme_route_7(rig);
        ASSERT_EQ(rig.service(std::string("<Enter>xjc0<Up>") + c.choice + "<Up><Up>c<Up>"), RunEnd::WAITING);
        EXPECT_EQ(rig.stop_names(), c.stops);
        EXPECT_EQ(rig.passes[0].destination, c.first_destination);
        EXPECT_EQ(rig.passes[3].destination, c.other_destination);
        EXPECT_TRUE(rig.errors().empty());
    }
}

std::string records(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += "S" + std::to_string(i);
        for (int k = 1; k < 10; ++k) text += "," + std::to_string(k);
        text += "\r\n";
    }
    return text;
}

TEST(RouteFile, RecordsAreReadUpTo200StopsAndAnEmptyLineAddsAStop) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> stops;
        std::vector<int> errors;
    };
    auto numbered = [](int count, std::vector<std::string> more = {}) {
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i) names.push_back("S" + std::to_string(i));
        names.insert(names.end(), more.begin(), more.end());
        return names;
    };
    const Case cases[] = {
        {"250 records", records(250), numbered(200), {}},
        {"one final line end", records(3), numbered(3), {}},
        {"no final line end", records(3).substr(0, records(3).size() - 2), numbered(3), {}},
        {"a further empty line", records(3) + "\r\n", numbered(3, {""}), std::vector<int>(9, 62)},
        {"an empty file", "", {""}, std::vector<int>(10, 62)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConsoleRig rig;
        rig.programme({{"7", "7", "a", "r", "A", "", "R", ""}});
        rig.route_file("a", {{"A 0"}});
        rig.folder.write("jarat/r.lpx", c.bytes);

        // Direction 2, then Up once for every stop: the last Up finds no more.
        ASSERT_EQ(rig.service("<Enter>2" + repeated("<Up>", c.stops.size())), RunEnd::WAITING);

        std::vector<std::string> shown = c.stops;
        shown.push_back(c.stops.back());
        EXPECT_EQ(rig.stop_names(), shown);
        EXPECT_EQ(rig.errors(), c.errors);
    }
}

// A medium that fails part way through a route file: the stop being read
// loses the rest of its texts, one dialog for each, and it is the last stop.
TEST(RouteFile, AFailingMediumEndsTheStopsWithTheOneItFailedIn) {
    // The byte `offset` bytes into the record of stop `stop`.
    const auto at = [](int stop, std::size_t offset) { return records(stop).size() + offset; };
    struct Case {
        const char* what;
        std::uint64_t fail_from;
        int error;
        int last_stop;
        std::string last_name;
        std::vector<int> errors;
    };
    const Case cases[] = {
        {"in the name of stop 3", at(3, 1), 75, 3, "", std::vector<int>(10, 75)},
        {"at the sixth text of stop 3", at(3, 11), 70, 3, "S3", std::vector<int>(5, 70)},
        // The byte after a line end is looked at by the last text before it.
        {"at the look past the line end of stop 3", at(4, 0), 75, 3, "S3", {75}},
        {"at the fourth text of stop 10", at(10, 8), 75, 10, "S10", std::vector<int>(7, 75)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConsoleRig rig;
        rig.programme({{"7", "7", "a", "r", "A", "", "R", ""}});
        rig.route_file("a", {{"A 0"}});  // shorter than any failing byte: read whole
        rig.folder.write("jarat/r.lpx", records(20));
        rig.p.files().set_medium_faults({.fail_from = c.fail_from, .error = c.error});

        // Direction 2, then Up once more than there are stops after the first.
        const auto stops = static_cast<std::size_t>(c.last_stop + 1);
        ASSERT_EQ(rig.service("<Enter>2" + repeated("<Up>", stops)), RunEnd::WAITING);

        std::vector<std::string> shown;
        for (int i = 0; i < c.last_stop; ++i) shown.push_back("S" + std::to_string(i));
        shown.insert(shown.end(), 2, c.last_name);
        EXPECT_EQ(rig.stop_names(), shown);
        EXPECT_EQ(rig.errors(), c.errors);
    }
}

TEST(RouteFile, AMissingFileLeavesOneStopAsAnEarlierServiceLeftIt) {
    ConsoleRig rig;
    rig.programme({{"1", "1", "full", "x", "F", "", "X", ""}, {"2", "2", "missing", "x", "M", "", "X", ""}});
    rig.route_file("full", {{"old 0", "old text"}});
    rig.route_file("x", {{"X 0"}});
    rig.m.page_seconds = 1;
    rig.h.set_time_step(0.5);
    rig.h.idle_poll_limit = 1000;

    // Service 1, then service 2 on the missing file; Up, then the page time.
    ASSERT_EQ(rig.service("<Enter>1j<Up><Enter>1<Up>", 4), RunEnd::STOPPED);

    // The open fails, each of the ten reads and the end test find no file.
    std::vector<int> expected{53};
    expected.insert(expected.end(), 11, 52);
    EXPECT_EQ(rig.errors(), expected);
    EXPECT_EQ(rig.stop_names(), (std::vector<std::string>{"old 0", "old 0", "old 0", "old 0"}));
    EXPECT_EQ(rig.interior_readings(), (std::vector<std::string>{"1 00:00", "2 00:00", "old 0", "old text"}));
}

TEST(RouteFile, IsNeverClearedSoStopsBeyondAShorterRouteKeepTheirTexts) {
    ConsoleRig rig;
    rig.programme({{"1", "1", "long", "x", "L", "", "X", ""}, {"2", "2", "short", "x", "S", "", "X", ""}});
    rig.route_file("long", {{"L 0"}, {"L 1"}, {"L 2"}, {"L 3"}, {"L 4"}, {"old 5"}});
    rig.route_file("short", {{"New 0"}, {"New 1"}});
    rig.route_file("x", {{"X 0"}});

    ASSERT_EQ(rig.service("<Enter>1j<Up><Enter>1<Up><Up>"), RunEnd::WAITING);

    EXPECT_EQ(rig.stop_names(), (std::vector<std::string>{"L 0", "New 0", "New 1", "New 1"}));
    // No key reaches a stop beyond the shorter route, so only the table shows
    // that it kept the earlier service's texts.
    EXPECT_EQ(rig.m.route_stop_texts.at({0, 5, 0}), "old 5");
}

}  // namespace
}  // namespace signsim
