// Fixed-width lines of the operator screens: each text is followed by blanks
// up to the screen's line width, so it overwrites what an earlier screen left.
#pragma once

#include <initializer_list>
#include <string>

namespace signsim {

class Platform;

// The loading line, where the main menu and the tests say what they are loading.
inline constexpr int LOADING_ROW = 10;
inline constexpr int LOADING_COLUMN = 20;

// `text` followed by blanks up to `width` characters (a longer text stays whole).
std::string padded(const std::string& text, std::size_t width);
// Prints `lines` from row 1, column 1, each padded to `width` and ended.
void print_screen_lines(Platform& platform, std::initializer_list<std::string> lines, std::size_t width);

}  // namespace signsim
