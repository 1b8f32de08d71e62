// Start-up loading: delay calibration, seeding, the sixteen start-up files,
// the fault draw and the blank drawing of both signs.
#pragma once

namespace signsim {

struct System;

void load_sign_data(System& sys);

}  // namespace signsim
