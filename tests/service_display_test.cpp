#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/service_display.h"
#include "console/service_state.h"
#include "platform/cp437.h"
#include "sign/interior_text.h"
#include "support/console_script.h"

namespace signsim {
namespace {

using testing::ConsoleRig;
using testing::RunEnd;
using testing::StopRun;

// What one pass of the service loop showed.
struct Pass {
    float direction;
    float stop_index;
    float page;
    bool exterior_drawn_now;
    std::string stop_name_row;
    std::string destination_line_1;
};

// A service loop run that records every pass and stops after `max_passes`.
struct LoopRun {
    LoopRun(ConsoleRig& r, ServiceDisplayState& s) : rig(r), st(s) {}

    ConsoleRig& rig;
    ServiceDisplayState& st;
    std::vector<Pass> passes;
    std::size_t max_passes = 1000;

    RunEnd run(std::string_view key_notation, bool* another_route = nullptr) {
        return rig.run(key_notation, [&] {
            const bool j = run_service_loop(rig.sys, st, [&](const ServiceDisplayState& s, bool drawn) {
                passes.push_back({s.direction, s.stop_index, s.page, drawn, rig.row(10), s.destination_line_1});
                if (passes.size() >= max_passes) throw StopRun{};
            });
            if (another_route) *another_route = j;
        });
    }
    std::vector<float> pages() const {
        std::vector<float> out;
        for (const Pass& p : passes) out.push_back(p.page);
        return out;
    }
};

// A found service: direction index 0 chosen, three stops out and two back.
ServiceDisplayState found_service(ConsoleRig& rig) {
    ServiceDisplayState st;
    st.route_number = "7";
    st.choice_key = "1";
    st.entry_fields[2] = "out";
    st.entry_fields[3] = "back";
    st.entry_fields[4] = "Far End";
    st.entry_fields[5] = "via Mill";
    st.entry_fields[6] = "Depot";
    st.entry_fields[7] = "via Bridge";
    st.destination_line_1 = "Far End";
    st.destination_line_2 = "via Mill";
    st.stop_count = {3, 2};
    rig.stop_texts(0, 0, {"Market", "out 0 a"});
    rig.stop_texts(0, 1, {"Church", "out 1 a"});
    rig.stop_texts(0, 2, {"Terminus"});
    rig.stop_texts(1, 0, {"Depot Gate", "back 0 a"});
    rig.stop_texts(1, 1, {"Bridge"});
    rig.model->page_seconds = 1000;  // pages end by key unless a test says otherwise
    rig.model->destination_modules = 3;
    return st;
}

TEST(ServiceLoop, PrintsTheMenuAndTheStopNameInScreenForm) {
    ConsoleRig rig;
    ServiceDisplayState st = found_service(rig);
    Platform& p = rig.host.platform();
    p.locate_cursor(10, 1);
    p.print_string(std::string(80, 'X'), false);
    LoopRun loop(rig, st);
    ASSERT_EQ(loop.run(""), RunEnd::WAITING);

    const char* menu[] = {"0: törlés", "1: HW-teszt 1", "2: HW-teszt 2", "3: kép-teszt", "c: célállomás váltása",
                          "j: másik járat kiírása", "felfelé nyíl: megálló léptetése",
                          "lefelé nyíl: megálló visszaléptetése"};
    for (int r = 1; r <= 8; ++r) {
        const std::string line = cp437(menu[r - 1]);
        EXPECT_EQ(rig.host.screen_row(r).substr(0, 52), line + std::string(52 - line.size(), ' ')) << r;
    }
    // 62 blanks clear the line before the name; what lies beyond stays.
    EXPECT_EQ(rig.host.screen_row(10), "Market" + std::string(56, ' ') + std::string(18, 'X'));
    EXPECT_EQ(rig.cursor_row(), 1);
    EXPECT_EQ(rig.cursor_column(), 1);
}

TEST(ServiceLoop, PageCycleRunsThroughTheTextsUpToTheFirstEmptyOne) {
    struct Case {
        const char* what;
        std::vector<std::string> texts;
        std::vector<float> pages;
        const char* stop_name;
    };
    const std::vector<std::string> ten = {"t0", "t1", "t2", "t3", "t4", "t5", "t6", "t7", "t8", "t9"};
    const Case cases[] = {
        {"texts 0 to 2", {"t0", "t1", "t2"}, {0, 1, 2, 3, 0, 1, 2, 3, 0}, "t0"},
        {"all ten texts", ten, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 1}, "t0"},
        {"text 0 empty", {"", "t1"}, {0, 0, 0}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConsoleRig rig;
        ServiceDisplayState st = found_service(rig);
        rig.stop_texts(0, 0, {"", "", "", "", "", "", "", "", "", ""});
        rig.stop_texts(0, 0, c.texts);
        rig.model->page_seconds = 1;
        rig.host.set_time(1000);
        rig.host.set_time_step(0.5);
        rig.host.idle_poll_limit = 1000;
        LoopRun loop(rig, st);
        loop.max_passes = c.pages.size();
        ASSERT_EQ(loop.run(""), RunEnd::STOPPED);
        EXPECT_EQ(loop.pages(), c.pages);
        EXPECT_EQ(loop.passes.back().stop_name_row, c.stop_name);
        // Only the first pass draws the exterior sign.
        EXPECT_TRUE(loop.passes[0].exterior_drawn_now);
        for (std::size_t i = 1; i < loop.passes.size(); ++i) EXPECT_FALSE(loop.passes[i].exterior_drawn_now) << i;
    }
}

TEST(ServiceLoop, PageTimeOfZeroOrLessEndsTheWaitAtItsFirstPoll) {
    struct Case {
        std::int16_t page_seconds;
        double time_step;
    };
    for (const Case c : {Case{0, 0.1}, Case{-5, 0}}) {
        SCOPED_TRACE(c.page_seconds);
        ConsoleRig rig;
        ServiceDisplayState st = found_service(rig);
        rig.model->page_seconds = c.page_seconds;
        rig.host.set_time(500);
        rig.host.set_time_step(c.time_step);
        // Five passes, four waits: a wait of more than one empty poll would
        // reach the limit and stop the run waiting.
        rig.host.idle_poll_limit = 5;
        LoopRun loop(rig, st);
        loop.max_passes = 5;
        ASSERT_EQ(loop.run(""), RunEnd::STOPPED);
        EXPECT_EQ(loop.pages(), (std::vector<float>{0, 1, 2, 0, 1}));
    }
}

TEST(ServiceLoop, AWaitAcrossMidnightEndsWhenTheTimeOfDayFallsBack) {
    ConsoleRig rig;
    ServiceDisplayState st = found_service(rig);
    rig.model->page_seconds = 10;
    rig.host.set_time(86399);
    rig.host.set_time_step(0.5);
    rig.host.idle_poll_limit = 1000;
    LoopRun loop(rig, st);
    loop.max_passes = 2;
    ASSERT_EQ(loop.run(""), RunEnd::STOPPED);
    EXPECT_EQ(loop.pages(), (std::vector<float>{0, 1}));
    EXPECT_LT(st.page_start, 10.0f);
}

TEST(ServiceLoop, UpAndDownStepWithinTheStopsAndRestartTheCycle) {
    ConsoleRig rig;
    ServiceDisplayState st = found_service(rig);
    LoopRun loop(rig, st);
    ASSERT_EQ(loop.run("<Down><Up><Up><Up><Down><Down><Down>"), RunEnd::WAITING);
    const float stops[] = {0, 0, 1, 2, 2, 1, 0, 0};
    // Page 1 after every step; "Terminus" has no second text, that does not matter.
    const float pages[] = {0, 1, 1, 1, 1, 1, 1, 1};
    const char* names[] = {"Market", "Market", "Church", "Terminus", "Terminus", "Church", "Market", "Market"};
    ASSERT_EQ(loop.passes.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(loop.passes[i].stop_index, stops[i]);
        EXPECT_EQ(loop.passes[i].page, pages[i]);
        EXPECT_EQ(loop.passes[i].stop_name_row, names[i]);
        EXPECT_EQ(loop.passes[i].exterior_drawn_now, i == 0);
    }
}

TEST(ServiceLoop, ChangingTheDestinationTwiceReturnsToTheFirstDirectionAtStopZero) {
    ConsoleRig rig;
    ServiceDisplayState st = found_service(rig);
    LoopRun loop(rig, st);
    ASSERT_EQ(loop.run("<Up>c<Up>c"), RunEnd::WAITING);
    ASSERT_EQ(loop.passes.size(), 5u);
    const Pass& after_first = loop.passes[2];
    EXPECT_EQ(after_first.direction, 1);
    EXPECT_EQ(after_first.stop_index, 0);
    EXPECT_EQ(after_first.page, 1);
    EXPECT_TRUE(after_first.exterior_drawn_now);
    EXPECT_EQ(after_first.stop_name_row, "Depot Gate");
    EXPECT_EQ(after_first.destination_line_1, "Depot");
    EXPECT_EQ(loop.passes[3].stop_index, 1);
    EXPECT_EQ(loop.passes[3].stop_name_row, "Bridge");
    const Pass& after_second = loop.passes[4];
    EXPECT_EQ(after_second.direction, 0);
    EXPECT_EQ(after_second.stop_index, 0);
    EXPECT_TRUE(after_second.exterior_drawn_now);
    EXPECT_EQ(after_second.stop_name_row, "Market");
    EXPECT_EQ(st.choice_key, "1");
    EXPECT_EQ(st.destination_line_1, "Far End");
    EXPECT_EQ(st.destination_line_2, "via Mill");
}

TEST(ServiceLoop, AfterATestBothSignsAreDrawnAgainFromPageOne) {
    ConsoleRig rig;
    ServiceDisplayState st = found_service(rig);
    LoopRun loop(rig, st);
    // The test runs until its own "0"; the last "0" leaves the service display.
    ASSERT_EQ(loop.run("<Up>300"), RunEnd::RETURNED);
    ASSERT_GE(loop.passes.size(), 3u);
    const Pass& after = loop.passes[2];
    EXPECT_EQ(after.direction, 0);
    EXPECT_EQ(after.stop_index, 1);
    EXPECT_EQ(after.page, 1);
    EXPECT_TRUE(after.exterior_drawn_now);
}

TEST(ServiceLoop, ZeroAndJEndTheLoopWithStopAndPageReset) {
    for (const char* key : {"0", "j"}) {
        SCOPED_TRACE(key);
        ConsoleRig rig;
        ServiceDisplayState st = found_service(rig);
        LoopRun loop(rig, st);
        bool another_route = false;
        ASSERT_EQ(loop.run(std::string("<Up>") + key, &another_route), RunEnd::RETURNED);
        EXPECT_EQ(another_route, std::string(key) == "j");
        EXPECT_EQ(st.stop_index, 0);
        EXPECT_EQ(st.page, 0);
        EXPECT_EQ(loop.passes.size(), 2u);
    }
}

TEST(ServiceLoop, FreeModeCyclesOverTextsAnEarlierServiceLeft) {
    ConsoleRig rig;
    ServiceDisplayState st = found_service(rig);
    st.free_mode = 1;
    st.choice_key = "\r";
    st.direction = 1;  // the earlier service's direction stays
    st.route_number = "99";
    Platform& p = rig.host.platform();
    p.locate_cursor(10, 1);
    p.print_string("left over", false);
    LoopRun loop(rig, st);
    ASSERT_EQ(loop.run("c<Down><Up>c"), RunEnd::WAITING);
    ASSERT_EQ(loop.passes.size(), 5u);
    // "c" changes nothing but ends the wait; the stops of the earlier service
    // (two in direction index 1) can still be stepped through.
    const float pages[] = {0, 1, 1, 1, 0};
    const float stops[] = {0, 0, 0, 1, 1};
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(loop.passes[i].direction, 1);
        EXPECT_EQ(loop.passes[i].page, pages[i]);
        EXPECT_EQ(loop.passes[i].stop_index, stops[i]);
        EXPECT_EQ(loop.passes[i].exterior_drawn_now, i == 0);
        EXPECT_EQ(loop.passes[i].stop_name_row, "left over");
    }
    EXPECT_EQ(st.destination_line_1, "Far End");
    EXPECT_EQ(st.choice_key, "\r");
}

TEST(ServiceDisplay, JReturnsToTheRouteEntryWithTheStateKept) {
    ConsoleRig rig;
    rig.programme({{"5", "5", "", "", "", "", "", ""},
                   {"7", "7", "out", "back", "Far End", "via Mill", "Depot", "via Bridge"}});
    rig.folder.write("jarat/out.lpx", "Market,a,,,,,,,,\r\nChurch,b,,,,,,,,\r\n");
    rig.folder.write("jarat/back.lpx", "Depot Gate,c,,,,,,,,\r\n");
    rig.model->page_seconds = 1000;
    rig.model->destination_modules = 3;
    ServiceDisplayState st;
    // Browse to 7, choose direction 2, step, then "j": the entry shows 7 again.
    ASSERT_EQ(rig.run("<Up><Enter>2<Up>j", [&] { run_service_display(rig.sys, st); }), RunEnd::WAITING);
    EXPECT_EQ(rig.row(1), cp437("Kérem a viszonylatszámot:") + " 7");
    EXPECT_EQ(st.entry_index, 1);
    EXPECT_EQ(st.direction, 1);
    EXPECT_EQ(st.stop_index, 0);
    EXPECT_EQ(st.stop_count[0], 2);
    EXPECT_EQ(st.destination_line_1, "Depot");

    // A number that is not programmed: free mode keeps the earlier direction.
    ASSERT_EQ(rig.run("<BS>42<Enter>0", [&] { run_service_display(rig.sys, st); }), RunEnd::RETURNED);
    EXPECT_EQ(st.free_mode, 1);
    EXPECT_EQ(st.route_number, "42");
    EXPECT_EQ(st.direction, 1);
    EXPECT_EQ(st.destination_line_1, "Depot");
    EXPECT_TRUE(rig.errors().empty());
}

}  // namespace
}  // namespace signsim

namespace signsim {
namespace {

TEST(ServiceDisplay, ScreenShowsScreenFormsWhileTheSignsGetSignForms) {
    ConsoleRig rig;
    rig.model->alphabet_strings.at({0}) = "?ABC";  // sign
    rig.model->alphabet_strings.at({1}) = "?abc";  // file
    rig.model->alphabet_strings.at({2}) = "?XYZ";  // screen
    rig.model->destination_modules = 6;
    rig.model->page_seconds = 1000;
    rig.programme({{"5"}, {"a1", "b1", "out", "back", "c stop", "b line", "a end", ""}});
    rig.folder.write("jarat/out.lpx", "abc,,,,,,,,,\r\n");
    rig.folder.write("jarat/back.lpx", "cab,,,,,,,,,\r\n");
    ServiceDisplayState st;

    ASSERT_EQ(rig.run("<Up>", [&] { run_service_display(rig.sys, st); }), RunEnd::WAITING);
    EXPECT_EQ(rig.row(1, 26), " X1");
    EXPECT_EQ(st.route_number, "X1");

    // A typed number is compared with the screen form.
    ASSERT_EQ(rig.run("<BS><BS>X1<Enter>", [&] { run_service_display(rig.sys, st = {}); }), RunEnd::WAITING);
    EXPECT_EQ(st.entry_index, 1);
    EXPECT_EQ(st.route_number, "B1");
    EXPECT_EQ(rig.row(1), "1: Z stop");
    EXPECT_EQ(rig.row(2), "2: X end");

    ASSERT_EQ(rig.run("<BS><BS>X1<Enter>1", [&] { run_service_display(rig.sys, st = {}); }), RunEnd::WAITING);
    EXPECT_EQ(st.destination_line_1, "C stop");
    EXPECT_EQ(st.destination_line_2, "B line");
    EXPECT_EQ(rig.row(10), "XYZ");
}

// Glyph g of the 7x7 font is one column wide with a single dot in row g mod 7;
// the sign alphabet holds the capitals and digits.
void simple_font(SignModel& m) {
    m.alphabet_strings.at({0}) = "?ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (std::int64_t font = 0; font < TEXT_FONT_COUNT; ++font)
        for (std::int64_t g = 0; g < GLYPH_COUNT; ++g) m.glyph_widths.at({font, g}) = 1;
    for (std::int64_t g = 0; g < GLYPH_COUNT; ++g) m.font_7x7.at({g, 0, g % 7}) = 1;
}

TEST(ServiceLoop, EachPageRendersItsOwnTextAndPageZeroAFreshCopyOfTheNumber) {
    ConsoleRig rig;
    ServiceDisplayState st = found_service(rig);
    simple_font(*rig.model);
    rig.stop_texts(0, 1, {"CHURCH", "NORTH GATE", "BUS 7"});
    st.route_number = "*007";
    rig.model->page_seconds = 1;
    rig.host.set_time_step(0.5);
    rig.host.idle_poll_limit = 1000;
    std::vector<std::string> mismatches;
    std::size_t pages_checked = 0;
    ASSERT_EQ(rig.run("<Up>", [&] {
        run_service_loop(rig.sys, st, [&](const ServiceDisplayState& s, bool) {
            EXPECT_EQ(s.route_number, "*007");
            if (s.page == 0) {
                EXPECT_EQ(s.sign_route_number, "7");  // the renderer's normal form, on the copy
            } else {
                // What is on the sign is text page - 1 of the current stop.
                const CellTable2 shown = rig.model->interior_frame;
                render_interior_text(rig.sys, s.direction, s.stop_index, s.page - 1);
                bool lit = false;
                for (std::int64_t c = 0; c < INTERIOR_COLUMNS; ++c)
                    for (std::int64_t r = 0; r < INTERIOR_ROWS; ++r) {
                        lit = lit || shown.at({c, r}) != 0;
                        if (shown.at({c, r}) != rig.model->interior_frame.at({c, r}))
                            mismatches.push_back("page " + std::to_string(s.page));
                    }
                EXPECT_TRUE(lit) << s.page;
                ++pages_checked;
            }
            if (s.page == 3) throw StopRun{};
        });
    }),
              RunEnd::STOPPED);
    EXPECT_EQ(pages_checked, 3u);
    EXPECT_TRUE(mismatches.empty());
}

TEST(ServiceLoop, ACutDestinationLineStaysCutUntilTheDestinationIsChosenAgain) {
    ConsoleRig rig;
    ServiceDisplayState st = found_service(rig);
    for (std::int64_t font = 0; font < TEXT_FONT_COUNT; ++font)
        for (std::int64_t g = 0; g < GLYPH_COUNT; ++g) rig.model->glyph_widths.at({font, g}) = 9;
    std::vector<std::string> first_lines;
    LoopRun loop(rig, st);
    ASSERT_EQ(loop.run("<Up><Up>c"), RunEnd::WAITING);
    ASSERT_EQ(loop.passes.size(), 4u);
    const std::string cut = loop.passes[0].destination_line_1;
    EXPECT_LT(cut.size(), std::string("Far End").size());
    EXPECT_EQ(std::string("Far End").rfind(cut, 0), 0u);
    EXPECT_EQ(loop.passes[1].destination_line_1, cut);
    EXPECT_EQ(loop.passes[2].destination_line_1, cut);
    EXPECT_EQ(std::string("Depot").rfind(loop.passes[3].destination_line_1, 0), 0u);
}

}  // namespace
}  // namespace signsim

namespace signsim {
namespace {

TEST(ServiceLoop, ThePageAfterCFollowsTheDirectionShownUntilThen) {
    // The cycle after "c" still looks at the old direction's stop 0.
    struct Case {
        const char* old_first_text;
        const char* new_first_text;
        float page_after;
    };
    for (const Case c : {Case{"Market", "", 1}, Case{"", "Depot Gate", 0}}) {
        SCOPED_TRACE(c.old_first_text);
        ConsoleRig rig;
        ServiceDisplayState st = found_service(rig);
        rig.stop_texts(0, 0, {c.old_first_text});
        rig.stop_texts(1, 0, {c.new_first_text});
        LoopRun loop(rig, st);
        ASSERT_EQ(loop.run("c"), RunEnd::WAITING);
        ASSERT_EQ(loop.passes.size(), 2u);
        EXPECT_EQ(loop.passes[1].direction, 1);
        EXPECT_EQ(loop.passes[1].page, c.page_after);
    }
}

TEST(ServiceLoop, ZeroWipesBothSigns) {
    ConsoleRig rig;
    ServiceDisplayState st = found_service(rig);
    simple_font(*rig.model);
    rig.model->lit_colour = 14;
    rig.model->unlit_colour = 8;
    rig.stop_texts(0, 1, {"CHURCH"});
    auto interior_lit_pixels = [&] {
        int lit = 0;
        for (int c = 0; c < INTERIOR_COLUMNS; ++c)
            for (int r = 0; r < INTERIOR_ROWS; ++r)
                lit += rig.host.pixel(static_cast<int>(interior_dot_x(c)), static_cast<int>(interior_dot_y(r))) == 14;
        return lit;
    };
    int lit_before_wipe = -1;
    ASSERT_EQ(rig.run("<Up>0", [&] {
        run_service_loop(rig.sys, st, [&](const ServiceDisplayState& s, bool) {
            if (s.page == 1) lit_before_wipe = interior_lit_pixels();
        });
    }),
              RunEnd::RETURNED);
    EXPECT_GT(lit_before_wipe, 0);
    EXPECT_EQ(interior_lit_pixels(), 0);
    EXPECT_EQ(rig.host.pixel(static_cast<int>(interior_dot_x(0)), static_cast<int>(interior_dot_y(0))), 8);
}

}  // namespace
}  // namespace signsim
