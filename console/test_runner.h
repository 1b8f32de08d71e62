// The test mode: plays the test pictures of both signs until "0".
#pragma once

#include <string>

namespace signsim {

struct System;

void run_test_sequence(System& sys, const std::string& exterior_list_name);

}  // namespace signsim
