// The sign model: every table and value shared by the loaders, renderers,
// drawing routines and the console. One instance per run, created empty by
// create_sign_model and passed to every procedure.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "sign/table.h"

namespace signsim {

class Platform;

inline constexpr int EXTERIOR_ROWS = 16;
inline constexpr int EXTERIOR_MAX_COLUMNS = 128;
inline constexpr int ROUTE_NUMBER_COLUMNS = 32;
inline constexpr int MODULE_COLUMNS = 16;
inline constexpr int MIN_DESTINATION_MODULES = 3;
inline constexpr int MAX_DESTINATION_MODULES = 6;
inline constexpr int INTERIOR_COLUMNS = 96;
inline constexpr int INTERIOR_ROWS = 7;
inline constexpr int EXTERIOR_DOT_COUNT = 2048;
inline constexpr int INTERIOR_DOT_COUNT = 672;
inline constexpr int SCAN_ORDER_COUNT = 3;
inline constexpr int GLYPH_COUNT = 71;
inline constexpr int TEXT_FONT_COUNT = 5;
inline constexpr int ALPHABET_TRANSLATION_LENGTH = 37;
inline constexpr int MAX_TEST_FRAMES = 200;
inline constexpr int MAX_PROGRAMME_ENTRIES = 1000;
inline constexpr int PROGRAMME_FIELDS = 8;
inline constexpr int MAX_ROUTE_STOPS = 200;
inline constexpr int STOP_TEXT_FIELDS = 10;
inline constexpr int FAULT_NONE = 0;
inline constexpr int FAULT_STUCK_DARK = 1;
inline constexpr int FAULT_STUCK_LIT = 2;
inline constexpr int SCREEN_WIDTH = 640;
inline constexpr int SCREEN_HEIGHT = 480;
inline constexpr int DOT_PITCH = 5;
inline constexpr int DOT_BOX_SIZE = 4;
inline constexpr int EXTERIOR_TOP = 200;
inline constexpr int EXTERIOR_LEFT_BASE = 240;
inline constexpr int EXTERIOR_LEFT_PER_MODULE = 40;
inline constexpr int INTERIOR_LEFT = 80;
inline constexpr int INTERIOR_TOP = 370;
inline constexpr int WIPE_ORDER_ROWS = 1;

// Text font indexes of glyph_widths and the renderers.
inline constexpr int FONT_4X7 = 0;
inline constexpr int FONT_5X7 = 1;
inline constexpr int FONT_7X7 = 2;
inline constexpr int FONT_7X9 = 3;
inline constexpr int FONT_7X12 = 4;

struct SignModel {
    // Pictures of the two signs, (column, row).
    CellTable2 exterior_frame{{128, 16}};
    CellTable2 interior_frame{{96, 7}};
    // Test pictures, (frame, column, row).
    CellTable3 exterior_test_frames{{200, 128, 16}};
    CellTable3 interior_test_frames{{200, 96, 7}};
    // Lit colour of each exterior dot, and the faults of both signs, (column, row).
    CellTable2 exterior_dot_colours{{128, 16}};
    CellTable2 exterior_fault_mask{{128, 16}};
    CellTable2 interior_fault_mask{{96, 7}};
    // Scan orders, (field, dot number): field 2m is x and 2m + 1 is y of order m.
    CellTable2 exterior_scan_order{{6, 2048}};
    CellTable2 interior_scan_order{{6, 672}};
    // Glyph widths of the text fonts, (font index, glyph).
    CellTable2 glyph_widths{{5, 71}};
    // Glyph bitmaps, (glyph, column, row).
    CellTable3 font_4x7{{71, 6, 7}};
    CellTable3 font_5x7{{71, 6, 7}};
    CellTable3 font_7x7{{71, 8, 7}};
    CellTable3 font_7x9{{71, 8, 12}};
    CellTable3 font_7x12{{71, 8, 14}};
    CellTable3 route_number_font_2{{71, 14, 12}};
    CellTable3 route_number_font_3{{71, 9, 12}};
    CellTable3 route_number_font_4{{71, 7, 12}};
    // Express frame, (column, row).
    CellTable2 express_frame_pattern{{32, 16}};
    // Programme of services, (entry, field).
    TextTable2 programme_entries{{1000, 8}};
    // Stop texts of the current service, (direction, stop, field).
    TextTable3 route_stop_texts{{2, 200, 10}};
    // Sign, file, screen alphabets and a fourth, unused one.
    TextTable1 alphabet_strings{{4}};

    std::int16_t exterior_test_frame_count = 0;
    std::int16_t interior_test_frame_count = 0;
    std::int16_t programme_entry_count = 0;
    std::int16_t unlit_colour = 0;
    std::int16_t lit_colour = 0;
    std::int32_t delay_loop_count = 0;
    std::int16_t page_seconds = 0;
    std::int16_t wipe_order = 0;
    std::int16_t destination_modules = 0;
    std::string menu_key;
};

// Creates the one sign model, every number 0 and every text empty. A failed
// allocation ends the process with the fatal out-of-memory dialog.
std::unique_ptr<SignModel> create_sign_model(Platform& platform);

// The colour a picture dot is drawn in: dark (unlit_colour) when its value is 0
// and it is not stuck lit, or when it is stuck dark; otherwise `lit`.
inline std::int16_t dot_state_colour(std::int16_t value, std::int16_t fault, std::int16_t lit,
                                     std::int16_t unlit) {
    const bool dark = (value == 0 && fault != FAULT_STUCK_LIT) || fault == FAULT_STUCK_DARK;
    return dark ? unlit : lit;
}
// The colour of a dot of a blank sign: lit only when stuck lit.
inline std::int16_t blank_dot_colour(std::int16_t fault, std::int16_t lit, std::int16_t unlit) {
    return dot_state_colour(0, fault, lit, unlit);
}

// Screen x of the left edge of exterior column 0 for `modules` destination modules.
inline long exterior_left(long modules) { return EXTERIOR_LEFT_BASE - EXTERIOR_LEFT_PER_MODULE * modules; }
// Top-left corners of the boxes of exterior dot (c, r) and interior dot (c, r).
inline long exterior_dot_x(long column, long modules) { return DOT_PITCH * column + exterior_left(modules); }
inline long exterior_dot_y(long row) { return EXTERIOR_TOP + DOT_PITCH * row; }
inline long interior_dot_x(long column) { return INTERIOR_LEFT + DOT_PITCH * column; }
inline long interior_dot_y(long row) { return INTERIOR_TOP + DOT_PITCH * row; }

// Fills the 4x4 box whose top-left corner is (x, y).
void fill_dot_box(Platform& platform, long x, long y, long colour);

}  // namespace signsim
