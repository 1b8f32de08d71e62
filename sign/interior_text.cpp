// The interior sign's stop text: a text of the current stop in the sign
// alphabet, in the largest 7-row font that fits the 96 columns, centred, and
// cut from its end when even font_4x7 is too wide.
#include "sign/interior_text.h"

#include <array>

#include "sign/alphabet.h"
#include "sign/glyphs.h"
#include "sign/system.h"

namespace signsim {

namespace {

// True when the stop-text indexes, rounded, lie within the table.
bool within(const TextTable3& table, const float& direction, const float& stop, const float& field) {
    const auto& upper = table.upper_bounds();
    const std::array<std::int64_t, 3> index{round_half_even(direction), round_half_even(stop), round_half_even(field)};
    for (std::size_t d = 0; d < index.size(); ++d) {
        if (index[d] < 0 || index[d] > upper[d]) return false;
    }
    return true;
}

}  // namespace

void render_interior_text(System& sys, const float& direction, const float& stop, const float& field) {
    Platform& p = sys.platform;
    SignModel& m = sys.model;

    // A text that cannot be read (error 9, answered Yes) leaves the sign blank.
    std::string text;
    const std::string stop_text = m.route_stop_texts.get(p, direction, stop, field);
    if (within(m.route_stop_texts, direction, stop, field)) text = translate_to_sign_alphabet(sys, stop_text);

    for (int c = 0; c < INTERIOR_COLUMNS; ++c) {
        for (int r = 0; r < INTERIOR_ROWS; ++r) m.interior_frame.set(p, 0, c, r);
    }

    std::vector<std::int16_t> glyphs = lookup_glyph_numbers(sys, text);
    int font = FONT_7X7;
    float width = measure_text_width(sys, font, glyphs);
    while (width > INTERIOR_COLUMNS && font > FONT_4X7) {
        --font;
        width = measure_text_width(sys, font, glyphs);
    }
    if (width > INTERIOR_COLUMNS) {
        // Cut from the end until the rest fits in font_4x7.
        const CutText rest = cut_to_width(sys, FONT_4X7, glyphs, INTERIOR_COLUMNS);
        glyphs.resize(rest.kept);
        width = rest.width;
    }

    const CellTable3& glyph_font = text_font(m, font);
    auto u = static_cast<float>(int_div(p, INTERIOR_COLUMNS - static_cast<double>(width), 2));
    for (std::int16_t g : glyphs) {
        p.checkpoint();
        const double w = m.glyph_widths.get(p, font, g);
        copy_glyph(sys, m.interior_frame, glyph_font, g, u, w, 0, INTERIOR_ROWS, 0);
        u = static_cast<float>(static_cast<double>(u) + w + 1);
    }
}

}  // namespace signsim
