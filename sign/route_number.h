// The route number and clock renderer.
#pragma once

#include <array>
#include <string>

namespace signsim {

// The longest route number, without its express mark: the route entry takes no
// more characters and the signs show no more.
inline constexpr int MAX_ROUTE_CHARS = 4;

// Glyphs of font_7x7 that the interior picture draws from fixed columns: the
// express symbol's two glyphs, 7 and 6 columns wide, and the clock's colon,
// 3 columns wide whatever its glyph width says.
inline constexpr std::array<int, 2> EXPRESS_SYMBOL_GLYPHS{10, 36};
inline constexpr std::array<int, 2> EXPRESS_SYMBOL_COLUMNS{7, 6};
inline constexpr int COLON_GLYPH = 51;
inline constexpr int COLON_COLUMNS = 3;

struct System;

// Normalises `route_number` in place and renders it (with the clock) on both signs.
void render_route_number(System& sys, std::string& route_number);

}  // namespace signsim
