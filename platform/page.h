// The 640x480 graphics page of 16 colour indexes that both signs and the
// operator's text grid are drawn on. The logic thread writes it; the display
// side reads it at any moment, so every pixel is a relaxed atomic byte and a
// version counter tells the display when something changed.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace signsim {

inline constexpr int PAGE_WIDTH = 640;
inline constexpr int PAGE_HEIGHT = 480;
inline constexpr int PAGE_COLOURS = 16;

struct Rgb {
    std::uint8_t r, g, b;
};

// The standard 16-colour VGA palette, indexed by colour number 0-15.
extern const std::array<Rgb, PAGE_COLOURS> VGA_PALETTE;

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
    // Copies pixel rows [from_y, from_y + rows) to start at to_y.
    void move_rows(int from_y, int to_y, int rows);

    // Grows by at least one whenever a pixel may have changed.
    std::uint64_t version() const { return version_.load(std::memory_order_acquire); }
    // A copy of all pixels, row by row.
    std::vector<std::uint8_t> snapshot() const;

private:
    void touched() { version_.fetch_add(1, std::memory_order_release); }

    std::unique_ptr<std::atomic<std::uint8_t>[]> pixels_;
    std::atomic<std::uint64_t> version_{0};
};

}  // namespace signsim
