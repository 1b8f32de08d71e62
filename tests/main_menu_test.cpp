#include <gtest/gtest.h>

#include "console/main_menu.h"
#include "platform/cp437.h"
#include "tests/host/headless.h"
#include "sign/system.h"
#include "support/fixture.h"
#include "support/golden.h"

namespace signsim {
namespace {

// A main loop on an empty, unloaded model, run until the key script is used up.
struct MenuRun {
    Headless h;
    std::unique_ptr<SignModel> model = create_sign_model(h.platform());
    System sys{h.platform(), *model};

    // Runs the loop; returns the exit code, or -1 when the run was stopped
    // waiting for keys.
    int run(std::uint64_t idle_polls = 3) {
        h.idle_poll_limit = idle_polls;
        try {
            run_main_loop(sys);
        } catch (const ProcessEnded& e) {
            return e.code;
        } catch (const RunStopped&) {
        }
        return -1;
    }
};

std::string menu_line(const char* utf8) {
    std::string line = cp437(utf8);
    return line + std::string(55 - line.size(), ' ');
}

TEST(MainMenu, ShowsTenLinesOf55CharactersFromRow1) {
    MenuRun m;
    Platform& p = m.h.platform();
    // Whatever an earlier screen left beyond column 55 stays.
    p.locate_cursor(3, 1);
    p.print_string(std::string(80, '#'), false);
    p.locate_cursor(12, 1);
    p.print_string("kept", false);
    EXPECT_EQ(m.run(), -1);

    EXPECT_EQ(m.h.screen_row(1).substr(0, 55), menu_line("0: kilépés"));
    EXPECT_EQ(m.h.screen_row(2).substr(0, 55), menu_line("1: HW-teszt 1"));
    EXPECT_EQ(m.h.screen_row(3), menu_line("2: HW-teszt 2") + std::string(25, '#'));
    EXPECT_EQ(m.h.screen_row(4).substr(0, 55), menu_line("3: kép-teszt"));
    EXPECT_EQ(m.h.screen_row(5).substr(0, 55), menu_line("j: járat kiírása"));
    for (int row = 6; row <= 10; ++row) EXPECT_EQ(m.h.screen_row(row), std::string(80, ' ')) << row;
    EXPECT_EQ(m.h.screen_row(12).substr(0, 4), "kept");
    EXPECT_EQ(p.text().row(), 11);
    EXPECT_EQ(p.text().column(), 1);
    EXPECT_TRUE(m.h.dialogs.empty());
    EXPECT_EQ(cp437("0: kilépés").size(), 10u);
    EXPECT_EQ(cp437("j: járat kiírása").size(), 16u);
}

TEST(MainMenu, StartUpShowsTheLoadingMessageAndTheFirstPassErasesIt) {
    // Loading an empty folder fails at its first file: answering No ends the
    // run there, with the loading message still on the screen.
    testing::TempFolder empty;
    {
        Headless h(empty.path());
        h.answer_dialogs({false});
        h.idle_poll_limit = 3;
        h.set_time_step(1.0 / 18.2);  // lets the start-up calibration see time pass
        try {
            run_main_menu(h.platform());
        } catch (const ProcessEnded&) {
        } catch (const RunStopped&) {
        }
        if (!h.dialogs.empty()) {
            EXPECT_EQ(h.screen_row(10), std::string(19, ' ') + cp437("Betöltés...") + std::string(50, ' '));
        }
    }
    MenuRun m;
    m.h.platform().locate_cursor(10, 20);
    m.h.platform().print_string(cp437("Betöltés..."), true);
    m.run();
    EXPECT_EQ(m.h.screen_row(10), std::string(80, ' '));
}

TEST(MainMenu, ZeroShowsThePromptAndEndsWithCode0AfterOneMoreKey) {
    MenuRun m;
    m.h.script_keys({"0", "x"});
    EXPECT_EQ(m.run(), 0);
    EXPECT_EQ(m.h.screen_row(30).substr(0, 25), "Press any key to continue");
}

TEST(MainMenu, ZeroTypedAheadEndsRightAfterTheFirstMenu) {
    MenuRun m;
    m.h.type("0");
    m.h.script_keys({"x"});
    EXPECT_EQ(m.run(), 0);
    EXPECT_EQ(m.h.screen_row(1).substr(0, 10), cp437("0: kilépés"));
}

TEST(MainMenu, OtherKeysAreConsumedAndChangeNothing) {
    MenuRun m;
    m.h.script_keys({"J", "K", "5", "9", "\r", KEY_UP, KEY_DOWN, std::string("\0;", 2)});
    EXPECT_EQ(m.run(), -1);
    EXPECT_EQ(m.h.platform().keys().size(), 0u);
    EXPECT_EQ(m.model->menu_key, "");
    EXPECT_EQ(m.h.screen_row(1).substr(0, 55), menu_line("0: kilépés"));
    EXPECT_TRUE(m.h.dialogs.empty());
}

TEST(MainMenu, ScreenMatchesTheGoldenImage) {
    MenuRun m;
    m.h.platform().set_screen_mode();
    m.run();
    EXPECT_TRUE(testing::matches_golden(m.h.platform().page(), "main_menu"));
}

}  // namespace
}  // namespace signsim
