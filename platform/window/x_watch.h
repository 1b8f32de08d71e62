// The simulator's own view of its windows, on a second connection to the X
// server: every key press on them, and their destruction by another client.
// freeglut reports neither the Pause and Break keys nor a window destroyed by
// someone else, and its key callbacks carry no order against events seen
// anywhere else; this connection selects key presses and structure changes
// on the simulator's windows (X lets any number of clients select these on
// one window), so that a thread of its own decides every key in the order it
// was typed: Pause and the key after it included. The thread waits in poll()
// and uses no processor time in between.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace signsim::window {

// What a key press on one of the simulator's windows asks for.
struct KeyMeaning {
    enum class Kind {
        NONE,   // a key the program never sees (a modifier, a character without a code-page-437 byte)
        BREAK,  // Ctrl+Break: the end, at once
        PAUSE,  // Pause: suspend the program
        CLOSE,  // Alt+F4 on the main window: as closing it
        KEY,    // a key for the program: `text` for the key queue, `character` for a dialog's answer
    };
    Kind kind = Kind::NONE;
    std::string text;
    unsigned char character = 0;  // the typed character, 0 for a cursor or function key
    bool operator==(const KeyMeaning&) const = default;
};

// Ctrl+Break arrives as the Break keysym or as Pause with Control held,
// depending on the keyboard map; Pause alone suspends. `keysym` is the one
// the modifiers select, `plain_keysym` the key's own; `characters` what the
// key types (as XLookupString gives it).
KeyMeaning key_meaning(unsigned long keysym, unsigned long plain_keysym, unsigned int modifier_state,
                       std::string_view characters, bool on_main_window);

struct WatchEvents {
    // A key press on a watched window, in the order typed (the watch's thread).
    std::function<void(const KeyMeaning&)> on_key;
    // A watched window no longer exists (its X id).
    std::function<void(unsigned long window)> on_window_gone;
    // The watch has stopped after a failure (told on the standard error):
    // from now on nothing is reported.
    std::function<void()> on_stop;
};

// Opens the second connection to the display that freeglut uses (by its
// name), selects the main window's key presses and structure changes,
// waiting until the server has taken the selection, and starts the watch's
// thread. False, told on the standard error, when the connection cannot be
// opened or the thread cannot be started: then nothing is ever reported.
bool start_watch(const char* display_name, unsigned long main_window, WatchEvents events);
// Watches one more window (a dialog), waiting until the server has taken the
// selection; any thread.
void watch_window(unsigned long window);

}  // namespace signsim::window
