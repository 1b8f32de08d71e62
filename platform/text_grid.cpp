#include "platform/text_grid.h"

namespace signsim {

bool TextGrid::locate(long row, long column) {
    if (row < 1 || row > TEXT_ROWS || column < 1 || column > TEXT_COLUMNS) return false;
    row_ = static_cast<int>(row);
    column_ = static_cast<int>(column);
    return true;
}

void TextGrid::clear() {
    for (auto& r : chars_) r.fill(' ');
    row_ = 1;
    column_ = 1;
}

void TextGrid::print(std::string_view text, bool end_line) {
    if (!text.empty() && column_ != 1 && column_ + static_cast<long>(text.size()) - 1 > TEXT_COLUMNS) line_end();
    for (char ch : text) put_char(static_cast<std::uint8_t>(ch));
    if (end_line) line_end();
}

void TextGrid::put_char(std::uint8_t c) {
    if (column_ > TEXT_COLUMNS) line_end();
    draw_cell(row_, column_, c);
    ++column_;
}

void TextGrid::line_end() {
    column_ = 1;
    if (row_ < SCROLL_ROWS) {
        ++row_;
        return;
    }
    // Scroll rows 1..29 up by one row, pixels and characters alike.
    page_.move_rows(CELL_HEIGHT, 0, (SCROLL_ROWS - 1) * CELL_HEIGHT);
    page_.fill_box(0, (SCROLL_ROWS - 1) * CELL_HEIGHT, TEXT_COLUMNS * CELL_WIDTH - 1,
                   SCROLL_ROWS * CELL_HEIGHT - 1, TEXT_BACKGROUND);
    for (int r = 0; r + 1 < SCROLL_ROWS; ++r) chars_[r] = chars_[r + 1];
    chars_[SCROLL_ROWS - 1].fill(' ');
    row_ = SCROLL_ROWS;
}

void TextGrid::draw_cell(int row, int column, std::uint8_t c) {
    chars_[row - 1][column - 1] = c;
    const int x0 = (column - 1) * CELL_WIDTH;
    const int y0 = (row - 1) * CELL_HEIGHT;
    const auto& glyph = CP437_FONT_8X16[c];
    for (int y = 0; y < CELL_HEIGHT; ++y)
        for (int x = 0; x < CELL_WIDTH; ++x)
            page_.set_pixel(x0 + x, y0 + y,
                            (glyph[y] & (0x80U >> x)) ? TEXT_FOREGROUND : TEXT_BACKGROUND);
}

std::string TextGrid::row_text(int row) const {
    if (row < 1 || row > TEXT_ROWS) return {};
    const auto& r = chars_[row - 1];
    return std::string(r.begin(), r.end());
}

}  // namespace signsim
