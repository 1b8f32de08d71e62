// What the window checks share: the process under test, a connection to the
// X server to find, read, move and close its windows, key presses, the folder
// it runs in (a copy of the data set) and the headless page to compare with.
#pragma once

// Keys are typed with xdotool; the window is read back with XGetImage.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/page.h"
#include "platform/platform.h"
#include "platform/window/layout.h"
#include "sign/model.h"


namespace window_check {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int SKIPPED = 77;

// The limits that the shipped build promises: an end (Ctrl+Break, the main
// window's close or destruction, its connection's loss) within 100 ms, the
// end after a close within a second. A sanitizer build runs several times
// slower and proves the behaviour, not the speed: there every limit is ten
// times as long.
#ifdef SIGNSIM_CHECKS_SANITIZED
inline constexpr int SLOWER = 10;
#else
inline constexpr int SLOWER = 1;
#endif
inline constexpr std::chrono::milliseconds END_LIMIT = 100ms * SLOWER;
inline constexpr std::chrono::milliseconds CLOSE_LIMIT = 1000ms * SLOWER;
// How long a check waits for a state that it needs before what it checks (a
// window shown, a sweep finished, a dialog painted, the next dialog after an
// answer): as long as the state takes on a loaded machine, up to this. Only
// a state that never comes fails the check. (A sweep of both signs takes a
// few seconds of an idle machine; a sanitizer build on a busy machine has
// taken a minute and a half.)
inline constexpr auto STATE_LIMIT = 600s;
// How long a check waits for an end that must come before it calls it
// missing; one that comes after its limit is late, and its case is tried
// once more (once_more_if_late).
inline constexpr auto END_WAIT = 30s;
// The exit code of an end by error (a sanitizer's report ends with another).
inline constexpr int ENDED_BY_ERROR = 1;

// How many times a check of inputs that race tries each of its cases: the
// optional last argument of window_check, else the check's own small number
// (enough for the test run; a measurement asks for more).
inline int tries_asked = 0;
inline int tries(int usual) { return tries_asked > 0 ? tries_asked : usual; }

// A check of many cases can be run in parts side by side (window_check's
// --part K/N): the part K (from 1) of N takes the check's cases K, K + N,
// K + 2N... in the order the check tries them. Every case of a check asks
// `this_case()` before it is tried.
inline int part_index = 0;
inline int part_count = 1;
inline int cases_met = 0;
inline bool this_case() { return cases_met++ % part_count == part_index; }

struct Failure {
    std::string what;
};

inline void require(bool condition, const std::string& what) {
    if (!condition) throw Failure{what};
}

// An end that came as it should, but later than its limit. A loaded machine
// may hold up any one end, so the case is tried once more (once_more_if_late),
// and only an end late the second time too fails.
struct LateEnd {
    std::string what;
};

inline void once_more_if_late(const std::function<void()>& attempt) {
    try {
        attempt();
        return;
    } catch (const LateEnd& late) {
        std::cout << late.what << ": over the limit, tried once more\n";
    }
    try {
        attempt();
    } catch (const LateEnd& late) {
        throw Failure{late.what + ", the second time too"};
    }
}

inline int ignore_x_errors(Display*, XErrorEvent*) { return 0; }

// The check measures the program, not its own X server or itself: on a busy
// machine a starved X server would deliver an input late, and a starved
// check would see an end late. The check and its helpers (the X server, a
// window manager) therefore run at a higher priority where the system
// allows it (as root), the program under test at the priority the check was
// started with, beside whatever else keeps the machine busy.
inline int program_niceness = 0;
inline void raise_harness_priority() {
    errno = 0;
    const int niceness = getpriority(PRIO_PROCESS, 0);
    if (errno != 0) return;
    program_niceness = niceness;
    setpriority(PRIO_PROCESS, 0, niceness - 10);
}

// --- the process under test ---------------------------------------------------

// In a child process just forked: runs `command` in its place, or ends the
// child with code 127 when it cannot.
[[noreturn]] inline void exec_command(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

// What a child process gets besides its command: further environment
// variables, and a file for its standard error.
struct ChildSetting {
    std::vector<std::pair<std::string, std::string>> environment;
    fs::path standard_error;
};

class Child {
public:
    explicit Child(const fs::path& executable, const ChildSetting& setting = {})
        : Child(std::vector<std::string>{executable.string()}, setting) {}
    // A command and its arguments (for instance the executable under a tracer).
    explicit Child(const std::vector<std::string>& command, const ChildSetting& setting = {}) {
        pid_ = fork();
        if (pid_ == 0) {
            setpriority(PRIO_PROCESS, 0, program_niceness);
            for (const auto& [name, value] : setting.environment) setenv(name.c_str(), value.c_str(), 1);
            if (!setting.standard_error.empty())
                if (std::FILE* err = std::freopen(setting.standard_error.c_str(), "w", stderr); err == nullptr) _exit(126);
            exec_command(command);
        }
        require(pid_ > 0, "cannot start " + command.front());
    }
    ~Child() {
        if (pid_ > 0 && !status_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return pid_; }
    // The exit code once the process has ended (128 + signal when killed).
    std::optional<int> ended() {
        if (status_) return status_;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        return status_;
    }
    std::optional<int> wait_end(std::chrono::milliseconds limit) {
        const auto until = Clock::now() + limit;
        while (!ended() && Clock::now() < until) std::this_thread::sleep_for(1ms);
        return ended();
    }

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// A program that the check runs beside the program under test (an X server,
// a window manager): ended with SIGTERM when the check is done, and with the
// check should the check itself be killed.
class Helper {
public:
    // Starts `command`, its output thrown away; `keep_fd` stays open in it.
    Helper(const std::vector<std::string>& command, int keep_fd = -1) {
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (const int null = open("/dev/null", O_RDWR); null >= 0) {
                dup2(null, 0);
                dup2(null, 1);
                dup2(null, 2);
            }
            if (keep_fd >= 0) fcntl(keep_fd, F_SETFD, 0);
            exec_command(command);
        }
        require(pid_ > 0, "cannot start " + command.front());
    }
    // Whether it still runs.
    bool running() {
        if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == pid_) pid_ = -1;
        return pid_ > 0;
    }
    ~Helper() {
        if (!running()) return;
        kill(pid_, SIGTERM);
        // An X server removes its socket and lock as it ends.
        for (int i = 0; i < 500 && waitpid(pid_, nullptr, WNOHANG) == 0; ++i) std::this_thread::sleep_for(10ms);
        if (waitpid(pid_, nullptr, WNOHANG) == 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Helper(const Helper&) = delete;
    Helper& operator=(const Helper&) = delete;

private:
    pid_t pid_ = -1;
};

// A virtual X server of the check's own (Xvfb, 1024x768 in true colour, no
// window manager), on a display number free at the time, which DISPLAY
// names from then on: checks run side by side, each on its own screen,
// without their windows covering each other's.
class OwnServer {
public:
    // Empty when no X server could be started (Xvfb missing).
    static std::unique_ptr<OwnServer> start() {
        int ready[2];
        require(pipe2(ready, O_CLOEXEC) == 0, "no pipe for the X server");
        auto server = std::unique_ptr<OwnServer>(new OwnServer(ready[1]));
        close(ready[1]);
        // Xvfb writes the display number it took once it takes connections.
        std::string number;
        char c = 0;
        while (read(ready[0], &c, 1) == 1 && c != '\n') number += c;
        close(ready[0]);
        if (number.empty()) return nullptr;
        server->display_ = ":" + number;
        setenv("DISPLAY", server->display_.c_str(), 1);
        return server;
    }
    const std::string& display() const { return display_; }

private:
    explicit OwnServer(int ready)
        : xvfb_({"Xvfb", "-displayfd", std::to_string(ready), "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
                ready) {}
    Helper xvfb_;
    std::string display_;
};

// The library to preload into the program that the test run names in
// `variable`; none, told on the standard output, when it names none (the
// check is then skipped).
inline std::optional<std::string> library_named_in(const char* variable) {
    const char* library = std::getenv(variable);
    if (library != nullptr && *library != '\0') return library;
    std::cout << variable << " is not set: skipped\n";
    return std::nullopt;
}

inline std::string file_text(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// --- X ------------------------------------------------------------------------

class X {
public:
    X() : display_(XOpenDisplay(nullptr)) {}
    ~X() {
        if (display_) XCloseDisplay(display_);
    }
    X(const X&) = delete;
    X& operator=(const X&) = delete;
    explicit operator bool() const { return display_ != nullptr; }
    Display* get() const { return display_; }

    std::optional<unsigned long> pid_of(Window w) const {
        const Atom pid_atom = XInternAtom(display_, "_NET_WM_PID", True);
        if (pid_atom == None) return std::nullopt;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::optional<unsigned long> pid;
        if (XGetWindowProperty(display_, w, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                               &data) == Success &&
            data != nullptr && count == 1 && format == 32)
            pid = *reinterpret_cast<unsigned long*>(data);
        if (data) XFree(data);
        return pid;
    }

    // The top-level windows of a process, with their titles.
    // Windows that are already there belong to someone else: freeglut does
    // not mark its windows with the process id, so new ones are told apart
    // from older ones this way.
    void skip_existing_windows() {
        older_.clear();
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) return;
        older_.insert(children, children + count);
        if (children) XFree(children);
    }

    // A window's title; none when it has none (or is gone).
    std::optional<std::string> title_of(Window w) const {
        char* name = nullptr;
        if (!XFetchName(display_, w, &name) || name == nullptr) return std::nullopt;
        std::string title = name;
        XFree(name);
        return title;
    }

    // A window manager that frames windows puts each inside a frame of its
    // own, an untitled window on the root: the windows inside those count
    // too.
    std::vector<std::pair<Window, std::string>> windows_of(pid_t pid) const {
        std::vector<std::pair<Window, std::string>> found;
        windows_of(pid, DefaultRootWindow(display_), true, found);
        return found;
    }

    std::optional<Window> window_titled(pid_t pid, const std::string& title) const {
        for (const auto& [w, t] : windows_of(pid))
            if (t == title) return w;
        return std::nullopt;
    }

    bool exists(Window w) const {
        XWindowAttributes a;
        return XGetWindowAttributes(display_, w, &a) != 0;
    }

    // The client area (or the part of it from left,top) as 0xRRGGBB values,
    // row by row; empty when unreadable.
    std::vector<std::uint32_t> capture(Window w, int width, int height, int left = 0, int top = 0) const {
        XImage* image = XGetImage(display_, w, left, top, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
        std::vector<std::uint32_t> out;
        if (!image) return out;
        auto channel = [](unsigned long pixel, unsigned long mask) {
            if (mask == 0) return 0UL;
            int shift = 0;
            while (((mask >> shift) & 1UL) == 0) ++shift;
            const unsigned long value = (pixel & mask) >> shift;
            const unsigned long max = mask >> shift;
            return value * 255UL / max;
        };
        out.reserve(static_cast<std::size_t>(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const unsigned long p = XGetPixel(image, x, y);
                out.push_back(static_cast<std::uint32_t>(channel(p, image->red_mask) << 16 |
                                                         channel(p, image->green_mask) << 8 |
                                                         channel(p, image->blue_mask)));
            }
        XDestroyImage(image);
        return out;
    }

    void move(Window w, int x, int y) const {
        XMoveWindow(display_, w, x, y);
        XSync(display_, False);
    }

    void resize(Window w, int width, int height) const {
        XResizeWindow(display_, w, static_cast<unsigned>(width), static_cast<unsigned>(height));
        XSync(display_, False);
    }

    // Key presses as the keyboard makes them (XTest): each keysym pressed in
    // order, then all released, into the window that has the focus.
    void press_keys(const std::vector<KeySym>& keys) const {
        for (KeySym k : keys) XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, k), True, CurrentTime);
        for (auto k = keys.rbegin(); k != keys.rend(); ++k)
            XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, *k), False, CurrentTime);
        XSync(display_, False);
    }

    // Keys pressed and released one after the other, sent in one flush, so
    // that they reach the server in the same moment.
    void type_at_once(const std::vector<KeySym>& keys) const {
        for (KeySym k : keys) {
            XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, k), True, CurrentTime);
            XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, k), False, CurrentTime);
        }
        XSync(display_, False);
    }

    // A key press sent to one window (as xdotool's key --window does); not
    // flushed, so that it can go together with the next request.
    void send_key(Window w, KeySym key) const {
        XEvent e{};
        e.xkey.type = KeyPress;
        e.xkey.display = display_;
        e.xkey.window = w;
        e.xkey.root = DefaultRootWindow(display_);
        e.xkey.time = CurrentTime;
        e.xkey.same_screen = True;
        e.xkey.keycode = XKeysymToKeycode(display_, key);
        XSendEvent(display_, w, True, KeyPressMask, &e);
        e.xkey.type = KeyRelease;
        XSendEvent(display_, w, True, KeyReleaseMask, &e);
    }

    // Whether a window manager runs (it owns the screen's manager selection).
    bool window_manager_running() const {
        const std::string selection = "WM_S" + std::to_string(DefaultScreen(display_));
        return XGetSelectionOwner(display_, XInternAtom(display_, selection.c_str(), False)) != None;
    }

    // The window's place on the screen (its top-left corner, inside any frame).
    std::pair<int, int> position(Window w) const {
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(display_, w, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
        return {x, y};
    }

    void focus(Window w) const {
        XSetInputFocus(display_, w, RevertToParent, CurrentTime);
        XSync(display_, False);
    }

    // Another client destroys the window, or has the server close the
    // connection of the client that made it.
    void destroy(Window w) const {
        XDestroyWindow(display_, w);
        XSync(display_, False);
    }
    void kill_client(Window w) const {
        XKillClient(display_, w);
        XSync(display_, False);
    }

    // What a window manager sends when the operator closes a window.
    void request_close(Window w) const {
        send_close(w);
        XSync(display_, False);
    }
    // The same, not flushed, so that it can go together with the next request.
    void send_close(Window w) const {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, w, False, NoEventMask, &e);
    }

private:
    void windows_of(pid_t pid, Window parent_window, bool top, std::vector<std::pair<Window, std::string>>& found) const {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display_, parent_window, &root, &parent, &children, &count)) return;
        for (unsigned int i = 0; i < count; ++i) {
            if (top && older_.count(children[i]) != 0) continue;
            const std::optional<std::string> title = title_of(children[i]);
            if (!title) {
                if (top) windows_of(pid, children[i], false, found);
                continue;
            }
            const auto owner = pid_of(children[i]);
            if (owner && *owner != static_cast<unsigned long>(pid)) continue;
            found.emplace_back(children[i], *title);
        }
        if (children) XFree(children);
    }

    Display* display_;
    std::set<Window> older_;
};

template <typename T>
inline std::optional<T> wait_for(std::chrono::milliseconds limit, const std::function<std::optional<T>()>& probe) {
    const auto until = Clock::now() + limit;
    for (;;) {
        if (auto v = probe()) return v;
        if (Clock::now() >= until) return std::nullopt;
        std::this_thread::sleep_for(20ms);
    }
}

inline void xdotool(const std::string& arguments) {
    const std::string command = "xdotool " + arguments;
    require(std::system(command.c_str()) == 0, "failed: " + command);
}

inline void type_into(Window w, const std::string& key) {
    xdotool("windowfocus --sync " + std::to_string(w) + " key " + key);
}

// --- the folder the executable runs in -----------------------------------------

class RunFolder {
public:
    explicit RunFolder(const fs::path& executable) {
        std::string pattern = (fs::temp_directory_path() / "signsim-window-XXXXXX").string();
        require(mkdtemp(pattern.data()) != nullptr, "cannot make a temporary folder");
        path_ = pattern;
        fs::copy(executable.parent_path(), path_, fs::copy_options::recursive);
        executable_ = path_ / executable.filename();
    }
    ~RunFolder() {
        std::error_code ignored;
        if (!keep) fs::remove_all(path_, ignored);
    }
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    const fs::path& path() const { return path_; }
    const fs::path& executable() const { return executable_; }
    bool keep = false;

    // Sets the two stuck-dot rates (the first two fields of the configuration)
    // to 0, so that every run shows the same dots.
    void without_faulty_dots() const {
        set_config_field(0, "0");
        set_config_field(1, "0");
    }

    // Replaces field `index` (from 0) of the configuration; the numbers there
    // are plain, separated by commas and line ends.
    void set_config_field(int index, const std::string& value) const {
        const fs::path config = path_ / "config.lpx";
        if (!fs::exists(config)) return;
        std::ifstream in(config, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        auto separator = [](char c) { return c == ',' || c == '\r' || c == '\n' || c == ' ' || c == '\t'; };
        std::size_t i = 0;
        for (int field = 0;; ++field) {
            while (i < bytes.size() && separator(bytes[i])) ++i;
            std::size_t end = i;
            while (end < bytes.size() && !separator(bytes[end])) ++end;
            require(i < bytes.size(), "the configuration has no field " + std::to_string(index));
            if (field == index) {
                bytes.replace(i, end - i, value);
                break;
            }
            i = end;
        }
        std::ofstream(config, std::ios::binary) << bytes;
    }

    // Removes a file of the data set, "config.lpx" or one in a folder such
    // as "fontok/keret.lpx" (any letter case in every part of the name).
    void remove_file(const std::string& name) const {
        const auto lower = [](std::string n) {
            for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return n;
        };
        std::vector<fs::path> found{path_};
        for (const auto& part : fs::path(name)) {
            std::vector<fs::path> inside;
            for (const fs::path& folder : found) {
                if (!fs::is_directory(folder)) continue;
                for (const auto& entry : fs::directory_iterator(folder))
                    if (lower(entry.path().filename().string()) == lower(part.string())) inside.push_back(entry.path());
            }
            found = std::move(inside);
        }
        for (const fs::path& file : found) fs::remove(file);
    }

private:
    fs::path path_;
    fs::path executable_;
};

// The headless page after `keys` (in the tool's notation: plain characters,
// <Up>, <Down>, <Enter>, <Bs>).
inline std::vector<std::uint32_t> headless_page(const fs::path& tool, const RunFolder& folder, const std::string& keys = "") {
    const fs::path out = folder.path() / "headless-page.raw";
    const std::string command = "'" + tool.string() + "' '" + folder.path().string() + "' '" + out.string() + "' '" +
                                keys + "'";
    require(std::system(command.c_str()) == 0, "the headless run failed: " + command);
    std::ifstream in(out, std::ios::binary);
    std::vector<char> indexes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(out);
    require(indexes.size() == static_cast<std::size_t>(signsim::PAGE_WIDTH) * signsim::PAGE_HEIGHT,
            "the headless page has the wrong size");
    std::vector<std::uint32_t> rgb;
    rgb.reserve(indexes.size());
    for (char i : indexes) {
        const auto& c = signsim::VGA_PALETTE[static_cast<unsigned char>(i) & 15U];
        rgb.push_back(static_cast<std::uint32_t>(c.r << 16 | c.g << 8 | c.b));
    }
    return rgb;
}

inline void write_ppm(const fs::path& path, const std::vector<std::uint32_t>& rgb) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << signsim::PAGE_WIDTH << " " << signsim::PAGE_HEIGHT << "\n255\n";
    for (std::uint32_t p : rgb) {
        const char bytes[3] = {static_cast<char>(p >> 16), static_cast<char>(p >> 8), static_cast<char>(p)};
        out.write(bytes, 3);
    }
}

// The part of the page that a comparison looks at. The interior sign shows
// the time of day on its route-number page, and the test pictures move on
// for as long as a test runs: those bands of the page are left out then.
enum class PageRegion { WHOLE_PAGE, OUTSIDE_INTERIOR_SIGN, OUTSIDE_SIGNS };

inline bool compared(PageRegion region, int y) {
    using namespace signsim;
    const bool interior = y >= INTERIOR_TOP && y < INTERIOR_TOP + DOT_PITCH * INTERIOR_ROWS;
    const bool exterior = y >= EXTERIOR_TOP && y < EXTERIOR_TOP + DOT_PITCH * EXTERIOR_ROWS;
    switch (region) {
        case PageRegion::WHOLE_PAGE: return true;
        case PageRegion::OUTSIDE_INTERIOR_SIGN: return !interior;
        case PageRegion::OUTSIDE_SIGNS: return !interior && !exterior;
    }
    return true;
}

inline bool same_region(const std::vector<std::uint32_t>& want, const std::vector<std::uint32_t>& got, PageRegion region) {
    if (got.size() != want.size()) return false;
    if (region == PageRegion::WHOLE_PAGE) return got == want;
    for (int y = 0; y < signsim::PAGE_HEIGHT; ++y) {
        if (!compared(region, y)) continue;
        const auto row = static_cast<std::ptrdiff_t>(y) * signsim::PAGE_WIDTH;
        if (!std::equal(want.begin() + row, want.begin() + row + signsim::PAGE_WIDTH, got.begin() + row)) return false;
    }
    return true;
}

inline std::string describe_difference(const std::vector<std::uint32_t>& want, const std::vector<std::uint32_t>& got,
                                PageRegion region = PageRegion::WHOLE_PAGE) {
    if (got.size() != want.size()) return "the window could not be read";
    std::size_t differing = 0;
    std::string first;
    for (std::size_t i = 0; i < want.size(); ++i) {
        if (!compared(region, static_cast<int>(i / signsim::PAGE_WIDTH))) continue;
        if (want[i] == got[i]) continue;
        if (++differing <= 5) {
            char line[96];
            std::snprintf(line, sizeof line, " (%zu,%zu) want %06X got %06X;", i % signsim::PAGE_WIDTH,
                          i / signsim::PAGE_WIDTH, want[i], got[i]);
            first += line;
        }
    }
    return std::to_string(differing) + " pixels differ:" + first;
}

// Any error dialog that the process shows.
inline std::optional<std::string> error_dialog(X& x, pid_t pid) {
    for (const auto& [w, title] : x.windows_of(pid))
        if (title.rfind("Unhandled Error #", 0) == 0 || title.rfind("Critical Error", 0) == 0) return title;
    return std::nullopt;
}

// The main window, where the process put it.
inline Window unmoved_main_window(X& x, Child& child) {
    const auto w = wait_for<Window>(STATE_LIMIT, [&]() -> std::optional<Window> {
        require(!child.ended(), "the process ended before its window opened");
        return x.window_titled(child.pid(), "Untitled");
    });
    require(w.has_value(), "no window titled \"Untitled\"");
    return *w;
}

// The main window, moved to where every check can read it back.
inline Window main_window(X& x, Child& child) {
    const Window w = unmoved_main_window(x, child);
    x.move(w, 16, 16);
    return w;
}

// Waits until the window's top-left pixel shows a palette colour (a small
// program of the checks fills its page with it once its logic runs).
inline void wait_for_colour(X& x, Window w, int palette_index, const std::string& what) {
    const signsim::Rgb c = signsim::VGA_PALETTE[palette_index];
    const std::uint32_t want = static_cast<std::uint32_t>(c.r << 16 | c.g << 8 | c.b);
    const auto drawn = wait_for<bool>(STATE_LIMIT, [&]() -> std::optional<bool> {
        const auto got = x.capture(w, 1, 1);
        if (!got.empty() && got[0] == want) return true;
        return std::nullopt;
    });
    require(drawn.has_value(), what + " never showed");
}

// Waits until the window shows exactly `want` (within `region`).
inline void expect_screen(X& x, Child& child, Window w, const std::vector<std::uint32_t>& want, RunFolder& folder,
                   PageRegion region = PageRegion::WHOLE_PAGE, const std::string& what = "the headless main menu") {
    std::vector<std::uint32_t> got;
    const auto shown = wait_for<bool>(STATE_LIMIT, [&]() -> std::optional<bool> {
        require(!child.ended(), "the process ended before the window showed " + what);
        if (auto dialog = error_dialog(x, child.pid())) throw Failure{"the run showed the dialog " + *dialog};
        got = x.capture(w, signsim::PAGE_WIDTH, signsim::PAGE_HEIGHT);
        if (same_region(want, got, region)) return true;
        return std::nullopt;
    });
    if (!shown) {
        folder.keep = true;
        write_ppm(folder.path() / "expected.ppm", want);
        if (got.size() == want.size()) write_ppm(folder.path() / "actual.ppm", got);
        throw Failure{"the window never showed " + what + ": " + describe_difference(want, got, region) +
                      " (pictures in " + folder.path().string() + ")"};
    }
}

// "0" on the main menu, then one more key once the end prompt shows: the
// process ends with code 0. `tell` says so on the standard output.
inline void end_from_main_menu(X& x, Child& child, Window w, bool tell = true) {
    type_into(w, "0");
    // The end prompt on the bottom text row: only then does the next key count.
    const int bottom = signsim::PAGE_HEIGHT - 16;
    const auto prompt = wait_for<bool>(STATE_LIMIT, [&]() -> std::optional<bool> {
        const auto got = x.capture(w, signsim::PAGE_WIDTH, signsim::PAGE_HEIGHT);
        for (std::size_t i = static_cast<std::size_t>(bottom) * signsim::PAGE_WIDTH; i < got.size(); ++i)
            if (got[i] == 0xFFFFFFu) return true;
        return std::nullopt;
    });
    require(prompt.has_value(), "no end prompt on the bottom row after \"0\"");
    type_into(w, "x");
    const auto code = child.wait_end(STATE_LIMIT);
    require(code.has_value(), "the process did not end after \"0\" and one more key");
    require(*code == 0, "the process ended with code " + std::to_string(*code) + ", not 0");
    if (tell) std::cout << "\"0\" and one more key end the process with code 0\n";
}

inline void expect_quick_end(Child& child, const std::string& when) {
    const auto start = Clock::now();
    const auto code = child.wait_end(CLOSE_LIMIT);
    require(code.has_value(), "the process did not end within " + std::to_string(CLOSE_LIMIT.count()) +
                                  " ms of closing the window " + when);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    std::cout << "closing the window " << when << " ended the process in " << ms << " ms with code " << *code
              << "\n";
    require(*code == 0, "closing the window " + when + " ended the process with code " + std::to_string(*code));
}

constexpr const char* MISSING_FILE_CAPTION = "Unhandled Error #53";

// Waits until a dialog's face is painted, and so every part of it in place
// (the window exists a moment before it takes keys and closing).
inline void wait_dialog_painted(X& x, Child& child, Window dialog) {
    const signsim::Rgb face = signsim::VGA_PALETTE[7];
    const std::uint32_t face_rgb = static_cast<std::uint32_t>(face.r << 16 | face.g << 8 | face.b);
    const auto shown = wait_for<bool>(STATE_LIMIT, [&]() -> std::optional<bool> {
        require(!child.ended(), "the process ended while its dialog opened");
        const auto corner = x.capture(dialog, 2, 2);
        if (corner.size() == 4 && corner[3] == face_rgb) return true;
        return std::nullopt;
    });
    require(shown.has_value(), "the dialog window was never painted");
}

// Waits for the process's first dialog of a caption (by default "file not
// found"), until it is painted; empty when none comes.
inline std::optional<Window> first_dialog(X& x, Child& child, Window& main,
                                          const std::string& caption = MISSING_FILE_CAPTION) {
    main = main_window(x, child);
    const auto dialog = wait_for<Window>(STATE_LIMIT, [&]() -> std::optional<Window> {
        require(!child.ended(), "the process ended before any dialog");
        return x.window_titled(child.pid(), caption);
    });
    if (!dialog) return dialog;
    wait_dialog_painted(x, child, *dialog);
    return dialog;
}

// The processor time of a process so far, in seconds (user and system).
inline double processor_seconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The fields after the command name (which may hold blanks) in brackets.
    std::istringstream rest(text.substr(text.rfind(')') + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) user = std::stoull(field);
        if (i == 15) system = std::stoull(field);
    }
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The share of one core that a process uses over `span`.
inline double processor_share(pid_t pid, std::chrono::milliseconds span) {
    const double before = processor_seconds(pid);
    const auto start = Clock::now();
    std::this_thread::sleep_for(span);
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    return (processor_seconds(pid) - before) / wall;
}

}  // namespace window_check
