// The exterior destination renderer.
#pragma once

#include <string>

namespace signsim {

struct System;

// Renders one or two destination lines; a line that does not fit is shortened in place.
void render_exterior_destination(System& sys, std::string& line_1, std::string& line_2);

}  // namespace signsim
