// The service display: route entry and service choice alternate with the
// service loop, which shows the chosen service page by page.
#pragma once

#include <functional>

#include "console/service_state.h"

namespace signsim {

struct System;

// The whole service display, from the route entry until "0"; the working
// state lives for the call.
void run_service_display(System& sys);

// Called once per pass of the service loop, after both signs are drawn and the
// menu is printed, just before the page wait (for tests and tools).
using ServicePassObserver = std::function<void()>;

// The service loop over one chosen service (or free mode). Returns true when
// the operator asked for another route number ("j"), false after "0".
bool run_service_loop(System& sys, ServiceDisplayState& state, const ServicePassObserver& observer = {});

// The whole service display on a state that the caller owns.
void run_service_display(System& sys, ServiceDisplayState& state, const ServicePassObserver& observer = {});

}  // namespace signsim
