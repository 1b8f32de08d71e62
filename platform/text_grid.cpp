// The text grid's printing: characters at the cursor, the wrap at the end of
// a row and the scrolling of rows 1 to 29 below the last of them.
#include "platform/text_grid.h"

#include <algorithm>

namespace signsim {

bool TextGrid::locate(long row, long column) {
    if (row < 1 || row > TEXT_ROWS || column < 1 || column > TEXT_COLUMNS) return false;
    row_ = static_cast<int>(row);
    column_ = static_cast<int>(column);
    return true;
}

void TextGrid::clear() {
    forget_shown_cells();
    for (auto& r : chars_) r.fill(' ');
    row_ = 1;
    column_ = 1;
}

// The line ends of a print that scroll, found by walking the cursor over the
// text a row at a time.
long TextGrid::scrolls_of(std::string_view text, bool end_line) const {
    long row = row_;
    long column = column_;
    long scrolls = 0;
    auto line_end = [&] {
        column = 1;
        if (row < SCROLL_ROWS) {
            ++row;
        } else {
            row = SCROLL_ROWS;
            ++scrolls;
        }
    };
    const auto length = static_cast<long>(text.size());
    if (length > 0 && column != 1 && column + length - 1 > TEXT_COLUMNS) line_end();
    for (long left = length; left > 0;) {
        if (column > TEXT_COLUMNS) line_end();
        const long placed = std::min(left, TEXT_COLUMNS + 1 - column);
        column += placed;
        left -= placed;
    }
    if (end_line) line_end();
    return scrolls;
}

// A print that scrolls rows 1..29 up 29 times or more replaces every pixel
// and character of them, so it works on the characters alone and draws those
// rows once at its end. Characters that land in row 30 before the first line
// end are drawn there all the same.
void TextGrid::print(std::string_view text, bool end_line) {
    const Scrolling mode = scrolls_of(text, end_line) >= SCROLL_ROWS ? Scrolling::DEFERRED : Scrolling::DRAWN;
    // Characters held without being drawn are not shown.
    if (mode == Scrolling::DEFERRED) forget_shown_cells();
    if (!text.empty() && column_ != 1 && column_ + static_cast<long>(text.size()) - 1 > TEXT_COLUMNS) line_end(mode);
    std::size_t count = 0;
    for (char ch : text) {
        if (++count % STEP_CHARACTERS == 0 && step_) step_();
        put_char(static_cast<std::uint8_t>(ch), mode);
    }
    if (end_line) line_end(mode);
    if (mode == Scrolling::DEFERRED) draw_scroll_rows();
}

void TextGrid::put_char(std::uint8_t c, Scrolling mode) {
    if (column_ > TEXT_COLUMNS) line_end(mode);
    if (mode == Scrolling::DEFERRED && row_ <= SCROLL_ROWS) {
        chars_[row_ - 1][column_ - 1] = c;
    } else {
        draw_cell(row_, column_, c);
    }
    ++column_;
}

void TextGrid::line_end(Scrolling mode) {
    column_ = 1;
    if (row_ < SCROLL_ROWS) {
        ++row_;
        return;
    }
    // Scroll rows 1..29 up by one row, pixels and characters alike.
    if (mode == Scrolling::DRAWN) {
        page_.move_rows(CELL_HEIGHT, 0, (SCROLL_ROWS - 1) * CELL_HEIGHT);
        page_.fill_box(0, (SCROLL_ROWS - 1) * CELL_HEIGHT, TEXT_COLUMNS * CELL_WIDTH - 1,
                       SCROLL_ROWS * CELL_HEIGHT - 1, TEXT_BACKGROUND);
    }
    std::copy(chars_.begin() + 1, chars_.begin() + SCROLL_ROWS, chars_.begin());
    chars_[SCROLL_ROWS - 1].fill(' ');
    row_ = SCROLL_ROWS;
    forget_shown_cells();
}

// Every cell of rows 1..29 from the characters it holds; a blank paints its
// whole cell in the background colour, as a scrolled-in row is filled.
void TextGrid::draw_scroll_rows() {
    for (int row = 1; row <= SCROLL_ROWS; ++row)
        for (int column = 1; column <= TEXT_COLUMNS; ++column) draw_cell(row, column, chars_[row - 1][column - 1]);
}

namespace {

// The eight pixels of a glyph row (most significant bit leftmost), one colour
// byte each, leftmost in the lowest byte.
constexpr std::array<std::uint64_t, 256> glyph_row_pixels() {
    std::array<std::uint64_t, 256> rows{};
    for (unsigned bits = 0; bits < 256; ++bits)
        for (unsigned x = 0; x < CELL_WIDTH; ++x)
            rows[bits] |= std::uint64_t{(bits & (0x80U >> x)) != 0 ? TEXT_FOREGROUND : TEXT_BACKGROUND} << (8 * x);
    return rows;
}
constexpr std::array<std::uint64_t, 256> GLYPH_ROW_PIXELS = glyph_row_pixels();
static_assert(CELL_WIDTH == PIXELS_PER_WORD, "a cell row is one word of the page");

}  // namespace

// A cell that the grid drew shows its character for as long as nothing else
// changes the page: then drawing the same character again is skipped (a menu
// printed over and over costs next to nothing). Any other change of the page
// makes every cell unknown again, to be drawn in full.
void TextGrid::draw_cell(int row, int column, std::uint8_t c) {
    if (page_.version() != version_drawn_) forget_shown_cells();
    std::uint64_t& shown = shown_[row - 1][column - 1];
    if (shown == shown_stamp_ && chars_[row - 1][column - 1] == c) return;
    chars_[row - 1][column - 1] = c;
    const int x0 = (column - 1) * CELL_WIDTH;
    const int y0 = (row - 1) * CELL_HEIGHT;
    const auto& glyph = CP437_FONT_8X16[c];
    std::array<std::uint64_t, CELL_HEIGHT> pixels;
    for (int y = 0; y < CELL_HEIGHT; ++y) pixels[static_cast<std::size_t>(y)] = GLYPH_ROW_PIXELS[glyph[static_cast<std::size_t>(y)]];
    page_.set_eight_pixels(x0, y0, pixels.data(), CELL_HEIGHT);
    shown = shown_stamp_;
    version_drawn_ = page_.version();
}

void TextGrid::forget_shown_cells() {
    ++shown_stamp_;
    version_drawn_ = page_.version();
}

std::string TextGrid::row_text(int row) const {
    if (row < 1 || row > TEXT_ROWS) return {};
    const auto& r = chars_[row - 1];
    return std::string(r.begin(), r.end());
}

}  // namespace signsim
