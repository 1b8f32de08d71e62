#include "platform/window/display.h"

#include <GL/glew.h>
#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "platform/text_grid.h"
#include "platform/window/key_map.h"
#include "platform/window/layout.h"
#include "platform/window/x_watch.h"

namespace signsim::window {

namespace {

// The page goes into the corner of a power-of-two texture (OpenGL 1.1).
constexpr int TEXTURE_WIDTH = 1024;
constexpr int TEXTURE_HEIGHT = 512;

struct WindowState {
    explicit WindowState(WindowHost& h) : host(h) {}

    WindowHost& host;
    int main_window = 0;
    int width = PAGE_WIDTH;
    int height = PAGE_HEIGHT;
    GLuint texture = 0;
    // The page as last uploaded, in RGB.
    std::vector<std::uint8_t> rgb = std::vector<std::uint8_t>(static_cast<std::size_t>(PAGE_WIDTH) * PAGE_HEIGHT * 3);
    std::atomic<bool> closing{false};
    // The X ids of the main window and of the open dialog's window.
    unsigned long main_x_window = 0;
    int connection = -1;  // the file descriptor of freeglut's X connection
    std::atomic<unsigned long> dialog_x_window{0};
    // Set from any thread (the watch's: Ctrl+Break, the main window
    // destroyed): the main window must close at the next tick.
    std::atomic<bool> close_asked{false};
    // The watch's thread decides the keys, in the order typed; freeglut's
    // key callbacks only while there is no watch.
    std::atomic<bool> keys_from_watch{false};
    // The logic's thread could not be started: the window shows the
    // out-of-memory report itself and the process ends with code 1.
    bool logic_missing = false;

    int dialog_window = 0;
    DialogLayout dialog_layout;
    GLuint dialog_texture = 0;
};

// freeglut callbacks carry no context: the one window of the process.
WindowState* the_window = nullptr;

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

// A texture for a picture in its top-left corner (OpenGL 1.1 wants sizes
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

void main_reshape(int w, int h) {
    the_window->width = w;
    the_window->height = h;
    glutPostRedisplay();
}

void close_main();

// A key for the program, in the order typed (from the watch's thread, or
// from freeglut's callbacks when there is no watch). The key after Pause is
// taken by the resumption, also with a dialog open; otherwise, while a
// dialog is shown, keys answer it (it is modal) and never reach the queue.
void take_key(const std::string& text, unsigned char character) {
    WindowState& d = *the_window;
    if (text.empty() || d.closing) return;
    if (d.host.platform().resume()) return;
    if (d.host.key_to_dialog([character](DialogKind kind) { return answer_for_key(kind, character); })) return;
    d.host.platform().keys().push(text);
}

void main_keyboard(unsigned char key, int, int) {
    if (the_window->keys_from_watch) return;
    take_key(key_text_for_character(key), key);
}

void main_special(int key, int, int) {
    if (the_window->keys_from_watch) return;
    if (key == GLUT_KEY_F4 && (glutGetModifiers() & GLUT_ACTIVE_ALT) != 0) {
        close_main();
        return;
    }
    take_key(key_text_for_special(key), 0);
}

// Asks the logic to end the process at its next step, also when it waits for
// a dialog or is suspended. Any thread.
void end_logic() {
    the_window->host.platform().request_end();
    the_window->host.abandon_dialogs();
}

// The main window is going (closed by the operator, Alt+F4, Ctrl+Break, or
// destroyed from outside): the logic ends the process at its next step; if
// it has not after a short grace, the window thread ends it (see run_window).
void close_main() {
    WindowState& d = *the_window;
    if (d.closing) return;
    d.closing = true;
    end_logic();
    glutLeaveMainLoop();
}

// --- dialogs ----------------------------------------------------------------

// The dialog's picture is painted into its texture once when it opens; a
// redisplay draws that texture, as the page is drawn.
void dialog_display() {
    const WindowState& d = *the_window;
    const int w = glutGet(GLUT_WINDOW_WIDTH);
    const int h = glutGet(GLUT_WINDOW_HEIGHT);
    glViewport(0, 0, w, h);
    const Rgb& face = VGA_PALETTE[7];
    glClearColor(face.r / 255.0f, face.g / 255.0f, face.b / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    draw_texture(d.dialog_texture, d.dialog_layout.width, d.dialog_layout.height,
                 {0, 0, d.dialog_layout.width, d.dialog_layout.height}, h);
    glutSwapBuffers();
}

void dialog_mouse(int button, int state, int x, int y) {
    if (button != GLUT_LEFT_BUTTON || state != GLUT_UP) return;
    if (auto answer = answer_for_click(the_window->dialog_layout, x, y)) the_window->host.answer_dialog(*answer);
}

// The dialog window is forgotten (freeglut destroys it, or has already).
void forget_dialog_window() {
    WindowState& d = *the_window;
    d.dialog_window = 0;
    d.dialog_x_window = 0;
}

// freeglut destroys a window later than asked, so this also runs for a
// dialog window that the tick destroyed, possibly with the next dialog open
// by then: only the open dialog's own window counts, which freeglut is
// destroying because the window manager closed it.
void dialog_closed() {
    WindowState& d = *the_window;
    if (d.closing || d.dialog_window == 0 || glutGetWindow() != d.dialog_window) return;
    forget_dialog_window();
    d.host.close_dialog();
}

// The dialog is over (answered, closed, destroyed from outside, or the
// window is going): its window goes too.
void destroy_dialog_window() {
    WindowState& d = *the_window;
    const int window = d.dialog_window;
    forget_dialog_window();
    glutDestroyWindow(window);
    glutSetWindow(d.main_window);
}

void open_dialog(const DialogRequest& request) {
    WindowState& d = *the_window;
    d.dialog_layout = layout_dialog(request.kind, request.text);
    d.dialog_layout.width = std::min(d.dialog_layout.width, TEXTURE_WIDTH);
    d.dialog_layout.height = std::min(d.dialog_layout.height, TEXTURE_HEIGHT);
    glutSetWindow(d.main_window);
    const int x = glutGet(GLUT_WINDOW_X) + (d.width - d.dialog_layout.width) / 2;
    const int y = glutGet(GLUT_WINDOW_Y) + (d.height - d.dialog_layout.height) / 2;
    glutInitWindowPosition(x > 0 ? x : 0, y > 0 ? y : 0);
    glutInitWindowSize(d.dialog_layout.width, d.dialog_layout.height);
    d.dialog_window = glutCreateWindow(request.caption.c_str());
    // A context of its own, with its own texture.
    d.dialog_texture = make_texture();
    glBindTexture(GL_TEXTURE_2D, d.dialog_texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, d.dialog_layout.width, d.dialog_layout.height, GL_RGB, GL_UNSIGNED_BYTE,
                    paint_dialog(d.dialog_layout).data());
    d.dialog_x_window = glXGetCurrentDrawable();
    watch_window(d.dialog_x_window);
    glutDisplayFunc(dialog_display);
    glutKeyboardFunc(main_keyboard);
    glutMouseFunc(dialog_mouse);
    glutCloseFunc(dialog_closed);
    glutSetWindow(d.main_window);
}

// --- the tick ---------------------------------------------------------------

void tick(int) {
    WindowState& d = *the_window;
    if (d.close_asked.load()) close_main();
    if (d.closing) return;
    glutTimerFunc(DISPLAY_TICK_MS, tick, 0);
    if (d.dialog_window != 0 && !d.host.dialog_shown()) destroy_dialog_window();
    if (d.logic_missing && d.host.posted_dialog_over()) {
        close_main();
        return;
    }
    if (d.dialog_window == 0)
        if (auto request = d.host.take_dialog_request()) open_dialog(*request);
    if (glutGetWindow() != d.main_window) glutSetWindow(d.main_window);
    if (upload_page()) draw_page();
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

// A request failed. Requests about a window that another client destroyed
// (and about the driver's resources for it) fail while that window is ending
// the process; any other failure is told on the standard error, and the
// window goes on as well as it can: a failed request loses at most a picture.
int request_failed(::Display* x, XErrorEvent* error) {
    const bool resource_gone = error->error_code == BadWindow || error->error_code == BadDrawable ||
                               error->error_code == BadGC || error->error_code == BadPixmap;
    if (resource_gone || the_window->closing || the_window->close_asked) return 0;
    char text[256];
    XGetErrorText(x, error->error_code, text, sizeof text);
    std::fprintf(stderr, "signsim: X request %d.%d failed: %s\n", error->request_code, error->minor_code, text);
    return 0;
}

void freeglut_failed(const char* format, va_list arguments) {
    std::fputs("signsim: ", stderr);
    std::vfprintf(stderr, format, arguments);
    std::fputc('\n', stderr);
    end_at_once(EXIT_BY_ERROR);
}

// Whether the server has closed the window thread's connection (looked at
// without reading from it).
bool connection_closed(int connection) {
    pollfd fd{connection, POLLRDHUP, 0};
    return ::poll(&fd, 1, 0) > 0 && (fd.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

// The main window must go: the logic ends the process at its next step,
// also from a dialog or a suspension, and the window closes at the next
// tick. Any thread.
void ask_to_close() {
    end_logic();
    the_window->close_asked.store(true);
}

// The keys, Pause and Ctrl+Break among them, and windows destroyed from
// outside, seen on the watch's second connection in the order they happen.
void start_x_watch() {
    WindowState& d = *the_window;
    const bool watching = start_watch(
        DisplayString(glXGetCurrentDisplay()), d.main_x_window,
        {
            .on_key =
                [](const KeyMeaning& key) {
                    switch (key.kind) {
                        case KeyMeaning::Kind::BREAK:
                        case KeyMeaning::Kind::CLOSE: ask_to_close(); break;
                        case KeyMeaning::Kind::PAUSE: the_window->host.platform().request_suspend(); break;
                        case KeyMeaning::Kind::KEY: take_key(key.text, key.character); break;
                        case KeyMeaning::Kind::NONE: break;
                    }
                },
            // The main window's going ends the process whatever else goes
            // with it; when it went with the connection that made it (the
            // client killed, the server gone), the connection is lost,
            // whichever thread sees it first. A dialog destroyed from outside
            // counts as closed; the tick then destroys freeglut's record of it.
            .on_window_gone =
                [](unsigned long x_window) {
                    if (x_window == the_window->main_x_window) {
                        if (connection_closed(the_window->connection)) connection_lost(nullptr);
                        ask_to_close();
                    } else if (x_window == the_window->dialog_x_window.load()) {
                        the_window->host.close_dialog();
                    }
                },
            .on_stop = [] { the_window->keys_from_watch = false; },
        });
    d.keys_from_watch = watching;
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
    glutInit(&argc, argv);
    XSetIOErrorHandler(connection_lost);
    XSetErrorHandler(request_failed);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE);
    glutInitWindowSize(PAGE_WIDTH, PAGE_HEIGHT);
    d.main_window = glutCreateWindow("Untitled");
    d.main_x_window = glXGetCurrentDrawable();
    ::Display* x = glXGetCurrentDisplay();
    d.connection = ConnectionNumber(x);
    // Without a window manager the window would stay where freeglut leaves
    // it, one pixel above and left of the screen; a window manager places it
    // as it likes.
    if (!window_manager_running(x)) glutPositionWindow(0, 0);
    start_x_watch();
    if (const GLenum status = glewInit(); status != GLEW_OK)
        // Only OpenGL 1.1 is used, which needs no extension: go on without.
        std::fprintf(stderr, "GLEW: %s\n", reinterpret_cast<const char*>(glewGetErrorString(status)));
    on_exit(exit_at_once, nullptr);
    d.texture = make_texture();
    glutDisplayFunc(main_display);
    glutReshapeFunc(main_reshape);
    glutKeyboardFunc(main_keyboard);
    glutSpecialFunc(main_special);
    glutCloseFunc(close_main);
    glutTimerFunc(DISPLAY_TICK_MS, tick, 0);

    glutMainLoop();
    // The window has gone. The logic ends the process at its next step, with
    // its files closed; should it be stuck inside a long step, end it here.
    if (!d.logic_missing) std::this_thread::sleep_for(END_GRACE);
    end_at_once(d.logic_missing ? EXIT_BY_ERROR : 0);
}

}  // namespace signsim::window
