// The sign model: every table and value shared by the loaders, renderers,
// drawing routines and the console. One instance per run, created empty by
// create_sign_model and passed to every procedure.
#pragma once

#include <array>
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
inline constexpr int DOT_PITCH = 5;
inline constexpr int DOT_BOX_SIZE = 4;
inline constexpr int EXTERIOR_TOP = 200;
inline constexpr int EXTERIOR_LEFT_BASE = 240;
inline constexpr int EXTERIOR_LEFT_PER_MODULE = 40;
inline constexpr int INTERIOR_LEFT = 80;
inline constexpr int INTERIOR_TOP = 370;
inline constexpr int WIPE_ORDER_ROWS = 1;

// The eight glyph fonts, numbered as in FONT_SHAPES: the text fonts by their
// text font index (of glyph_widths and the renderers), then the route-number
// fonts for numbers of 1-2, 3 and 4 characters.
inline constexpr int FONT_4X7 = 0;
inline constexpr int FONT_5X7 = 1;
inline constexpr int FONT_7X7 = 2;
inline constexpr int FONT_7X9 = 3;
inline constexpr int FONT_7X12 = 4;
inline constexpr int ROUTE_NUMBER_FONT_2 = 5;
inline constexpr int ROUTE_NUMBER_FONT_3 = 6;
inline constexpr int ROUTE_NUMBER_FONT_4 = 7;
inline constexpr int GLYPH_FONT_COUNT = 8;

// The fields of a programme entry (the second index of programme_entries): the
// route number as the operator types it, the number for the signs, then each
// direction's route file and its two destination lines.
inline constexpr int PROGRAMME_TYPED_NUMBER = 0;
inline constexpr int PROGRAMME_SIGN_NUMBER = 1;
struct ProgrammeDirectionFields {
    int route_file;
    int destination_line_1;
    int destination_line_2;
};
// By direction index: 0 for direction 1, 1 for direction 2.
inline constexpr std::array<ProgrammeDirectionFields, 2> PROGRAMME_DIRECTION_FIELDS{{{2, 4, 5}, {3, 6, 7}}};

struct SignModel;

// The table of one glyph font, sized by its row of FONT_SHAPES.
CellTable3 glyph_font_table(CellTable3 SignModel::*font);

struct SignModel {
    // Pictures of the two signs, (column, row).
    CellTable2 exterior_frame{{EXTERIOR_MAX_COLUMNS, EXTERIOR_ROWS}};
    CellTable2 interior_frame{{INTERIOR_COLUMNS, INTERIOR_ROWS}};
    // Test pictures, (frame, column, row).
    CellTable3 exterior_test_frames{{MAX_TEST_FRAMES, EXTERIOR_MAX_COLUMNS, EXTERIOR_ROWS}};
    CellTable3 interior_test_frames{{MAX_TEST_FRAMES, INTERIOR_COLUMNS, INTERIOR_ROWS}};
    // Lit colour of each exterior dot, and the faults of both signs, (column, row).
    CellTable2 exterior_dot_colours{{EXTERIOR_MAX_COLUMNS, EXTERIOR_ROWS}};
    CellTable2 exterior_fault_mask{{EXTERIOR_MAX_COLUMNS, EXTERIOR_ROWS}};
    CellTable2 interior_fault_mask{{INTERIOR_COLUMNS, INTERIOR_ROWS}};
    // Scan orders, (field, dot number): field 2m is x and 2m + 1 is y of order m.
    CellTable2 exterior_scan_order{{2 * SCAN_ORDER_COUNT, EXTERIOR_DOT_COUNT}};
    CellTable2 interior_scan_order{{2 * SCAN_ORDER_COUNT, INTERIOR_DOT_COUNT}};
    // Glyph widths of the text fonts, (font index, glyph).
    CellTable2 glyph_widths{{TEXT_FONT_COUNT, GLYPH_COUNT}};
    // Glyph bitmaps, (glyph, column, row).
    CellTable3 font_4x7 = glyph_font_table(&SignModel::font_4x7);
    CellTable3 font_5x7 = glyph_font_table(&SignModel::font_5x7);
    CellTable3 font_7x7 = glyph_font_table(&SignModel::font_7x7);
    CellTable3 font_7x9 = glyph_font_table(&SignModel::font_7x9);
    CellTable3 font_7x12 = glyph_font_table(&SignModel::font_7x12);
    CellTable3 route_number_font_2 = glyph_font_table(&SignModel::route_number_font_2);
    CellTable3 route_number_font_3 = glyph_font_table(&SignModel::route_number_font_3);
    CellTable3 route_number_font_4 = glyph_font_table(&SignModel::route_number_font_4);
    // Express frame, (column, row).
    CellTable2 express_frame_pattern{{ROUTE_NUMBER_COLUMNS, EXTERIOR_ROWS}};
    // Programme of services, (entry, field).
    TextTable2 programme_entries{{MAX_PROGRAMME_ENTRIES, PROGRAMME_FIELDS}};
    // Stop texts of the current service, (direction, stop, field).
    TextTable3 route_stop_texts{{2, MAX_ROUTE_STOPS, STOP_TEXT_FIELDS}};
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

// The shape of a glyph font: the file it is loaded from, its rows and columns
// per glyph, and its table in the model (indexed (glyph, column, row), with
// one spare position in each dimension).
struct FontShape {
    const char* file;
    int rows;
    int columns;
    CellTable3 SignModel::*table;
};
// The eight glyph fonts in the order they are loaded, numbered FONT_4X7 ...
// ROUTE_NUMBER_FONT_4. The files of font_7x9 and font_7x12 hold 12 and 14
// rows per glyph.
inline constexpr std::array<FontShape, GLYPH_FONT_COUNT> FONT_SHAPES{{
    {"fontok\\4x7.lpx", 7, 6, &SignModel::font_4x7},
    {"fontok\\5x7.lpx", 7, 6, &SignModel::font_5x7},
    {"fontok\\7x7.lpx", 7, 8, &SignModel::font_7x7},
    {"fontok\\7x9.lpx", 12, 8, &SignModel::font_7x9},
    {"fontok\\7x12.lpx", 14, 8, &SignModel::font_7x12},
    {"fontok\\szam2.lpx", 12, 14, &SignModel::route_number_font_2},
    {"fontok\\szam3.lpx", 12, 9, &SignModel::route_number_font_3},
    {"fontok\\szam4.lpx", 12, 7, &SignModel::route_number_font_4},
}};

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

// Columns of the exterior sign drawn with `modules` destination modules: the
// route-number field and the destination area.
inline long exterior_columns(long modules) { return ROUTE_NUMBER_COLUMNS + MODULE_COLUMNS * modules; }
// Positions on the exterior sign are offsets x from its left edge (5 ×
// column); the offset of its last drawn column (80 × modules + 155).
inline long exterior_last_offset(long modules) { return DOT_PITCH * (exterior_columns(modules) - 1); }
// Screen x of the left edge of exterior column 0 for `modules` destination modules.
inline long exterior_left(long modules) { return EXTERIOR_LEFT_BASE - EXTERIOR_LEFT_PER_MODULE * modules; }
// Top-left corners of the boxes of exterior dot (c, r) and interior dot (c, r).
inline long exterior_dot_x(long column, long modules) { return DOT_PITCH * column + exterior_left(modules); }
inline long exterior_dot_y(long row) { return EXTERIOR_TOP + DOT_PITCH * row; }
inline long interior_dot_x(long column) { return INTERIOR_LEFT + DOT_PITCH * column; }
inline long interior_dot_y(long row) { return INTERIOR_TOP + DOT_PITCH * row; }

// The table indexes of the dot at a position, as exact quotients (the tables
// round them): an exterior position is (offset x, screen y), an interior one
// (screen x, screen y).
struct CellIndexes {
    double column;
    double row;
};
inline CellIndexes exterior_cell_at(double x, double y) { return {x / DOT_PITCH, (y - EXTERIOR_TOP) / DOT_PITCH}; }
inline CellIndexes interior_cell_at(double x, double y) {
    return {(x - INTERIOR_LEFT) / DOT_PITCH, (y - INTERIOR_TOP) / DOT_PITCH};
}

// Fills the 4x4 box whose top-left corner is (x, y).
void fill_dot_box(Platform& platform, long x, long y, long colour);

}  // namespace signsim
