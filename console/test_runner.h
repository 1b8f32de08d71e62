// The test mode: plays the test pictures of both signs until "0".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace signsim {

struct System;

// The three tests, each started by its key from the main menu and from the
// service menu.
struct TestKind {
    const char* key;
    const char* exterior_list;
    const char* title;  // UTF-8, shown in code page 437
    const char* interior_list;
};
inline constexpr TestKind TEST_KINDS[] = {
    {"1", "hwteszt.lpx", "HW-teszt 1", "hwteszb.lpx"},
    {"2", "hwtesz2.lpx", "HW-teszt 2", "hwtesz2b.lpx"},
    {"3", "kepteszt.lpx", "Kép-teszt", "kepteszb.lpx"},
};
// The test that a menu key starts; nullptr for any other key.
const TestKind* test_started_by(std::string_view key);

// The last step a test plays when the operator never stops it.
inline constexpr std::int32_t TEST_STEP_LIMIT = 2000000000;

// Names the test, loads the pictures of both signs, shows the stop choice and
// plays test steps until "0". Only the three test lists of the main and
// service menus start a test; any other name returns at once.
void run_test_sequence(System& sys, const std::string& exterior_list_name);

// Plays test steps from `first_step` on: one dot of each sign, one key poll,
// one pause per step, until "0" is polled or a step past TEST_STEP_LIMIT would
// come next. Returns the step number after the last step played.
std::int32_t play_test_steps(System& sys, std::int32_t first_step);

}  // namespace signsim
