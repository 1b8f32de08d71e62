// A sign model with fixture fonts for the renderer tests. Every cell of glyph g
// of every font holds code(g, column, row), so a frame cell tells which glyph,
// glyph column and font row it was copied from, and a frame row reads back as
// the characters of the sign alphabet.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "tests/host/headless.h"
#include "sign/model.h"
#include "sign/system.h"

namespace signsim::testing {

// Sign alphabet: glyph g is the character at index g (position g + 1). The
// digits 1..9 and 0 are glyphs 38..47 and ":" is glyph 51, as the clock needs;
// "~" at position 1 stands for glyph 0 in the text art.
inline const std::string SIGN_ALPHABET =
    "~ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijk1234567890lmn:opqrstuvwxyz-,>/( !";

// Text art of a frame row: `n` dark cells.
inline std::string dots(std::size_t n) { return std::string(n, '.'); }

// Text art of characters drawn `width` columns wide, one dark column apart.
inline std::string glyph_run(const std::string& text, std::size_t width) {
    std::string out;
    for (char c : text) {
        if (!out.empty()) out += '.';
        out += std::string(width, c);
    }
    return out;
}

struct GlyphCell {
    int glyph;
    int column;
    int row;
};

inline std::int16_t glyph_code(int glyph, int column, int row) {
    return static_cast<std::int16_t>(2000 * row + 100 * (column + 1) + glyph);
}

inline GlyphCell decode_glyph_cell(std::int16_t value) {
    return {value % 100, value % 2000 / 100 - 1, value / 2000};
}

struct RenderFixture {
    Headless h;
    std::unique_ptr<SignModel> model_ptr = create_sign_model(h.platform());
    SignModel& m = *model_ptr;
    System sys{h.platform(), m};

    explicit RenderFixture(std::int16_t modules = 3, std::int16_t default_width = 3) {
        m.alphabet_strings.at({0}) = SIGN_ALPHABET;
        m.destination_modules = modules;
        for (CellTable3* font : {&m.font_4x7, &m.font_5x7, &m.font_7x7, &m.font_7x9, &m.font_7x12,
                                 &m.route_number_font_2, &m.route_number_font_3, &m.route_number_font_4}) {
            const auto& upper = font->upper_bounds();
            for (int g = 0; g <= upper[0]; ++g) {
                for (int c = 0; c <= upper[1]; ++c) {
                    for (int r = 0; r <= upper[2]; ++r) font->at({g, c, r}) = glyph_code(g, c, r);
                }
            }
        }
        for (int f = 0; f < TEXT_FONT_COUNT; ++f) set_width(f, default_width);
    }

    // Width of every glyph of font index f, or of the glyphs of `chars`.
    void set_width(int font, int width) {
        for (int g = 0; g < GLYPH_COUNT; ++g) m.glyph_widths.at({font, g}) = static_cast<std::int16_t>(width);
    }
    void set_width(int font, const std::string& chars, int width) {
        for (char c : chars) {
            const auto g = SIGN_ALPHABET.find(c, 1);
            m.glyph_widths.at({font, g == std::string::npos ? 0 : static_cast<int>(g)}) =
                static_cast<std::int16_t>(width);
        }
    }

    // Columns c0..c1 of one frame row: "." dark, "#" the value 1, otherwise
    // the sign-alphabet character of the glyph the cell came from.
    static std::string art(const CellTable2& frame, int row, int c0, int c1) {
        std::string out;
        for (int c = c0; c <= c1; ++c) {
            const std::int16_t v = frame.at({c, row});
            if (v == 0) {
                out += '.';
            } else if (v == 1) {
                out += '#';
            } else {
                const int g = decode_glyph_cell(v).glyph;
                out += g < static_cast<int>(SIGN_ALPHABET.size()) ? SIGN_ALPHABET[static_cast<std::size_t>(g)] : '?';
            }
        }
        return out;
    }
    std::string exterior(int row, int c0 = 32, int c1 = 127) const { return art(m.exterior_frame, row, c0, c1); }
    std::string interior(int row, int c0 = 0, int c1 = 95) const { return art(m.interior_frame, row, c0, c1); }

    // True when no cell of the rectangle is lit.
    static bool dark(const CellTable2& frame, int c0, int c1, int r0, int r1) {
        for (int c = c0; c <= c1; ++c) {
            for (int r = r0; r <= r1; ++r) {
                if (frame.at({c, r}) != 0) return false;
            }
        }
        return true;
    }
};

}  // namespace signsim::testing
