// The renderers: they turn route numbers, destinations, stop texts and the
// time of day into the signs' pictures (exterior_frame, interior_frame), and
// the alphabet translation between the file, sign and screen forms of a text.
#pragma once

#include <cstdint>
#include <string>

namespace signsim {

struct System;

// File alphabet to sign alphabet, and sign alphabet to screen alphabet.
std::string translate_to_sign_alphabet(System& sys, const std::string& text);
std::string translate_to_screen_alphabet(System& sys, const std::string& text);

// Normalises `route_number` in place and renders it (with the clock) on both signs.
void render_route_number(System& sys, std::string& route_number);
// Renders one or two destination lines; a line that does not fit is shortened in place.
void render_exterior_destination(System& sys, std::string& line_1, std::string& line_2);
// Renders text `field` of stop `stop` of direction `direction` on the interior sign.
void render_interior_text(System& sys, const float& direction, const float& stop, const float& field);

}  // namespace signsim
