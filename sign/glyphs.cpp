#include "sign/renderers.h"
#include "sign/system.h"

namespace signsim {

float measure_text_width(System& sys, int font_index, std::span<const std::int16_t> glyphs) {
    // Each glyph adds its width and the gap before the next one; the last
    // gap is not there, hence the start at -1.
    float width = -1;
    for (std::int16_t g : glyphs) {
        width = static_cast<float>(static_cast<double>(width) + sys.model.glyph_widths.get(sys.platform, font_index, g) + 1);
    }
    return width;
}

float measure_text_width(System& sys, int font_index, const std::string& text) {
    const std::vector<std::int16_t> glyphs = lookup_glyph_numbers(sys, text);
    return measure_text_width(sys, font_index, glyphs);
}

const CellTable3& text_font(const SignModel& model, int font_index) {
    switch (font_index) {
        case FONT_7X12:
            return model.font_7x12;
        case FONT_7X9:
            return model.font_7x9;
        case FONT_7X7:
            return model.font_7x7;
        case FONT_5X7:
            return model.font_5x7;
        default:
            return model.font_4x7;
    }
}

void copy_glyph(System& sys, CellTable2& frame, const CellTable3& font, double glyph, double x, double columns,
                double first_row, double rows, double font_row_offset) {
    Platform& p = sys.platform;
    for (double k = 0; k <= columns - 1; ++k) {
        for (double r = first_row; r <= first_row + rows - 1; ++r) {
            frame.set(p, font.get(p, glyph, k, r - font_row_offset), x + k, r);
        }
    }
}

}  // namespace signsim
