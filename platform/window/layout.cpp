#include "platform/window/layout.h"

#include <algorithm>

#include "platform/text_grid.h"

namespace signsim::window {

Rect image_rect(int window_width, int window_height) {
    if (window_width <= 0 || window_height <= 0) return {};
    Rect r;
    if (static_cast<long>(window_width) * PAGE_HEIGHT > static_cast<long>(window_height) * PAGE_WIDTH) {
        r.height = window_height;
        r.width = static_cast<int>((static_cast<long>(window_height) * PAGE_WIDTH + PAGE_HEIGHT / 2) / PAGE_HEIGHT);
    } else {
        r.width = window_width;
        r.height = static_cast<int>((static_cast<long>(window_width) * PAGE_HEIGHT + PAGE_WIDTH / 2) / PAGE_WIDTH);
    }
    r.x = (window_width - r.width) / 2;
    r.y = (window_height - r.height) / 2;
    return r;
}

Place place_asked(int x, int y, bool from_right, bool from_bottom, int width, int height, int screen_width,
                  int screen_height) {
    if (from_right) x += screen_width - width;
    if (from_bottom) y += screen_height - height;
    const Corner gravity = from_right ? (from_bottom ? Corner::BOTTOM_RIGHT : Corner::TOP_RIGHT)
                                      : (from_bottom ? Corner::BOTTOM_LEFT : Corner::TOP_LEFT);
    return {std::max(x, 0), std::max(y, 0), gravity};
}

DialogLayout layout_dialog(DialogKind kind, const std::string& text) {
    DialogLayout d;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        d.lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    std::size_t longest = 0;
    for (const auto& line : d.lines) longest = std::max(longest, line.size());

    if (kind == DialogKind::YES_NO)
        d.buttons = {{"Yes", true, {}}, {"No", false, {}}};
    else
        d.buttons = {{"OK", true, {}}};
    const int count = static_cast<int>(d.buttons.size());
    const int row_width = count * DIALOG_BUTTON_WIDTH + (count - 1) * DIALOG_BUTTON_GAP;

    d.width = std::max({DIALOG_MIN_WIDTH, static_cast<int>(longest) * CELL_WIDTH + 2 * DIALOG_MARGIN,
                        row_width + 2 * DIALOG_MARGIN});
    const int button_y = DIALOG_MARGIN + static_cast<int>(d.lines.size()) * DIALOG_LINE_HEIGHT + DIALOG_MARGIN;
    d.height = button_y + DIALOG_BUTTON_HEIGHT + DIALOG_MARGIN;
    int x = (d.width - row_width) / 2;
    for (auto& b : d.buttons) {
        b.box = {x, button_y, DIALOG_BUTTON_WIDTH, DIALOG_BUTTON_HEIGHT};
        x += DIALOG_BUTTON_WIDTH + DIALOG_BUTTON_GAP;
    }
    return d;
}

namespace {

struct Canvas {
    int width, height;
    std::vector<std::uint8_t> rgb;

    void fill(const Rect& r, Rgb c) {
        for (int y = std::max(r.y, 0); y < std::min(r.y + r.height, height); ++y)
            for (int x = std::max(r.x, 0); x < std::min(r.x + r.width, width); ++x) put(x, y, c);
    }
    void put(int x, int y, Rgb c) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        std::uint8_t* p = rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
    }
    void text(int x, int y, const std::string& s, Rgb c) {
        for (char ch : s) {
            const auto& glyph = CP437_FONT_8X16[static_cast<unsigned char>(ch)];
            for (int row = 0; row < CELL_HEIGHT; ++row)
                for (int col = 0; col < CELL_WIDTH; ++col)
                    if (glyph[static_cast<std::size_t>(row)] & (0x80U >> col)) put(x + col, y + row, c);
            x += CELL_WIDTH;
        }
    }
};

constexpr Rgb BLACK{0, 0, 0};
constexpr Rgb WHITE{255, 255, 255};

}  // namespace

std::vector<std::uint8_t> paint_dialog(const DialogLayout& layout) {
    Canvas c{layout.width, layout.height, std::vector<std::uint8_t>(static_cast<std::size_t>(layout.width) * layout.height * 3)};
    c.fill({0, 0, layout.width, layout.height}, VGA_PALETTE[7]);
    for (std::size_t i = 0; i < layout.lines.size(); ++i)
        c.text(DIALOG_MARGIN, DIALOG_MARGIN + static_cast<int>(i) * DIALOG_LINE_HEIGHT, layout.lines[i], BLACK);
    for (std::size_t i = 0; i < layout.buttons.size(); ++i) {
        const DialogButton& b = layout.buttons[i];
        const int frame = i == 0 ? 2 : 1;
        c.fill(b.box, BLACK);
        c.fill({b.box.x + frame, b.box.y + frame, b.box.width - 2 * frame, b.box.height - 2 * frame}, WHITE);
        const int label_width = static_cast<int>(b.label.size()) * CELL_WIDTH;
        c.text(b.box.x + (b.box.width - label_width) / 2, b.box.y + (b.box.height - CELL_HEIGHT) / 2, b.label, BLACK);
    }
    return c.rgb;
}

std::optional<bool> answer_for_click(const DialogLayout& layout, int x, int y) {
    for (const auto& b : layout.buttons)
        if (b.box.contains(x, y)) return b.answer;
    return std::nullopt;
}

std::optional<bool> answer_for_key(DialogKind kind, unsigned char key) {
    constexpr unsigned char ENTER = 13, ESC = 27;
    if (kind == DialogKind::OK) {
        if (key == ENTER || key == ESC || key == ' ') return true;
        return std::nullopt;
    }
    if (key == 'y' || key == 'Y' || key == ENTER) return true;
    if (key == 'n' || key == 'N' || key == ESC) return false;
    return std::nullopt;
}

}  // namespace signsim::window
