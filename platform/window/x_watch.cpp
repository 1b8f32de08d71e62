#include "platform/window/x_watch.h"

#include <X11/X.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace signsim::window {

WatchedKey watched_key(unsigned long keysym, unsigned int modifier_state) {
    const bool control = (modifier_state & ControlMask) != 0;
    if (keysym == XK_Break) return control ? WatchedKey::BREAK : WatchedKey::NONE;
    if (keysym == XK_Pause) return control ? WatchedKey::BREAK : WatchedKey::PAUSE;
    return WatchedKey::NONE;
}

namespace {

struct Watch {
    ::Display* x = nullptr;
    int commands[2] = {-1, -1};  // a pipe of window ids to watch
    WatchEvents events;
};

// Set once by start_watch and never destroyed: the thread may outlive
// everything else until the process ends.
Watch* watch = nullptr;

void key_pressed(XKeyEvent& event) {
    // The keysym of the key itself, and the one the modifiers select (Ctrl
    // turns Pause into Break on a PC keyboard map).
    const KeySym plain = XLookupKeysym(&event, 0);
    KeySym chosen = NoSymbol;
    char ignored[8];
    XLookupString(&event, ignored, sizeof ignored, &chosen, nullptr);
    WatchedKey key = watched_key(chosen, event.state);
    if (key == WatchedKey::NONE) key = watched_key(plain, event.state);
    if (key == WatchedKey::BREAK && watch->events.on_break) watch->events.on_break();
    if (key == WatchedKey::PAUSE && watch->events.on_pause) watch->events.on_pause();
}

void take_commands() {
    unsigned long window = 0;
    while (read(watch->commands[0], &window, sizeof window) == static_cast<ssize_t>(sizeof window)) {
        XSelectInput(watch->x, window, KeyPressMask | StructureNotifyMask);
        // A window that is already gone raises BadWindow, which the error
        // handler passes over; it would never report its end, so check.
        XWindowAttributes attributes;
        if (XGetWindowAttributes(watch->x, window, &attributes) == 0 && watch->events.on_window_gone)
            watch->events.on_window_gone(window);
    }
    XFlush(watch->x);
}

void run() {
    const int x_fd = ConnectionNumber(watch->x);
    for (;;) {
        while (XPending(watch->x) > 0) {
            XEvent event;
            XNextEvent(watch->x, &event);
            if (event.type == KeyPress) key_pressed(event.xkey);
            if (event.type == DestroyNotify && watch->events.on_window_gone)
                watch->events.on_window_gone(event.xdestroywindow.window);
        }
        pollfd fds[2] = {{x_fd, POLLIN, 0}, {watch->commands[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 && errno != EINTR) return;
        if ((fds[1].revents & POLLIN) != 0) take_commands();
    }
}

}  // namespace

bool start_watch(const char* display_name, WatchEvents events) {
    if (watch != nullptr) return true;
    ::Display* x = XOpenDisplay(display_name);
    if (x == nullptr) return false;
    auto* w = new Watch;
    w->x = x;
    w->events = std::move(events);
    if (pipe2(w->commands, O_CLOEXEC | O_NONBLOCK) != 0) {
        XCloseDisplay(x);
        delete w;
        return false;
    }
    watch = w;
    std::thread(run).detach();
    return true;
}

void watch_window(unsigned long window) {
    if (watch == nullptr) return;
    // A write of a few bytes to a pipe is atomic, so any thread may call this.
    [[maybe_unused]] const ssize_t written = write(watch->commands[1], &window, sizeof window);
}

}  // namespace signsim::window
