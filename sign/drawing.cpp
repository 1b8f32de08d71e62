#include "sign/drawing.h"

#include "sign/dot_order.h"
#include "sign/system.h"

namespace signsim {

void busy_wait(Platform& platform, std::int64_t passes) {
    platform.pause_started();
    for (std::int64_t pass = 0; pass < passes; ++pass) {
        platform.pause_pass();
        // Keeps the optimiser from merging or removing passes.
        asm volatile("" ::: "memory");
    }
}

namespace {

// The pause after each dot: delay_loop_count + 1 passes.
std::int64_t dot_pause(const SignModel& m) { return std::int64_t{m.delay_loop_count} + 1; }

bool row_order(const SignModel& m) { return m.wipe_order == WIPE_ORDER_ROWS; }

}  // namespace

void draw_exterior_sign(System& sys) {
    Platform& p = sys.platform;
    const SignModel& m = sys.model;
    const std::int64_t pause = dot_pause(m);
    visit_exterior_dots(m.destination_modules, row_order(m), [&](double column, double row, long x, long y) {
        const std::int16_t colour =
            dot_state_colour(m.exterior_frame.get(p, column, row), m.exterior_fault_mask.get(p, column, row),
                             m.exterior_dot_colours.get(p, column, row), m.unlit_colour);
        fill_dot_box(p, x, y, colour);
        busy_wait(p, pause);
    });
}

void draw_interior_sign(System& sys) {
    Platform& p = sys.platform;
    const SignModel& m = sys.model;
    const std::int64_t pause = dot_pause(m);
    visit_interior_dots(row_order(m), [&](double column, double row, long x, long y) {
        const std::int16_t colour =
            dot_state_colour(m.interior_frame.get(p, column, row), m.interior_fault_mask.get(p, column, row),
                             m.lit_colour, m.unlit_colour);
        fill_dot_box(p, x, y, colour);
        busy_wait(p, pause);
    });
}

void draw_blank_signs(System& sys) {
    Platform& p = sys.platform;
    const SignModel& m = sys.model;
    const std::int64_t pause = dot_pause(m);
    const bool rows = row_order(m);
    visit_exterior_dots(m.destination_modules, rows, [&](double column, double row, long x, long y) {
        fill_dot_box(p, x, y,
                     blank_dot_colour(m.exterior_fault_mask.get(p, column, row),
                                      m.exterior_dot_colours.get(p, column, row), m.unlit_colour));
        busy_wait(p, pause);
    });
    visit_interior_dots(rows, [&](double column, double row, long x, long y) {
        fill_dot_box(p, x, y, blank_dot_colour(m.interior_fault_mask.get(p, column, row), m.lit_colour, m.unlit_colour));
        busy_wait(p, pause);
    });
}

}  // namespace signsim
