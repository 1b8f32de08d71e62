// Dot-by-dot drawing of the two signs from their pictures, and of their blank
// state, each dot followed by the calibrated pause.
#pragma once

#include <cstdint>

namespace signsim {

class Platform;
struct System;
enum class DotOrder;

// The busy-wait pause: `passes` passes of an empty counting loop (none when
// `passes` is below 1). Every pass really runs; each is one platform pause
// pass (a step boundary and the platform's fixed spin). Nothing sleeps or
// reads the clock.
void busy_wait(Platform& platform, std::int64_t passes);

void draw_exterior_sign(System& sys);
void draw_interior_sign(System& sys);
void draw_blank_signs(System& sys);
// Both signs in their blank state, the exterior sign first, each in `order`,
// with no pause at all (the blank drawing at the end of start-up).
void draw_blank_signs_at_once(System& sys, DotOrder order);

}  // namespace signsim
