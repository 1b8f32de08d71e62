// The interior text renderer.
#pragma once

namespace signsim {

struct System;

// Renders text `field` of stop `stop` of direction `direction` on the interior sign.
void render_interior_text(System& sys, const float& direction, const float& stop, const float& field);

}  // namespace signsim
