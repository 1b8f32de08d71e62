// The system's main routine: start-up, then the main menu until the operator
// ends the system.
#pragma once

namespace signsim {

class Platform;
struct System;

// Runs the whole system on the platform; never returns.
[[noreturn]] void run_main_menu(Platform& platform);
// The main loop, on a loaded system; never returns.
[[noreturn]] void run_main_loop(System& sys);

}  // namespace signsim
