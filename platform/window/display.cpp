#include "platform/window/display.h"

#include <GL/glew.h>
#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/text_grid.h"
#include "platform/window/inputs.h"
#include "platform/window/key_map.h"
#include "platform/window/layout.h"
#include "platform/window/x_events.h"

namespace signsim::window {

namespace {

// The GLX extension's errors about a drawable or window that does not exist
// (or is no longer current), counted from its first error number; the
// protocol's numbers, as its header gives them.
constexpr int GLX_BAD_DRAWABLE = 2;
constexpr int GLX_BAD_CURRENT_WINDOW = 5;
constexpr int GLX_BAD_CURRENT_DRAWABLE = 11;
constexpr int GLX_BAD_WINDOW = 12;

// The page goes into the corner of a power-of-two texture (OpenGL 1.1).
constexpr int TEXTURE_WIDTH = 1024;
constexpr int TEXTURE_HEIGHT = 512;

struct WindowState {
    explicit WindowState(WindowHost& h) : host(h) {}

    WindowHost& host;
    ::Display* x = nullptr;  // freeglut's connection
    int main_window = 0;
    unsigned long main_x_window = 0;
    int width = PAGE_WIDTH;
    int height = PAGE_HEIGHT;
    GLuint texture = 0;
    // The OpenGL set-up runs beside the window's loop (see start_gl_set_up):
    // until it is over, the window takes and decides its inputs and opens
    // its dialogs, but draws nothing.
    GLXContext context = nullptr;
    std::thread gl_set_up;
    std::atomic<bool> gl_set_up_over{false};
    // The page as last uploaded, in RGB.
    std::vector<std::uint8_t> rgb = std::vector<std::uint8_t>(static_cast<std::size_t>(PAGE_WIDTH) * PAGE_HEIGHT * 3);
    // The main window is going: the logic has been asked to end.
    bool closing = false;
    // The logic's thread could not be started: the window shows the
    // out-of-memory report itself and the process ends with code 1.
    bool logic_missing = false;
    // The first error number of the GLX extension, -1 without it.
    int glx_errors = -1;
    std::optional<InputDesk> inputs;

    // The open dialog's window (None when there is none), its layout and
    // its picture in the pixels of the screen's visual; what puts the
    // picture there, made once for every dialog.
    Window dialog_window = None;
    DialogLayout dialog_layout;
    XImage* dialog_image = nullptr;
    GC dialog_gc = nullptr;
    // The main window's class, for its dialogs too.
    std::string class_name = "signsim";
    std::string class_kind = "signsim";
};

// freeglut callbacks carry no context: the one window of the process.
WindowState* the_window = nullptr;

// The connection that freeglut opens, seen as it opens it (see XOpenDisplay
// below), and the gravity asked for the main window while freeglut makes it
// (see XSetWMProperties below): the window's thread alone sets and reads
// these.
bool freeglut_opening = false;
::Display* freeglut_display = nullptr;
bool main_window_being_made = false;
int main_window_gravity = NorthWestGravity;

int x_gravity(Corner corner) {
    switch (corner) {
        case Corner::TOP_LEFT: return NorthWestGravity;
        case Corner::TOP_RIGHT: return NorthEastGravity;
        case Corner::BOTTOM_LEFT: return SouthWestGravity;
        case Corner::BOTTOM_RIGHT: return SouthEastGravity;
    }
    return NorthWestGravity;
}

// Whether code at `caller` belongs to freeglut: to the object that defines
// glutInit (a shared library, or the executable should freeglut be linked
// into it).
bool inside_freeglut(const void* caller) {
    Dl_info at{};
    if (dladdr(caller, &at) == 0 || at.dli_fname == nullptr) return false;
    void* object = dlopen(at.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
    if (object == nullptr) return false;
    // Looked up from that object, glutInit may still be found in one it
    // depends on: it counts only when defined in the object itself.
    void* init = dlsym(object, "glutInit");
    Dl_info defined{};
    const bool freeglut = init != nullptr && dladdr(init, &defined) != 0 && defined.dli_fbase == at.dli_fbase;
    dlclose(object);
    return freeglut;
}

// --- main window ------------------------------------------------------------

// Brings the texture up to date with the page; false when nothing changed.
// Only the band of rows that the page marks as changed is converted and sent.
bool upload_page() {
    WindowState& d = *the_window;
    const PageRows changed = d.host.platform().page().take_changed_rows();
    if (changed.none()) return false;
    int first = 0;
    while (!changed.test(static_cast<std::size_t>(first))) ++first;
    int last = PAGE_HEIGHT - 1;
    while (!changed.test(static_cast<std::size_t>(last))) --last;
    std::array<std::uint8_t, PAGE_WIDTH> indexes{};
    for (int y = first; y <= last; ++y) {
        if (!changed.test(static_cast<std::size_t>(y))) continue;
        d.host.platform().page().copy_row(y, indexes.data());
        std::uint8_t* out = d.rgb.data() + static_cast<std::size_t>(y) * PAGE_WIDTH * 3;
        for (std::uint8_t index : indexes) {
            const Rgb& c = VGA_PALETTE[index & 15U];
            *out++ = c.r;
            *out++ = c.g;
            *out++ = c.b;
        }
    }
    glBindTexture(GL_TEXTURE_2D, d.texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, PAGE_WIDTH, last - first + 1, GL_RGB, GL_UNSIGNED_BYTE,
                    d.rgb.data() + static_cast<std::size_t>(first) * PAGE_WIDTH * 3);
    return true;
}

// A texture for the page in its top-left corner (OpenGL 1.1 wants sizes
// that are powers of two), black.
GLuint make_texture() {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const std::vector<std::uint8_t> black(static_cast<std::size_t>(TEXTURE_WIDTH) * TEXTURE_HEIGHT * 3, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, TEXTURE_WIDTH, TEXTURE_HEIGHT, 0, GL_RGB, GL_UNSIGNED_BYTE, black.data());
    return texture;
}

// Draws the top-left image_width x image_height corner of a texture onto the
// window rectangle r (window coordinates from the top left). Texture row 0
// is the image's top row.
void draw_texture(GLuint texture, int image_width, int image_height, const Rect& r, int window_height) {
    glViewport(r.x, window_height - r.y - r.height, r.width, r.height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    const float s = static_cast<float>(image_width) / TEXTURE_WIDTH;
    const float t = static_cast<float>(image_height) / TEXTURE_HEIGHT;
    glBegin(GL_QUADS);
    glTexCoord2f(0, t);
    glVertex2f(-1, -1);
    glTexCoord2f(s, t);
    glVertex2f(1, -1);
    glTexCoord2f(s, 0);
    glVertex2f(1, 1);
    glTexCoord2f(0, 0);
    glVertex2f(-1, 1);
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

void draw_page() {
    WindowState& d = *the_window;
    glViewport(0, 0, d.width, d.height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    draw_texture(d.texture, PAGE_WIDTH, PAGE_HEIGHT, image_rect(d.width, d.height), d.height);
    glutSwapBuffers();
}

void main_display() {
    upload_page();
    draw_page();
}

// How often the set-up draws the page before it is shown. A software driver
// compiles its shaders for the first drawing, and again, for a faster
// path, a few drawings later: each compilation takes tens of milliseconds
// of an idle machine and some hundreds of a loaded one.
constexpr int WARM_UP_DRAWINGS = 8;

// What OpenGL needs before the page is first shown: GLEW, the page's
// texture, and the drawings that have the driver compile what it needs, into
// the back buffer, never shown.
void set_up_gl() {
    WindowState& d = *the_window;
    if (const GLenum status = glewInit(); status != GLEW_OK)
        // Only OpenGL 1.1 is used, which needs no extension: go on without.
        std::fprintf(stderr, "GLEW: %s\n", reinterpret_cast<const char*>(glewGetErrorString(status)));
    d.texture = make_texture();
    for (int i = 0; i < WARM_UP_DRAWINGS; ++i) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        draw_texture(d.texture, PAGE_WIDTH, PAGE_HEIGHT, image_rect(d.width, d.height), d.height);
        glFinish();
    }
}

// The set-up runs on a thread of its own, the GL context handed to it and
// back, so that this thread goes on taking and deciding inputs meanwhile:
// an end that comes as the window appears acts at once. Should no thread
// start, it runs here.
void start_gl_set_up() {
    WindowState& d = *the_window;
    d.context = glXGetCurrentContext();
    glXMakeCurrent(d.x, None, nullptr);
    try {
        d.gl_set_up = std::thread([&d] {
            glXMakeCurrent(d.x, d.main_x_window, d.context);
            set_up_gl();
            glXMakeCurrent(d.x, None, nullptr);
            d.gl_set_up_over.store(true, std::memory_order_release);
        });
    } catch (const std::exception&) {  // std::system_error, or std::bad_alloc for its state
        glXMakeCurrent(d.x, d.main_x_window, d.context);
        set_up_gl();
        d.gl_set_up_over.store(true, std::memory_order_release);
    }
}

// Whether the set-up is over; the GL context is this thread's once it is.
bool gl_ready() {
    WindowState& d = *the_window;
    if (!d.gl_set_up_over.load(std::memory_order_acquire)) return false;
    if (d.gl_set_up.joinable()) {
        d.gl_set_up.join();
        glXMakeCurrent(d.x, d.main_x_window, d.context);
    }
    return true;
}

void main_reshape(int w, int h) {
    the_window->width = w;
    the_window->height = h;
    glutPostRedisplay();
}

// The main window is going (an input decided so, or the posted report was
// answered): the logic ends the process at its next step; if it has not
// after a short grace, the window's thread ends it (see run_window).
void close_main() {
    WindowState& d = *the_window;
    if (d.closing) return;
    d.closing = true;
    d.host.platform().request_end();
    d.host.abandon_dialogs();
}

void show_dialog_picture();

// --- inputs -----------------------------------------------------------------

// An X event taken from the connection as the window decides it; none for
// events that decide nothing.
std::optional<Input> input_of(XEvent& e) {
    const WindowState& d = *the_window;
    switch (e.type) {
        case KeyPress: {
            const KeySym plain = XLookupKeysym(&e.xkey, 0);
            KeySym chosen = NoSymbol;
            char characters[16];
            const int count = XLookupString(&e.xkey, characters, sizeof characters, &chosen, nullptr);
            const std::string_view typed(characters, count > 0 ? static_cast<std::size_t>(count) : 0);
            return Input{Input::Kind::KEY, e.xkey.window,
                         key_meaning(chosen, plain, e.xkey.state, typed, e.xkey.window == d.main_x_window)};
        }
        case ButtonRelease:
            if (e.xbutton.button != Button1) return std::nullopt;
            return Input{Input::Kind::CLICK, e.xbutton.window, {}, e.xbutton.x, e.xbutton.y};
        case ClientMessage: return Input{Input::Kind::CLOSE, e.xclient.window};
        case DestroyNotify: return Input{Input::Kind::GONE, e.xdestroywindow.window};
        default: return std::nullopt;
    }
}

// Decides the inputs taken so far, in the order the server sent them; true
// when a key was among them.
bool decide_inputs() {
    WindowState& d = *the_window;
    bool keys = false;
    while (!d.closing) {
        std::optional<XEvent> e = next_input();
        if (!e) break;
        if (e->type == Expose) {
            if (e->xexpose.window == d.dialog_window) show_dialog_picture();
            continue;
        }
        if (e->type == MappingNotify) {
            // Keys after it are looked up in the new map.
            XRefreshKeyboardMapping(&e->xmapping);
            keyboard_map_changed(d.x);
            continue;
        }
        if (const std::optional<Input> input = input_of(*e)) {
            keys = keys || input->kind == Input::Kind::KEY;
            // An end decided there has asked the logic to end already.
            if (d.inputs->decide(*input)) d.closing = true;
        }
    }
    return keys;
}

// --- dialogs ----------------------------------------------------------------

// A dialog is a plain X window on the window's connection, drawn with plain
// X requests: nothing about it waits for the server, a window manager or an
// OpenGL driver, so no dialog (one destroyed before it is mapped, or never
// mapped at all) can hold the window's inputs up. Its background is the
// dialog's face, so that a window made larger from outside shows the face
// around the picture.

// A colour in the pixels of a true-colour visual: each channel scaled into
// its mask.
unsigned long pixel_of(const Visual* visual, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    const auto channel = [](std::uint8_t value, unsigned long mask) {
        if (mask == 0) return 0UL;
        int shift = 0;
        while (((mask >> shift) & 1UL) == 0) ++shift;
        return ((static_cast<unsigned long>(value) * (mask >> shift) + 127) / 255) << shift;
    };
    return channel(r, visual->red_mask) | channel(g, visual->green_mask) | channel(b, visual->blue_mask);
}

// The dialog's picture in the pixels of the screen's own visual, which its
// window takes from the screen; none when there is no memory for it.
XImage* dialog_picture(::Display* x, const DialogLayout& layout) {
    const int screen = DefaultScreen(x);
    Visual* visual = DefaultVisual(x, screen);
    XImage* image = XCreateImage(x, visual, static_cast<unsigned>(DefaultDepth(x, screen)), ZPixmap, 0, nullptr,
                                 static_cast<unsigned>(layout.width), static_cast<unsigned>(layout.height), 32, 0);
    if (image == nullptr) return nullptr;
    image->data = static_cast<char*>(std::malloc(static_cast<std::size_t>(image->bytes_per_line) * layout.height));
    if (image->data == nullptr) {
        XDestroyImage(image);
        return nullptr;
    }
    const std::vector<std::uint8_t> rgb = paint_dialog(layout);
    const std::uint8_t* p = rgb.data();
    for (int y = 0; y < layout.height; ++y)
        for (int px = 0; px < layout.width; ++px, p += 3) XPutPixel(image, px, y, pixel_of(visual, p[0], p[1], p[2]));
    return image;
}

// Puts the picture into the dialog's window (on each exposure of it).
void show_dialog_picture() {
    const WindowState& d = *the_window;
    if (d.dialog_image == nullptr) return;
    XPutImage(d.x, d.dialog_window, d.dialog_gc, d.dialog_image, 0, 0, 0, 0,
              static_cast<unsigned>(d.dialog_layout.width), static_cast<unsigned>(d.dialog_layout.height));
}

// The dialog is over (answered, closed, destroyed from outside): its window
// goes too, and nothing of it is left on the server.
void destroy_dialog_window() {
    WindowState& d = *the_window;
    d.inputs->dialog_window_going();
    forget_window(d.dialog_window);
    XDestroyWindow(d.x, d.dialog_window);
    if (d.dialog_image != nullptr) XDestroyImage(d.dialog_image);
    d.dialog_image = nullptr;
    d.dialog_window = None;
}

// The main window's place on the screen (inside any frame).
std::pair<int, int> main_window_place() {
    const WindowState& d = *the_window;
    int x = 0, y = 0;
    Window child = None;
    XTranslateCoordinates(d.x, d.main_x_window, DefaultRootWindow(d.x), 0, 0, &x, &y, &child);
    return {x, y};
}

void open_dialog(const DialogRequest& request) {
    WindowState& d = *the_window;
    ::Display* x = d.x;
    d.dialog_layout = layout_dialog(request.kind, request.text);
    const auto width = static_cast<unsigned>(d.dialog_layout.width);
    const auto height = static_cast<unsigned>(d.dialog_layout.height);
    const auto [main_x, main_y] = main_window_place();
    const int left = std::max(0, main_x + (d.width - d.dialog_layout.width) / 2);
    const int top = std::max(0, main_y + (d.height - d.dialog_layout.height) / 2);

    if (d.dialog_gc == nullptr) d.dialog_gc = XCreateGC(x, DefaultRootWindow(x), 0, nullptr);
    XSetWindowAttributes attributes{};
    const Rgb face = VGA_PALETTE[7];
    attributes.background_pixel = pixel_of(DefaultVisual(x, DefaultScreen(x)), face.r, face.g, face.b);
    // Its inputs are selected as it is made, so that none is missed from its
    // first moment; the presses of a button too, so that the release comes
    // to it and not to whoever else selects presses.
    attributes.event_mask = KeyPressMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask | ExposureMask;
    const Window w = XCreateWindow(x, DefaultRootWindow(x), left, top, width, height, 0, CopyFromParent,
                                   InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    d.dialog_window = w;
    own_window(w);
    d.inputs->dialog_opened(w, d.dialog_layout);
    d.dialog_image = dialog_picture(x, d.dialog_layout);

    // What a window manager reads: the caption, a fixed size at the place
    // given, input taken, the class of the main window, a dialog over it
    // that is closed through WM_DELETE_WINDOW.
    XSizeHints size{};
    size.flags = PPosition | PSize | PMinSize | PMaxSize;
    size.x = left;
    size.y = top;
    size.width = size.min_width = size.max_width = static_cast<int>(width);
    size.height = size.min_height = size.max_height = static_cast<int>(height);
    XWMHints hints{};
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = NormalState;
    XClassHint class_hint{d.class_name.data(), d.class_kind.data()};
    char* caption = const_cast<char*>(request.caption.c_str());
    XTextProperty name{};
    if (XStringListToTextProperty(&caption, 1, &name) == 0) name = {};
    XSetWMProperties(x, w, name.value != nullptr ? &name : nullptr, name.value != nullptr ? &name : nullptr, nullptr,
                     0, &size, &hints, &class_hint);
    if (name.value != nullptr) XFree(name.value);
    Atom close = XInternAtom(x, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(x, w, &close, 1);
    XSetTransientForHint(x, w, d.main_x_window);
    XMapRaised(x, w);
    XFlush(x);
}

// --- the tick ---------------------------------------------------------------

void tick(bool drawing) {
    WindowState& d = *the_window;
    if (d.dialog_window != None && !d.host.dialog_shown()) destroy_dialog_window();
    if (d.logic_missing && d.host.posted_dialog_over()) {
        close_main();
        return;
    }
    if (d.dialog_window == None)
        if (auto request = d.host.take_dialog_request()) open_dialog(*request);
    if (drawing && upload_page()) draw_page();
}

// The window's own loop: freeglut's events (exposures, sizes, redisplays)
// and then the inputs, as they come; the tick every DISPLAY_TICK_MS, and
// KEY_LOOK after a key, by when the logic has mostly answered it on the
// page. In between it waits in poll() on the connection, so an idle window
// costs a wake-up a tick and nothing more. Until the OpenGL set-up is over,
// freeglut's events wait and nothing is drawn, and the loop looks for the
// set-up's end every SET_UP_LOOK_MS.
void run_loop() {
    using Clock = std::chrono::steady_clock;
    constexpr auto TICK = std::chrono::milliseconds(DISPLAY_TICK_MS);
    constexpr auto KEY_LOOK = std::chrono::milliseconds(1);
    constexpr long SET_UP_LOOK_MS = 1;
    WindowState& d = *the_window;
    bool drawing = false;
    pollfd connection{ConnectionNumber(d.x), POLLIN, 0};
    auto next_tick = Clock::now();
    const auto decide = [&] {
        if (decide_inputs()) next_tick = std::min(next_tick, Clock::now() + KEY_LOOK);
    };
    XEventsQueued(d.x, QueuedAfterReading);
    for (;;) {
        decide();
        if (d.closing) return;
        if (!drawing) drawing = gl_ready();
        if (drawing) glutMainLoopEvent();
        decide();
        if (d.closing) return;
        if (const auto now = Clock::now(); now >= next_tick) {
            tick(drawing);
            if (d.closing) return;
            next_tick = std::max(next_tick + TICK, now);
        }
        // XPending sends what is buffered and reads what has come, without
        // waiting; inputs read by it are decided at once. Until the set-up
        // is over, freeglut's events wait in Xlib's queue, where XPending
        // would count them and read nothing more: XFlush sends and reads.
        if (drawing) {
            if (XPending(d.x) > 0) continue;
        } else {
            XFlush(d.x);
        }
        if (inputs_waiting()) continue;
        auto rest = std::chrono::ceil<std::chrono::milliseconds>(next_tick - Clock::now()).count();
        if (!drawing) rest = std::min(rest, SET_UP_LOOK_MS);
        if (rest > 0) ::poll(&connection, 1, static_cast<int>(rest));
    }
}

// --- the process ------------------------------------------------------------

// Nothing that the logic thread uses is ever destroyed: every end of the
// process is an _Exit, which runs no destructors under the running logic.
[[noreturn]] void end_at_once(int code) {
    std::fflush(nullptr);
    std::_Exit(code);
}

// A library that gives up calls exit(): the handlers registered with atexit
// and on_exit would then run, last registered first, beside the running
// logic thread and on what it still uses. This one ends the process at once
// with the code given to exit(), so that no handler registered before it
// runs. It is registered at the start and again once the window and its GL
// context exist, after the handlers of the libraries loaded up to then (the
// GL driver's come with the context); a library loaded later could still
// register one that runs before it.
void exit_at_once(int code, void*) { end_at_once(code); }

// The connection to the X server is gone (the server ended, or the window
// was killed): nothing can be shown any more.
int connection_lost(::Display*) {
    std::fputs("signsim: the connection to the X server was lost\n", stderr);
    end_at_once(EXIT_BY_ERROR);
}

// A request failed. Requests about a window that is gone (destroyed by
// another client, or a dialog's window that freeglut destroys after that)
// fail, and so do the driver's requests about its drawable: these are
// expected and not told, nor is anything once the main window is going. Any
// other failure is told on the standard error, and the window goes on as
// well as it can: a failed request loses at most a picture.
int request_failed(::Display* x, XErrorEvent* error) {
    const int code = error->error_code;
    const int glx = the_window->glx_errors;
    const bool resource_gone = code == BadWindow || code == BadDrawable || code == BadGC || code == BadPixmap ||
                               (glx >= 0 && (code == glx + GLX_BAD_DRAWABLE || code == glx + GLX_BAD_WINDOW ||
                                             code == glx + GLX_BAD_CURRENT_DRAWABLE ||
                                             code == glx + GLX_BAD_CURRENT_WINDOW));
    if (resource_gone || the_window->closing) return 0;
    char text[256];
    XGetErrorText(x, code, text, sizeof text);
    std::fprintf(stderr, "signsim: X request %d.%d failed: %s\n", error->request_code, error->minor_code, text);
    return 0;
}

void freeglut_failed(const char* format, va_list arguments) {
    std::fputs("signsim: ", stderr);
    std::vfprintf(stderr, format, arguments);
    std::fputc('\n', stderr);
    end_at_once(EXIT_BY_ERROR);
}

// Whether a window manager runs on the display: it owns the manager
// selection of the screen, or names its window on the root.
bool window_manager_running(::Display* x) {
    const std::string selection = "WM_S" + std::to_string(DefaultScreen(x));
    if (XGetSelectionOwner(x, XInternAtom(x, selection.c_str(), False)) != None) return true;
    const Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool named = XGetWindowProperty(x, DefaultRootWindow(x), check, 0, 1, False, XA_WINDOW, &type, &format,
                                          &count, &after, &data) == Success &&
                       data != nullptr && count == 1;
    if (data != nullptr) XFree(data);
    return named;
}

// Starts the logic on a thread of its own; false, told on the standard
// error, when no thread can be started (the process is out of threads or of
// address space).
bool start_logic(WindowHost& host, std::function<void(Platform&)> logic) {
    try {
        // Its thread first sizes the pause passes against the time of day.
        std::thread([&host, logic = std::move(logic)] {
            size_pause_spin(host.platform());
            run_program(host.platform(), logic);
        }).detach();
        return true;
    } catch (const std::exception& e) {  // std::system_error, or std::bad_alloc for its state
        std::fprintf(stderr, "signsim: %s: %s (the program's thread could not be started: %s)\n",
                     OUT_OF_MEMORY_CAPTION.data(), OUT_OF_MEMORY_TEXT.data(), e.what());
        return false;
    }
}

// The -geometry of the command line as X parses it (freeglut takes the last
// one); none when there is none.
struct GeometryAsked {
    int x = 0, y = 0;
    int mask = 0;
};

std::optional<GeometryAsked> geometry_on_command_line(int argc, char** argv) {
    std::optional<GeometryAsked> asked;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-display") == 0) {
            ++i;
        } else if (std::strcmp(argv[i], "-geometry") == 0) {
            GeometryAsked g;
            unsigned width = 0, height = 0;
            g.mask = XParseGeometry(argv[++i], &g.x, &g.y, &width, &height);
            asked = g;
        }
    }
    return asked;
}

// The main window's class as freeglut named it, for the dialogs.
void take_class_of_main(WindowState& d) {
    XClassHint hint{};
    if (XGetClassHint(d.x, d.main_x_window, &hint) == 0) return;
    if (hint.res_name != nullptr) d.class_name = hint.res_name;
    if (hint.res_class != nullptr) d.class_kind = hint.res_class;
    if (hint.res_name != nullptr) XFree(hint.res_name);
    if (hint.res_class != nullptr) XFree(hint.res_class);
}

// The first error number of the GLX extension, for telling its errors.
void note_glx_errors(WindowState& d) {
    if (int event_base = 0, error_base = 0; glXQueryExtension(d.x, &error_base, &event_base))
        d.glx_errors = error_base;
}

}  // namespace

void run_window(int& argc, char** argv, WindowHost& host, std::function<void(Platform&)> logic) {
    on_exit(exit_at_once, nullptr);
    // The OpenGL driver would keep a shader cache in the home folder; the
    // simulator writes no files. Set before the logic thread exists, as the
    // environment is not safe to change beside a reader.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    the_window = new WindowState(host);
    WindowState& d = *the_window;

    // The logic starts at once, beside the window's set-up: the page it draws
    // meanwhile is shown as soon as the window exists.
    if (!start_logic(host, std::move(logic))) {
        d.logic_missing = true;
        host.post_dialog({DialogKind::OK, std::string(OUT_OF_MEMORY_CAPTION), std::string(OUT_OF_MEMORY_TEXT)});
    }

    // A write to a connection that the server has closed must fail as an I/O
    // error (and end the process through connection_lost), not kill it.
    std::signal(SIGPIPE, SIG_IGN);
    XInitThreads();
    glutInitErrorFunc(freeglut_failed);
    const std::optional<GeometryAsked> geometry = geometry_on_command_line(argc, argv);
    freeglut_opening = true;
    glutInit(&argc, argv);
    freeglut_opening = false;
    XSetIOErrorHandler(connection_lost);
    XSetErrorHandler(request_failed);
    // From here on every input comes to the window in the order the server
    // sent it: freeglut's connection is known as freeglut opens it, so its
    // inputs are taken before the main window is made, and nothing done to
    // that window as it is made can hold the window up.
    if (freeglut_display != nullptr) {
        d.x = freeglut_display;
        take_inputs(d.x);
        note_glx_errors(d);
    }
    // The window takes the close requests itself; should freeglut ever act
    // on one, it must not end the process behind the logic's back.
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE);
    // Only the place that -geometry asks for counts; the window opens at the
    // page's size.
    const bool place_given = glutGet(GLUT_INIT_WINDOW_X) >= 0 || glutGet(GLUT_INIT_WINDOW_Y) >= 0;
    // A place from the right or bottom edge is that of the window's far
    // corner, for the size the window opens at.
    // A window manager is told so through the window's gravity, which
    // freeglut leaves out of its hints (see XSetWMProperties below).
    if (geometry && (geometry->mask & XValue) != 0 && (geometry->mask & YValue) != 0 &&
        (geometry->mask & (XNegative | YNegative)) != 0) {
        const Place place = place_asked(geometry->x, geometry->y, (geometry->mask & XNegative) != 0,
                                        (geometry->mask & YNegative) != 0, PAGE_WIDTH, PAGE_HEIGHT,
                                        glutGet(GLUT_SCREEN_WIDTH), glutGet(GLUT_SCREEN_HEIGHT));
        glutInitWindowPosition(place.x, place.y);
        main_window_gravity = x_gravity(place.gravity);
    }
    glutInitWindowSize(PAGE_WIDTH, PAGE_HEIGHT);
    main_window_being_made = true;
    d.main_window = glutCreateWindow("Untitled");
    main_window_being_made = false;
    d.main_x_window = glXGetCurrentDrawable();
    d.inputs.emplace(host, d.main_x_window);
    // The connection seen as freeglut opened it must be the window's own.
    // Should it not be, its hooks go and the window's connection is taken
    // from now on, as when none was seen: its inputs that came while
    // freeglut waited for the window first.
    ::Display* const window_connection = glXGetCurrentDisplay();
    if (d.x != nullptr && d.x != window_connection) {
        release_inputs(d.x);
        d.x = nullptr;
    }
    if (d.x == nullptr) {
        d.x = window_connection;
        take_inputs(d.x, d.main_x_window);
        note_glx_errors(d);
    } else {
        main_window_made(d.x, d.main_x_window);
    }
    // What came as the main window was made (its destruction among it) is
    // decided before anything is drawn in it, and what comes during the rest
    // of the set-up, which asks the server a few things, after it.
    const auto ended_meanwhile = [&] {
        XEventsQueued(d.x, QueuedAfterReading);
        decide_inputs();
        return d.closing;
    };
    if (!ended_meanwhile()) {
        take_class_of_main(d);
        // Without a window manager the window would stay where freeglut
        // leaves it by default, one pixel above and left of the screen; a
        // window manager places it as it likes, and a place asked for is kept.
        if (!place_given && !window_manager_running(d.x)) glutPositionWindow(0, 0);
    }
    if (!ended_meanwhile()) {
        on_exit(exit_at_once, nullptr);
        glutDisplayFunc(main_display);
        glutReshapeFunc(main_reshape);
        start_gl_set_up();
        run_loop();
    }
    // The window is going. The logic ends the process at its next step, with
    // its files closed; should it be stuck inside a long step, end it here.
    if (!d.logic_missing) std::this_thread::sleep_for(END_GRACE);
    end_at_once(d.logic_missing ? EXIT_BY_ERROR : 0);
}

}  // namespace signsim::window

// freeglut opens its connection to the X server inside glutInit and names it
// nowhere until a window is made, and making a window waits for it to be
// mapped. This program's own XOpenDisplay, which the dynamic linker gives
// freeglut (and every other library) in place of Xlib's, opens the
// connection with Xlib's and notes the one that freeglut itself opens
// during glutInit (another library may open one of its own meanwhile), so
// that the window takes its inputs from before the main window is made.
// Should the linker not hand it to freeglut, the inputs are taken from just
// after.
extern "C" ::Display* XOpenDisplay(const char* name) {
    using Open = ::Display* (*)(const char*);
    static const auto xlib_open = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "XOpenDisplay"));
    if (xlib_open == nullptr) return nullptr;
    ::Display* x = xlib_open(name);
    using namespace signsim::window;
    if (x != nullptr && freeglut_opening && freeglut_display == nullptr && inside_freeglut(__builtin_return_address(0)))
        freeglut_display = x;
    return x;
}

// freeglut gives the window manager the main window's place but not its
// gravity, so a place from the right or bottom edge would put the frame's
// near corner there. While freeglut makes the main window, this program's
// own XSetWMProperties adds the gravity of the place asked to the hints.
extern "C" void XSetWMProperties(::Display* x, Window w, XTextProperty* window_name, XTextProperty* icon_name,
                                char** argv, int argc, XSizeHints* normal_hints, XWMHints* wm_hints,
                                XClassHint* class_hints) {
    using Set = void (*)(::Display*, Window, XTextProperty*, XTextProperty*, char**, int, XSizeHints*, XWMHints*,
                        XClassHint*);
    static const auto xlib_set = reinterpret_cast<Set>(dlsym(RTLD_NEXT, "XSetWMProperties"));
    if (xlib_set == nullptr) return;
    using namespace signsim::window;
    XSizeHints hints{};
    if (main_window_being_made && normal_hints != nullptr && main_window_gravity != NorthWestGravity) {
        hints = *normal_hints;
        hints.flags |= PWinGravity;
        hints.win_gravity = main_window_gravity;
        normal_hints = &hints;
    }
    xlib_set(x, w, window_name, icon_name, argv, argc, normal_hints, wm_hints, class_hints);
}
