/*
 * Runs the hardware and picture tests. A list name is matched against TEST_KINDS, and the test's
 * title goes on the loading line while the frames of both signs load. The loading line is then
 * erased and a stop menu is printed over the top rows. Steps are played until "0" is polled or the
 * step limit is passed; play_test_steps can also start from any step number.
 */
#include "console/test_runner.h"

#include "console/screen_lines.h"
#include "platform/cp437.h"
#include "sign/drawing.h"
#include "sign/system.h"
#include "sign/test_pictures.h"

namespace signsim {

namespace {

// Covers the longest loading line.
constexpr std::size_t LOADING_ERASE_WIDTH = 25;
// The stop line plus the blank lines clear ten rows, wider than the service menu's 52 columns.
constexpr std::size_t STOP_MENU_WIDTH = 54;
constexpr int STOP_MENU_BLANK_LINES = 9;

}  // namespace

const TestKind* test_started_by(std::string_view key) {
    for (const TestKind& t : TEST_KINDS)
        if (key == t.key) return &t;
    return nullptr;
}

void run_test_sequence(System& sys, const std::string& exterior_list_name) {
    const TestKind* test = nullptr;
    for (const TestKind& t : TEST_KINDS) {
        if (exterior_list_name == t.exterior_list) test = &t;
    }
    // A list the menus do not offer has no interior list and no title.
    if (test == nullptr) return;

    Platform& p = sys.platform;
    p.locate_cursor(LOADING_ROW, LOADING_COLUMN);
    p.print_string(cp437(test->title), false);
    p.print_string(cp437(" betöltése..."), true);

    load_exterior_test_frames(sys, exterior_list_name);
    load_interior_test_frames(sys, test->interior_list);

    p.locate_cursor(LOADING_ROW, LOADING_COLUMN);
    p.print_string(std::string(LOADING_ERASE_WIDTH, ' '), true);

    p.locate_cursor(1, 1);
    p.print_string(padded(cp437("0: teszt leállítása"), STOP_MENU_WIDTH), true);
    for (int line = 0; line < STOP_MENU_BLANK_LINES; ++line) p.print_string(std::string(STOP_MENU_WIDTH, ' '), true);

    play_test_steps(sys, 0);
}

std::int32_t play_test_steps(System& sys, std::int32_t first_step) {
    Platform& p = sys.platform;
    std::int32_t step = first_step;
    for (;;) {
        draw_exterior_test_dot(sys, step);
        draw_interior_test_dot(sys, step);
        const std::string key = p.poll_key();
        // The step is counted before the check, so the dot of the step on which "0" arrives is
        // still drawn, and the result is one past it: from step 0 with "0" polled at once, 1 is
        // returned.
        ++step;
        busy_wait(p, sys.model.delay_loop_count);
        if (key == "0" || step > TEST_STEP_LIMIT) return step;
    }
}

}  // namespace signsim
