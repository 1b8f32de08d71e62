// The route number and clock renderer.
#pragma once

#include <string>

namespace signsim {

struct System;

// Normalises `route_number` in place and renders it (with the clock) on both signs.
void render_route_number(System& sys, std::string& route_number);

}  // namespace signsim
