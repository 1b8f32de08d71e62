// The 640x480 graphics page of 16 colour indexes that both signs and the
// operator's text grid are drawn on. The logic thread writes it; the display
// side reads it at any moment. Pixels are kept eight to a relaxed atomic word,
// and the page records which pixel rows changed since the display last took
// them: writing a pixel with the colour it already has changes nothing and
// costs no more than reading it.
#pragma once

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <memory>
#include <vector>

namespace signsim {

inline constexpr int PAGE_WIDTH = 640;
inline constexpr int PAGE_HEIGHT = 480;
inline constexpr int PAGE_COLOURS = 16;
// Eight pixels of a row, one byte each, leftmost in the lowest byte.
inline constexpr int PIXELS_PER_WORD = 8;
inline constexpr int WORDS_PER_ROW = PAGE_WIDTH / PIXELS_PER_WORD;

struct Rgb {
    std::uint8_t r, g, b;
};

// The standard 16-colour VGA palette, indexed by colour number 0-15.
extern const std::array<Rgb, PAGE_COLOURS> VGA_PALETTE;

using PageRows = std::bitset<PAGE_HEIGHT>;

class Page {
public:
    Page();
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    // Sets every pixel to colour 0.
    void clear();
    // Fills the rectangle between two corners, both included, clipped to the
    // page, in the colour given by the low four bits of `colour`.
    void fill_box(long x1, long y1, long x2, long y2, long colour);

    std::uint8_t pixel(int x, int y) const;
    void set_pixel(int x, int y, std::uint8_t colour);
    // Sets eight pixels from x (a multiple of 8) in each of `rows` rows from
    // y: byte i of `pixels[r]` is the colour of pixel (x + i, y + r).
    void set_eight_pixels(int x, int y, const std::uint64_t* pixels, int rows);
    // Copies pixel rows [from_y, from_y + rows) to start at to_y.
    void move_rows(int from_y, int to_y, int rows);

    // Grows whenever a pixel changes (and only then). Read on the logic side.
    std::uint64_t version() const { return version_.load(std::memory_order_relaxed); }

    // Display side: the rows changed since the previous call, marked as no
    // longer changed. A row written again meanwhile is reported next time.
    PageRows take_changed_rows();
    // Display side: the colour indexes of one pixel row, PAGE_WIDTH of them.
    void copy_row(int y, std::uint8_t* out) const;

    // A copy of all pixels, row by row.
    std::vector<std::uint8_t> snapshot() const;

private:
    std::atomic<std::uint64_t>& word(int x, int y) { return words_[y * WORDS_PER_ROW + x / PIXELS_PER_WORD]; }
    const std::atomic<std::uint64_t>& word(int x, int y) const {
        return words_[y * WORDS_PER_ROW + x / PIXELS_PER_WORD];
    }
    // Writes the pixels of `mask` in one word; true when any of them changed.
    bool write_word(std::atomic<std::uint64_t>& w, std::uint64_t value, std::uint64_t mask);
    void row_changed(int y);
    void changed() { version_.fetch_add(1, std::memory_order_relaxed); }

    static constexpr int CHANGE_WORDS = (PAGE_HEIGHT + 63) / 64;

    std::unique_ptr<std::atomic<std::uint64_t>[]> words_;
    std::array<std::atomic<std::uint64_t>, CHANGE_WORDS> changed_rows_{};
    std::atomic<std::uint64_t> version_{0};
};

}  // namespace signsim
