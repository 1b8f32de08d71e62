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
