// A sign model with fixture fonts, for the renderer tests and for reading what
// the console's signs show. Every cell of glyph g of every font holds
// code(g, column, row), so a frame cell tells which glyph, glyph column and
// font row it was copied from, and a frame row reads back as the characters of
// the sign alphabet.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "sign/model.h"
#include "support/fixture.h"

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

// Every cell of every glyph of every font (the text fonts and the
// route-number fonts) coded as glyph_code(g, column, row), over SIGN_ALPHABET.
inline void code_every_glyph(SignModel& m) {
    m.alphabet_strings.at({0}) = SIGN_ALPHABET;
    for (const FontShape& shape : FONT_SHAPES) {
        CellTable3& font = m.*shape.table;
        const auto& upper = font.upper_bounds();
        for (int g = 0; g <= upper[0]; ++g) {
            for (int c = 0; c <= upper[1]; ++c) {
                for (int r = 0; r <= upper[2]; ++r) font.at({g, c, r}) = glyph_code(g, c, r);
            }
        }
    }
}

// The sign-alphabet character of glyph g in the text art.
inline char glyph_character(int glyph) {
    return glyph < static_cast<int>(SIGN_ALPHABET.size()) ? SIGN_ALPHABET[static_cast<std::size_t>(glyph)] : '?';
}

// What columns c0..c1 of one frame row read as, on fonts coded by
// code_every_glyph: the character of every glyph drawn there, once per glyph;
// two or more columns without a glyph between two glyphs read as one blank.
inline std::string reading(const CellTable2& frame, int row, int c0, int c1) {
    constexpr std::int16_t LOWEST_GLYPH_CODE = 100;  // glyph_code(0, 0, 0)
    std::string out;
    int columns_without_glyph = 0;
    for (int c = c0; c <= c1; ++c) {
        const std::int16_t v = frame.at({c, row});
        if (v < LOWEST_GLYPH_CODE) {
            ++columns_without_glyph;
            continue;
        }
        const GlyphCell cell = decode_glyph_cell(v);
        if (cell.column == 0) {
            if (!out.empty() && columns_without_glyph >= 2) out += ' ';
            out += glyph_character(cell.glyph);
        }
        columns_without_glyph = 0;
    }
    return out;
}

struct RenderFixture : SystemOnFolder {
    explicit RenderFixture(std::int16_t modules = 3, std::int16_t default_width = 3) {
        code_every_glyph(m);
        m.destination_modules = modules;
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
                out += glyph_character(decode_glyph_cell(v).glyph);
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
