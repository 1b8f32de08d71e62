/*
 * Sets the rounding mode, builds the sign model, shows a loading message, loads the sign data and
 * then runs the menu loop forever. Each pass erases that message, redraws the menu and polls a
 * key, kept in the model's menu_key: 0 ends the program, a test key runs its exterior test list, j
 * runs the service display.
 */
#include "console/main_menu.h"

#include <cfenv>
#include <string>

#include "console/screen_lines.h"
#include "console/service_display.h"
#include "console/test_runner.h"
#include "platform/cp437.h"
#include "sign/drawing.h"
#include "sign/loader.h"
#include "sign/system.h"

namespace signsim {

namespace {

constexpr int MENU_LINE_WIDTH = 55;

// One function for the text, so that the blanks that erase it have its exact encoded length.
std::string loading_message() { return cp437("Betöltés..."); }

void print_menu(Platform& p) {
    print_screen_lines(p,
                       {cp437("0: kilépés"), cp437("1: HW-teszt 1"), cp437("2: HW-teszt 2"), cp437("3: kép-teszt"),
                        cp437("j: járat kiírása"), "", "", "", "", ""},
                       MENU_LINE_WIDTH);
}

}  // namespace

void run_main_menu(Platform& platform) {
    // Conversions round to nearest, ties to even; integer division checks its
    // divisor itself (int_div) and ends the process on zero.
    std::fesetround(FE_TONEAREST);
    auto model = create_sign_model(platform);
    platform.set_screen_mode();
    platform.locate_cursor(LOADING_ROW, LOADING_COLUMN);
    platform.print_string(loading_message(), true);
    System sys(platform, *model);
    load_sign_data(sys);
    run_main_loop(sys);
}

void run_main_loop(System& sys) {
    Platform& p = sys.platform;
    std::string& key = sys.model.menu_key;
    const std::string loading_erase(loading_message().size(), ' ');
    for (;;) {
        // The pass after a test wipes both signs.
        if (test_started_by(key) != nullptr) draw_blank_signs(sys);
        p.locate_cursor(LOADING_ROW, LOADING_COLUMN);
        p.print_string(loading_erase, true);
        print_menu(p);
        key = p.poll_key();
        // Because the key stays in the model, the next pass sees a test key and blanks both signs
        // before the menu returns.
        if (key == "0") p.finish_program();
        if (const TestKind* test = test_started_by(key)) run_test_sequence(sys, test->exterior_list);
        if (key == "j") run_service_display(sys);
    }
}

}  // namespace signsim
