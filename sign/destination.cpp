// The exterior destination: one or two lines in the largest text font that
// fits the destination area, centred; a line too wide even in font_4x7 is cut
// from its end in the caller's text.
#include "sign/destination.h"

#include <string_view>

#include "sign/alphabet.h"
#include "sign/glyphs.h"
#include "sign/system.h"

namespace signsim {

namespace {

// A line 1 ending in one of these, or a line 2 opening with "(", lets the two
// lines keep fonts of their own.
constexpr std::string_view BREAK_ENDINGS = "-,> /";
constexpr char BREAK_OPENING = '(';
constexpr int SECOND_LINE_FIRST_ROW = 8;
constexpr int LINE_ROWS = 7;

struct Line {
    std::string& text;
    std::vector<std::int16_t> glyphs;
    int font = FONT_4X7;
    float width = -1;
};

float measure(System& sys, const Line& line, int font) { return measure_text_width(sys, font, line.glyphs); }

// Removes characters from the end, at least one, until the line measures at
// most `area` columns in font_4x7; that becomes the line's width.
void cut(System& sys, Line& line, double area) {
    const CutText rest = cut_to_width(sys, FONT_4X7, line.glyphs, area);
    line.text.resize(rest.kept);
    line.glyphs.resize(rest.kept);
    line.width = rest.width;
}

// Takes the first of fonts `largest`, `largest` - 1, ... 0 in which the line
// measures at most `area`; font 0 whatever its width.
void choose_font(System& sys, Line& line, int largest, double area) {
    for (int f = largest; f >= FONT_4X7; --f) {
        line.font = f;
        line.width = measure(sys, line, f);
        if (static_cast<double>(line.width) <= area) return;
    }
}

bool is_break(const Line& line_1, const Line& line_2) {
    const bool ending = !line_1.text.empty() && BREAK_ENDINGS.find(line_1.text.back()) != std::string_view::npos;
    const bool opening = !line_2.text.empty() && line_2.text.front() == BREAK_OPENING;
    return ending || opening;
}

// Draws the line centred in the destination area, in sign rows from
// `first_row` for `rows` rows, taken from the font's rows from `font_row`.
void place(System& sys, const Line& line, double area, double first_row, double rows, double font_row) {
    Platform& p = sys.platform;
    SignModel& m = sys.model;
    const CellTable3& font = text_font(m, line.font);
    auto x = static_cast<float>(ROUTE_NUMBER_COLUMNS + int_div(p, area - static_cast<double>(line.width), 2));
    for (std::int16_t g : line.glyphs) {
        p.checkpoint();
        const double width = m.glyph_widths.get(p, line.font, g);
        copy_glyph(sys, m.exterior_frame, font, g, x, width, first_row, rows, first_row - font_row);
        x = static_cast<float>(static_cast<double>(x) + width + 1);
    }
}

}  // namespace

void render_exterior_destination(System& sys, std::string& line_1, std::string& line_2) {
    Platform& p = sys.platform;
    SignModel& m = sys.model;

    for (int c = ROUTE_NUMBER_COLUMNS; c < EXTERIOR_MAX_COLUMNS; ++c) {
        for (int r = 0; r < EXTERIOR_ROWS; ++r) m.exterior_frame.set(p, 0, c, r);
    }

    Line first{line_1, lookup_glyph_numbers(sys, line_1)};
    Line second{line_2, lookup_glyph_numbers(sys, line_2)};
    const double area = MODULE_COLUMNS * static_cast<double>(m.destination_modules);

    if (line_2.empty()) {
        // The tallest font only when it leaves one module free.
        first.font = FONT_7X12;
        first.width = measure(sys, first, FONT_7X12);
        if (static_cast<double>(first.width) > area - MODULE_COLUMNS) choose_font(sys, first, FONT_7X9, area);
        if (static_cast<double>(first.width) > area) cut(sys, first, area);
        if (first.font >= FONT_7X9) {
            place(sys, first, area, 0, first.font == FONT_7X12 ? 14 : 12, 0);
        } else {
            place(sys, first, area, 4, LINE_ROWS, 0);
        }
        return;
    }

    choose_font(sys, first, FONT_7X7, area);
    if (static_cast<double>(first.width) > area) cut(sys, first, area);
    choose_font(sys, second, is_break(first, second) ? FONT_7X7 : first.font, area);
    if (static_cast<double>(second.width) > area) cut(sys, second, area);
    if (first.font > second.font && !is_break(first, second)) {
        first.font = second.font;
        first.width = measure(sys, first, first.font);
    }
    place(sys, first, area, 0, LINE_ROWS, 0);
    place(sys, second, area, SECOND_LINE_FIRST_ROW, LINE_ROWS, 0);
}

}  // namespace signsim
