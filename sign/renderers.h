// The renderers: they turn route numbers, destinations, stop texts and the
// time of day into the signs' pictures (exterior_frame, interior_frame), and
// the alphabet translation between the file, sign and screen forms of a text.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "sign/table.h"

namespace signsim {

struct System;
struct SignModel;

// File alphabet to sign alphabet, and sign alphabet to screen alphabet. Each
// character is compared with alphabet positions 2..38 in turn, with no early
// exit, so a replaced character may be replaced again at a later position.
std::string translate_to_sign_alphabet(System& sys, const std::string& text);
std::string translate_to_screen_alphabet(System& sys, const std::string& text);

// The glyph (1..70) of a character of the sign alphabet: the last of
// positions 2..71 that holds it, minus one; 0 when none does.
std::int16_t lookup_glyph_number(System& sys, char character);
// The glyph number of every character of a text, in order.
std::vector<std::int16_t> lookup_glyph_numbers(System& sys, const std::string& text);

// Width in columns of a text in text font `font_index`: its glyph widths plus
// one gap between each two neighbours; an empty text measures -1.
float measure_text_width(System& sys, int font_index, std::span<const std::int16_t> glyphs);
float measure_text_width(System& sys, int font_index, const std::string& text);
// The measure of every leading part of a text: entry k is the measure of its
// first k glyphs (entry 0, the empty text, is -1). The measure is a running
// sum in single precision, so each entry is exactly what measuring that part
// alone gives.
std::vector<float> measure_leading_widths(System& sys, int font_index, std::span<const std::int16_t> glyphs);

// A text cut from its end: at least one glyph is dropped (none of an empty
// text), and dropping goes on until the rest measures at most `limit` in font
// `font_index`. `kept` glyphs remain, measuring `width`.
struct CutText {
    std::size_t kept;
    float width;
};
CutText cut_to_width(System& sys, int font_index, std::span<const std::int16_t> glyphs, double limit);

// The glyph bitmaps of text font 0..4 (4x7, 5x7, 7x7, 7x9, 7x12).
const CellTable3& text_font(const SignModel& model, int font_index);

// Copies `columns` columns of glyph `glyph` of `font` into `frame` from column
// `x`, over `rows` rows starting at frame row `first_row`; frame row r takes
// font row r - `font_row_offset`. Cell by cell through the checked tables, so
// a column outside either table reports error 9 for that cell.
void copy_glyph(System& sys, CellTable2& frame, const CellTable3& font, double glyph, double x, double columns,
                double first_row, double rows, double font_row_offset);

// Normalises `route_number` in place and renders it (with the clock) on both signs.
void render_route_number(System& sys, std::string& route_number);
// Renders one or two destination lines; a line that does not fit is shortened in place.
void render_exterior_destination(System& sys, std::string& line_1, std::string& line_2);
// Renders text `field` of stop `stop` of direction `direction` on the interior sign.
void render_interior_text(System& sys, const float& direction, const float& stop, const float& field);

}  // namespace signsim
