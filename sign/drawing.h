// Dot-by-dot drawing of the two signs from their pictures, and of their blank
// state, each dot followed by the calibrated pause.
#pragma once

#include <cstdint>

namespace signsim {

class Platform;
struct System;

void draw_exterior_sign(System& sys);
void draw_interior_sign(System& sys);
void draw_blank_signs(System& sys);

}  // namespace signsim
