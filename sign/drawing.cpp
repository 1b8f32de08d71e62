/*
 * Paints the exterior and interior signs dot by dot, visiting the dots through the dot_order
 * visitors in the order that wipe_order selects. Each dot's colour comes from the sign's frame
 * picture, its fault mask and its dot colours; the blank drawings leave out the frame. After each
 * dot the drawings call busy_wait with delay_loop_count + 1 passes, so that pause sets the pace of
 * the drawing. Only the at-once blank drawing skips the pause.
 */
#include "sign/drawing.h"

#include "sign/dot_order.h"
#include "sign/system.h"

namespace signsim {

void busy_wait(Platform& platform, std::int64_t passes) {
    // The platform is told a pause started even when passes is 0 or below and no pass runs.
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

// The order of the drawings: row by row when wipe_order says so, column by
// column for any other value.
DotOrder drawing_order(const SignModel& m) {
    return m.wipe_order == WIPE_ORDER_ROWS ? DotOrder::ROWS : DotOrder::COLUMNS;
}

// Both signs blank, the exterior sign first, each in `order`; after_dot()
// follows every dot.
template <typename AfterDot>
void draw_blank(System& sys, DotOrder order, AfterDot after_dot) {
    Platform& p = sys.platform;
    const SignModel& m = sys.model;
    // The exterior comes first: the interior drawing starts only after every exterior dot and its
    // after_dot have run.
    visit_exterior_dots(m.destination_modules, order, [&](double column, double row, long x, long y) {
        fill_dot_box(p, x, y,
                     blank_dot_colour(m.exterior_fault_mask.get(p, column, row),
                                      m.exterior_dot_colours.get(p, column, row), m.unlit_colour));
        after_dot();
    });
    visit_interior_dots(order, [&](double column, double row, long x, long y) {
        fill_dot_box(p, x, y, blank_dot_colour(m.interior_fault_mask.get(p, column, row), m.lit_colour, m.unlit_colour));
        after_dot();
    });
}

}  // namespace

void draw_exterior_sign(System& sys) {
    Platform& p = sys.platform;
    const SignModel& m = sys.model;
    // Computed once, so every dot of one drawing gets the same pause; for example,
    // delay_loop_count 3 gives 4 passes per dot.
    const std::int64_t pause = dot_pause(m);
    visit_exterior_dots(m.destination_modules, drawing_order(m), [&](double column, double row, long x, long y) {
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
    visit_interior_dots(drawing_order(m), [&](double column, double row, long x, long y) {
        const std::int16_t colour =
            dot_state_colour(m.interior_frame.get(p, column, row), m.interior_fault_mask.get(p, column, row),
                             m.lit_colour, m.unlit_colour);
        fill_dot_box(p, x, y, colour);
        busy_wait(p, pause);
    });
}

void draw_blank_signs(System& sys) {
    const std::int64_t pause = dot_pause(sys.model);
    draw_blank(sys, drawing_order(sys.model), [&] { busy_wait(sys.platform, pause); });
}

void draw_blank_signs_at_once(System& sys, DotOrder order) {
    // An empty after_dot gives the same colours as draw_blank_signs, but the caller picks the
    // order instead of wipe_order.
    draw_blank(sys, order, [] {});
}

}  // namespace signsim
