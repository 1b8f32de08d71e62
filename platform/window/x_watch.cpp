#include "platform/window/x_watch.h"

#include <X11/X.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>

#include "platform/window/key_map.h"

namespace signsim::window {

KeyMeaning key_meaning(unsigned long keysym, unsigned long plain_keysym, unsigned int modifier_state,
                       std::string_view characters, bool on_main_window) {
    using Kind = KeyMeaning::Kind;
    const bool control = (modifier_state & ControlMask) != 0;
    // The keysym the modifiers select first (Ctrl turns Pause into Break on
    // a PC keyboard map), then the key's own.
    for (const unsigned long k : {keysym, plain_keysym}) {
        if (k == XK_Break && control) return {Kind::BREAK, "", 0};
        if (k == XK_Pause) return {control ? Kind::BREAK : Kind::PAUSE, "", 0};
    }
    if (on_main_window && plain_keysym == XK_F4 && (modifier_state & Mod1Mask) != 0) return {Kind::CLOSE, "", 0};
    // As freeglut reports keys: a key that types characters by its first
    // one, any other by its keysym.
    if (!characters.empty()) {
        const auto character = static_cast<unsigned char>(characters.front());
        std::string text = key_text_for_character(character);
        if (text.empty()) return {};
        return {Kind::KEY, std::move(text), character};
    }
    std::string text = key_text_for_keysym(keysym);
    if (text.empty()) return {};
    return {Kind::KEY, std::move(text), 0};
}

namespace {

struct Watch {
    ::Display* x = nullptr;
    // A pipe whose bytes wake the thread: a window was added to the watch
    // from another thread, whose round trip may have read events for it.
    int wake[2] = {-1, -1};
    unsigned long main_window = 0;
    WatchEvents events;
};

// Set once by start_watch and never destroyed: the thread may outlive
// everything else until the process ends.
Watch* watch = nullptr;

void say_unavailable(const char* why, int error) {
    std::fprintf(stderr, "signsim: Pause and Ctrl+Break are not available: %s%s%s\n", why, error ? ": " : "",
                 error ? std::strerror(error) : "");
}

void key_pressed(XKeyEvent& event) {
    const KeySym plain = XLookupKeysym(&event, 0);
    KeySym chosen = NoSymbol;
    char characters[16];
    const int count = XLookupString(&event, characters, sizeof characters, &chosen, nullptr);
    const KeyMeaning meaning =
        key_meaning(chosen, plain, event.state, std::string_view(characters, count > 0 ? static_cast<std::size_t>(count) : 0),
                    event.window == watch->main_window);
    if (meaning.kind != KeyMeaning::Kind::NONE && watch->events.on_key) watch->events.on_key(meaning);
}

// Selects what the watch wants of a window and waits until the server has
// taken it: every key press typed from then on is seen here. A window that
// is already gone never reports its end, so it is reported now.
void select_window(unsigned long window) {
    XSelectInput(watch->x, window, KeyPressMask | StructureNotifyMask);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(watch->x, window, &attributes) == 0 && watch->events.on_window_gone)
        watch->events.on_window_gone(window);
}

void stop(const char* why, int error) {
    std::fprintf(stderr, "signsim: Pause and Ctrl+Break are no longer available: %s: %s\n", why,
                 std::strerror(error));
    if (watch->events.on_stop) watch->events.on_stop();
}

void run() {
    const int x_fd = ConnectionNumber(watch->x);
    for (;;) {
        // A connection that the server closed ends the process in the I/O
        // error handler, from inside XPending.
        while (XPending(watch->x) > 0) {
            XEvent event;
            XNextEvent(watch->x, &event);
            if (event.type == KeyPress) key_pressed(event.xkey);
            if (event.type == MappingNotify) XRefreshKeyboardMapping(&event.xmapping);
            if (event.type == DestroyNotify && watch->events.on_window_gone)
                watch->events.on_window_gone(event.xdestroywindow.window);
        }
        pollfd fds[2] = {{x_fd, POLLIN, 0}, {watch->wake[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            stop("waiting for events failed", errno);
            return;
        }
        if ((fds[1].revents & POLLIN) != 0) {
            char drained[64];
            while (read(watch->wake[0], drained, sizeof drained) > 0) {
            }
        }
    }
}

}  // namespace

bool start_watch(const char* display_name, unsigned long main_window, WatchEvents events) {
    if (watch != nullptr) return true;
    ::Display* x = XOpenDisplay(display_name);
    if (x == nullptr) {
        say_unavailable("a second connection to the X server could not be opened", 0);
        return false;
    }
    auto* w = new Watch;
    w->x = x;
    w->main_window = main_window;
    w->events = std::move(events);
    if (pipe2(w->wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        say_unavailable("no pipe", errno);
        XCloseDisplay(x);
        delete w;
        return false;
    }
    watch = w;
    select_window(main_window);
    try {
        std::thread(run).detach();
    } catch (const std::system_error& e) {
        // Without the thread nothing reads the connection: closing it ends
        // its selections, and the window takes the keys itself.
        say_unavailable("its thread could not be started", e.code().value());
        watch = nullptr;
        XCloseDisplay(x);
        close(w->wake[0]);
        close(w->wake[1]);
        delete w;
        return false;
    }
    return true;
}

void watch_window(unsigned long window) {
    if (watch == nullptr) return;
    select_window(window);
    // The selection's round trip on this thread may have read events that
    // the watch's thread, asleep in poll(), would otherwise not look at.
    [[maybe_unused]] const ssize_t written = write(watch->wake[1], "", 1);
}

}  // namespace signsim::window
