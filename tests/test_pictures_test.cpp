/*
 * Checks how test pictures are drawn and loaded. TestPlayback fills both scan-order tables so that
 * every scan order maps a dot to a cell known from scan_cell. It then calls draw_exterior_test_dot
 * or draw_interior_test_dot with a step number and reads back, through only_box, the single 4x4
 * box each step leaves on the cleared page. TestLoading writes list files and picture files into
 * the fixture's folder, calls the two loaders, and compares frames, frame counts and the error
 * numbers the dialogs recorded. Both fixtures share m, p, sys, h and folder from SystemOnFolder,
 * and each test sets up its own state before drawing or loading.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/host/headless.h"
#include "sign/model.h"
#include "sign/system.h"
#include "sign/test_pictures.h"
#include "support/fixture.h"

namespace signsim {
namespace {

using testing::TempFolder;

// Three distinct colours, so a box's colour tells which path chose it: UNLIT and LIT become the
// model's colours in SetUp, and EXTERIOR_LIT goes into every exterior dot's own colour.
constexpr std::int16_t UNLIT = 8;
constexpr std::int16_t LIT = 14;
constexpr std::int16_t EXTERIOR_LIT = 12;

enum class Sign { EXTERIOR, INTERIOR };

// One sign cell, compared whole when a test checks where a dot landed.
struct Cell {
    int column;
    int row;
    bool operator==(const Cell&) const = default;
};

// A well-formed scan order for each sign: order 0 row by row, order 1 column
// by column from the bottom, order 2 row by row from the right. Dot 0 of the
// three orders lies in three different cells.
Cell scan_cell(Sign sign, int order, int dot) {
    // The sign's own grid size drives the arithmetic. For example, with 7 rows order 1 sends dot
    // 10 to column 10 / 7 = 1 and row 7 - 1 - 10 % 7 = 3.
    const int columns = sign == Sign::EXTERIOR ? EXTERIOR_MAX_COLUMNS : INTERIOR_COLUMNS;
    const int rows = sign == Sign::EXTERIOR ? EXTERIOR_ROWS : INTERIOR_ROWS;
    switch (order) {
        case 0: return {dot % columns, dot / columns};
        case 1: return {dot / rows, rows - 1 - dot % rows};
        default: return {columns - 1 - dot % columns, dot / columns};
    }
}

// The top-left pixel and colour of a drawn dot; operator<< lets a failed EXPECT_EQ print it.
struct Box {
    int x;
    int y;
    int colour;
    bool operator==(const Box&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << "box at (" << b.x << ", " << b.y << ") colour " << b.colour;
}

// The one 4x4 box drawn on an otherwise empty page, if exactly one was drawn.
std::optional<Box> only_box(const Page& page) {
    // Returns nullopt on an empty page, on two lit pixels of different colours, or on any shape
    // other than 16 pixels spanning exactly 4x4. Together these mean a filled square of one
    // colour.
    const std::vector<std::uint8_t> pixels = page.snapshot();
    int min_x = PAGE_WIDTH, min_y = PAGE_HEIGHT, max_x = -1, max_y = -1, count = 0, colour = -1;
    for (int y = 0; y < PAGE_HEIGHT; ++y) {
        for (int x = 0; x < PAGE_WIDTH; ++x) {
            const int c = pixels[static_cast<std::size_t>(y * PAGE_WIDTH + x)];
            if (c == 0) continue;
            if (colour >= 0 && c != colour) return std::nullopt;
            colour = c;
            ++count;
            min_x = std::min(min_x, x), max_x = std::max(max_x, x);
            min_y = std::min(min_y, y), max_y = std::max(max_y, y);
        }
    }
    if (count != 16 || max_x - min_x != 3 || max_y - min_y != 3) return std::nullopt;
    return Box{min_x, min_y, colour};
}

// Plays pictures on six modules unless a test changes destination_modules. SetUp fills all scan
// orders before any test runs.
class TestPlayback : public ::testing::Test, protected testing::SystemOnFolder {
protected:
    void SetUp() override {
        m.destination_modules = 6;
        m.unlit_colour = UNLIT;
        m.lit_colour = LIT;
        // Rows 2*order and 2*order+1 of a scan table hold a dot's x and y in pixels. The exterior
        // x is DOT_PITCH times the column and does not depend on the module count; only screen_box
        // applies the module count.
        for (int order = 0; order < SCAN_ORDER_COUNT; ++order) {
            for (int dot = 0; dot < EXTERIOR_DOT_COUNT; ++dot) {
                const Cell c = scan_cell(Sign::EXTERIOR, order, dot);
                m.exterior_scan_order.at({2 * order, dot}) = static_cast<std::int16_t>(DOT_PITCH * c.column);
                m.exterior_scan_order.at({2 * order + 1, dot}) = static_cast<std::int16_t>(exterior_dot_y(c.row));
            }
            for (int dot = 0; dot < INTERIOR_DOT_COUNT; ++dot) {
                const Cell c = scan_cell(Sign::INTERIOR, order, dot);
                m.interior_scan_order.at({2 * order, dot}) = static_cast<std::int16_t>(interior_dot_x(c.column));
                m.interior_scan_order.at({2 * order + 1, dot}) = static_cast<std::int16_t>(interior_dot_y(c.row));
            }
        }
        // Every exterior dot gets the same colour, so a lit exterior dot shows EXTERIOR_LIT and
        // never m.lit_colour.
        for (int c = 0; c < EXTERIOR_MAX_COLUMNS; ++c)
            for (int r = 0; r < EXTERIOR_ROWS; ++r) m.exterior_dot_colours.at({c, r}) = EXTERIOR_LIT;
    }

    CellTable3& frames(Sign sign) {
        return sign == Sign::EXTERIOR ? m.exterior_test_frames : m.interior_test_frames;
    }
    void set_count(Sign sign, int count) {
        (sign == Sign::EXTERIOR ? m.exterior_test_frame_count : m.interior_test_frame_count) =
            static_cast<std::int16_t>(count);
    }
    void draw(Sign sign, std::int32_t step) {
        if (sign == Sign::EXTERIOR)
            draw_exterior_test_dot(sys, step);
        else
            draw_interior_test_dot(sys, step);
    }
    // Lights every cell of picture `lit_frame` and darkens every other picture.
    void light_only(Sign sign, int lit_frame) {
        // Runs to the upper bounds, so the spare column and row are set as well.
        CellTable3& f = frames(sign);
        const auto& upper = f.upper_bounds();
        for (int j = 0; j <= upper[0]; ++j)
            for (int c = 0; c <= upper[1]; ++c)
                for (int r = 0; r <= upper[2]; ++r) f.at({j, c, r}) = j == lit_frame ? 1 : 0;
    }
    // The expected box for a cell. Only the exterior position depends on destination_modules.
    Box screen_box(Sign sign, Cell cell, int colour) {
        if (sign == Sign::EXTERIOR)
            return {int(exterior_dot_x(cell.column, m.destination_modules)), int(exterior_dot_y(cell.row)), colour};
        return {int(interior_dot_x(cell.column)), int(interior_dot_y(cell.row)), colour};
    }
};

// For `count` pictures at `step`: the picture, scan order and dot that step should paint.
struct ScheduleCase {
    Sign sign;
    int count;
    std::int32_t step;
    int frame;
    int order;
    int dot;
};

// Worked case: exterior, two pictures, step 2000000000. A scan order lasts 4096 steps, and
// 2000000000 = 488281 * 4096 + 1024. That gives order 488281 % 3 = 1, picture 1024 / 2048 = 0 and
// dot 1024. For the interior, step 4032 + 700 gives order 2, picture 700 / 672 = 1 and dot 28.
TEST_F(TestPlayback, EachStepPaintsOneDotOfThePictureAndOrderItsNumberSelects) {
    const ScheduleCase cases[] = {
        // Exterior, two pictures: 2048 steps per picture, 4096 per scan order.
        {Sign::EXTERIOR, 2, 0, 0, 0, 0},
        {Sign::EXTERIOR, 2, 2047, 0, 0, 2047},
        {Sign::EXTERIOR, 2, 2048, 1, 0, 0},
        {Sign::EXTERIOR, 2, 4096, 0, 1, 0},
        {Sign::EXTERIOR, 2, 6144 + 17, 1, 1, 17},
        {Sign::EXTERIOR, 2, 8192, 0, 2, 0},
        {Sign::EXTERIOR, 2, 12287, 1, 2, 2047},
        {Sign::EXTERIOR, 2, 12288, 0, 0, 0},
        {Sign::EXTERIOR, 2, 2000000000, 0, 1, 1024},
        // One picture: every block of 2048 steps paints it again in the next order.
        {Sign::EXTERIOR, 1, 2048, 0, 1, 0},
        {Sign::EXTERIOR, 1, 4096 + 5, 0, 2, 5},
        {Sign::EXTERIOR, 1, 6144, 0, 0, 0},
        // Interior, three pictures: 672 steps per picture, 2016 per scan order.
        {Sign::INTERIOR, 3, 671, 0, 0, 671},
        {Sign::INTERIOR, 3, 672, 1, 0, 0},
        {Sign::INTERIOR, 3, 1344, 2, 0, 0},
        {Sign::INTERIOR, 3, 2016, 0, 1, 0},
        {Sign::INTERIOR, 3, 4032 + 700, 1, 2, 28},
        {Sign::INTERIOR, 3, 6048, 0, 0, 0},
        {Sign::INTERIOR, 1, 672 * 4 + 3, 0, 1, 3},
    };
    for (const ScheduleCase& k : cases) {
        SCOPED_TRACE(::testing::Message() << (k.sign == Sign::EXTERIOR ? "exterior" : "interior") << " count "
                                        << k.count << " step " << k.step);
        // Both counts are zeroed first, so a count left from the previous case cannot make the
        // other sign draw too.
        set_count(Sign::EXTERIOR, 0);
        set_count(Sign::INTERIOR, 0);
        set_count(k.sign, k.count);
        const Cell cell = scan_cell(k.sign, k.order, k.dot);
        // An exterior dot takes its own colour table entry; an interior dot takes the model's lit
        // colour.
        const int lit = k.sign == Sign::EXTERIOR ? EXTERIOR_LIT : LIT;
        // Only the expected picture, when it alone is lit, lights the dot.
        for (int candidate = 0; candidate < k.count; ++candidate) {
            light_only(k.sign, candidate);
            p.page().clear();
            draw(k.sign, k.step);
            EXPECT_EQ(only_box(p.page()), screen_box(k.sign, cell, candidate == k.frame ? lit : UNLIT))
                << "picture " << candidate << " lit";
        }
    }
    EXPECT_TRUE(h.dialogs.empty());
}

// With three modules, scan x up to 395 is drawn 120 pixels to the right. From 400 on the step
// draws nothing and raises no error, even at x 640.
TEST_F(TestPlayback, ExteriorDotsBeyondTheConfiguredWidthTakeTheirStepWithoutDrawing) {
    m.destination_modules = 3;
    set_count(Sign::EXTERIOR, 1);
    light_only(Sign::EXTERIOR, 0);
    const struct {
        int x;
        std::optional<int> box_x;
    } cases[] = {{0, 120}, {395, 515}, {400, std::nullopt}, {475, std::nullopt}, {635, std::nullopt},
                 {640, std::nullopt}};  // column 128: the spare column, read without error
    for (const auto& k : cases) {
        SCOPED_TRACE(::testing::Message() << "x " << k.x);
        m.exterior_scan_order.at({0, 0}) = static_cast<std::int16_t>(k.x);
        m.exterior_scan_order.at({1, 0}) = 205;
        p.page().clear();
        draw_exterior_test_dot(sys, 0);
        if (k.box_x) {
            EXPECT_EQ(only_box(p.page()), (Box{*k.box_x, 205, EXTERIOR_LIT}));
        } else {
            EXPECT_EQ(only_box(p.page()), std::nullopt);
        }
    }
    // No dialog means even the spare column was read within the tables.
    EXPECT_TRUE(h.dialogs.empty());

    // W = 6: the last column is drawn at the right edge of the page.
    m.destination_modules = 6;
    // With six modules there is no shift, so x 635 lands at the page's right edge.
    m.exterior_scan_order.at({0, 0}) = 635;
    p.page().clear();
    draw_exterior_test_dot(sys, 0);
    EXPECT_EQ(only_box(p.page()), (Box{635, 205, EXTERIOR_LIT}));
}

// Zero is dark and any other value, negative too, is lit. FAULT_STUCK_DARK and FAULT_STUCK_LIT
// override the picture, and the fault value 3 leaves it in charge.
TEST_F(TestPlayback, DotsFollowTheirFaultAndTheirSignsLitColour) {
    set_count(Sign::EXTERIOR, 1);
    set_count(Sign::INTERIOR, 1);
    const struct {
        std::int16_t value;
        std::int16_t fault;
        bool lit;
    } cases[] = {
        {0, FAULT_NONE, false}, {1, FAULT_NONE, true},        {-1, FAULT_NONE, true},
        {7, FAULT_NONE, true},  {1, FAULT_STUCK_DARK, false}, {0, FAULT_STUCK_LIT, true},
        {0, 3, false},          {1, 3, true},
    };
    // Dot 0 of order 0 is cell (0, 0) of both signs; the exterior dot has a
    // colour of its own, taken by its low four bits.
    m.exterior_dot_colours.at({0, 0}) = 16 + 5;
    for (const auto& k : cases) {
        SCOPED_TRACE(::testing::Message() << "value " << k.value << " fault " << k.fault);
        m.exterior_test_frames.at({0, 0, 0}) = k.value;
        m.interior_test_frames.at({0, 0, 0}) = k.value;
        m.exterior_fault_mask.at({0, 0}) = k.fault;
        m.interior_fault_mask.at({0, 0}) = k.fault;
        p.page().clear();
        draw_exterior_test_dot(sys, 0);
        // With six modules, dot (0, 0) is at x 0. The exterior colour 16 + 5 shows as 5.
        EXPECT_EQ(only_box(p.page()), (Box{0, 200, k.lit ? 5 : UNLIT}));
        p.page().clear();
        draw_interior_test_dot(sys, 0);
        EXPECT_EQ(only_box(p.page()), (Box{80, 370, k.lit ? LIT : UNLIT}));
    }
}

// Each out-of-table read records error 9, and the step still finishes.
TEST_F(TestPlayback, AScanEntryOutsideTheTablesRaisesSubscriptErrorsEvenWhenNotDrawn) {
    m.destination_modules = 3;
    set_count(Sign::EXTERIOR, 1);
    set_count(Sign::INTERIOR, 1);
    // Column 129 lies beyond every exterior table; the width test would skip
    // it anyway, but the three reads come first.
    m.exterior_scan_order.at({0, 0}) = 645;
    draw_exterior_test_dot(sys, 0);
    // The three reads happen before the width test skips the column, so all three errors appear
    // and no box is drawn.
    EXPECT_EQ(h.error_numbers(), (std::vector<int>{9, 9, 9}));
    EXPECT_EQ(only_box(p.page()), std::nullopt);

    // The interior has no width test: a row below the tables reads row 0 and
    // the box is drawn at the scan position itself.
    h.dialogs.clear();
    m.interior_test_frames.at({0, 0, 0}) = 1;
    // Scan y 415 puts the row below the interior tables. The out-of-table reads give row 0's lit
    // value, yet the box is drawn at y 415.
    m.interior_scan_order.at({1, 0}) = 370 + 5 * 9;
    draw_interior_test_dot(sys, 0);
    EXPECT_EQ(h.error_numbers(), (std::vector<int>{9, 9}));  // picture and fault; the lit colour is a scalar
    EXPECT_EQ(only_box(p.page()), (Box{80, 415, LIT}));
}

// Zero and negative counts both leave the exterior undrawn for every step tried, while the
// interior still draws.
TEST_F(TestPlayback, ASignWithoutPicturesStaysUntouchedWhileTheOtherPlays) {
    for (int count : {0, -3}) {
        SCOPED_TRACE(::testing::Message() << "exterior count " << count);
        set_count(Sign::EXTERIOR, count);
        set_count(Sign::INTERIOR, 1);
        light_only(Sign::EXTERIOR, 0);
        light_only(Sign::INTERIOR, 0);
        p.page().clear();
        for (std::int32_t step : {0, 1, 2048, 5000}) draw_exterior_test_dot(sys, step);
        EXPECT_EQ(only_box(p.page()), std::nullopt);
        draw_interior_test_dot(sys, 0);
        EXPECT_EQ(only_box(p.page()), (Box{80, 370, LIT}));
    }
    // The reverse case: an interior count of zero stops only the interior.
    set_count(Sign::EXTERIOR, 1);
    set_count(Sign::INTERIOR, 0);
    p.page().clear();
    draw_interior_test_dot(sys, 0);
    EXPECT_EQ(only_box(p.page()), std::nullopt);
    draw_exterior_test_dot(sys, 0);
    EXPECT_EQ(only_box(p.page()), (Box{0, 200, EXTERIOR_LIT}));
    EXPECT_TRUE(h.dialogs.empty());
}

// ---------------------------------------------------------------------------
// Loading

// A picture file: `rows` lines of `columns` numbers, value(column, row) each.
template <typename F>
std::string picture_file(int columns, int rows, F value) {
    // Numbers are comma-separated and each row ends in CR LF, matching the list files.
    std::string text;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (c > 0) text += ',';
            text += std::to_string(value(c, r));
        }
        text += "\r\n";
    }
    return text;
}

// The first line is the count, which may disagree with the number of names that follow.
std::string list_file(int count, const std::vector<std::string>& names) {
    std::string text = std::to_string(count) + "\r\n";
    for (const std::string& n : names) text += n + "\r\n";
    return text;
}

// Adds nothing to SystemOnFolder; each test writes its own files.
class TestLoading : public ::testing::Test, protected testing::SystemOnFolder {};

TEST_F(TestLoading, PicturesAreReadRowByRowIntoTheirFrames) {
    // Exterior names resolve under "teszt/" and interior names under "teszt/belso/", both with
    // ".lpx" appended.
    folder.write("hwteszt.lpx", list_file(2, {"alpha", "beta"}));
    // Each cell holds a distinct value, r * 128 + c + 1, so any misplaced cell shows up; the
    // second picture checks negatives.
    folder.write("teszt/alpha.lpx", picture_file(128, 16, [](int c, int r) { return r * 128 + c + 1; }));
    folder.write("teszt/beta.lpx", picture_file(128, 16, [](int c, int r) { return -(r * 128 + c + 1); }));
    folder.write("hwteszb.lpx", list_file(1, {"inner"}));
    folder.write("teszt/belso/inner.lpx", picture_file(96, 7, [](int c, int r) { return r * 96 + c + 1; }));

    load_exterior_test_frames(sys, "hwteszt.lpx");
    load_interior_test_frames(sys, "hwteszb.lpx");

    EXPECT_TRUE(h.dialogs.empty());
    EXPECT_EQ(m.exterior_test_frame_count, 2);
    EXPECT_EQ(m.interior_test_frame_count, 1);
    int wrong = 0;
    for (int r = 0; r < 16; ++r) {
        for (int c = 0; c < 128; ++c) {
            wrong += m.exterior_test_frames.at({0, c, r}) != r * 128 + c + 1;
            wrong += m.exterior_test_frames.at({1, c, r}) != -(r * 128 + c + 1);
        }
    }
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 96; ++c) wrong += m.interior_test_frames.at({0, c, r}) != r * 96 + c + 1;
    EXPECT_EQ(wrong, 0);
    // The spare column and row, and the frames after the count, are not written.
    EXPECT_EQ(m.exterior_test_frames.at({0, 128, 0}), 0);
    EXPECT_EQ(m.exterior_test_frames.at({0, 0, 16}), 0);
    EXPECT_EQ(m.exterior_test_frames.at({2, 0, 0}), 0);
    EXPECT_EQ(m.interior_test_frames.at({0, 96, 0}), 0);
}

// A count of 250 is cut to 200, so names p200 to p249 are never opened.
TEST_F(TestLoading, ACountAbove200ReadsOnly200NamesAndPictures) {
    // Names 200 and later have no file: reading one would raise an error.
    std::vector<std::string> names;
    for (int j = 0; j < 250; ++j) names.push_back("p" + std::to_string(j));
    folder.write("kepteszb.lpx", list_file(250, names));
    for (int j = 0; j < 200; ++j)
        folder.write("teszt/belso/p" + std::to_string(j) + ".lpx",
                     picture_file(96, 7, [j](int c, int r) { return c == 0 && r == 0 ? j + 1 : 0; }));

    load_interior_test_frames(sys, "kepteszb.lpx");

    EXPECT_TRUE(h.dialogs.empty());
    EXPECT_EQ(m.interior_test_frame_count, 200);
    for (int j = 0; j < 200; ++j) ASSERT_EQ(m.interior_test_frames.at({j, 0, 0}), j + 1) << "frame " << j;
    EXPECT_EQ(m.interior_test_frames.at({200, 0, 0}), 0);
}

// Loading two pictures over five rewrites frames 0 and 1 only, so frames 2 to 4 keep 12, 13 and 14
// while the count becomes 2.
TEST_F(TestLoading, AShorterListLeavesTheLaterFramesOfAnEarlierOne) {
    std::vector<std::string> first, second;
    for (int j = 0; j < 5; ++j) {
        first.push_back("a" + std::to_string(j));
        folder.write("teszt/a" + std::to_string(j) + ".lpx", picture_file(128, 16, [j](int, int) { return 10 + j; }));
    }
    for (int j = 0; j < 2; ++j) {
        second.push_back("b" + std::to_string(j));
        folder.write("teszt/b" + std::to_string(j) + ".lpx", picture_file(128, 16, [j](int, int) { return 20 + j; }));
    }
    folder.write("hwteszt.lpx", list_file(5, first));
    folder.write("hwtesz2.lpx", list_file(2, second));

    load_exterior_test_frames(sys, "hwteszt.lpx");
    load_exterior_test_frames(sys, "hwtesz2.lpx");

    EXPECT_TRUE(h.dialogs.empty());
    EXPECT_EQ(m.exterior_test_frame_count, 2);
    const int expected[] = {20, 21, 12, 13, 14};
    for (int j = 0; j < 5; ++j) {
        EXPECT_EQ(m.exterior_test_frames.at({j, 0, 0}), expected[j]) << "frame " << j;
        EXPECT_EQ(m.exterior_test_frames.at({j, 127, 15}), expected[j]) << "frame " << j;
    }
}

// Count and frame are preset to show the failed load resets the count but writes no frame.
TEST_F(TestLoading, AMissingListGivesCountZeroAndReadsNoPicture) {
    m.exterior_test_frame_count = 5;
    m.exterior_test_frames.at({0, 0, 0}) = 3;
    load_exterior_test_frames(sys, "hwteszt.lpx");
    // The open fails, then the count read fails; nothing more is read.
    EXPECT_EQ(h.error_numbers(), (std::vector<int>{53, 52}));
    EXPECT_EQ(m.exterior_test_frame_count, 0);
    EXPECT_EQ(m.exterior_test_frames.at({0, 0, 0}), 3);
}

// The picture's open records 53, then each of the 96 * 7 = 672 cells records 52 and becomes 0. The
// count still includes the missing picture.
TEST_F(TestLoading, AMissingPictureBecomesAllDarkAfterOneErrorPerCell) {
    folder.write("hwteszb.lpx", list_file(1, {"gone"}));
    folder.write("teszt/belso/other.lpx", "1");
    for (int c = 0; c <= 96; ++c)
        for (int r = 0; r <= 7; ++r) m.interior_test_frames.at({0, c, r}) = 1;

    load_interior_test_frames(sys, "hwteszb.lpx");

    // One open error followed by 672 cell errors.
    std::vector<int> expected(1 + 672, 52);
    expected[0] = 53;
    EXPECT_EQ(h.error_numbers(), expected);
    EXPECT_EQ(m.interior_test_frame_count, 1);
    int lit = 0;
    for (int c = 0; c < 96; ++c)
        for (int r = 0; r < 7; ++r) lit += m.interior_test_frames.at({0, c, r}) != 0;
    EXPECT_EQ(lit, 0);
    EXPECT_EQ(m.interior_test_frames.at({0, 96, 7}), 1);  // the spare cells are not part of a picture
}

TEST_F(TestLoading, AQuotedNameIsUsedWholeAndAShortPictureEndsInZeros) {
    // The quoted name keeps its spaces and its comma, so the file opened is " a, b .lpx".
    folder.write("hwteszt.lpx", "1\r\n\" a, b \"\r\n");
    folder.write("teszt/ a, b .lpx", "5,6,7\r\n");
    // Row 1 is preset to 9, so the zeros after the file's end are proved to be written.
    for (int c = 0; c < 128; ++c) m.exterior_test_frames.at({0, c, 1}) = 9;

    load_exterior_test_frames(sys, "hwteszt.lpx");

    const std::vector<int> numbers = h.error_numbers();
    // After the three numbers, each of the other 2048 - 3 cell reads records 62 and stores 0.
    EXPECT_EQ(numbers, std::vector<int>(2048 - 3, 62));
    EXPECT_EQ(m.exterior_test_frames.at({0, 0, 0}), 5);
    EXPECT_EQ(m.exterior_test_frames.at({0, 1, 0}), 6);
    EXPECT_EQ(m.exterior_test_frames.at({0, 2, 0}), 7);
    EXPECT_EQ(m.exterior_test_frames.at({0, 3, 0}), 0);
    EXPECT_EQ(m.exterior_test_frames.at({0, 50, 1}), 0);
}

}  // namespace
}  // namespace signsim
