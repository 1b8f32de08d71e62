#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <semaphore>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/host/headless.h"
#include "sign/loader.h"
#include "sign/model.h"
#include "sign/system.h"
#include "support/fixture.h"
#include "support/program_thread.h"

namespace signsim {
namespace {

using testing::TempFolder;

// `count` numeric fields, the field at position i holding value(i), sixteen
// to a line.
template <typename Value>
std::string fields(int count, Value value) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += std::to_string(value(i));
        out += (i % 16 == 15 || i == count - 1) ? "\r\n" : ",";
    }
    return out;
}
// Fields numbered 0, 1, 2, ...: each cell then tells which field it came from.
std::string numbered(int count) {
    return fields(count, [](int i) { return i; });
}

// The fixture folder's name of a file that the program names with "\".
std::string folder_name(std::string path) {
    std::ranges::replace(path, '\\', '/');
    return path;
}

// The sixteen start-up files, each a small complete file unless a test
// changes or drops it. Every numeric grid is numbered, with a few surplus
// fields after its last one.
struct StartUpFiles {
    std::string express_frame = numbered(512 + 3);
    std::string alphabets = "\"A,B\", abc ,xyz,q,surplus\r\n";
    std::string glyph_widths = numbered(355 + 3);
    std::vector<std::string> fonts;
    std::string exterior_scan_order = numbered(12288 + 3);
    std::string interior_scan_order = numbered(4032 + 3);
    std::string config = "0,0,14,3.5,8,5,1,6,demo\r\n";
    std::string programme_path = "prog/demo.lpx";
    std::string programme = "12,12,a12,b12,North,,South,Gate\r\n*7,7E,a7,b7,Depot,,Airport,\r\n";
    std::string colour_map = fields(2048, [](int i) { return i % 3; });
    bool with_config = true;

    StartUpFiles() {
        for (const FontShape& f : FONT_SHAPES) fonts.push_back(numbered(71 * f.rows * f.columns + 3));
    }

    void write(const TempFolder& folder) const {
        folder.write("fontok/keret.lpx", express_frame);
        folder.write("fontok/abc.lpx", alphabets);
        folder.write("fontok/szeles.lpx", glyph_widths);
        for (std::size_t i = 0; i < fonts.size(); ++i) folder.write(folder_name(FONT_SHAPES[i].file), fonts[i]);
        folder.write("koordk.lpx", exterior_scan_order);
        folder.write("koordb.lpx", interior_scan_order);
        if (with_config) folder.write("config.lpx", config);
        folder.write(programme_path, programme);
        folder.write("szin.lpx", colour_map);
    }
};

using Loader = testing::SystemOnFolder;

// The error numbers as (number, how many in a row) runs.
std::vector<std::pair<int, int>> runs(const std::vector<int>& numbers) {
    std::vector<std::pair<int, int>> out;
    for (int n : numbers) {
        if (!out.empty() && out.back().first == n) {
            ++out.back().second;
        } else {
            out.emplace_back(n, 1);
        }
    }
    return out;
}

// A clock whose readings stay at 100 until the calibration has made `passes`
// passes; the reading after that (the last of the calibration) is 101.5, and
// every later one a step of 1/18.2 second further.
void clock_for_passes(Headless& h, std::uint64_t passes) {
    h.time_source = [passes, readings = std::uint64_t{0}](double) mutable {
        ++readings;  // reading 1 is the start, reading k + 1 that of pass k
        if (readings <= passes) return 100.0;
        return 101.5 + static_cast<double>(readings - passes - 1) / 18.2;
    };
}

TEST(LoaderCalibration, DividesThePassCountBy90NearestEven) {
    const std::pair<std::uint64_t, std::int32_t> cases[] = {
        {1, 0}, {45, 0}, {46, 1}, {135, 2}, {225, 2}, {315, 4}, {9000, 100},
    };
    for (const auto& [passes, expected] : cases) {
        Loader t;
        clock_for_passes(t.h, passes);
        calibrate_delay(t.sys);
        EXPECT_EQ(t.m.delay_loop_count, expected) << passes << " passes";
        EXPECT_EQ(t.h.time_readings, passes + 1) << passes << " passes";
    }
}

TEST(LoaderCalibration, PassCounterStopsGrowingAtSinglePrecisionLimit) {
    // 17 million passes: the counter stays at 16777216 from there on.
    Loader t;
    clock_for_passes(t.h, 17'000'000);
    calibrate_delay(t.sys);
    EXPECT_EQ(t.m.delay_loop_count, 186414);
}

TEST(LoaderCalibration, EndsAfterJustOverOneSecondAlsoAcrossMidnight) {
    // A clock advancing 1/1820 second per reading: just over one second is
    // about 1820 passes, a count of 20 or 21.
    for (double start : {1000.0, 86399.0, 86399.5, 86399.999, 86400.0}) {
        Loader t;
        t.h.set_time(start);
        t.h.set_time_step(1.0 / 1820);
        calibrate_delay(t.sys);
        EXPECT_GE(t.m.delay_loop_count, 20) << "start " << start;
        EXPECT_LE(t.m.delay_loop_count, 21) << "start " << start;
    }
}

// The program runs the calibration on a thread of its own; another thread
// asks for a suspension at its 600th pass and lifts it once the time of day
// has moved on, later that day or past midnight. The second counted is one in
// which the program ran, the same as a calibration started at the resumption.
TEST(LoaderCalibration, ASuspensionStartsTheSecondAgainWhenTheProgramGoesOn) {
    constexpr double STEP = 1.0 / 1820;  // per reading: just over one second is about 1820 passes
    for (const double resumed_at : {500.0, 50.0}) {
        SCOPED_TRACE(::testing::Message() << "resumed at " << resumed_at);
        Loader unsuspended;
        unsuspended.h.set_time(resumed_at);
        unsuspended.h.set_time_step(STEP);
        calibrate_delay(unsuspended.sys);

        Loader t;
        t.h.set_time(100);
        t.h.set_time_step(STEP);
        std::binary_semaphore at_pass{0};
        std::binary_semaphore suspension_asked{0};
        std::atomic<double> moved_on{-1};
        t.h.time_source = [&, readings = 0](double now) mutable {
            if (++readings == 601) {  // the reading of pass 600
                at_pass.release();
                (void)suspension_asked.try_acquire_for(testing::PATIENCE);
            }
            const double moved = moved_on.exchange(-1);
            return moved < 0 ? now : moved;
        };
        testing::ProgramThread program(t.p, [&] { calibrate_delay(t.sys); });
        ASSERT_TRUE(at_pass.try_acquire_for(testing::PATIENCE));
        t.p.request_suspend();
        suspension_asked.release();
        ASSERT_TRUE(testing::eventually([&] { return t.p.suspensions_served() == 1; }));
        moved_on = resumed_at;
        EXPECT_TRUE(t.p.resume());
        program.join();

        EXPECT_EQ(program.exit_code(), -1);
        EXPECT_EQ(t.m.delay_loop_count, unsuspended.m.delay_loop_count);
        EXPECT_GE(t.m.delay_loop_count, 20);  // not the 600 passes before the suspension
    }
}

TEST(LoaderFaultDraw, RatesPickStuckDarkThenStuckLitFromEachDraw) {
    struct Case {
        float dark;
        float lit;
        int (*fault)(int draw);
    };
    const Case cases[] = {
        {0, 0, [](int) { return FAULT_NONE; }},
        {1000, 0, [](int) { return FAULT_STUCK_DARK; }},
        {0, 1000, [](int) { return FAULT_STUCK_LIT; }},
        {600, 600, [](int d) { return d < 600 ? FAULT_STUCK_DARK : FAULT_STUCK_LIT; }},
        {0.5f, 0, [](int d) { return d == 0 ? FAULT_STUCK_DARK : FAULT_NONE; }},
        {0, 1, [](int d) { return d == 999 ? FAULT_STUCK_LIT : FAULT_NONE; }},
        {-5, -5, [](int) { return FAULT_NONE; }},
        {-1, 1000, [](int) { return FAULT_STUCK_LIT; }},
        {1000, -1, [](int) { return FAULT_STUCK_DARK; }},
    };
    // Draw i is (i mod 1000): exterior dot (c, r) takes draw 128r + c, interior
    // dot (c, r) draw 2048 + 96r + c.
    std::vector<float> values;
    for (int i = 0; i < 2720; ++i) values.push_back(static_cast<float>((i % 1000 + 0.5) / 1000));
    for (const Case& k : cases) {
        Loader t;
        t.h.script_random(values);
        draw_fault_masks(t.sys, k.dark, k.lit);
        EXPECT_EQ(t.h.random_draws, 2720u);
        int wrong = 0;
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 128; ++c) wrong += t.m.exterior_fault_mask.at({c, r}) != k.fault((128 * r + c) % 1000);
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 96; ++c)
                wrong += t.m.interior_fault_mask.at({c, r}) != k.fault((2048 + 96 * r + c) % 1000);
        EXPECT_EQ(wrong, 0) << "rates " << k.dark << ", " << k.lit;
        EXPECT_EQ(t.m.exterior_fault_mask.at({128, 16}), 0);
        EXPECT_TRUE(t.h.dialogs.empty());
    }
}

TEST(LoaderFaultDraw, DrawIsTheFloorOfTheSinglePrecisionProduct) {
    Loader t;
    // Just below 1: the product is below 1000 and the draw is 999.
    t.h.script_random({std::nextafter(1.0f, 0.0f), 0.0f});
    draw_fault_masks(t.sys, 0, 1);
    EXPECT_EQ(t.m.exterior_fault_mask.at({0, 0}), FAULT_STUCK_LIT);
    EXPECT_EQ(t.m.exterior_fault_mask.at({1, 0}), FAULT_NONE);
}

TEST(LoaderConfiguration, DestinationModulesAreBoundedTo3To6) {
    const std::pair<int, int> cases[] = {{7, 6},  {32767, 6}, {2, 3}, {0, 3},     {-5, 3},
                                         {3, 3}, {4, 4},      {5, 5}, {6, 6}, {-32768, 3}};
    for (const auto& [read, expected] : cases) {
        Loader t;
        t.folder.write("config.lpx", "0,0,1,2.5,3,4,5," + std::to_string(read) + ",plan\r\n");
        const LoadingSettings s = read_configuration(t.sys);
        EXPECT_EQ(t.m.destination_modules, expected) << read;
        EXPECT_EQ(t.m.lit_colour, 1);
        EXPECT_EQ(s.second_lit_colour, 2.5f);
        EXPECT_EQ(t.m.unlit_colour, 3);
        EXPECT_EQ(t.m.page_seconds, 4);
        EXPECT_EQ(t.m.wipe_order, 5);
        EXPECT_EQ(s.programme_name, "plan");
        EXPECT_TRUE(t.h.dialogs.empty());
    }
}

TEST(LoaderConfiguration, FaultMasksAreDrawnBetweenTheTwoGroups) {
    Loader t;
    t.folder.write("config.lpx", "1000,0,1,1,1,1,1,4,p\r\n");
    read_configuration(t.sys);
    EXPECT_EQ(t.h.random_draws, 2720u);
    EXPECT_EQ(t.m.exterior_fault_mask.at({127, 15}), FAULT_STUCK_DARK);
    EXPECT_EQ(t.m.interior_fault_mask.at({95, 6}), FAULT_STUCK_DARK);
}

TEST(LoaderConfiguration, AFailedFieldEndsItsGroupAndTheNextGroupReadsOn) {
    // The overflow in group 1 leaves the second rate unread; group 2 then
    // starts at the field the first group did not take.
    Loader t;
    t.folder.write("config.lpx", "1e39,500,14,2,8,5,1,4,demo\r\n");
    const LoadingSettings s = read_configuration(t.sys);
    EXPECT_EQ(t.h.error_numbers(), std::vector<int>{6});
    EXPECT_EQ(t.m.lit_colour, 500);
    EXPECT_EQ(s.second_lit_colour, 14.0f);
    EXPECT_EQ(t.m.unlit_colour, 2);
    EXPECT_EQ(t.m.page_seconds, 8);
    EXPECT_EQ(t.m.wipe_order, 5);
    EXPECT_EQ(t.m.destination_modules, 3);  // 1, bounded
    EXPECT_EQ(s.programme_name, "4");
    // Both rates 0: no faults.
    EXPECT_EQ(t.m.exterior_fault_mask.at({0, 0}), FAULT_NONE);
}

TEST(LoaderConfiguration, AShortFileEndsEachGroupAtItsEnd) {
    Loader t;
    t.folder.write("config.lpx", "0,0,9,2\r\n");
    const LoadingSettings s = read_configuration(t.sys);
    EXPECT_EQ(t.h.error_numbers(), std::vector<int>{62});
    EXPECT_EQ(t.m.lit_colour, 9);
    EXPECT_EQ(s.second_lit_colour, 2.0f);
    EXPECT_EQ(t.m.unlit_colour, 0);
    EXPECT_EQ(t.m.destination_modules, 3);
    EXPECT_EQ(s.programme_name, "");
}

std::string records(int count) {
    std::string out;
    for (int e = 0; e < count; ++e) {
        const std::string n = std::to_string(e);
        out += n + "," + n + ",r" + n + ",s" + n + ",d" + n + ",,e" + n + ",f" + n + "\r\n";
    }
    return out;
}

TEST(LoaderProgramme, ReadsWholeRecordsUntilTheEndOfTheFile) {
    struct Case {
        const char* what;
        std::string bytes;
        int count;
        std::vector<int> errors;
    };
    const std::string three = records(3);
    const std::string three_bare = three.substr(0, three.size() - 2);
    const Case cases[] = {
        {"one line end after the last record", three, 3, {}},
        {"no line end after the last record", three_bare, 3, {}},
        {"line end and end-of-file byte", three + "\x1a", 3, {}},
        {"a blank line after the last record", three + "\r\n", 4, std::vector<int>(7, 62)},
        {"an empty file", "", 1, std::vector<int>(8, 62)},
        {"a file ending inside a record", "1,2,3", 1, std::vector<int>(5, 62)},
    };
    for (const Case& k : cases) {
        Loader t;
        t.folder.write("prog/plan.lpx", k.bytes);
        read_programme(t.sys, "plan");
        EXPECT_EQ(t.m.programme_entry_count, k.count) << k.what;
        EXPECT_EQ(t.h.error_numbers(), k.errors) << k.what;
        for (int f = 0; f < 8; ++f) EXPECT_EQ(t.m.programme_entries.at({k.count, f}), "") << k.what;
    }
}

TEST(LoaderProgramme, RecordFieldsGoToTheirCells) {
    Loader t;
    t.folder.write("prog/plan.lpx", records(3));
    read_programme(t.sys, "plan");
    const std::vector<std::string> expected = {"2", "2", "r2", "s2", "d2", "", "e2", "f2"};
    for (int f = 0; f < 8; ++f) EXPECT_EQ(t.m.programme_entries.at({2, f}), expected[f]) << f;
    EXPECT_EQ(t.m.programme_entries.at({2, 8}), "");
}

TEST(LoaderProgramme, StopsAfter1000Records) {
    Loader t;
    t.folder.write("prog/plan.lpx", records(1200));
    read_programme(t.sys, "plan");
    EXPECT_EQ(t.m.programme_entry_count, 1000);
    EXPECT_EQ(t.m.programme_entries.at({999, 2}), "r999");
    EXPECT_EQ(t.m.programme_entries.at({1000, 0}), "");
    EXPECT_TRUE(t.h.dialogs.empty());
}

// A medium that fails part way: the record being read loses the rest of its
// texts, one dialog for each, and the loop ends with it.
TEST(LoaderProgramme, AFailingMediumEndsTheLoopWithTheRecordItFailedIn) {
    // The byte `offset` bytes into record `record`.
    const auto at = [](int record, std::size_t offset) { return records(record).size() + offset; };
    struct Case {
        const char* what;
        std::uint64_t fail_from;
        int error;
        std::vector<int> errors;
        int count;
        std::vector<std::string> last_entry;
    };
    const Case cases[] = {
        // Reported by the open, then by each read of the first record.
        {"the first byte", 0, 75, std::vector<int>(9, 75), 1, std::vector<std::string>(8, "")},
        {"the first text of record 2", at(2, 1), 70, std::vector<int>(8, 70), 3, std::vector<std::string>(8, "")},
        {"the fourth text of record 2", at(2, 7), 75, std::vector<int>(5, 75), 3,
         {"2", "2", "r2", "", "", "", "", ""}},
        // The byte after a line end is looked at by the last text before it.
        {"the look past the line end of record 1", at(2, 0), 75, {75}, 2, {"1", "1", "r1", "s1", "d1", "", "e1", ""}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Loader t;
        t.folder.write("prog/plan.lpx", records(30));
        t.p.files().set_medium_faults({.fail_from = k.fail_from, .error = k.error});
        read_programme(t.sys, "plan");
        EXPECT_EQ(t.h.error_numbers(), k.errors);
        EXPECT_EQ(t.m.programme_entry_count, k.count);
        for (int f = 0; f < 8; ++f) EXPECT_EQ(t.m.programme_entries.at({k.count - 1, f}), k.last_entry[f]) << f;
        if (k.count > 1) {
            EXPECT_EQ(t.m.programme_entries.at({0, 7}), "f0");
        }
        EXPECT_FALSE(t.sys.reader.is_open());
    }
}

TEST(LoaderProgramme, AMissingFileGivesOneEntryAndEndsOnTheFailedEndTest) {
    Loader t;
    t.folder.write("prog/other.lpx", records(1));
    t.m.programme_entries.at({0, 0}) = "kept";  // a read without a file leaves a text as it was
    read_programme(t.sys, "plan");
    std::vector<int> expected(10, 52);
    expected[0] = 53;
    EXPECT_EQ(t.h.error_numbers(), expected);
    EXPECT_EQ(t.m.programme_entry_count, 1);
    EXPECT_EQ(t.m.programme_entries.at({0, 0}), "kept");
    EXPECT_EQ(t.m.programme_entries.at({0, 1}), "");
}

TEST(LoaderColourMap, OnlyExactlyZeroAndOneSetAColour) {
    // Field i of the map is the dot (i mod 128, i div 128).
    for (const auto& [second, rounded] : {std::pair{2.5f, 2}, std::pair{3.5f, 4}, std::pair{7.0f, 7}}) {
        Loader t;
        t.m.lit_colour = 14;
        t.folder.write("szin.lpx", "0,1,2,-1,0.5,1.25,0.0,1e0\r\n" + fields(2040, [](int i) { return i == 120 ? 1 : 9; }));
        read_colour_map(t.sys, second);
        const std::vector<int> expected = {14, rounded, 0, 0, 0, 0, 14, rounded};
        for (int c = 0; c < 8; ++c) EXPECT_EQ(t.m.exterior_dot_colours.at({c, 0}), expected[c]) << c;
        EXPECT_EQ(t.m.exterior_dot_colours.at({0, 1}), rounded);  // field 128
        EXPECT_EQ(t.m.exterior_dot_colours.at({127, 15}), 0);
        EXPECT_TRUE(t.h.dialogs.empty());
    }
}

TEST(LoaderColourMap, MissingOrShortMapLeavesLitColour) {
    {
        Loader t;
        t.m.lit_colour = 12;
        read_colour_map(t.sys, 4);
        std::vector<int> expected(2049, 52);
        expected[0] = 53;
        EXPECT_EQ(t.h.error_numbers(), expected);
        int other = 0;
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 128; ++c) other += t.m.exterior_dot_colours.at({c, r}) != 12;
        EXPECT_EQ(other, 0);
    }
    {
        Loader t;
        t.m.lit_colour = 12;
        t.folder.write("szin.lpx", "1,1,1\r\n");
        read_colour_map(t.sys, 4);
        EXPECT_EQ(t.h.error_numbers(), std::vector<int>(2045, 62));
        EXPECT_EQ(t.m.exterior_dot_colours.at({2, 0}), 4);
        EXPECT_EQ(t.m.exterior_dot_colours.at({3, 0}), 12);
        EXPECT_EQ(t.m.exterior_dot_colours.at({127, 15}), 12);
    }
}

TEST(LoaderBlankDrawing, LightsOnlyStuckLitDotsAcrossTheConfiguredWidth) {
    for (const auto& [modules, left, right] : {std::tuple{3, 120, 518}, std::tuple{6, 0, 638}}) {
        Loader t;
        t.m.destination_modules = static_cast<std::int16_t>(modules);
        t.m.unlit_colour = 8;
        t.m.lit_colour = 10;
        t.m.wipe_order = 0;  // the blank drawing at start-up is row by row whatever this says
        const int last = 32 + 16 * modules - 1;
        t.m.exterior_fault_mask.at({0, 0}) = FAULT_STUCK_LIT;
        t.m.exterior_dot_colours.at({0, 0}) = 17;
        t.m.exterior_fault_mask.at({last, 15}) = FAULT_STUCK_LIT;
        t.m.exterior_dot_colours.at({last, 15}) = 3;
        t.m.exterior_fault_mask.at({1, 0}) = FAULT_STUCK_DARK;
        t.m.exterior_dot_colours.at({1, 0}) = 3;
        t.m.exterior_dot_colours.at({2, 0}) = 3;  // normal dot: unlit
        t.m.interior_fault_mask.at({95, 6}) = FAULT_STUCK_LIT;
        t.m.exterior_frame.at({3, 0}) = 1;  // the pictures are not read
        t.m.interior_frame.at({0, 0}) = 1;
        draw_blank_at_start(t.sys);

        EXPECT_EQ(t.h.pixel(left, 200), 1) << modules;
        EXPECT_EQ(t.h.pixel(left + 3, 203), 1);
        EXPECT_EQ(t.h.pixel(left + 4, 200), 0);  // the gap is not drawn
        EXPECT_EQ(t.h.pixel(left + 5, 200), 8);  // stuck dark
        EXPECT_EQ(t.h.pixel(left + 10, 200), 8);
        EXPECT_EQ(t.h.pixel(left + 15, 200), 8);
        EXPECT_EQ(t.h.pixel(right, 278), 3);
        EXPECT_EQ(t.h.pixel(right - 3, 275), 3);
        EXPECT_EQ(t.h.pixel(right - 5, 275), 8);
        if (left > 0) {
            EXPECT_EQ(t.h.pixel(left - 2, 200), 0);
        }
        if (right < 639) {
            EXPECT_EQ(t.h.pixel(right + 2, 278), 0);
        }
        EXPECT_EQ(t.h.pixel(80, 370), 8);
        EXPECT_EQ(t.h.pixel(558, 403), 10);
        EXPECT_EQ(t.h.pixel(555, 400), 10);
        EXPECT_EQ(t.p.pause_passes, 0u);
        EXPECT_TRUE(t.h.dialogs.empty());
    }
}

TEST(LoadSignData, FillsEveryTableFromTheStartUpFiles) {
    Loader t;
    StartUpFiles files;
    files.write(t.folder);
    // The calibration sees 270 passes; the seed is the reading after it.
    clock_for_passes(t.h, 270);
    load_sign_data(t.sys);
    EXPECT_TRUE(t.h.dialogs.empty());
    EXPECT_EQ(t.m.delay_loop_count, 3);
    ASSERT_TRUE(t.h.last_seed.has_value());
    EXPECT_FLOAT_EQ(*t.h.last_seed, static_cast<float>(101.5 + 1 / 18.2));

    int wrong = 0;
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 32; ++c) wrong += t.m.express_frame_pattern.at({c, r}) != 32 * r + c;
    EXPECT_EQ(wrong, 0) << "express frame";
    for (int f = 0; f < 5; ++f)
        for (int g = 0; g < 71; ++g) wrong += t.m.glyph_widths.at({f, g}) != 71 * f + g;
    EXPECT_EQ(wrong, 0) << "glyph widths";
    for (const FontShape& font : FONT_SHAPES) {
        const CellTable3& table = t.m.*font.table;
        for (int g = 0; g < 71; ++g)
            for (int r = 0; r < font.rows; ++r)
                for (int c = 0; c < font.columns; ++c)
                    wrong += table.at({g, c, r}) != (g * font.rows + r) * font.columns + c;
        EXPECT_EQ(wrong, 0) << font.file;
        EXPECT_EQ(table.at({71, 0, 0}), 0) << font.file;
        EXPECT_EQ(table.at({0, font.columns, 0}), 0) << font.file;
    }
    for (int i = 0; i < 6; ++i)
        for (int d = 0; d < 2048; ++d) wrong += t.m.exterior_scan_order.at({i, d}) != 2048 * i + d;
    for (int i = 0; i < 6; ++i)
        for (int d = 0; d < 672; ++d) wrong += t.m.interior_scan_order.at({i, d}) != 672 * i + d;
    EXPECT_EQ(wrong, 0) << "scan orders";
    EXPECT_EQ(t.m.exterior_scan_order.at({6, 0}), 0);
    EXPECT_EQ(t.m.glyph_widths.at({5, 0}), 0);

    EXPECT_EQ(t.m.alphabet_strings.at({0}), "A,B");
    EXPECT_EQ(t.m.alphabet_strings.at({1}), "abc");
    EXPECT_EQ(t.m.alphabet_strings.at({2}), "xyz");
    EXPECT_EQ(t.m.alphabet_strings.at({3}), "q");
    EXPECT_EQ(t.m.alphabet_strings.at({4}), "");

    EXPECT_EQ(t.m.lit_colour, 14);
    EXPECT_EQ(t.m.unlit_colour, 8);
    EXPECT_EQ(t.m.page_seconds, 5);
    EXPECT_EQ(t.m.wipe_order, 1);
    EXPECT_EQ(t.m.destination_modules, 6);
    EXPECT_EQ(t.h.random_draws, 2720u);

    EXPECT_EQ(t.m.programme_entry_count, 2);
    EXPECT_EQ(t.m.programme_entries.at({0, 7}), "Gate");
    EXPECT_EQ(t.m.programme_entries.at({1, 0}), "*7");
    EXPECT_EQ(t.m.programme_entries.at({1, 7}), "");

    // Colour map fields 0, 1, 2, 0, ...: lit_colour, second_lit_colour 3.5 -> 4, unchanged.
    EXPECT_EQ(t.m.exterior_dot_colours.at({0, 0}), 14);
    EXPECT_EQ(t.m.exterior_dot_colours.at({1, 0}), 4);
    EXPECT_EQ(t.m.exterior_dot_colours.at({2, 0}), 0);

    // No faults: both signs blank in unlit_colour, across the six modules.
    EXPECT_EQ(t.h.pixel(0, 200), 8);
    EXPECT_EQ(t.h.pixel(638, 278), 8);
    EXPECT_EQ(t.h.pixel(558, 403), 8);
    EXPECT_EQ(t.p.pause_passes, 0u);
}

TEST(LoadSignData, MissingConfigurationGivesDefaultsAndTheBareProgrammePath) {
    Loader t;
    StartUpFiles files;
    files.with_config = false;
    files.programme_path = "prog/.lpx";
    files.write(t.folder);
    t.h.script_random(std::vector<float>(2720, 0.0f));  // draws of 0 would be stuck dark at any positive rate
    clock_for_passes(t.h, 90);
    load_sign_data(t.sys);
    EXPECT_EQ(t.h.error_numbers(), (std::vector<int>{53, 52, 52}));
    EXPECT_EQ(t.m.destination_modules, 3);
    EXPECT_EQ(t.m.lit_colour, 0);
    EXPECT_EQ(t.m.unlit_colour, 0);
    EXPECT_EQ(t.m.page_seconds, 0);
    EXPECT_EQ(t.m.wipe_order, 0);
    EXPECT_EQ(t.m.exterior_fault_mask.at({0, 0}), FAULT_NONE);
    EXPECT_EQ(t.m.programme_entry_count, 2);
    EXPECT_EQ(t.m.programme_entries.at({0, 4}), "North");
}

TEST(LoadSignData, AnEmptyFolderReportsEveryReadOfEveryFileInOrder) {
    Loader t;
    clock_for_passes(t.h, 90);
    load_sign_data(t.sys);
    // No folder "fontok": its files give 76 "Path not found".
    const std::vector<std::pair<int, int>> expected = {
        {76, 1}, {52, 512},   {76, 1}, {52, 4},    {76, 1}, {52, 355},   // frame, alphabets, widths
        {76, 1}, {52, 2982},  {76, 1}, {52, 2982}, {76, 1}, {52, 3976},  // 4x7, 5x7, 7x7
        {76, 1}, {52, 6816},  {76, 1}, {52, 7952},                       // 7x9, 7x12
        {76, 1}, {52, 11928}, {76, 1}, {52, 7668}, {76, 1}, {52, 5964},  // szam2, szam3, szam4
        {53, 1}, {52, 12288}, {53, 1}, {52, 4032},                       // scan orders
        {53, 1}, {52, 2},                                                // configuration, one per group
        {76, 1}, {52, 9},                                                // "prog\.lpx": 8 reads, end test
        {53, 1}, {52, 2048},                                             // colour map
    };
    EXPECT_EQ(runs(t.h.error_numbers()), expected);
    EXPECT_EQ(t.m.destination_modules, 3);
    EXPECT_EQ(t.m.programme_entry_count, 1);
    EXPECT_EQ(t.h.random_draws, 2720u);
    EXPECT_FALSE(t.sys.reader.is_open());
}

}  // namespace
}  // namespace signsim
