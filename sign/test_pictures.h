// Test pictures: loading the test lists and pictures of both signs, and the
// playback of one test step (one dot) on each sign.
#pragma once

#include <cstdint>
#include <string>

namespace signsim {

struct System;

void load_exterior_test_frames(System& sys, const std::string& list_name);
void load_interior_test_frames(System& sys, const std::string& list_name);
void draw_exterior_test_dot(System& sys, std::int32_t step);
void draw_interior_test_dot(System& sys, std::int32_t step);

}  // namespace signsim
