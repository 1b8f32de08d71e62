// The service display: route entry, service choice and the service loop.
#pragma once

namespace signsim {

struct System;

void run_service_display(System& sys);

}  // namespace signsim
