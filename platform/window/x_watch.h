// What freeglut does not report: the Pause and Ctrl+Break keys, and a window
// destroyed by another client. A second connection to the X server selects
// key presses and structure changes on the simulator's windows (X lets any
// number of clients select these on one window) and a thread of its own
// waits for them, using no processor time in between.
#pragma once

#include <functional>

namespace signsim::window {

// What a key press seen on the watched windows asks for.
enum class WatchedKey { NONE, BREAK, PAUSE };

// Ctrl+Break arrives as the Break keysym or as Pause with Control held,
// depending on the keyboard map; Pause alone suspends.
WatchedKey watched_key(unsigned long keysym, unsigned int modifier_state);

struct WatchEvents {
    std::function<void()> on_break;
    std::function<void()> on_pause;
    // A watched window no longer exists (its X id).
    std::function<void(unsigned long window)> on_window_gone;
};

// Opens the second connection (to the same display as freeglut's) and starts
// its thread. False when the display cannot be opened: the window then runs
// without these keys.
bool start_watch(const char* display_name, WatchEvents events);
// Watches one more window (the main window, a dialog); any thread.
void watch_window(unsigned long window);

}  // namespace signsim::window
