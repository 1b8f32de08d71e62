/*
 * Holds the page as atomic words of eight one-byte pixels. Every write goes through write_word,
 * which stores only when bits differ, so rows are marked in changed_rows_ and the version grows
 * only on a real change. The display takes the marks with take_changed_rows, then reads those rows
 * with copy_row.
 */
#include "platform/page.h"

#include <algorithm>

namespace signsim {

const std::array<Rgb, PAGE_COLOURS> VGA_PALETTE = {{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};

namespace {

// A colour 0-15 times this repeats it in all eight bytes, e.g. 5 gives 0x0505050505050505.
constexpr std::uint64_t EVERY_BYTE = 0x0101010101010101ULL;
constexpr std::uint64_t WHOLE_WORD = ~std::uint64_t{0};

// The bytes of pixels [first, last] of a word (0-7).
std::uint64_t pixel_mask(int first, int last) {
    // Shifting a 64-bit value by 64 is undefined, so pixel 7 takes the whole word. For first 2 and
    // last 4, (1<<40)-1 & ~((1<<16)-1) = 0x000000FFFFFF0000, which covers bytes 2 to 4.
    const std::uint64_t upto_last = last == PIXELS_PER_WORD - 1 ? WHOLE_WORD : (std::uint64_t{1} << (8 * (last + 1))) - 1;
    const std::uint64_t below_first = (std::uint64_t{1} << (8 * first)) - 1;
    return upto_last & ~below_first;
}

}  // namespace

// Each word is zeroed, then every row is marked, so the display's first take reports the whole
// page.
Page::Page() : words_(new std::atomic<std::uint64_t>[PAGE_WIDTH * PAGE_HEIGHT / PIXELS_PER_WORD]) {
    for (int i = 0; i < PAGE_HEIGHT * WORDS_PER_ROW; ++i) words_[i].store(0, std::memory_order_relaxed);
    for (int y = 0; y < PAGE_HEIGHT; ++y) row_changed(y);
}

bool Page::write_word(std::atomic<std::uint64_t>& w, std::uint64_t value, std::uint64_t mask) {
    // Only the logic thread writes, so reading and then storing loses nothing.
    const std::uint64_t old = w.load(std::memory_order_relaxed);
    const std::uint64_t now = (old & ~mask) | (value & mask);
    // An equal word is not stored, so an unchanged row stays unmarked.
    if (now == old) return false;
    w.store(now, std::memory_order_relaxed);
    return true;
}

// Publishes a row's new pixels: the display, which takes the mark with an
// acquiring exchange, then sees them (or the mark is set again afterwards).
void Page::row_changed(int y) {
    // Row y is bit y%64 of word y/64, e.g. row 130 is bit 2 of word 2. The release pairs with the
    // acquiring exchange in take_changed_rows.
    changed_rows_[static_cast<std::size_t>(y / 64)].fetch_or(std::uint64_t{1} << (y % 64), std::memory_order_release);
}

void Page::clear() { fill_box(0, 0, PAGE_WIDTH - 1, PAGE_HEIGHT - 1, 0); }

void Page::fill_box(long x1, long y1, long x2, long y2, long colour) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    x1 = std::max(x1, 0L);
    y1 = std::max(y1, 0L);
    x2 = std::min(x2, static_cast<long>(PAGE_WIDTH - 1));
    y2 = std::min(y2, static_cast<long>(PAGE_HEIGHT - 1));
    // A box wholly off the page ends here; e.g. x1 -5 and x2 -1 become 0 and -1.
    if (x1 > x2 || y1 > y2) return;
    // Only the low four bits count: colour 18 fills with 2.
    const std::uint64_t fill = (static_cast<unsigned long>(colour) & 15U) * EVERY_BYTE;
    const int first_word = static_cast<int>(x1) / PIXELS_PER_WORD;
    const int last_word = static_cast<int>(x2) / PIXELS_PER_WORD;
    bool any = false;
    for (int y = static_cast<int>(y1); y <= y2; ++y) {
        bool row = false;
        for (int w = first_word; w <= last_word; ++w) {
            // Only the end words are partial: x1 10 and x2 21 give pixels 2-7 of word 1 and pixels
            // 0-5 of word 2.
            const int first = w == first_word ? static_cast<int>(x1) % PIXELS_PER_WORD : 0;
            const int last = w == last_word ? static_cast<int>(x2) % PIXELS_PER_WORD : PIXELS_PER_WORD - 1;
            row |= write_word(words_[y * WORDS_PER_ROW + w], fill, pixel_mask(first, last));
        }
        if (row) row_changed(y);
        any |= row;
    }
    // The version grows once per call, however many rows changed.
    if (any) changed();
}

std::uint8_t Page::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= PAGE_WIDTH || y >= PAGE_HEIGHT) return 0;
    // Pixel x is byte x%8, e.g. x 13 shifts by 40.
    return static_cast<std::uint8_t>(word(x, y).load(std::memory_order_relaxed) >> (8 * (x % PIXELS_PER_WORD)));
}

void Page::set_pixel(int x, int y, std::uint8_t colour) {
    if (x < 0 || y < 0 || x >= PAGE_WIDTH || y >= PAGE_HEIGHT) return;
    const int shift = 8 * (x % PIXELS_PER_WORD);
    // The mask covers the whole byte, so its upper four bits are cleared too.
    if (write_word(word(x, y), std::uint64_t{colour & 15U} << shift, std::uint64_t{0xFF} << shift)) {
        row_changed(y);
        changed();
    }
}

void Page::set_eight_pixels(int x, int y, const std::uint64_t* pixels, int rows) {
    if (x < 0 || y < 0 || x + PIXELS_PER_WORD > PAGE_WIDTH || y + rows > PAGE_HEIGHT || x % PIXELS_PER_WORD != 0)
        return;
    bool any = false;
    for (int r = 0; r < rows; ++r) {
        // Each byte keeps only its low four bits.
        if (write_word(word(x, y + r), pixels[r] & (15 * EVERY_BYTE), WHOLE_WORD)) {
            row_changed(y + r);
            any = true;
        }
    }
    if (any) changed();
}

void Page::move_rows(int from_y, int to_y, int rows) {
    bool any = false;
    auto copy_row = [&](int r) {
        bool row = false;
        for (int w = 0; w < WORDS_PER_ROW; ++w)
            row |= write_word(words_[(to_y + r) * WORDS_PER_ROW + w],
                              words_[(from_y + r) * WORDS_PER_ROW + w].load(std::memory_order_relaxed), WHOLE_WORD);
        if (row) row_changed(to_y + r);
        any |= row;
    };
    // Overlapping rows are copied in the order that reads each source row before it is
    // overwritten, top first when moving up.
    if (to_y < from_y)
        for (int r = 0; r < rows; ++r) copy_row(r);
    else
        for (int r = rows - 1; r >= 0; --r) copy_row(r);
    if (any) changed();
}

PageRows Page::take_changed_rows() {
    PageRows rows;
    for (int i = 0; i < CHANGE_WORDS; ++i) {
        const std::uint64_t bits = changed_rows_[static_cast<std::size_t>(i)].exchange(0, std::memory_order_acquire);
        // The last word holds rows 448-479, so its bits above 31 are never read.
        for (int b = 0; b < 64 && i * 64 + b < PAGE_HEIGHT; ++b)
            if ((bits >> b) & 1U) rows.set(static_cast<std::size_t>(i * 64 + b));
    }
    return rows;
}

void Page::copy_row(int y, std::uint8_t* out) const {
    for (int w = 0; w < WORDS_PER_ROW; ++w) {
        // A row read while being written is marked again by that write, so it is reported again.
        const std::uint64_t v = words_[y * WORDS_PER_ROW + w].load(std::memory_order_relaxed);
        for (int i = 0; i < PIXELS_PER_WORD; ++i) out[w * PIXELS_PER_WORD + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

std::vector<std::uint8_t> Page::snapshot() const {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(PAGE_WIDTH) * PAGE_HEIGHT);
    for (int y = 0; y < PAGE_HEIGHT; ++y) copy_row(y, out.data() + static_cast<std::size_t>(y) * PAGE_WIDTH);
    return out;
}

}  // namespace signsim
