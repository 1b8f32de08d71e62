// Glyph helpers shared by the renderers: the width measure of a text, the cut
// of a text to a width, the text fonts by index and the copy of a glyph.
#include "sign/glyphs.h"

#include "sign/alphabet.h"
#include "sign/system.h"

namespace signsim {

namespace {

// One step of the measure: the glyph's width and the gap before the next one,
// added to the width so far in single precision.
float add_glyph(System& sys, int font_index, float width, std::int16_t glyph) {
    return static_cast<float>(static_cast<double>(width) + sys.model.glyph_widths.get(sys.platform, font_index, glyph) + 1);
}

}  // namespace

float measure_text_width(System& sys, int font_index, std::span<const std::int16_t> glyphs) {
    // Each glyph adds its width and the gap before the next one; the last
    // gap is not there, hence the start at -1.
    float width = -1;
    for (std::int16_t g : glyphs) {
        sys.platform.checkpoint();
        width = add_glyph(sys, font_index, width, g);
    }
    return width;
}

std::vector<float> measure_leading_widths(System& sys, int font_index, std::span<const std::int16_t> glyphs) {
    std::vector<float> widths;
    widths.reserve(glyphs.size() + 1);
    widths.push_back(-1);
    for (std::int16_t g : glyphs) {
        sys.platform.checkpoint();
        widths.push_back(add_glyph(sys, font_index, widths.back(), g));
    }
    return widths;
}

CutText cut_to_width(System& sys, int font_index, std::span<const std::int16_t> glyphs, double limit) {
    // Widths may be negative, so a shorter text may measure more: walk back
    // one glyph at a time as dropping them one by one would.
    const std::vector<float> leading = measure_leading_widths(sys, font_index, glyphs);
    std::size_t kept = glyphs.size();
    do {
        sys.platform.checkpoint();
        if (kept == 0) break;
        --kept;
    } while (static_cast<double>(leading[kept]) > limit);
    return {kept, leading[kept]};
}

float measure_text_width(System& sys, int font_index, const std::string& text) {
    const std::vector<std::int16_t> glyphs = lookup_glyph_numbers(sys, text);
    return measure_text_width(sys, font_index, glyphs);
}

const CellTable3& text_font(const SignModel& model, int font_index) {
    // Any other index gives the narrowest font.
    if (font_index < FONT_4X7 || font_index > FONT_7X12) font_index = FONT_4X7;
    return model.*FONT_SHAPES[static_cast<std::size_t>(font_index)].table;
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
