#include "platform/page.h"

#include <algorithm>

namespace signsim {

const std::array<Rgb, PAGE_COLOURS> VGA_PALETTE = {{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};

Page::Page() : pixels_(new std::atomic<std::uint8_t>[PAGE_WIDTH * PAGE_HEIGHT]) { clear(); }

void Page::clear() {
    for (int i = 0; i < PAGE_WIDTH * PAGE_HEIGHT; ++i) pixels_[i].store(0, std::memory_order_relaxed);
    touched();
}

void Page::fill_box(long x1, long y1, long x2, long y2, long colour) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    x1 = std::max(x1, 0L);
    y1 = std::max(y1, 0L);
    x2 = std::min(x2, static_cast<long>(PAGE_WIDTH - 1));
    y2 = std::min(y2, static_cast<long>(PAGE_HEIGHT - 1));
    if (x1 > x2 || y1 > y2) return;
    const auto c = static_cast<std::uint8_t>(static_cast<unsigned long>(colour) & 15U);
    for (long y = y1; y <= y2; ++y)
        for (long x = x1; x <= x2; ++x) pixels_[y * PAGE_WIDTH + x].store(c, std::memory_order_relaxed);
    touched();
}

std::uint8_t Page::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= PAGE_WIDTH || y >= PAGE_HEIGHT) return 0;
    return pixels_[y * PAGE_WIDTH + x].load(std::memory_order_relaxed);
}

void Page::set_pixel(int x, int y, std::uint8_t colour) {
    if (x < 0 || y < 0 || x >= PAGE_WIDTH || y >= PAGE_HEIGHT) return;
    pixels_[y * PAGE_WIDTH + x].store(colour & 15U, std::memory_order_relaxed);
    touched();
}

void Page::move_rows(int from_y, int to_y, int rows) {
    auto copy_row = [&](int r) {
        for (int x = 0; x < PAGE_WIDTH; ++x)
            pixels_[(to_y + r) * PAGE_WIDTH + x].store(
                pixels_[(from_y + r) * PAGE_WIDTH + x].load(std::memory_order_relaxed),
                std::memory_order_relaxed);
    };
    if (to_y < from_y)
        for (int r = 0; r < rows; ++r) copy_row(r);
    else
        for (int r = rows - 1; r >= 0; --r) copy_row(r);
    touched();
}

std::vector<std::uint8_t> Page::snapshot() const {
    std::vector<std::uint8_t> out(PAGE_WIDTH * PAGE_HEIGHT);
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = pixels_[i].load(std::memory_order_relaxed);
    return out;
}

}  // namespace signsim
