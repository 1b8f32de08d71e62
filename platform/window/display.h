// The window: a freeglut window titled "Untitled" that shows the page, takes
// the keys and shows the error dialogs, on the calling thread (the process's
// initial thread), while `logic` runs on a second thread.
#pragma once

#include <chrono>
#include <functional>

#include "platform/window/window_host.h"

namespace signsim::window {

// How often the window looks for a changed page or a dialog request.
inline constexpr int DISPLAY_TICK_MS = 8;
// How long a closed window waits for the logic to end the process itself.
inline constexpr std::chrono::milliseconds END_GRACE{500};

// Opens the window, starts `logic` on its own thread and runs the window
// until the process ends. Never returns.
[[noreturn]] void run_window(int& argc, char** argv, WindowHost& host, std::function<void(Platform&)> logic);

}  // namespace signsim::window
