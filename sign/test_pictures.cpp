#include "sign/test_pictures.h"

#include <string>
#include <vector>

#include "sign/numeric.h"
#include "sign/system.h"

namespace signsim {

namespace {

// Where each sign keeps its pictures and how they are shaped.
struct TestFrameSet {
    CellTable3& frames;
    std::int16_t& count;
    const char* folder;
    int columns;
    int rows;
};

// Reads the list (count, then the names), then every picture it names, one
// cell per read step, row by row. A count above the most pictures a set holds
// is lowered to that; frames from the count on keep what they held.
void load_test_frames(System& sys, const std::string& list_name, const TestFrameSet& set) {
    FieldReader& r = sys.reader;
    Platform& p = sys.platform;

    r.file_open(list_name);
    r.file_input_number(set.count);
    if (set.count > MAX_TEST_FRAMES) set.count = MAX_TEST_FRAMES;
    const int count = set.count;
    std::vector<std::string> names(count > 0 ? static_cast<std::size_t>(count) : 0);
    for (std::string& name : names) r.file_input_string(name);
    r.file_close();

    for (int j = 0; j < count; ++j) {
        r.file_open(std::string(set.folder) + names[static_cast<std::size_t>(j)] + ".lpx");
        for (int row = 0; row < set.rows; ++row) {
            for (int column = 0; column < set.columns; ++column) {
                std::int16_t value = 0;
                r.file_input_number(value);
                set.frames.set(p, value, j, column, row);
            }
        }
        r.file_close();
    }
}

// Where a step's dot lies and what the sign's tables say about it.
struct TestDot {
    std::int16_t x;
    std::int16_t y;
    std::int16_t colour;
};

// Picks the picture, scan order and dot number of step `step` and reads its
// position, picture value, fault and lit colour. `dots` is the sign's dot
// count, `count` its picture count (at least 1).
template <typename CellAt, typename LitOf>
TestDot locate_test_dot(System& sys, std::int32_t step, int dots, int count, const CellTable2& scan_order,
                        const CellTable3& frames, const CellTable2& faults, CellAt cell_at, LitOf lit_of) {
    Platform& p = sys.platform;
    const std::int64_t frame = int_mod(p, static_cast<double>(int_div(p, step, dots)), count);
    const std::int64_t order = int_mod(p, static_cast<double>(int_div(p, step, double(dots) * count)), SCAN_ORDER_COUNT);
    const std::int64_t dot = int_mod(p, step, dots);

    TestDot d{};
    d.x = scan_order.get(p, static_cast<double>(2 * order), static_cast<double>(dot));
    d.y = scan_order.get(p, static_cast<double>(2 * order + 1), static_cast<double>(dot));
    const auto [column, row] = cell_at(d.x, d.y);
    const std::int16_t value = frames.get(p, static_cast<double>(frame), column, row);
    const std::int16_t fault = faults.get(p, column, row);
    const std::int16_t lit = lit_of(column, row);
    d.colour = dot_state_colour(value, fault, lit, sys.model.unlit_colour);
    return d;
}

}  // namespace

void load_exterior_test_frames(System& sys, const std::string& list_name) {
    SignModel& m = sys.model;
    load_test_frames(sys, list_name,
                     {m.exterior_test_frames, m.exterior_test_frame_count, "teszt\\", EXTERIOR_MAX_COLUMNS,
                      EXTERIOR_ROWS});
}

void load_interior_test_frames(System& sys, const std::string& list_name) {
    SignModel& m = sys.model;
    load_test_frames(sys, list_name,
                     {m.interior_test_frames, m.interior_test_frame_count, "teszt\\belso\\", INTERIOR_COLUMNS,
                      INTERIOR_ROWS});
}

// A sign without pictures (a list count below 1) stays as it is during the
// test: there is no picture to cycle through.
void draw_exterior_test_dot(System& sys, std::int32_t step) {
    SignModel& m = sys.model;
    Platform& p = sys.platform;
    if (m.exterior_test_frame_count < 1) return;
    const TestDot d = locate_test_dot(
        sys, step, EXTERIOR_DOT_COUNT, m.exterior_test_frame_count, m.exterior_scan_order, m.exterior_test_frames,
        m.exterior_fault_mask, exterior_cell_at,
        [&](double column, double row) { return m.exterior_dot_colours.get(p, column, row); });
    // Only the offsets of the configured width are drawn.
    const long modules = m.destination_modules;
    if (d.x < 0 || d.x > exterior_last_offset(modules)) return;
    fill_dot_box(p, d.x + exterior_left(modules), d.y, d.colour);
}

void draw_interior_test_dot(System& sys, std::int32_t step) {
    SignModel& m = sys.model;
    if (m.interior_test_frame_count < 1) return;
    const TestDot d = locate_test_dot(
        sys, step, INTERIOR_DOT_COUNT, m.interior_test_frame_count, m.interior_scan_order, m.interior_test_frames,
        m.interior_fault_mask, interior_cell_at, [&](double, double) { return m.lit_colour; });
    fill_dot_box(sys.platform, d.x, d.y, d.colour);
}

}  // namespace signsim
