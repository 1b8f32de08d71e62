#include "platform/window/display.h"

#include <GL/glew.h>
#include <GL/freeglut.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/text_grid.h"
#include "platform/window/key_map.h"
#include "platform/window/layout.h"

namespace signsim::window {

namespace {

// The page goes into the corner of a power-of-two texture (OpenGL 1.1).
constexpr int TEXTURE_WIDTH = 1024;
constexpr int TEXTURE_HEIGHT = 512;

using Glyph = std::array<std::uint8_t, CELL_HEIGHT>;

struct Display {
    explicit Display(WindowHost& h) : host(h) {}

    WindowHost& host;
    int main_window = 0;
    int width = PAGE_WIDTH;
    int height = PAGE_HEIGHT;
    GLuint texture = 0;
    bool shown_once = false;
    std::uint64_t shown_version = 0;
    // The page as last uploaded: colour indexes, and the same in RGB.
    std::vector<std::uint8_t> shown;
    std::vector<std::uint8_t> rgb = std::vector<std::uint8_t>(static_cast<std::size_t>(PAGE_WIDTH) * PAGE_HEIGHT * 3);
    bool redrawn_unchanged = false;
    bool skipped_compare = false;
    bool closing = false;

    int dialog_window = 0;
    DialogKind dialog_kind = DialogKind::OK;
    DialogLayout dialog_layout;
    // The font turned upside down, as glBitmap takes its rows bottom first.
    std::array<Glyph, 256> bitmap_font{};
};

// freeglut callbacks carry no context: the one window of the process.
Display* display = nullptr;

// --- main window ------------------------------------------------------------

// Brings the texture up to date with the page; false when nothing changed.
// Only the band of rows that differ from the last upload is converted and sent.
bool upload_page() {
    Display& d = *display;
    const Page& page = d.host.platform().page();
    const std::uint64_t version = page.version();
    if (d.shown_once && version == d.shown_version) return false;
    d.shown_version = version;
    std::vector<std::uint8_t> indexes = page.snapshot();
    int first = 0, last = PAGE_HEIGHT - 1;
    if (d.shown_once) {
        const auto row_differs = [&](int y) {
            const auto offset = static_cast<std::ptrdiff_t>(y) * PAGE_WIDTH;
            return !std::equal(indexes.begin() + offset, indexes.begin() + offset + PAGE_WIDTH,
                               d.shown.begin() + offset);
        };
        while (first < PAGE_HEIGHT && !row_differs(first)) ++first;
        if (first == PAGE_HEIGHT) return false;
        while (!row_differs(last)) --last;
    }
    d.shown_once = true;
    const std::size_t begin = static_cast<std::size_t>(first) * PAGE_WIDTH;
    const std::size_t end = static_cast<std::size_t>(last + 1) * PAGE_WIDTH;
    for (std::size_t i = begin; i < end; ++i) {
        const Rgb& c = VGA_PALETTE[indexes[i] & 15U];
        d.rgb[3 * i] = c.r;
        d.rgb[3 * i + 1] = c.g;
        d.rgb[3 * i + 2] = c.b;
    }
    d.shown.swap(indexes);
    glBindTexture(GL_TEXTURE_2D, d.texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, PAGE_WIDTH, last - first + 1, GL_RGB, GL_UNSIGNED_BYTE,
                    d.rgb.data() + 3 * begin);
    return true;
}

void draw_page() {
    Display& d = *display;
    glViewport(0, 0, d.width, d.height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const Rect r = image_rect(d.width, d.height);
    glViewport(r.x, d.height - r.y - r.height, r.width, r.height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, d.texture);
    const float s = static_cast<float>(PAGE_WIDTH) / TEXTURE_WIDTH;
    const float t = static_cast<float>(PAGE_HEIGHT) / TEXTURE_HEIGHT;
    // Texture row 0 is the top row of the page.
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
    glutSwapBuffers();
}

void main_display() {
    upload_page();
    draw_page();
}

void main_reshape(int w, int h) {
    display->width = w;
    display->height = h;
    glutPostRedisplay();
}

void finish_dialog(bool yes);

// Keys typed while a dialog is open answer the dialog (it is modal) and never
// reach the key queue.
void main_keyboard(unsigned char key, int, int) {
    Display& d = *display;
    if (d.closing) return;
    if (d.dialog_window != 0) {
        if (auto answer = answer_for_key(d.dialog_kind, key)) finish_dialog(*answer);
        return;
    }
    const std::string text = key_text_for_character(key);
    if (!text.empty()) d.host.platform().keys().push(text);
}

void close_main();

void main_special(int key, int, int) {
    Display& d = *display;
    if (d.closing) return;
    if (key == GLUT_KEY_F4 && (glutGetModifiers() & GLUT_ACTIVE_ALT) != 0) {
        close_main();
        return;
    }
    if (d.dialog_window != 0) return;
    const std::string text = key_text_for_special(key);
    if (!text.empty()) d.host.platform().keys().push(text);
}

// The main window is going (closed by the operator, or torn down): the logic
// ends the process at its next step; if it has not after a short grace, the
// window thread ends it (see run_window).
void close_main() {
    Display& d = *display;
    if (d.closing) return;
    d.closing = true;
    d.host.platform().request_end();
    d.host.abandon_dialogs();
    glutLeaveMainLoop();
}

// --- dialogs ----------------------------------------------------------------

void draw_text(int x, int y, const std::string& text) {
    glRasterPos2i(x, y + CELL_HEIGHT);
    for (char c : text)
        glBitmap(CELL_WIDTH, CELL_HEIGHT, 0, 0, CELL_WIDTH, 0,
                 display->bitmap_font[static_cast<unsigned char>(c)].data());
}

void fill_rect(const Rect& r) { glRecti(r.x, r.y, r.x + r.width, r.y + r.height); }

void dialog_display() {
    const Display& d = *display;
    const int w = glutGet(GLUT_WINDOW_WIDTH);
    const int h = glutGet(GLUT_WINDOW_HEIGHT);
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, w, h, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const Rgb& face = VGA_PALETTE[7];
    glClearColor(face.r / 255.0f, face.g / 255.0f, face.b / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    glColor3ub(0, 0, 0);
    for (std::size_t i = 0; i < d.dialog_layout.lines.size(); ++i)
        draw_text(DIALOG_MARGIN, DIALOG_MARGIN + static_cast<int>(i) * DIALOG_LINE_HEIGHT, d.dialog_layout.lines[i]);

    for (std::size_t i = 0; i < d.dialog_layout.buttons.size(); ++i) {
        const DialogButton& b = d.dialog_layout.buttons[i];
        glColor3ub(0, 0, 0);
        fill_rect(b.box);
        // The first button is the default one (Enter): a thicker frame.
        const int frame = i == 0 ? 2 : 1;
        glColor3ub(255, 255, 255);
        fill_rect({b.box.x + frame, b.box.y + frame, b.box.width - 2 * frame, b.box.height - 2 * frame});
        glColor3ub(0, 0, 0);
        const int label_width = static_cast<int>(b.label.size()) * CELL_WIDTH;
        draw_text(b.box.x + (b.box.width - label_width) / 2, b.box.y + (b.box.height - CELL_HEIGHT) / 2, b.label);
    }
    glutSwapBuffers();
}

void dialog_keyboard(unsigned char key, int, int) {
    if (auto answer = answer_for_key(display->dialog_kind, key)) finish_dialog(*answer);
}

void dialog_mouse(int button, int state, int x, int y) {
    if (button != GLUT_LEFT_BUTTON || state != GLUT_UP) return;
    if (auto answer = answer_for_click(display->dialog_layout, x, y)) finish_dialog(*answer);
}

// The dialog window was closed from outside: an OK dialog counts as answered,
// a Yes/No dialog as No.
void dialog_closed() {
    Display& d = *display;
    // freeglut destroys windows later than asked, so this also runs for a
    // dialog already answered, possibly with the next one open by then: only
    // the open dialog's own window counts.
    if (d.closing || d.dialog_window == 0 || glutGetWindow() != d.dialog_window) return;
    d.dialog_window = 0;
    d.host.answer_dialog(d.dialog_kind == DialogKind::OK);
}

void finish_dialog(bool yes) {
    Display& d = *display;
    const int window = d.dialog_window;
    d.dialog_window = 0;
    if (window != 0) glutDestroyWindow(window);
    glutSetWindow(d.main_window);
    d.host.answer_dialog(yes);
}

void open_dialog(const DialogRequest& request) {
    Display& d = *display;
    d.dialog_kind = request.kind;
    d.dialog_layout = layout_dialog(request.kind, request.text);
    glutSetWindow(d.main_window);
    const int x = glutGet(GLUT_WINDOW_X) + (d.width - d.dialog_layout.width) / 2;
    const int y = glutGet(GLUT_WINDOW_Y) + (d.height - d.dialog_layout.height) / 2;
    glutInitWindowPosition(x > 0 ? x : 0, y > 0 ? y : 0);
    glutInitWindowSize(d.dialog_layout.width, d.dialog_layout.height);
    d.dialog_window = glutCreateWindow(request.caption.c_str());
    glutDisplayFunc(dialog_display);
    glutKeyboardFunc(dialog_keyboard);
    glutMouseFunc(dialog_mouse);
    glutCloseFunc(dialog_closed);
    glutSetWindow(d.main_window);
}

// --- the tick ---------------------------------------------------------------

void tick(int) {
    Display& d = *display;
    if (d.closing) return;
    glutTimerFunc(DISPLAY_TICK_MS, tick, 0);
    if (d.dialog_window == 0)
        if (auto request = d.host.take_dialog_request()) open_dialog(*request);
    const std::uint64_t version = d.host.platform().page().version();
    if (d.shown_once && version == d.shown_version) return;
    // Comparing the page costs more than the rest of a tick. A screen that is
    // redrawn unchanged over and over (the main menu) is compared on every
    // other tick only, until a change turns up.
    if (d.redrawn_unchanged && !d.skipped_compare) {
        d.skipped_compare = true;
        return;
    }
    d.skipped_compare = false;
    if (glutGetWindow() != d.main_window) glutSetWindow(d.main_window);
    const bool changed = upload_page();
    d.redrawn_unchanged = !changed;
    if (changed) draw_page();
}

void init_texture() {
    Display& d = *display;
    glGenTextures(1, &d.texture);
    glBindTexture(GL_TEXTURE_2D, d.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const std::vector<std::uint8_t> black(static_cast<std::size_t>(TEXTURE_WIDTH) * TEXTURE_HEIGHT * 3, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, TEXTURE_WIDTH, TEXTURE_HEIGHT, 0, GL_RGB, GL_UNSIGNED_BYTE, black.data());
}

}  // namespace

void run_window(int& argc, char** argv, WindowHost& host, std::function<void(Platform&)> logic) {
    static Display the_display(host);
    display = &the_display;
    for (std::size_t c = 0; c < 256; ++c)
        for (int row = 0; row < CELL_HEIGHT; ++row)
            the_display.bitmap_font[c][static_cast<std::size_t>(row)] =
                CP437_FONT_8X16[c][static_cast<std::size_t>(CELL_HEIGHT - 1 - row)];

    glutInit(&argc, argv);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE);
    glutInitWindowSize(PAGE_WIDTH, PAGE_HEIGHT);
    the_display.main_window = glutCreateWindow("Untitled");
    if (const GLenum status = glewInit(); status != GLEW_OK)
        // Only OpenGL 1.1 is used, which needs no extension: go on without.
        std::fprintf(stderr, "GLEW: %s\n", reinterpret_cast<const char*>(glewGetErrorString(status)));
    init_texture();
    glutDisplayFunc(main_display);
    glutReshapeFunc(main_reshape);
    glutKeyboardFunc(main_keyboard);
    glutSpecialFunc(main_special);
    glutCloseFunc(close_main);
    glutTimerFunc(DISPLAY_TICK_MS, tick, 0);

    std::thread([&host, logic = std::move(logic)] {
        logic(host.platform());
        host.platform().end_process(0);
    }).detach();

    glutMainLoop();
    // The window has gone. The logic ends the process at its next step, with
    // its files closed; should it be stuck inside a long step, end it here.
    std::this_thread::sleep_for(END_GRACE);
    std::fflush(nullptr);
    std::_Exit(0);
}

}  // namespace signsim::window
