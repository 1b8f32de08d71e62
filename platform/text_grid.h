// The operator's text grid: 80 columns by 30 rows of 8x16 cells drawn over the
// graphics page with the code-page-437 font, white on black.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/page.h"

namespace signsim {

inline constexpr int TEXT_COLUMNS = 80;
inline constexpr int TEXT_ROWS = 30;
inline constexpr int CELL_WIDTH = 8;
inline constexpr int CELL_HEIGHT = 16;
// Line ends scroll rows 1 to SCROLL_ROWS; the bottom row stays put.
inline constexpr int SCROLL_ROWS = 29;
inline constexpr std::uint8_t TEXT_FOREGROUND = 15;
inline constexpr std::uint8_t TEXT_BACKGROUND = 0;

// Glyph rows of the 8x16 code-page-437 font, most significant bit leftmost.
extern const std::array<std::array<std::uint8_t, CELL_HEIGHT>, 256> CP437_FONT_8X16;

class TextGrid {
public:
    explicit TextGrid(Page& page) : page_(page) {
        for (auto& r : chars_) r.fill(' ');
    }

    // 1-based row and column; false (cursor unchanged) when outside the grid.
    bool locate(long row, long column);
    // Writes `text` at the cursor. A text that does not fit on the rest of the
    // line starts on the next line unless the cursor is in column 1; a longer
    // one continues on the next row. Costs time linear in the text's length.
    void print(std::string_view text, bool line_end);

    // Called every few thousand characters of a long print: the platform's
    // step boundary.
    void set_step(std::function<void()> step) { step_ = std::move(step); }

    int row() const { return row_; }
    // The column where the next character goes; 81 right after column 80 was written.
    int column() const { return column_; }
    // The characters held by a row (1-based), 80 of them.
    std::string row_text(int row) const;
    void clear();

private:
    // How a print treats rows 1 to SCROLL_ROWS: drawn as the cursor goes, or,
    // when the print scrolls them all away, held as characters only and drawn
    // once at its end.
    enum class Scrolling { DRAWN, DEFERRED };

    long scrolls_of(std::string_view text, bool end_line) const;
    void line_end(Scrolling mode);
    void put_char(std::uint8_t c, Scrolling mode);
    void draw_scroll_rows();
    void draw_cell(int row, int column, std::uint8_t c);
    void forget_shown_cells();

    static constexpr std::size_t STEP_CHARACTERS = 4096;

    Page& page_;
    std::function<void()> step_;
    int row_ = 1;
    int column_ = 1;
    std::array<std::array<std::uint8_t, TEXT_COLUMNS>, TEXT_ROWS> chars_{};
    // A cell whose entry equals shown_stamp_ shows its character on the page,
    // as long as the page's version is still version_drawn_.
    std::array<std::array<std::uint64_t, TEXT_COLUMNS>, TEXT_ROWS> shown_{};
    std::uint64_t shown_stamp_ = 1;
    std::uint64_t version_drawn_ = 0;
};

}  // namespace signsim
