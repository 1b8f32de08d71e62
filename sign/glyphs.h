// Glyphs of the text fonts: measuring a text, cutting it to a width, and
// copying a glyph into a sign's picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "sign/table.h"

namespace signsim {

struct System;
struct SignModel;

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

}  // namespace signsim
