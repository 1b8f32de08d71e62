// Golden images of the signs on the bundled data set: the blank signs after
// start-up, and services that show a one-line, a two-line (with a break), a cut
// destination and an express route number with the clock page.
#include <gtest/gtest.h>

#include "tests/host/headless.h"
#include "console/main_menu.h"
#include "sign/drawing.h"
#include "sign/loader.h"
#include "sign/alphabet.h"
#include "sign/route_number.h"
#include "sign/destination.h"
#include "sign/system.h"
#include "support/fixture.h"
#include "support/golden.h"

namespace signsim {
namespace {

// The clock reads 09:05.
constexpr double FIVE_PAST_NINE = 9 * 3600 + 4 * 60 + 59.6;

// The bundled data set loaded, on a clock that stands at 09:05 except that
// the start-up calibration sees it move by one tick per 100 readings; the
// signs draw without pauses.
struct OnBundledData : testing::SystemOnFolder {
    OnBundledData() : SystemOnFolder({.root = SIGNSIM_DATA_DIR, .time = FIVE_PAST_NINE}) {
        int readings = 0;
        h.time_source = [&readings](double t) { return ++readings % 100 == 0 ? t + 1 / 18.2 : t; };
        load_sign_data(sys);
        h.time_source = nullptr;
        h.set_time(FIVE_PAST_NINE);
        m.delay_loop_count = 0;
    }

    // Shows programme entry `entry` in direction 1 as the service display does on page 0.
    void show_service(int entry) {
        std::string number = translate_to_sign_alphabet(sys, m.programme_entries.at({entry, 1}));
        std::string line_1 = translate_to_sign_alphabet(sys, m.programme_entries.at({entry, 4}));
        std::string line_2 = translate_to_sign_alphabet(sys, m.programme_entries.at({entry, 5}));
        render_route_number(sys, number);
        render_exterior_destination(sys, line_1, line_2);
        draw_exterior_sign(sys);
        draw_interior_sign(sys);
    }

    int entry_of(const std::string& typed) const {
        for (int e = 0; e < m.programme_entry_count; ++e)
            if (m.programme_entries.at({e, 0}) == typed) return e;
        return -1;
    }
};

TEST(SignGoldens, BlankSignsAfterStartUp) {
    OnBundledData d;
    ASSERT_TRUE(d.h.dialogs.empty());
    EXPECT_TRUE(testing::matches_golden(d.p.page(), "blank_signs"));
}

TEST(SignGoldens, Services) {
    const std::pair<const char*, const char*> cases[] = {
        {"1", "service_one_line"},
        {"2", "service_two_lines_with_break"},
        {"101", "service_cut_destination"},
        {"*40E", "service_express_clock_page"},
    };
    for (auto [typed, golden] : cases) {
        OnBundledData d;
        const int entry = d.entry_of(typed);
        ASSERT_GE(entry, 0) << typed;
        d.show_service(entry);
        EXPECT_TRUE(d.h.dialogs.empty()) << typed;
        EXPECT_TRUE(testing::matches_golden(d.p.page(), golden)) << typed;
    }
}

// The operator's view of a running service: main menu "j", the first service
// taken as shown (Enter), direction 2, one stop on. This image is the
// screenshot of the README.
TEST(SignGoldens, OperatorScreenOfAService) {
    OnBundledData d;
    d.h.script_keys({"j", "\r", "2", KEY_UP});
    d.h.idle_poll_limit = 50;
    EXPECT_THROW(run_main_loop(d.sys), RunStopped);
    EXPECT_TRUE(d.h.dialogs.empty());
    EXPECT_TRUE(testing::matches_golden(d.p.page(), "operator_screen_service"));
}

}  // namespace
}  // namespace signsim
