// The inputs of the simulator's windows, decided one at a time in the order
// the X server sent them: key presses (Pause and Ctrl+Break among them),
// clicks on a dialog's buttons, a window manager's close and a window
// destroyed by another client. Deciding them needs no X connection: the
// window turns X events into Inputs and says which X windows are its own.
#pragma once

#include "platform/window/key_map.h"
#include "platform/window/layout.h"
#include "platform/window/window_host.h"

namespace signsim::window {

struct Input {
    enum class Kind {
        KEY,    // a key pressed: `key`
        CLICK,  // the left button released at (x, y) of the window
        CLOSE,  // the window manager asks the window to close
        GONE,   // the window no longer exists
    };
    Kind kind = Kind::KEY;
    unsigned long window = 0;  // the X window it came on
    KeyMeaning key{};
    int x = 0, y = 0;
};

class InputDesk {
public:
    InputDesk(WindowHost& host, unsigned long main_window) : host_(host), main_window_(main_window) {}

    // The dialog that the host handed out is shown in `window`, laid out so.
    void dialog_opened(unsigned long window, DialogLayout layout);
    // The dialog's window is being destroyed: what still comes on it (its
    // own destruction among them) decides nothing.
    void dialog_window_going();

    // Decides one input. True when the main window must close: the logic has
    // been asked to end, and every later input is ignored.
    bool decide(const Input& input);

private:
    bool decide_key(const KeyMeaning& key);
    bool end();

    WindowHost& host_;
    unsigned long main_window_;
    // The open dialog's X window, 0 when there is none. It is the window of
    // the dialog that the host shows, or of one answered that the window has
    // not destroyed yet: the host shows the next dialog only after that, so
    // an input on this window can never reach a later dialog.
    unsigned long dialog_window_ = 0;
    DialogLayout dialog_layout_;
    bool ended_ = false;
};

}  // namespace signsim::window
