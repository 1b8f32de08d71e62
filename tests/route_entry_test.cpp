#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/route_entry.h"
#include "platform/cp437.h"
#include "support/console_script.h"

namespace signsim {
namespace {

using testing::ConsoleRig;
using testing::RunEnd;

// Runs the route entry on a fresh state with the keys given.
RunEnd enter(ConsoleRig& rig, ServiceDisplayState& st, std::string_view key_notation) {
    return rig.run(key_notation, [&] { run_route_entry(rig.sys, st); });
}

TEST(RouteEntry, ScreenOverwritesTenLinesOf44Columns) {
    ConsoleRig rig;
    Platform& p = rig.host.platform();
    p.locate_cursor(2, 1);
    p.print_string(std::string(80, 'X'), false);
    ServiceDisplayState st;
    ASSERT_EQ(enter(rig, st, ""), RunEnd::WAITING);

    EXPECT_EQ(rig.row(1), cp437("Kérem a viszonylatszámot:"));
    EXPECT_EQ(rig.host.screen_row(2), std::string(44, ' ') + std::string(36, 'X'));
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
        const char* route_number;
        float express_flag;
        float letter_count;
        int cursor_column;
    };
    const Case cases[] = {
        {"12*", "*12", "*12", 1, 0, 29},
        {"12**", " 12", "12", 0, 0, 29},
        {"1234*5", "*1234", "*1234", 1, 0, 31},
        {"12345", " 1234", "1234", 0, 0, 31},
        {"ab7", " AB", "AB", 0, 2, 29},
        {"ab7<BS>7", " A7", "A7", 0, 1, 29},
        {"1A2Bc9", " 1A2B", "1A2B", 0, 2, 31},
        {"Zq", " ZQ", "ZQ", 0, 2, 29},
        {"1#x", " 1X", "1X", 0, 1, 29},
        {"*<BS>", "", "", 0, 0, 27},
        {"*<BS>12345", " 1234", "1234", 0, 0, 31},
        {"*1<BS>", "*", "*", 1, 0, 27},
        {"*1<BS><BS>", "", "", 0, 0, 27},
        {"123<BS><BS>", " 1", "1", 0, 0, 28},
        {"<BS><BS>5", " 5", "5", 0, 0, 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        ConsoleRig rig;
        ServiceDisplayState st;
        ASSERT_EQ(enter(rig, st, c.keys), RunEnd::WAITING);
        EXPECT_EQ(rig.row(1, 26), c.shown);
        EXPECT_EQ(st.route_number, c.route_number);
        EXPECT_EQ(st.express_flag, c.express_flag);
        EXPECT_EQ(st.letter_count, c.letter_count);
        EXPECT_EQ(rig.cursor_row(), 1);
        EXPECT_EQ(rig.cursor_column(), c.cursor_column);
        EXPECT_TRUE(rig.errors().empty());
    }
}

TEST(RouteEntry, BrowsingShowsProgrammedNumbersAndCountsTheirLetters) {
    struct Case {
        const char* keys;
        const char* shown;
        const char* route_number;
        float entry_index;
        float express_flag;
        float letter_count;
    };
    const Case cases[] = {
        {"", " 5", "5", 0, 0, 0},
        {"9<Down>", " 5", "5", 0, 0, 0},                 // Down at slot 0 only redraws
        {"<Up>", "*12A", "*12A", 1, 1, 1},               // the mark is not a letter
        {"<Up>*", " 12A", "12A", 1, 0, 1},
        {"<Up><Up>7", " M-1", "M-1", 2, 0, 2},           // "-" counts: nothing more is taken
        {"<Up><Up><BS><BS><BS>", "", "", 2, 0, 1},      // only the M goes off the count
        {"<Up><Up><BS><BS><BS>7AB", " 7A", "7A", 2, 0, 2},
        {"<Up><Up><Up>9<Up>", " M-1", "M-1", 2, 0, 2},   // Up on the last entry
        {"<Up><Up><Down>", "*12A", "*12A", 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        ConsoleRig rig;
        rig.programme({{"5"}, {"*12A"}, {"M-1"}});
        ServiceDisplayState st;
        ASSERT_EQ(enter(rig, st, c.keys), RunEnd::WAITING);
        EXPECT_EQ(rig.row(1, 26), c.shown);
        EXPECT_EQ(st.route_number, c.route_number);
        EXPECT_EQ(st.entry_index, c.entry_index);
        EXPECT_EQ(st.express_flag, c.express_flag);
        EXPECT_EQ(st.letter_count, c.letter_count);
    }
}

TEST(RouteEntry, ANumberTooLongForRowOneReportsError5AndTheEntryGoesOn) {
    for (std::size_t length : {std::size_t{53}, std::size_t{54}}) {
        SCOPED_TRACE(length);
        ConsoleRig rig;
        rig.programme({{"*" + std::string(length, '1')}});
        ServiceDisplayState st;
        ASSERT_EQ(enter(rig, st, "*"), RunEnd::WAITING);
        // Showing the entry, then removing its mark, each place the cursor after it.
        const std::vector<int> expected = length == 53 ? std::vector<int>{} : std::vector<int>{5, 5};
        EXPECT_EQ(rig.errors(), expected);
        EXPECT_EQ(st.route_number, std::string(length, '1'));
        EXPECT_EQ(st.express_flag, 0);
    }
}

TEST(RouteSearch, AnEmptyNumberMatchesTheEmptySlotsUpToTheLast) {
    ConsoleRig rig;
    rig.programme({{"5", "5"}, {"6", "6"}});
    ServiceDisplayState st;
    ASSERT_EQ(enter(rig, st, "<BS><Enter>"), RunEnd::RETURNED);
    EXPECT_EQ(st.free_mode, 1);
    EXPECT_EQ(st.entry_index, 999);
    EXPECT_EQ(st.route_number, "");
    EXPECT_EQ(st.choice_key, "\r");
}

TEST(RouteSearch, AMatchWithoutRouteFileHandsItsSignNumberToLaterSlots) {
    const std::vector<std::string> slot3 = {"7", "7E"};
    const std::vector<std::string> slot8 = {"7E", "7E sign", "a", "b", "Dest A", "A2", "Dest B", "B2"};
    {
        ConsoleRig rig;
        rig.programme({{"1"}, {"2"}, {"3"}, slot3, {"4"}, {"5"}, {"6"}, {"8"}, slot8});
        ServiceDisplayState st;
        // The destination choice waits for "1" or "2".
        ASSERT_EQ(enter(rig, st, "<BS>7<Enter>"), RunEnd::WAITING);
        EXPECT_EQ(st.entry_index, 8);
        EXPECT_EQ(st.route_number, "7E sign");
        EXPECT_EQ(st.entry_fields[2], "a");
        EXPECT_EQ(st.entry_fields[7], "B2");
        EXPECT_EQ(st.free_mode, 0);
        EXPECT_EQ(rig.row(1), "1: Dest A");
        EXPECT_EQ(rig.row(2), "2: Dest B");
        for (int r = 3; r <= 10; ++r) EXPECT_EQ(rig.row(r), "") << r;
    }
    {
        ConsoleRig rig;
        rig.programme({{"1"}, {"2"}, {"3"}, slot3, {"4"}});
        ServiceDisplayState st;
        ASSERT_EQ(enter(rig, st, "<BS>7<Enter>"), RunEnd::RETURNED);
        EXPECT_EQ(st.free_mode, 1);
        EXPECT_EQ(st.entry_index, 3);
        EXPECT_EQ(st.route_number, "7E");
        EXPECT_EQ(st.entry_fields[2], "");
    }
}

TEST(RouteSearch, TheLowerOfTwoSlotsWithTheSameNumberIsFound) {
    ConsoleRig rig;
    const std::vector<std::string> nine = {"9", "9", "a", "b", "X", "", "Y", ""};
    rig.programme({{"1"}, {"2"}, nine, {"3"}, {"4"}, nine});
    ServiceDisplayState st;
    ASSERT_EQ(enter(rig, st, "<Up><Up><Up><Up><Up><Enter>"), RunEnd::WAITING);
    EXPECT_EQ(st.entry_index, 2);
}

TEST(RouteSearch, TypedLettersAreCapitalsSoALowerCaseNumberIsReachedOnlyByBrowsing) {
    const std::vector<std::string> entry = {"12a", "12a", "a", "b", "X", "", "Y", ""};
    {
        ConsoleRig rig;
        rig.programme({{"1"}, entry});
        ServiceDisplayState st;
        ASSERT_EQ(enter(rig, st, "<BS>12a<Enter>"), RunEnd::RETURNED);
        EXPECT_EQ(st.free_mode, 1);
        EXPECT_EQ(st.route_number, "12A");
    }
    {
        ConsoleRig rig;
        rig.programme({{"1"}, entry});
        ServiceDisplayState st;
        ASSERT_EQ(enter(rig, st, "<Up><Enter>"), RunEnd::WAITING);
        EXPECT_EQ(st.free_mode, 0);
        EXPECT_EQ(st.entry_index, 1);
    }
}

TEST(DestinationChoice, IgnoresOtherKeysAndReadsBothDirectionsWhicheverIsChosen) {
    for (const char* choice : {"1", "2"}) {
        SCOPED_TRACE(choice);
        ConsoleRig rig;
        rig.programme({{"7", "7", "out", "back", "Far End", "via Mill", "Depot", "via Bridge"}});
        rig.folder.write("jarat/out.lpx", "Out 0,a,,,,,,,,\r\nOut 1,b,,,,,,,,\r\n");
        rig.folder.write("jarat/back.lpx", "Back 0,c,,,,,,,,\r\n");
        ServiceDisplayState st;
        ASSERT_EQ(enter(rig, st, std::string("<Enter>xjc0<Up>") + choice), RunEnd::RETURNED);
        EXPECT_EQ(st.choice_key, choice);
        EXPECT_EQ(st.destination_line_1, choice == std::string("1") ? "Far End" : "Depot");
        EXPECT_EQ(st.destination_line_2, choice == std::string("1") ? "via Mill" : "via Bridge");
        EXPECT_EQ(st.stop_count[0], 2);
        EXPECT_EQ(st.stop_count[1], 1);
        EXPECT_EQ(rig.model->route_stop_texts.at({0, 1, 0}), "Out 1");
        EXPECT_EQ(rig.model->route_stop_texts.at({1, 0, 1}), "c");
        EXPECT_TRUE(rig.errors().empty());
    }
}

std::string records(int count, const std::string& prefix) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += prefix + std::to_string(i);
        for (int k = 1; k < 10; ++k) text += "," + std::to_string(k);
        text += "\r\n";
    }
    return text;
}

TEST(RouteFile, RecordsAreReadUpTo200StopsAndAnEmptyLineAddsAStop) {
    struct Case {
        const char* what;
        std::string bytes;
        float stops;
        std::vector<int> errors;
    };
    const Case cases[] = {
        {"250 records", records(250, "S"), 200, {}},
        {"one final line end", records(3, "S"), 3, {}},
        {"no final line end", records(3, "S").substr(0, records(3, "S").size() - 2), 3, {}},
        {"a further empty line", records(3, "S") + "\r\n", 4, std::vector<int>(9, 62)},
        {"an empty file", "", 1, std::vector<int>(10, 62)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConsoleRig rig;
        rig.folder.write("jarat/r.lpx", c.bytes);
        ServiceDisplayState st;
        read_route_file(rig.sys, st, 1, "r");
        EXPECT_EQ(st.stop_count[1], c.stops);
        EXPECT_EQ(rig.errors(), c.errors);
        EXPECT_EQ(rig.model->route_stop_texts.at({0, 0, 0}), "");  // the other direction untouched
    }
    ConsoleRig rig;
    rig.folder.write("jarat/r.lpx", records(250, "S"));
    ServiceDisplayState st;
    read_route_file(rig.sys, st, 0, "r");
    EXPECT_EQ(rig.model->route_stop_texts.at({0, 199, 0}), "S199");
    EXPECT_EQ(rig.model->route_stop_texts.at({0, 199, 9}), "9");
    EXPECT_EQ(rig.model->route_stop_texts.at({0, 200, 0}), "");
}

TEST(RouteFile, IsNeverClearedAndAMissingFileLeavesOneStopAsItWas) {
    ConsoleRig rig;
    rig.stop_texts(0, 0, {"old 0", "old text"});
    rig.stop_texts(0, 5, {"old 5"});
    rig.folder.write("jarat/short.lpx", records(2, "New"));
    ServiceDisplayState st;
    read_route_file(rig.sys, st, 0, "short");
    EXPECT_EQ(st.stop_count[0], 2);
    EXPECT_EQ(rig.model->route_stop_texts.at({0, 0, 0}), "New0");
    EXPECT_EQ(rig.model->route_stop_texts.at({0, 5, 0}), "old 5");

    rig.stop_texts(0, 0, {"old 0", "old text"});
    read_route_file(rig.sys, st, 0, "missing");
    EXPECT_EQ(st.stop_count[0], 1);
    // The open fails, each of the ten reads and the end test find no file.
    std::vector<int> expected{53};
    expected.insert(expected.end(), 11, 52);
    EXPECT_EQ(rig.errors(), expected);
    EXPECT_EQ(rig.model->route_stop_texts.at({0, 0, 0}), "old 0");
    EXPECT_EQ(rig.model->route_stop_texts.at({0, 0, 1}), "old text");
}

}  // namespace
}  // namespace signsim
