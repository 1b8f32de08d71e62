/*
 * Builds fixed-width screen lines and prints a block of them from the top-left corner.
 */
#include "console/screen_lines.h"

#include "platform/platform.h"

namespace signsim {

std::string padded(const std::string& text, std::size_t width) {
    // The comparison keeps the unsigned subtraction from wrapping: "abc" at width 5 gains two
    // blanks, while a text of 5 or more characters gains none.
    return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

void print_screen_lines(Platform& platform, std::initializer_list<std::string> lines, std::size_t width) {
    platform.locate_cursor(1, 1);
    for (const std::string& line : lines) platform.print_string(padded(line, width), true);
}

}  // namespace signsim
