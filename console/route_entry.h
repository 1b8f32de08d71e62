// Route entry and service choice: the operator types or browses a route
// number, the programme is searched, and a direction is chosen and its route
// files read (or the service display goes on in free mode).
#pragma once

#include <string>

#include "console/service_state.h"

namespace signsim {

// A route number takes at most MAX_ROUTE_CHARS characters, and nothing after
// its second letter.
inline constexpr int MAX_ROUTE_LETTERS = 2;

struct System;

// Route entry and service choice: the entry screen, editing and browsing, the
// programme search and then either the destination choice with the reading of
// both route files, or free mode.
void run_route_entry(System& sys, ServiceDisplayState& state);

// Reads the stops of direction index `direction` from "jarat\<name>.lpx" into
// route_stop_texts and sets the direction's stop count.
void read_route_file(System& sys, ServiceDisplayState& state, int direction, const std::string& name);

}  // namespace signsim
