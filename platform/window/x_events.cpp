#include "platform/window/x_events.h"

#include <X11/extensions/XInput2.h>

#include <array>
#include <deque>
#include <mutex>

// Xlib's internals, for its event-conversion hooks. It defines min and max
// as macros: after the standard headers, and without them from here on.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace signsim::window {

namespace {

using Converter = Bool (*)(::Display*, XEvent*, xEvent*);
using CookieConverter = Bool (*)(::Display*, XGenericEventCookie*, xEvent*);

// The hooks are plain functions that Xlib calls while it holds the display
// locked: they may not call Xlib, and they reach their state here. The
// connection is read on one thread only; the lock keeps the queue whole
// even so.
struct Taken {
    std::mutex mutex;
    std::deque<XEvent> queue;
    std::array<Converter, LASTEvent> converters{};
    CookieConverter input_extension_converter = nullptr;
    int input_extension = -1;
    Atom wm_protocols = None;
    Atom wm_delete_window = None;
};

Taken* taken = nullptr;

constexpr int HOOKED_TYPES[] = {KeyPress, KeyRelease, ButtonPress, ButtonRelease, ClientMessage, DestroyNotify,
                                MappingNotify};

bool is_close_request(const XEvent& e) {
    return e.xclient.message_type == taken->wm_protocols && e.xclient.format == 32 &&
           static_cast<Atom>(e.xclient.data.l[0]) == taken->wm_delete_window;
}

// What the window takes of an event: a key press, a button release, a close
// request, a destruction or a new keyboard map. Key releases and button
// presses mean nothing to it and are dropped, so that freeglut never acts
// on half of a key or a click.
enum class Fate { QUEUED, DROPPED, FREEGLUTS };

Fate fate_of(const XEvent& e) {
    switch (e.type) {
        case KeyPress:
        case ButtonRelease:
        case DestroyNotify:
        case MappingNotify: return Fate::QUEUED;
        case KeyRelease:
        case ButtonPress: return Fate::DROPPED;
        case ClientMessage: return is_close_request(e) ? Fate::QUEUED : Fate::FREEGLUTS;
        default: return Fate::FREEGLUTS;
    }
}

void enqueue(const XEvent& e) {
    std::lock_guard lock(taken->mutex);
    taken->queue.push_back(e);
}

// Xlib's conversion of a core event, then the event's fate: False keeps it
// out of Xlib's queue.
Bool convert(::Display* x, XEvent* event, xEvent* wire) {
    const int type = wire->u.u.type & 0x7F;
    if (!taken->converters[static_cast<std::size_t>(type)](x, event, wire)) return False;
    switch (fate_of(*event)) {
        case Fate::QUEUED: enqueue(*event); return False;
        case Fate::DROPPED: return False;
        case Fate::FREEGLUTS: return True;
    }
    return True;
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
        enqueue(e);
    }
    return converted;
}

Bool read_earlier(::Display*, XEvent* e, XPointer) { return fate_of(*e) != Fate::FREEGLUTS; }

}  // namespace

void take_inputs(::Display* x) {
    if (taken != nullptr) return;
    // Never destroyed: the hooks stay in place until the process ends.
    taken = new Taken;
    taken->wm_protocols = XInternAtom(x, "WM_PROTOCOLS", False);
    taken->wm_delete_window = XInternAtom(x, "WM_DELETE_WINDOW", False);
    int event_base = 0, error_base = 0;
    if (!XQueryExtension(x, "XInputExtension", &taken->input_extension, &event_base, &error_base))
        taken->input_extension = -1;

    for (const int type : HOOKED_TYPES)
        taken->converters[static_cast<std::size_t>(type)] = XESetWireToEvent(x, type, convert);
    if (taken->input_extension >= 0) {
        // The extension's own converter is there once freeglut has selected
        // its events; without one, its events reach no one.
        CookieConverter previous = XESetWireToEventCookie(x, taken->input_extension, convert_input_extension);
        if (previous != nullptr)
            taken->input_extension_converter = previous;
        else
            XESetWireToEventCookie(x, taken->input_extension, nullptr);
    }

    // What Xlib read before the hooks came first; it cannot read more
    // inputs into its queue from now on.
    XEvent e;
    while (XCheckIfEvent(x, &e, read_earlier, nullptr))
        if (fate_of(e) == Fate::QUEUED) enqueue(e);
}

bool inputs_waiting() {
    if (taken == nullptr) return false;
    std::lock_guard lock(taken->mutex);
    return !taken->queue.empty();
}

std::optional<XEvent> next_input() {
    if (taken == nullptr) return std::nullopt;
    std::lock_guard lock(taken->mutex);
    if (taken->queue.empty()) return std::nullopt;
    XEvent e = taken->queue.front();
    taken->queue.pop_front();
    return e;
}

}  // namespace signsim::window
