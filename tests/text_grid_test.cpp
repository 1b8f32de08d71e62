// The text grid's printing against a plain reference that draws every
// character where it lands and moves the pixels on every line end below row
// 29: pages, characters and cursors must agree pixel for pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/page.h"
#include "platform/text_grid.h"

namespace signsim {
namespace {

// The printing as the grid first did it, cell by cell and scroll by scroll;
// it also counts the scrolls.
class ReferenceGrid {
public:
    explicit ReferenceGrid(Page& page) : page_(page) {
        for (auto& r : chars_) r.fill(' ');
    }

    void locate(int row, int column) {
        row_ = row;
        column_ = column;
    }
    void print(std::string_view text, bool end_line) {
        if (!text.empty() && column_ != 1 && column_ + static_cast<long>(text.size()) - 1 > TEXT_COLUMNS) line_end();
        for (char ch : text) put_char(static_cast<std::uint8_t>(ch));
        if (end_line) line_end();
    }
    int row() const { return row_; }
    int column() const { return column_; }
    std::string row_text(int row) const {
        const auto& r = chars_[static_cast<std::size_t>(row - 1)];
        return std::string(r.begin(), r.end());
    }
    int scrolls = 0;

private:
    void put_char(std::uint8_t c) {
        if (column_ > TEXT_COLUMNS) line_end();
        draw_cell(row_, column_, c);
        ++column_;
    }
    void line_end() {
        column_ = 1;
        if (row_ < SCROLL_ROWS) {
            ++row_;
            return;
        }
        ++scrolls;
        page_.move_rows(CELL_HEIGHT, 0, (SCROLL_ROWS - 1) * CELL_HEIGHT);
        page_.fill_box(0, (SCROLL_ROWS - 1) * CELL_HEIGHT, TEXT_COLUMNS * CELL_WIDTH - 1,
                       SCROLL_ROWS * CELL_HEIGHT - 1, TEXT_BACKGROUND);
        for (std::size_t r = 0; r + 1 < SCROLL_ROWS; ++r) chars_[r] = chars_[r + 1];
        chars_[SCROLL_ROWS - 1].fill(' ');
        row_ = SCROLL_ROWS;
    }
    void draw_cell(int row, int column, std::uint8_t c) {
        chars_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)] = c;
        const int x0 = (column - 1) * CELL_WIDTH;
        const int y0 = (row - 1) * CELL_HEIGHT;
        const auto& glyph = CP437_FONT_8X16[c];
        for (int y = 0; y < CELL_HEIGHT; ++y)
            for (int x = 0; x < CELL_WIDTH; ++x)
                page_.set_pixel(x0 + x, y0 + y,
                                (glyph[static_cast<std::size_t>(y)] & (0x80U >> x)) ? TEXT_FOREGROUND
                                                                                    : TEXT_BACKGROUND);
    }

    Page& page_;
    int row_ = 1;
    int column_ = 1;
    std::array<std::array<std::uint8_t, TEXT_COLUMNS>, TEXT_ROWS> chars_{};
};

// `length` characters that differ from their neighbours, the NUL byte and
// bytes above 127 among them, starting from `seed`.
std::string text_of(std::size_t length, unsigned seed = 0) {
    std::string out(length, ' ');
    for (std::size_t i = 0; i < length; ++i) out[i] = static_cast<char>((i * 37 + seed * 11 + 1) % 256);
    return out;
}

// A page that already holds something: a coloured picture under every row, as
// the signs are, and text in every row of the grid.
template <typename Grid>
void prepare(Page& page, Grid& grid) {
    for (int y = 0; y < PAGE_HEIGHT; y += 3)
        for (int x = 0; x < PAGE_WIDTH; x += 5) page.fill_box(x, y, x + 4, y + 2, x / 5 + y / 3);
    for (int row = 1; row <= TEXT_ROWS; ++row) {
        if (row % 3 == 0) continue;  // every third row keeps the picture under blank characters
        grid.locate(row, 1 + row % 7);
        grid.print(text_of(static_cast<std::size_t>(TEXT_COLUMNS - row % 7), static_cast<unsigned>(row)), false);
    }
}

struct Print {
    std::string text;
    bool line_end;
};

struct Case {
    const char* name;
    int row, column;  // where the cursor is put before the prints
    std::vector<Print> prints;
    int scrolls;  // line ends below row 29 in all, as the reference counts them
};

std::vector<Case> cases() {
    const std::size_t row = TEXT_COLUMNS;
    return {
        {"fits the rest of the line", 4, 10, {{"abc", false}, {"def", true}}, 0},
        {"ends at column 80, the wrap waits for the next character", 5, 75, {{text_of(6), false}, {"g", false}}, 0},
        {"ends at column 80, then a line end", 5, 75, {{text_of(6), false}, {"", true}}, 0},
        {"does not fit on the rest of the line", 6, 70, {{text_of(20), false}}, 0},
        {"longer than a row, from column 1", 6, 1, {{text_of(3 * row + 5), true}}, 0},
        {"longer than a row, from mid-row", 27, 41, {{text_of(3 * row + 5), true}}, 3},
        {"empty text", 12, 40, {{"", false}, {"", true}}, 0},
        {"28 scrolls", 29, 1, {{text_of(28 * row), true}}, 28},
        {"29 scrolls", 29, 1, {{text_of(29 * row), true}}, 29},
        {"30 scrolls", 29, 1, {{text_of(30 * row), true}}, 30},
        {"29 scrolls after 28 plain line ends", 1, 1, {{text_of(57 * row), true}}, 29},
        {"29 scrolls from mid-row that does not fit", 29, 50, {{text_of(27 * row + 3), true}}, 29},
        {"start in row 30, one scroll", 30, 5, {{text_of(10), true}}, 1},
        {"start in row 30, 29 scrolls", 30, 1, {{text_of(30 * row), false}}, 29},
        {"start in row 30 mid-row, 30 scrolls", 30, 33, {{text_of(28 * row + 1), true}}, 30},
        {"a long text ending mid-row, then short ones", 29, 1,
         {{text_of(31 * row + 11), false}, {"after", false}, {text_of(row), true}, {"x", true}}, 34},
    };
}

TEST(TextGrid, PrintsLikeTheReferenceCellByCellAndScrollByScroll) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        Page page;
        TextGrid grid(page);
        Page reference_page;
        ReferenceGrid reference(reference_page);
        prepare(page, grid);
        prepare(reference_page, reference);
        ASSERT_TRUE(grid.locate(c.row, c.column));
        reference.locate(c.row, c.column);
        for (const Print& print : c.prints) {
            grid.print(print.text, print.line_end);
            reference.print(print.text, print.line_end);
        }

        EXPECT_EQ(reference.scrolls, c.scrolls);
        EXPECT_EQ(grid.row(), reference.row());
        EXPECT_EQ(grid.column(), reference.column());
        for (int row = 1; row <= TEXT_ROWS; ++row) ASSERT_EQ(grid.row_text(row), reference.row_text(row)) << row;
        const std::vector<std::uint8_t> pixels = page.snapshot();
        const std::vector<std::uint8_t> expected = reference_page.snapshot();
        const auto i = static_cast<std::size_t>(std::mismatch(pixels.begin(), pixels.end(), expected.begin()).first -
                                                pixels.begin());
        EXPECT_EQ(i, pixels.size()) << "first differing pixel " << i % PAGE_WIDTH << "," << i / PAGE_WIDTH;
    }
}

}  // namespace
}  // namespace signsim
