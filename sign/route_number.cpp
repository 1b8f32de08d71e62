#include "sign/route_number.h"

#include <array>

#include "sign/alphabet.h"
#include "sign/glyphs.h"
#include "sign/system.h"

namespace signsim {

namespace {

constexpr int INTERIOR_HALF_COLUMNS = 48;
// The number, a dark column and the symbol are centred together.
constexpr int EXPRESS_SYMBOL_SPAN = 15;
constexpr int CLOCK_DIGIT_GLYPH_BASE = 37;  // digits 1..9 are glyphs 38..46
constexpr int CLOCK_ZERO_GLYPH = 47;
// The clock is centred on its digit widths plus 7, one more than it spans.
constexpr int CLOCK_CENTRING_EXTRA = 7;
constexpr int NUMBER_FIRST_ROW = 2;

// Exterior layout by the length of the number (1..4 characters): the number
// font, whose glyphs stand side by side with no gap, each as wide as the
// font's columns and as high as its rows, and the first column.
struct NumberLayout {
    int font;
    int first_column;
};
constexpr std::array<NumberLayout, MAX_ROUTE_CHARS> NUMBER_LAYOUTS{{
    {ROUTE_NUMBER_FONT_2, 9},
    {ROUTE_NUMBER_FONT_2, 2},
    {ROUTE_NUMBER_FONT_3, 2},
    {ROUTE_NUMBER_FONT_4, 2},
}};

// Takes off the express mark and the leading zeros, makes an empty number
// "0" and keeps at most MAX_ROUTE_CHARS characters. Returns the express flag.
int normalise(std::string& number) {
    int express = 0;
    if (!number.empty() && number.front() == '*') {
        express = 1;
        number.erase(0, 1);
    }
    // One pass per character takes off one leading zero each: all of them.
    number.erase(0, number.find_first_not_of('0'));
    if (number.empty()) number.push_back('0');
    constexpr auto longest = static_cast<std::size_t>(MAX_ROUTE_CHARS);
    if (number.size() > longest) number.resize(longest);
    return express;
}

int clock_digit_glyph(std::int64_t digit) {
    return digit == 0 ? CLOCK_ZERO_GLYPH : CLOCK_DIGIT_GLYPH_BASE + static_cast<int>(digit);
}

void clear(System& sys) {
    Platform& p = sys.platform;
    for (int c = 0; c < EXTERIOR_MAX_COLUMNS; ++c) {
        for (int r = 0; r < EXTERIOR_ROWS; ++r) sys.model.exterior_frame.set(p, 0, c, r);
    }
    for (int c = 0; c < INTERIOR_COLUMNS; ++c) {
        for (int r = 0; r < INTERIOR_ROWS; ++r) sys.model.interior_frame.set(p, 0, c, r);
    }
}

void draw_interior_glyph(System& sys, double glyph, double x, double columns) {
    copy_glyph(sys, sys.model.interior_frame, sys.model.font_7x7, glyph, x, columns, 0, INTERIOR_ROWS, 0);
}

void draw_clock(System& sys) {
    Platform& p = sys.platform;
    SignModel& m = sys.model;
    const auto seconds = static_cast<double>(round_half_even(p.timer_seconds()));
    const auto hours = static_cast<double>(int_div(p, seconds, 3600));
    const double minutes = static_cast<double>(int_div(p, seconds, 60)) - hours * 60;
    const std::array<int, 4> glyphs{
        clock_digit_glyph(int_div(p, hours, 10)), clock_digit_glyph(int_mod(p, hours, 10)),
        clock_digit_glyph(int_div(p, minutes, 10)), clock_digit_glyph(int_mod(p, minutes, 10))};
    std::array<double, 4> widths{};
    double centring_width = CLOCK_CENTRING_EXTRA;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        widths[i] = m.glyph_widths.get(p, FONT_7X7, glyphs[i]);
        centring_width += widths[i];
    }
    auto s = static_cast<float>(int_div(p, INTERIOR_HALF_COLUMNS - centring_width, 2) + INTERIOR_HALF_COLUMNS);
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        draw_interior_glyph(sys, glyphs[i], s, widths[i]);
        s = static_cast<float>(static_cast<double>(s) + widths[i] + 1);
        if (i == 1) {
            draw_interior_glyph(sys, COLON_GLYPH, s, COLON_COLUMNS);
            s = static_cast<float>(static_cast<double>(s) + COLON_COLUMNS);
        }
    }
}

}  // namespace

void render_route_number(System& sys, std::string& route_number) {
    Platform& p = sys.platform;
    SignModel& m = sys.model;

    clear(sys);
    const int express = normalise(route_number);

    std::array<std::int16_t, MAX_ROUTE_CHARS + 1> glyphs{};
    for (std::size_t k = 0; k < route_number.size(); ++k) glyphs[k] = lookup_glyph_number(sys, route_number[k]);
    const std::span<const std::int16_t> number_glyphs(glyphs.data(), route_number.size());

    // The exterior number: fixed cells, no gaps.
    const NumberLayout& layout = NUMBER_LAYOUTS[route_number.size() - 1];
    const FontShape& font = FONT_SHAPES[layout.font];
    for (std::size_t k = 0; k < number_glyphs.size(); ++k) {
        const double c0 = layout.first_column + static_cast<double>(k) * font.columns;
        copy_glyph(sys, m.exterior_frame, m.*font.table, number_glyphs[k], c0, font.columns, NUMBER_FIRST_ROW,
                   font.rows, NUMBER_FIRST_ROW);
    }

    // The interior number, centred in the left half; a character without a
    // glyph leaves its columns dark.
    const float w = measure_text_width(sys, FONT_7X7, number_glyphs);
    auto s = static_cast<float>(
        int_div(p, (INTERIOR_HALF_COLUMNS - static_cast<double>(w)) - EXPRESS_SYMBOL_SPAN * express, 2));
    for (std::int16_t g : number_glyphs) {
        const double width = m.glyph_widths.get(p, FONT_7X7, g);
        if (g != 0) draw_interior_glyph(sys, g, s, width);
        s = static_cast<float>(static_cast<double>(s) + width + 1);
    }

    if (express == 1) {
        for (int c = 0; c < ROUTE_NUMBER_COLUMNS; ++c) {
            for (int r = 0; r < EXTERIOR_ROWS; ++r) {
                if (m.express_frame_pattern.get(p, c, r) == 1) m.exterior_frame.set(p, 1, c, r);
            }
        }
        const double e = static_cast<double>(int_div(
                             p, INTERIOR_HALF_COLUMNS - EXPRESS_SYMBOL_SPAN - static_cast<double>(w), 2)) +
                         static_cast<double>(w) + 1;
        draw_interior_glyph(sys, EXPRESS_SYMBOL_GLYPHS[0], e, EXPRESS_SYMBOL_COLUMNS[0]);
        draw_interior_glyph(sys, EXPRESS_SYMBOL_GLYPHS[1], e + EXPRESS_SYMBOL_COLUMNS[0] + 1,
                            EXPRESS_SYMBOL_COLUMNS[1]);
    }

    draw_clock(sys);
}

}  // namespace signsim
