#include "sign/loader.h"

#include <cmath>
#include <cstdint>
#include <source_location>
#include <string>

#include "sign/dot_order.h"
#include "sign/drawing.h"
#include "sign/numeric.h"
#include "sign/system.h"

namespace signsim {

namespace {

// The calibration count is divided by this to give delay_loop_count.
constexpr double DELAY_DIVISOR = 90;
constexpr double SECONDS_PER_DAY = 86400;
// A random value times this gives the fault draw of one dot, 0-999.
constexpr float FAULT_RATE_SCALE = 1000;

using Where = std::source_location;

// One read step: the next numeric field into one cell of a table. A failed
// read stores 0 in the cell.
void read_cell(System& sys, CellTable2& table, double i, double j, Where where = Where::current()) {
    std::int16_t value = 0;
    sys.reader.file_input_number(value, where);
    table.set(sys.platform, value, i, j, where);
}
void read_cell(System& sys, CellTable3& table, double i, double j, double k, Where where = Where::current()) {
    std::int16_t value = 0;
    sys.reader.file_input_number(value, where);
    table.set(sys.platform, value, i, j, k, where);
}

// One read step: the next text field into one text cell. The read starts from
// the cell's current text, so a read that fails because no file is open leaves
// the cell as it was.
void read_text_cell(System& sys, TextTable1& table, double i, Where where = Where::current()) {
    std::string text = table.get(sys.platform, i, where);
    sys.reader.file_input_string(text, where);
    table.set(sys.platform, text, i, where);
}
void read_text_cell(System& sys, TextTable2& table, double i, double j, Where where = Where::current()) {
    std::string text = table.get(sys.platform, i, j, where);
    sys.reader.file_input_string(text, where);
    table.set(sys.platform, text, i, j, where);
}

// One glyph font: glyphs 0-70, each its rows from the top, each row its
// columns from the left.
void read_font(System& sys, const FontShape& shape) {
    FieldReader& r = sys.reader;
    CellTable3& font = sys.model.*shape.table;
    const auto rows = static_cast<float>(shape.rows);
    const auto columns = static_cast<float>(shape.columns);
    r.file_open(shape.file);
    for (float glyph = 0; glyph < GLYPH_COUNT; glyph += 1) {
        for (float row = 0; row < rows; row += 1) {
            for (float column = 0; column < columns; column += 1) read_cell(sys, font, glyph, column, row);
        }
    }
    r.file_close();
}

// One scan-order table: six blocks (x and y of three orders), each one value
// per dot number.
void read_scan_order(System& sys, CellTable2& table, const char* path, float dots) {
    FieldReader& r = sys.reader;
    r.file_open(path);
    for (float field = 0; field < 2 * SCAN_ORDER_COUNT; field += 1) {
        for (float dot = 0; dot < dots; dot += 1) read_cell(sys, table, field, dot);
    }
    r.file_close();
}

}  // namespace

void load_sign_data(System& sys) {
    calibrate_delay(sys);
    load_after_calibration(sys);
}

void load_after_calibration(System& sys) {
    seed_random_numbers(sys);
    read_express_frame(sys);
    read_alphabets(sys);
    read_glyph_widths(sys);
    read_fonts(sys);
    read_scan_orders(sys);
    const LoadingSettings settings = read_configuration(sys);
    read_programme(sys, settings.programme_name);
    read_colour_map(sys, settings.second_lit_colour);
    draw_blank_at_start(sys);
}

void calibrate_delay(System& sys) {
    Platform& p = sys.platform;
    float calibration_start = p.timer_seconds();
    float calibration_passes = 0;
    for (;;) {
        // Single precision: from 16777216 on, adding 1 changes nothing.
        calibration_passes = static_cast<float>(calibration_passes + 1.0);
        const float now = p.timer_seconds();
        // The time of day falls back to 0 at midnight. A reading below the
        // start means midnight has passed since; it is then measured against
        // the start one day earlier, so a calibration begun in the last second
        // of the day still ends just over a second later.
        const double start = now < calibration_start ? calibration_start - SECONDS_PER_DAY : calibration_start;
        if (now > start + 1.0) break;
        const std::uint64_t suspensions = p.suspensions_served();
        p.checkpoint();
        if (p.suspensions_served() != suspensions) {
            // The step boundary held the program (the Pause key): the time it
            // stood still made no passes, and counting on would leave every
            // dot pause of the run too short. The second starts again.
            calibration_start = p.timer_seconds();
            calibration_passes = 0;
        }
    }
    sys.model.delay_loop_count = store32(calibration_passes / DELAY_DIVISOR);
}

void seed_random_numbers(System& sys) {
    Platform& p = sys.platform;
    p.randomize_seed(p.timer_seconds());
}

void read_express_frame(System& sys) {
    FieldReader& r = sys.reader;
    r.file_open("fontok\\keret.lpx");
    for (float row = 0; row < EXTERIOR_ROWS; row += 1) {
        for (float column = 0; column < ROUTE_NUMBER_COLUMNS; column += 1) {
            read_cell(sys, sys.model.express_frame_pattern, column, row);
        }
    }
    r.file_close();
}

void read_alphabets(System& sys) {
    FieldReader& r = sys.reader;
    r.file_open("fontok\\abc.lpx");
    for (float text = 0; text < 4; text += 1) read_text_cell(sys, sys.model.alphabet_strings, text);
    r.file_close();
}

void read_glyph_widths(System& sys) {
    FieldReader& r = sys.reader;
    r.file_open("fontok\\szeles.lpx");
    for (float font = 0; font < TEXT_FONT_COUNT; font += 1) {
        for (float glyph = 0; glyph < GLYPH_COUNT; glyph += 1) read_cell(sys, sys.model.glyph_widths, font, glyph);
    }
    r.file_close();
}

void read_fonts(System& sys) {
    for (const FontShape& shape : FONT_SHAPES) read_font(sys, shape);
}

void read_scan_orders(System& sys) {
    read_scan_order(sys, sys.model.exterior_scan_order, "koordk.lpx", EXTERIOR_DOT_COUNT);
    read_scan_order(sys, sys.model.interior_scan_order, "koordb.lpx", INTERIOR_DOT_COUNT);
}

LoadingSettings read_configuration(System& sys) {
    FieldReader& r = sys.reader;
    SignModel& m = sys.model;
    LoadingSettings settings;
    float stuck_dark_permille = 0;
    float stuck_lit_permille = 0;
    r.file_open("config.lpx");
    // Each group is one read step: the first field that fails ends it.
    (void)(r.file_input_number(stuck_dark_permille) && r.file_input_number(stuck_lit_permille));
    draw_fault_masks(sys, stuck_dark_permille, stuck_lit_permille);
    (void)(r.file_input_number(m.lit_colour) && r.file_input_number(settings.second_lit_colour) &&
           r.file_input_number(m.unlit_colour) && r.file_input_number(m.page_seconds) &&
           r.file_input_number(m.wipe_order) && r.file_input_number(m.destination_modules) &&
           r.file_input_string(settings.programme_name));
    bound_destination_modules(m);
    r.file_close();
    return settings;
}

void draw_fault_masks(System& sys, float stuck_dark_permille, float stuck_lit_permille) {
    Platform& p = sys.platform;
    SignModel& m = sys.model;
    auto draw = [&](CellTable2& mask, float column, float row) {
        // The product is taken in single precision.
        const float fault_draw = std::floor(p.random_single() * FAULT_RATE_SCALE);
        if (fault_draw < stuck_dark_permille) {
            mask.set(p, FAULT_STUCK_DARK, column, row);
        } else if (fault_draw > 999.0 - stuck_lit_permille) {
            mask.set(p, FAULT_STUCK_LIT, column, row);
        } else {
            mask.set(p, FAULT_NONE, column, row);
        }
    };
    for (float row = 0; row < EXTERIOR_ROWS; row += 1) {
        for (float column = 0; column < EXTERIOR_MAX_COLUMNS; column += 1) draw(m.exterior_fault_mask, column, row);
    }
    for (float row = 0; row < INTERIOR_ROWS; row += 1) {
        for (float column = 0; column < INTERIOR_COLUMNS; column += 1) draw(m.interior_fault_mask, column, row);
    }
}

void bound_destination_modules(SignModel& model) {
    if (model.destination_modules > MAX_DESTINATION_MODULES) model.destination_modules = MAX_DESTINATION_MODULES;
    if (model.destination_modules <= MIN_DESTINATION_MODULES - 1) model.destination_modules = MIN_DESTINATION_MODULES;
}

void read_programme(System& sys, const std::string& programme_name) {
    FieldReader& r = sys.reader;
    SignModel& m = sys.model;
    r.file_open("prog\\" + programme_name + ".lpx");
    float entry = 0;
    for (;;) {
        for (float field = 0; field < PROGRAMME_FIELDS; field += 1) {
            read_text_cell(sys, m.programme_entries, entry, field);
        }
        entry += 1;
        // The end is tested only after a whole record; a test that fails ends
        // the loop as well.
        if (r.file_eof() || entry > MAX_PROGRAMME_ENTRIES - 1) break;
    }
    m.programme_entry_count = store16(entry);
    r.file_close();
}

void read_colour_map(System& sys, float second_lit_colour) {
    FieldReader& r = sys.reader;
    Platform& p = sys.platform;
    SignModel& m = sys.model;
    r.file_open("szin.lpx");
    for (float row = 0; row < EXTERIOR_ROWS; row += 1) {
        for (float column = 0; column < EXTERIOR_MAX_COLUMNS; column += 1) {
            // A failed read leaves 0 here, which picks lit_colour.
            float colour_map_value = 0;
            r.file_input_number(colour_map_value);
            if (colour_map_value == 0) m.exterior_dot_colours.set(p, m.lit_colour, column, row);
            if (colour_map_value == 1) m.exterior_dot_colours.set(p, second_lit_colour, column, row);
        }
    }
    r.file_close();
}

void draw_blank_at_start(System& sys) {
    // The route-number field and the destination area in one run per row.
    draw_blank_signs_at_once(sys, DotOrder::WHOLE_ROWS);
}

}  // namespace signsim
