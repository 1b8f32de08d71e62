#include "platform/window/x_events.h"

#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

#include <algorithm>
#include <array>

// Xlib's internals, for its event-conversion hooks. It defines min and max
// as macros: after the standard headers, and without them from here on.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace signsim::window {

// --- the queue ------------------------------------------------------------------

void InputQueue::set_close_atoms(Atom wm_protocols, Atom wm_delete_window) {
    std::lock_guard lock(mutex_);
    wm_protocols_ = wm_protocols;
    wm_delete_window_ = wm_delete_window;
}

void InputQueue::set_main_window(Window w) {
    std::lock_guard lock(mutex_);
    main_window_ = w;
}

void InputQueue::set_end_keys(const std::bitset<256>& pause_or_break, const std::bitset<256>& f4) {
    std::lock_guard lock(mutex_);
    pause_or_break_ = pause_or_break;
    f4_ = f4;
}

void InputQueue::own_window(Window w) {
    std::lock_guard lock(mutex_);
    owned_.push_back(w);
}

void InputQueue::forget_window(Window w) {
    std::lock_guard lock(mutex_);
    std::erase(owned_, w);
    std::erase(exposed_, w);
}

bool InputQueue::owned(Window w) const { return std::find(owned_.begin(), owned_.end(), w) != owned_.end(); }

bool InputQueue::is_close_request(const XEvent& e) const {
    return e.xclient.message_type == wm_protocols_ && e.xclient.format == 32 &&
           static_cast<Atom>(e.xclient.data.l[0]) == wm_delete_window_;
}

// Ctrl with Pause or Break, and Alt+F4 on the main window, as the window
// decides them by the key's own keysym.
bool InputQueue::is_end_key(const XKeyEvent& key) const {
    if (key.keycode >= 256) return false;
    if ((key.state & ControlMask) != 0 && pause_or_break_.test(key.keycode)) return true;
    return (key.state & Mod1Mask) != 0 && f4_.test(key.keycode) && key.window == main_window_;
}

void InputQueue::push(const XEvent& e, bool ordinary) {
    queue_.push_back({e, ordinary});
    if (ordinary) ++ordinary_;
}

InputQueue::Fate InputQueue::admit(const XEvent& e) noexcept {
    try {
        std::lock_guard lock(mutex_);
        return admit_locked(e);
    } catch (...) {  // std::bad_alloc, or the lock's std::system_error
        return Fate::DROPPED;
    }
}

InputQueue::Fate InputQueue::admit_locked(const XEvent& e) {
    switch (e.type) {
        // Half of a key or a click: nothing to the window, and freeglut must
        // never act on it.
        case KeyRelease:
        case ButtonPress: return Fate::DROPPED;
        case KeyPress:
        case ButtonRelease: {
            if (ended_) return Fate::DROPPED;
            if (e.type == KeyPress && is_end_key(e.xkey)) {
                push(e, false);
                ended_ = true;
                return Fate::QUEUED;
            }
            if (ordinary_ >= ORDINARY_LIMIT) return Fate::DROPPED;
            push(e, true);
            return Fate::QUEUED;
        }
        case ClientMessage:
            if (!is_close_request(e)) return Fate::FREEGLUTS;
            [[fallthrough]];
        case DestroyNotify: {
            // A destruction is the server's word; one that another client
            // sent is an imitation and destroys nothing.
            if (e.type == DestroyNotify && e.xany.send_event) return Fate::DROPPED;
            if (ended_) return Fate::DROPPED;
            const Window w = e.type == DestroyNotify ? e.xdestroywindow.window : e.xclient.window;
            push(e, false);
            if (w == main_window_) ended_ = true;
            return Fate::QUEUED;
        }
        case Expose: {
            if (!owned(e.xexpose.window)) return Fate::FREEGLUTS;
            if (ended_ || std::find(exposed_.begin(), exposed_.end(), e.xexpose.window) != exposed_.end())
                return Fate::DROPPED;
            exposed_.push_back(e.xexpose.window);
            push(e, false);
            return Fate::QUEUED;
        }
        case MappingNotify: push(e, false); return Fate::QUEUED;
        default: return Fate::FREEGLUTS;
    }
}

bool InputQueue::waiting() {
    std::lock_guard lock(mutex_);
    return !queue_.empty();
}

std::optional<XEvent> InputQueue::next() {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) return std::nullopt;
    const Entry entry = queue_.front();
    queue_.pop_front();
    if (entry.ordinary) --ordinary_;
    if (entry.event.type == Expose) std::erase(exposed_, entry.event.xexpose.window);
    return entry.event;
}

// --- the hooks ------------------------------------------------------------------

namespace {

using Converter = Bool (*)(::Display*, XEvent*, xEvent*);
using CookieConverter = Bool (*)(::Display*, XGenericEventCookie*, xEvent*);

constexpr int HOOKED_TYPES[] = {KeyPress, KeyRelease, ButtonPress, ButtonRelease, ClientMessage,
                                DestroyNotify, Expose, MappingNotify};

// The hooks are plain functions that Xlib calls while it holds the display
// locked: they may not call Xlib, and they reach their state here.
struct Taken {
    InputQueue queue;
    std::array<Converter, LASTEvent> converters{};
    CookieConverter input_extension_converter = nullptr;
    // freeglut is making the main window, and waits for it to be mapped.
    bool main_window_awaited = false;
};

Taken* taken = nullptr;

// Xlib's conversion of a core event, then the event's fate: False keeps it
// out of Xlib's queue.
Bool convert(::Display* x, XEvent* event, xEvent* wire) {
    const int type = wire->u.u.type & 0x7F;
    if (!taken->converters[static_cast<std::size_t>(type)](x, event, wire)) return False;
    const InputQueue::Fate fate = taken->queue.admit(*event);
    if (fate == InputQueue::Fate::FREEGLUTS) return True;
    // The only window that can be destroyed or closed while freeglut makes
    // the main window is that one (a window manager may close it without
    // ever mapping it): freeglut's wait for its mapping ends as if it had
    // been mapped, and the destruction or close, queued, ends the program.
    if (fate == InputQueue::Fate::QUEUED && taken->main_window_awaited &&
        (event->type == DestroyNotify || event->type == ClientMessage)) {
        const Window w = event->type == DestroyNotify ? event->xdestroywindow.window : event->xclient.window;
        const unsigned long serial = event->xany.serial;
        *event = XEvent{};
        event->xmap.type = MapNotify;
        event->xmap.serial = serial;
        event->xmap.display = x;
        event->xmap.event = w;
        event->xmap.window = w;
        return True;
    }
    return False;
}

// freeglut selects the input extension's button events on its windows, and
// the server then sends those in place of the core ones. Xlib queues them
// whatever a hook says; a release of a button is taken here as a core one,
// and freeglut, which has no mouse callback to call, does nothing with its
// own copy.
Bool convert_input_extension(::Display* x, XGenericEventCookie* cookie, xEvent* wire) {
    const Bool converted = taken->input_extension_converter(x, cookie, wire);
    if (converted && cookie->evtype == XI_ButtonRelease && cookie->data != nullptr) {
        const auto* device = static_cast<const XIDeviceEvent*>(cookie->data);
        XEvent e{};
        e.xbutton.type = ButtonRelease;
        e.xbutton.serial = device->serial;
        e.xbutton.send_event = device->send_event;
        e.xbutton.display = x;
        e.xbutton.window = device->event;
        e.xbutton.root = device->root;
        e.xbutton.subwindow = device->child;
        e.xbutton.time = device->time;
        e.xbutton.x = static_cast<int>(device->event_x);
        e.xbutton.y = static_cast<int>(device->event_y);
        e.xbutton.x_root = static_cast<int>(device->root_x);
        e.xbutton.y_root = static_cast<int>(device->root_y);
        e.xbutton.state = static_cast<unsigned int>(device->mods.effective);
        e.xbutton.button = static_cast<unsigned int>(device->detail);
        e.xbutton.same_screen = True;
        taken->queue.admit(e);
    }
    return converted;
}

// An event that Xlib read before the hooks: taken out of its queue unless it
// is freeglut's.
Bool read_earlier(::Display*, XEvent* e, XPointer) {
    return taken->queue.admit(*e) == InputQueue::Fate::FREEGLUTS ? False : True;
}

}  // namespace

void keyboard_map_changed(::Display* x) {
    int first = 0, last = 0;
    XDisplayKeycodes(x, &first, &last);
    int per_key = 0;
    KeySym* map = XGetKeyboardMapping(x, static_cast<KeyCode>(first), last - first + 1, &per_key);
    std::bitset<256> pause_or_break, f4;
    if (map != nullptr && per_key > 0) {
        for (int code = first; code <= last && code < 256; ++code) {
            const KeySym own = map[static_cast<std::size_t>(code - first) * static_cast<std::size_t>(per_key)];
            if (own == XK_Pause || own == XK_Break) pause_or_break.set(static_cast<std::size_t>(code));
            if (own == XK_F4) f4.set(static_cast<std::size_t>(code));
        }
    }
    if (map != nullptr) XFree(map);
    if (taken != nullptr) taken->queue.set_end_keys(pause_or_break, f4);
}

void take_inputs(::Display* x, Window main_window) {
    if (taken != nullptr) return;
    // Never destroyed: the hooks stay in place until the process ends.
    taken = new Taken;
    const Atom wm_protocols = XInternAtom(x, "WM_PROTOCOLS", False);
    const Atom wm_delete_window = XInternAtom(x, "WM_DELETE_WINDOW", False);
    taken->queue.set_close_atoms(wm_protocols, wm_delete_window);
    keyboard_map_changed(x);
    for (const int type : HOOKED_TYPES)
        taken->converters[static_cast<std::size_t>(type)] = XESetWireToEvent(x, type, convert);
    if (main_window == None)
        taken->main_window_awaited = true;
    else
        main_window_made(x, main_window);

    // What Xlib read before the hooks comes first, in its order; it cannot
    // read more inputs into its queue from now on.
    XEvent e;
    while (XCheckIfEvent(x, &e, read_earlier, nullptr)) {
    }
}

void release_inputs(::Display* x) {
    if (taken == nullptr) return;
    // Xlib takes the connection's lock to change a hook, so none is running
    // on it once they are all back.
    for (const int type : HOOKED_TYPES)
        XESetWireToEvent(x, type, taken->converters[static_cast<std::size_t>(type)]);
    delete taken;
    taken = nullptr;
}

void main_window_made(::Display* x, Window main_window) {
    if (taken == nullptr) return;
    taken->main_window_awaited = false;
    taken->queue.set_main_window(main_window);
    if (taken->input_extension_converter != nullptr) return;
    int input_extension = -1, event_base = 0, error_base = 0;
    if (!XQueryExtension(x, "XInputExtension", &input_extension, &event_base, &error_base)) return;
    // The extension's own converter is there once freeglut has selected its
    // events; without one, its events reach no one.
    CookieConverter previous = XESetWireToEventCookie(x, input_extension, convert_input_extension);
    if (previous != nullptr)
        taken->input_extension_converter = previous;
    else
        XESetWireToEventCookie(x, input_extension, nullptr);
}

void own_window(Window w) {
    if (taken != nullptr) taken->queue.own_window(w);
}

void forget_window(Window w) {
    if (taken != nullptr) taken->queue.forget_window(w);
}

bool inputs_waiting() { return taken != nullptr && taken->queue.waiting(); }

std::optional<XEvent> next_input() {
    if (taken == nullptr) return std::nullopt;
    return taken->queue.next();
}

}  // namespace signsim::window
