// Geometry of the window's contents: where the 640x480 image goes in a window
// of any size, and the layout of the error dialogs. No drawing happens here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace signsim::window {

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
    bool operator==(const Rect&) const = default;
};

// The largest 4:3 rectangle centred in a window of the given size (window
// coordinates, origin at the top left); the rest stays black.
Rect image_rect(int window_width, int window_height);

// Where a window of width x height goes when -geometry asks for a place:
// `x` and `y` as X parses them, each counted from the left or top edge, or
// (`from_right`, `from_bottom`) as the distance of the window's far corner
// from the screen's far edge, which X's geometry rule and window managers
// do. Never above or left of the screen. The corner that the place is
// about is the window's gravity: a window manager puts that corner of the
// window's frame where the window's own corner would be without a frame.
enum class Corner { TOP_LEFT, TOP_RIGHT, BOTTOM_LEFT, BOTTOM_RIGHT };
struct Place {
    int x = 0, y = 0;
    Corner gravity = Corner::TOP_LEFT;
    bool operator==(const Place&) const = default;
};
Place place_asked(int x, int y, bool from_right, bool from_bottom, int width, int height, int screen_width,
                  int screen_height);

struct DialogButton {
    std::string label;
    bool answer;
    Rect box;
};

struct DialogLayout {
    int width = 0, height = 0;
    std::vector<std::string> lines;  // the text, one entry per line, at TEXT_LEFT
    std::vector<DialogButton> buttons;
};

inline constexpr int DIALOG_MARGIN = 16;
inline constexpr int DIALOG_LINE_HEIGHT = 16;
inline constexpr int DIALOG_BUTTON_WIDTH = 80;
inline constexpr int DIALOG_BUTTON_HEIGHT = 24;
inline constexpr int DIALOG_BUTTON_GAP = 16;
inline constexpr int DIALOG_MIN_WIDTH = 240;

// Lays out a dialog: its text lines (split at line ends) above a row of
// buttons, Yes and No or a single OK, centred.
DialogLayout layout_dialog(DialogKind kind, const std::string& text);
// The dialog's picture: the text in black on the VGA light grey, the buttons
// white in a black frame (two pixels for the first, the default button),
// their labels centred. Rows from the top, three bytes (RGB) a pixel.
std::vector<std::uint8_t> paint_dialog(const DialogLayout& layout);

// The answer a click at (x, y) gives, if it falls on a button.
std::optional<bool> answer_for_click(const DialogLayout& layout, int x, int y);
// The answer a typed key gives: Y or Enter for Yes, N or Esc for No; Enter,
// Esc or the space bar for OK.
std::optional<bool> answer_for_key(DialogKind kind, unsigned char key);

}  // namespace signsim::window
