// The main routine and the main menu as the operator sees them: the loading
// message, the menu, the keys and the end.
#include <gtest/gtest.h>

#include "console/main_menu.h"
#include "platform/cp437.h"
#include "support/console_script.h"
#include "support/fixture.h"
#include "support/golden.h"

namespace signsim {
namespace {

using testing::ConsoleRig;
using testing::RunEnd;

RunEnd main_loop(ConsoleRig& rig, std::string_view key_notation) {
    return rig.run(key_notation, [&] { run_main_loop(rig.sys); });
}

std::string menu_line(const char* utf8) {
    std::string line = cp437(utf8);
    return line + std::string(55 - line.size(), ' ');
}

TEST(MainMenu, ShowsTenLinesOf55CharactersFromRow1) {
    ConsoleRig rig;
    // Whatever an earlier screen left beyond column 55 stays.
    rig.p.locate_cursor(3, 1);
    rig.p.print_string(std::string(80, '#'), false);
    rig.p.locate_cursor(12, 1);
    rig.p.print_string("kept", false);

    EXPECT_EQ(main_loop(rig, ""), RunEnd::WAITING);

    EXPECT_EQ(rig.h.screen_row(1).substr(0, 55), menu_line("0: kilépés"));
    EXPECT_EQ(rig.h.screen_row(2).substr(0, 55), menu_line("1: HW-teszt 1"));
    EXPECT_EQ(rig.h.screen_row(3), menu_line("2: HW-teszt 2") + std::string(25, '#'));
    EXPECT_EQ(rig.h.screen_row(4).substr(0, 55), menu_line("3: kép-teszt"));
    EXPECT_EQ(rig.h.screen_row(5).substr(0, 55), menu_line("j: járat kiírása"));
    for (int row = 6; row <= 10; ++row) EXPECT_EQ(rig.h.screen_row(row), std::string(80, ' ')) << row;
    EXPECT_EQ(rig.row(12), "kept");
    EXPECT_EQ(rig.cursor_row(), 11);
    EXPECT_EQ(rig.cursor_column(), 1);
    EXPECT_TRUE(rig.h.dialogs.empty());
    EXPECT_EQ(cp437("0: kilépés").size(), 10u);
    EXPECT_EQ(cp437("j: járat kiírása").size(), 16u);
}

TEST(MainMenu, StartUpShowsTheLoadingMessageAndTheFirstPassErasesIt) {
    // Loading an empty folder fails at its first file: answering No ends the
    // run there, with the loading message still on the screen. The clock
    // lets the start-up calibration see time pass.
    testing::SystemOnFolder empty({.time_step = 1.0 / 18.2});
    empty.h.answer_dialogs({false});
    EXPECT_THROW(run_main_menu(empty.p), ProcessEnded);
    ASSERT_FALSE(empty.h.dialogs.empty());
    EXPECT_EQ(empty.h.screen_row(10), std::string(19, ' ') + cp437("Betöltés...") + std::string(50, ' '));

    ConsoleRig rig;
    rig.p.locate_cursor(10, 20);
    rig.p.print_string(cp437("Betöltés..."), true);
    main_loop(rig, "");
    EXPECT_EQ(rig.h.screen_row(10), std::string(80, ' '));
}

TEST(MainMenu, ZeroShowsThePromptAndEndsWithCode0AfterOneMoreKey) {
    ConsoleRig rig;
    EXPECT_EQ(main_loop(rig, "0x"), RunEnd::PROCESS_ENDED);
    EXPECT_EQ(rig.exit_code, 0);
    EXPECT_EQ(rig.row(30), "Press any key to continue");
}

TEST(MainMenu, ZeroTypedAheadEndsRightAfterTheFirstMenu) {
    ConsoleRig rig;
    rig.h.type("0");
    EXPECT_EQ(main_loop(rig, "x"), RunEnd::PROCESS_ENDED);
    EXPECT_EQ(rig.exit_code, 0);
    EXPECT_EQ(rig.h.screen_row(1).substr(0, 10), cp437("0: kilépés"));
}

TEST(MainMenu, OtherKeysAreConsumedAndChangeNothing) {
    ConsoleRig rig;
    EXPECT_EQ(main_loop(rig, "JK59<Enter><Up><Down><F1>"), RunEnd::WAITING);
    EXPECT_EQ(rig.p.keys().size(), 0u);
    EXPECT_EQ(rig.h.screen_row(1).substr(0, 55), menu_line("0: kilépés"));
    EXPECT_TRUE(rig.h.dialogs.empty());
    // No test ran and the signs were not wiped: no dot was drawn.
    EXPECT_EQ(rig.p.pause_passes, 0u);
    EXPECT_EQ(rig.h.pixel(int(interior_dot_x(0)), int(interior_dot_y(0))), 0);
}

TEST(MainMenu, ScreenMatchesTheGoldenImage) {
    ConsoleRig rig;
    main_loop(rig, "");
    EXPECT_TRUE(testing::matches_golden(rig.p.page(), "main_menu"));
}

}  // namespace
}  // namespace signsim
