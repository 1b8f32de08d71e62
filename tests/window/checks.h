// The window checks: each runs the real executable in an X server and
// returns 0 when it holds (a failed expectation throws Failure).
#pragma once

#include "check_support.h"

namespace window_check {

// What the window shows and how the operator drives it (window_check.cpp).
int check_main_menu(X& x, const fs::path& signsim, const fs::path& tool);
int check_close(X& x, const fs::path& signsim, const fs::path& tool);
int check_close_stuck(X& x, const fs::path& program, const fs::path& tool);
int check_dialog(X& x, const fs::path& signsim, const fs::path& tool);
int check_test_run(X& x, const fs::path& signsim, const fs::path& tool);
int check_service(X& x, const fs::path& signsim, const fs::path& tool);

// How the process ends, pauses and rests (ending_checks.cpp).
int check_break(X& x, const fs::path& signsim, const fs::path& tool);
int check_x_destroy(X& x, const fs::path& signsim, const fs::path& tool);
int check_x_kill(X& x, const fs::path& signsim, const fs::path& tool);
int check_pause(X& x, const fs::path& signsim, const fs::path& tool);
int check_gone_together(X& x, const fs::path& signsim, const fs::path& tool);
int check_pause_order(X& x, const fs::path& signsim, const fs::path& tool);
int check_pause_dialog(X& x, const fs::path& signsim, const fs::path& tool);
int check_thread_fail(X& x, const fs::path& signsim, const fs::path& tool);
int check_exit_code(X& x, const fs::path& program, const fs::path& tool);
int check_idle(X& x, const fs::path& signsim, const fs::path& tool);
int check_no_writes(X& x, const fs::path& signsim, const fs::path& tool);

// Input at a window's birth and inputs that arrive together (input_checks.cpp).
int check_birth_dialog(X& x, const fs::path& signsim, const fs::path& tool);
int check_birth_main(X& x, const fs::path& signsim, const fs::path& tool);
int check_order(X& x, const fs::path& signsim, const fs::path& tool);
int check_answer_end(X& x, const fs::path& signsim, const fs::path& tool);

// The dialogs' windows acted on by other clients, and what they leave on the
// server (dialog_checks.cpp).
int check_unmapped(X& x, const fs::path& signsim, const fs::path& tool);
int check_dialog_resources(X& x, const fs::path& signsim, const fs::path& tool);
int check_dialog_outside(X& x, const fs::path& signsim, const fs::path& tool);

// The window among other programs as it starts (start_checks.cpp).
int check_other_connection(X& x, const fs::path& signsim, const fs::path& tool);
int check_wm_place(X& x, const fs::path& signsim, const fs::path& tool);

}  // namespace window_check
