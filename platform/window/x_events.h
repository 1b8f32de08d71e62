// Every input of the simulator's windows arrives on freeglut's own X
// connection. Xlib turns each event read off the wire into an XEvent through
// a conversion hook, one event at a time and in the order the server sent
// them; hooked there, the inputs (key presses, button releases, a window
// manager's close, a window's destruction, a change of the keyboard map) go
// into a queue of the window's own instead of Xlib's, where freeglut would
// otherwise take them. The window's thread then decides that queue in order.
#pragma once

#include <X11/Xlib.h>

#include <optional>

namespace signsim::window {

// Takes the connection's inputs from now on. Those that Xlib has read before
// (freeglut reads ahead while it waits for a new window to be mapped) are
// taken out of its queue first, in their order. Once, on the thread that
// reads the connection, which must be the only one.
void take_inputs(::Display* x);

// Whether inputs wait to be taken.
bool inputs_waiting();
// The next input in the order the server sent it; none when all are taken.
std::optional<XEvent> next_input();

}  // namespace signsim::window
