// Every input of the simulator's windows arrives on freeglut's own X
// connection. Xlib turns each event read off the wire into an XEvent through
// a conversion hook, one event at a time and in the order the server sent
// them; hooked there, the inputs (key presses, button releases, a window
// manager's close, a window's destruction, a change of the keyboard map) and
// the exposures of the window's own plain windows (the dialogs) go into a
// queue of the window's own instead of Xlib's, where freeglut would otherwise
// take them. The window's thread then decides that queue in order.
#pragma once

#include <X11/Xlib.h>

#include <bitset>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace signsim::window {

// What the window keeps of the events Xlib reads, and the queue it keeps
// them in. It makes no X calls: Xlib asks it about each event while it holds
// the connection locked.
class InputQueue {
public:
    // Key presses and clicks waiting at most in this queue: should the
    // window not decide its inputs for a while, further ones are dropped, so
    // that a flood of keys cannot grow this queue. What ends the program, a
    // close and a destruction are never dropped. It bounds this queue alone:
    // what the server has sent waits in the X library's own buffers until it
    // is read, and a process that was stopped (SIGSTOP) reads everything
    // sent meanwhile at once: its memory grows for that moment by what was
    // sent (tens of megabytes for a few hundred thousand keys), a high-water
    // mark that is reused afterwards, not a leak.
    static constexpr std::size_t ORDINARY_LIMIT = 4096;

    enum class Fate {
        QUEUED,     // in the window's queue
        DROPPED,    // nowhere: it means nothing to the window (or is over the limit)
        FREEGLUTS,  // left to Xlib's queue, for freeglut
    };

    // The atoms of a window manager's close request.
    void set_close_atoms(Atom wm_protocols, Atom wm_delete_window);
    // The main window: its close or destruction ends the program.
    void set_main_window(Window w);
    // Keys by their key code (the keyboard map's first keysym of each):
    // Pause or Break, and F4. With Ctrl held the first end the program, with
    // Alt held on the main window the second does.
    void set_end_keys(const std::bitset<256>& pause_or_break, const std::bitset<256>& f4);
    // A plain window of the window's own (a dialog): its exposures are the
    // window's to paint, not freeglut's.
    void own_window(Window w);
    void forget_window(Window w);

    // Where an event that Xlib has read goes; a queued one is in the queue
    // by the time this returns. Never throws: an event that cannot be kept
    // (no memory) is dropped.
    Fate admit(const XEvent& e) noexcept;

    bool waiting();
    // The next event in the order the server sent it; none when all are taken.
    std::optional<XEvent> next();

private:
    struct Entry {
        XEvent event;
        bool ordinary;  // a key press or click, counted against the limit
    };
    Fate admit_locked(const XEvent& e);
    bool is_close_request(const XEvent& e) const;
    bool is_end_key(const XKeyEvent& key) const;
    bool owned(Window w) const;
    void push(const XEvent& e, bool ordinary);

    std::mutex mutex_;
    std::deque<Entry> queue_;
    std::size_t ordinary_ = 0;
    // An end is in the queue: nothing after it can count, and nothing more
    // is kept.
    bool ended_ = false;
    Atom wm_protocols_ = None;
    Atom wm_delete_window_ = None;
    Window main_window_ = None;
    std::bitset<256> pause_or_break_;
    std::bitset<256> f4_;
    std::vector<Window> owned_;
    // Owned windows with an exposure waiting: each is painted whole, so one
    // is enough.
    std::vector<Window> exposed_;
};

// Takes the connection's inputs from now on. Those that Xlib has read
// before are taken out of its queue first, in their order. Once, on the
// thread that reads the connection, which must be the only one; best before
// freeglut makes the main window, which is then the window being made (see
// main_window_made), else just after, with that window.
void take_inputs(::Display* x, Window main_window = None);

// Gives the connection back to Xlib as it was before take_inputs, the
// inputs taken and not yet decided forgotten: it was not the window's after
// all (take_inputs may then be called for another).
void release_inputs(::Display* x);

// freeglut has made the main window: from now on its close or destruction
// ends the program. Until then, freeglut waits for the window being made to
// be mapped; should another client destroy it first, the wait ends as if it
// had been, and its destruction waits to be decided. The input extension's
// button releases are taken from now on too (freeglut has set them up).
void main_window_made(::Display* x, Window main_window);

// The keyboard map has changed (after XRefreshKeyboardMapping): the keys
// that end the program are looked up again.
void keyboard_map_changed(::Display* x);

// The window's own plain windows (see InputQueue::own_window).
void own_window(Window w);
void forget_window(Window w);

// Whether inputs wait to be taken.
bool inputs_waiting();
// The next input in the order the server sent it; none when all are taken.
std::optional<XEvent> next_input();

}  // namespace signsim::window
