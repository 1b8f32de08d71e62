// Checks of the real executable in a running X server (DISPLAY must be set;
// without one every check reports itself skipped with code 77).
//   window_check CHECK SIGNSIM HEADLESS_PAGE_TOOL
// CHECK is one of:
//   main-menu  the window shows exactly the headless page of the main menu,
//              also centred between black bars when resized; "0" and one
//              more key end the process with code 0
//   close      closing the window ends the process within a second, on the
//              main menu and also in the middle of start-up
//   close-stuck  SIGNSIM is a program whose logic never checks for the end:
//              closing its window still ends it within a second
//   dialog     a missing start-up file raises the error dialog "Unhandled
//              Error #53"; Yes goes on, No (or closing the dialog) ends the
//              process with code 1, closing the main window under the dialog
//              ends the process
//   test-run   "1" on the main menu shows the test screen of hardware test 1;
//              "0" stops it, and the menu is back over blank signs
//   service    a service chosen by typing and by browsing, its stops, its
//              other direction, a test run from its menu, another service and
//              back to the main menu: after every key the window shows the
//              headless page of the same keys
// Keys are typed with xdotool; the window is read back with XGetImage.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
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
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/page.h"
#include "platform/platform.h"
#include "platform/window/layout.h"
#include "sign/model.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

constexpr int SKIPPED = 77;

struct Failure {
    std::string what;
};

void require(bool condition, const std::string& what) {
    if (!condition) throw Failure{what};
}

int ignore_x_errors(Display*, XErrorEvent*) { return 0; }

// --- the process under test ---------------------------------------------------

class Child {
public:
    explicit Child(const fs::path& executable) {
        pid_ = fork();
        if (pid_ == 0) {
            execl(executable.c_str(), executable.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        require(pid_ > 0, "cannot start " + executable.string());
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
        while (!ended() && Clock::now() < until) std::this_thread::sleep_for(5ms);
        return ended();
    }

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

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

    std::vector<std::pair<Window, std::string>> windows_of(pid_t pid) const {
        std::vector<std::pair<Window, std::string>> found;
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) return found;
        for (unsigned int i = 0; i < count; ++i) {
            if (older_.count(children[i]) != 0) continue;
            char* name = nullptr;
            if (!XFetchName(display_, children[i], &name) || name == nullptr) continue;
            const std::string title = name;
            XFree(name);
            const auto owner = pid_of(children[i]);
            if (owner && *owner != static_cast<unsigned long>(pid)) continue;
            found.emplace_back(children[i], title);
        }
        if (children) XFree(children);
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

    // The client area as 0xRRGGBB values, row by row; empty when unreadable.
    std::vector<std::uint32_t> capture(Window w, int width, int height) const {
        XImage* image = XGetImage(display_, w, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                  AllPlanes, ZPixmap);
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

    // What a window manager sends when the operator closes a window.
    void request_close(Window w) const {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, w, False, NoEventMask, &e);
        XSync(display_, False);
    }

private:
    Display* display_;
    std::set<Window> older_;
};

template <typename T>
std::optional<T> wait_for(std::chrono::milliseconds limit, const std::function<std::optional<T>()>& probe) {
    const auto until = Clock::now() + limit;
    for (;;) {
        if (auto v = probe()) return v;
        if (Clock::now() >= until) return std::nullopt;
        std::this_thread::sleep_for(20ms);
    }
}

void xdotool(const std::string& arguments) {
    const std::string command = "xdotool " + arguments;
    require(std::system(command.c_str()) == 0, "failed: " + command);
}

void type_into(Window w, const std::string& key) {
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

    // Removes a start-up file (any letter case).
    void remove_file(const std::string& name) const {
        for (const auto& entry : fs::directory_iterator(path_)) {
            std::string n = entry.path().filename().string();
            for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (n == name) fs::remove(entry.path());
        }
    }

private:
    fs::path path_;
    fs::path executable_;
};

// The headless page after `keys` (in the tool's notation: plain characters,
// <Up>, <Down>, <Enter>, <Bs>).
std::vector<std::uint32_t> headless_page(const fs::path& tool, const RunFolder& folder, const std::string& keys = "") {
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

void write_ppm(const fs::path& path, const std::vector<std::uint32_t>& rgb) {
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
enum class Region { WHOLE_PAGE, OUTSIDE_INTERIOR_SIGN, OUTSIDE_SIGNS };

bool compared(Region region, int y) {
    using namespace signsim;
    const bool interior = y >= INTERIOR_TOP && y < INTERIOR_TOP + DOT_PITCH * INTERIOR_ROWS;
    const bool exterior = y >= EXTERIOR_TOP && y < EXTERIOR_TOP + DOT_PITCH * EXTERIOR_ROWS;
    switch (region) {
        case Region::WHOLE_PAGE: return true;
        case Region::OUTSIDE_INTERIOR_SIGN: return !interior;
        case Region::OUTSIDE_SIGNS: return !interior && !exterior;
    }
    return true;
}

bool same_region(const std::vector<std::uint32_t>& want, const std::vector<std::uint32_t>& got, Region region) {
    if (got.size() != want.size()) return false;
    if (region == Region::WHOLE_PAGE) return got == want;
    for (int y = 0; y < signsim::PAGE_HEIGHT; ++y) {
        if (!compared(region, y)) continue;
        const auto row = static_cast<std::ptrdiff_t>(y) * signsim::PAGE_WIDTH;
        if (!std::equal(want.begin() + row, want.begin() + row + signsim::PAGE_WIDTH, got.begin() + row)) return false;
    }
    return true;
}

std::string describe_difference(const std::vector<std::uint32_t>& want, const std::vector<std::uint32_t>& got,
                                Region region = Region::WHOLE_PAGE) {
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
std::optional<std::string> error_dialog(X& x, pid_t pid) {
    for (const auto& [w, title] : x.windows_of(pid))
        if (title.rfind("Unhandled Error #", 0) == 0 || title.rfind("Critical Error", 0) == 0) return title;
    return std::nullopt;
}

Window main_window(X& x, Child& child) {
    const auto w = wait_for<Window>(10s, [&]() -> std::optional<Window> {
        require(!child.ended(), "the process ended before its window opened");
        return x.window_titled(child.pid(), "Untitled");
    });
    require(w.has_value(), "no window titled \"Untitled\" within 10 s");
    // Without a window manager the window may start partly off the screen,
    // where nothing can be read back.
    x.move(*w, 16, 16);
    return *w;
}

// Waits until the window shows exactly `want` (within `region`).
void expect_screen(X& x, Child& child, Window w, const std::vector<std::uint32_t>& want, RunFolder& folder,
                   Region region = Region::WHOLE_PAGE, const std::string& what = "the headless main menu") {
    std::vector<std::uint32_t> got;
    const auto shown = wait_for<bool>(30s, [&]() -> std::optional<bool> {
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
// process ends with code 0.
void end_from_main_menu(X& x, Child& child, Window w) {
    type_into(w, "0");
    // The end prompt on the bottom text row: only then does the next key count.
    const int bottom = signsim::PAGE_HEIGHT - 16;
    const auto prompt = wait_for<bool>(5s, [&]() -> std::optional<bool> {
        const auto got = x.capture(w, signsim::PAGE_WIDTH, signsim::PAGE_HEIGHT);
        for (std::size_t i = static_cast<std::size_t>(bottom) * signsim::PAGE_WIDTH; i < got.size(); ++i)
            if (got[i] == 0xFFFFFFu) return true;
        return std::nullopt;
    });
    require(prompt.has_value(), "no end prompt on the bottom row after \"0\"");
    type_into(w, "x");
    const auto code = child.wait_end(5s);
    require(code.has_value(), "the process did not end after \"0\" and one more key");
    require(*code == 0, "the process ended with code " + std::to_string(*code) + ", not 0");
    std::cout << "\"0\" and one more key end the process with code 0\n";
}

// --- the checks -----------------------------------------------------------------

void check_main_menu(X& x, const fs::path& signsim, const fs::path& tool) {
    RunFolder folder(signsim);
    folder.without_faulty_dots();
    const auto want = headless_page(tool, folder);
    x.skip_existing_windows();
    Child child(folder.executable());
    const Window w = main_window(x, child);
    expect_screen(x, child, w, want, folder);
    std::cout << "the window shows the headless main menu, all " << want.size() << " pixels\n";

    // A resized window scales the image and keeps 4:3 with black bars; at
    // these sizes the scale is 1, so the image must stay exact (and the
    // window stays on a 1024x768 screen, where it can be read back).
    const struct {
        int width, height, image_x, image_y;
    } sizes[] = {{1000, 480, 180, 0}, {640, 700, 0, 110}, {640, 480, 0, 0}};
    for (const auto& size : sizes) {
        x.resize(w, size.width, size.height);
        std::vector<std::uint32_t> framed(static_cast<std::size_t>(size.width) * size.height, 0);
        for (int y = 0; y < signsim::PAGE_HEIGHT; ++y)
            for (int px = 0; px < signsim::PAGE_WIDTH; ++px)
                framed[static_cast<std::size_t>(y + size.image_y) * size.width + px + size.image_x] =
                    want[static_cast<std::size_t>(y) * signsim::PAGE_WIDTH + px];
        const auto shown = wait_for<bool>(5s, [&]() -> std::optional<bool> {
            if (x.capture(w, size.width, size.height) == framed) return true;
            return std::nullopt;
        });
        require(shown.has_value(), "a window of " + std::to_string(size.width) + "x" + std::to_string(size.height) +
                                       " does not show the page at " + std::to_string(size.image_x) + "," +
                                       std::to_string(size.image_y) + " between black bars");
    }
    std::cout << "resized windows show the page centred between black bars\n";
    end_from_main_menu(x, child, w);
}

// One key of a key sequence, in the headless tool's notation, and the part of
// the page that must then equal the headless page of the keys so far.
struct Step {
    std::string key;
    Region region;
    std::string what;
};

// The xdotool name of a key in the headless tool's notation.
std::string xdotool_key(const std::string& key) {
    if (key == "<Up>") return "Up";
    if (key == "<Down>") return "Down";
    if (key == "<Enter>") return "Return";
    if (key == "<Bs>") return "BackSpace";
    if (key == "*") return "asterisk";
    require(key.size() == 1 && std::isalnum(static_cast<unsigned char>(key[0])), "no xdotool name for " + key);
    return key;
}

// Starts the executable, waits for the main menu and then types the keys of
// `steps` one at a time, each once the window shows what the headless run
// shows after the keys before it (drawing takes time); ends with "0" and one
// more key on the main menu.
void run_steps(X& x, const fs::path& signsim, const fs::path& tool, const std::vector<Step>& steps,
               const std::function<void(RunFolder&)>& prepare) {
    RunFolder folder(signsim);
    folder.without_faulty_dots();
    if (prepare) prepare(folder);
    const auto menu = headless_page(tool, folder);
    std::vector<std::vector<std::uint32_t>> pages;
    std::string keys;
    for (const Step& step : steps) {
        keys += step.key;
        pages.push_back(headless_page(tool, folder, keys));
        // A key whose page equals the one before could be typed before the
        // window has caught up, and its check would prove nothing.
        const auto& before = pages.size() == 1 ? menu : pages[pages.size() - 2];
        require(!same_region(before, pages.back(), step.region),
                "the headless page does not change with the key " + step.key + " (keys " + keys + ")");
    }
    x.skip_existing_windows();
    Child child(folder.executable());
    const Window w = main_window(x, child);
    expect_screen(x, child, w, menu, folder);
    keys.clear();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        keys += step.key;
        type_into(w, xdotool_key(step.key));
        const auto start = Clock::now();
        expect_screen(x, child, w, pages[i], folder, step.region, step.what + " (keys " + keys + ")");
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        std::cout << keys << ": " << step.what
                  << (step.region == Region::WHOLE_PAGE           ? ""
                      : step.region == Region::OUTSIDE_SIGNS ? " (outside the signs)"
                                                             : " (outside the interior sign)")
                  << " after " << ms << " ms\n";
    }
    end_from_main_menu(x, child, w);
}

void check_test_run(X& x, const fs::path& signsim, const fs::path& tool) {
    run_steps(x, signsim, tool,
              {
                  // The test pictures move on step by step: only the screen
                  // text is fixed while the test runs.
                  {"1", Region::OUTSIDE_SIGNS, "the test screen"},
                  {"0", Region::WHOLE_PAGE, "the main menu over blank signs"},
              },
              nullptr);
}

void check_service(X& x, const fs::path& signsim, const fs::path& tool) {
    // Pages change only by keys: a page time of more than eight hours (the
    // 6th field of the configuration).
    const auto long_pages = [](RunFolder& folder) { folder.set_config_field(5, "30000"); };
    // The first pass of a service shows the route number and the clock on
    // the interior sign, which differs from the headless clock; every key
    // that moves the stop, changes the direction or runs a test shows the
    // stop's first text next.
    run_steps(x, signsim, tool,
              {
                  {"j", Region::WHOLE_PAGE, "the route entry with the first programmed service"},
                  {"<Bs>", Region::WHOLE_PAGE, "the number erased"},
                  {"1", Region::WHOLE_PAGE, "the typed number"},
                  {"2", Region::WHOLE_PAGE, "the typed number"},
                  {"a", Region::WHOLE_PAGE, "the typed number with a capital letter"},
                  {"<Enter>", Region::WHOLE_PAGE, "the destination choice"},
                  {"2", Region::OUTSIDE_INTERIOR_SIGN, "the service, route number and clock"},
                  {"<Up>", Region::WHOLE_PAGE, "the second stop"},
                  {"c", Region::WHOLE_PAGE, "the other direction's first stop"},
                  {"<Up>", Region::WHOLE_PAGE, "the second stop"},
                  {"1", Region::OUTSIDE_SIGNS, "the test screen"},
                  {"0", Region::WHOLE_PAGE, "the signs drawn again after the test"},
                  {"<Down>", Region::WHOLE_PAGE, "the first stop"},
                  {"j", Region::WHOLE_PAGE, "the route entry with the service shown"},
                  {"<Up>", Region::WHOLE_PAGE, "the next programmed service"},
                  {"<Enter>", Region::WHOLE_PAGE, "its destination choice"},
                  {"1", Region::OUTSIDE_INTERIOR_SIGN, "its service, route number and clock"},
                  {"<Up>", Region::WHOLE_PAGE, "its second stop"},
                  {"0", Region::WHOLE_PAGE, "the main menu over blank signs"},
              },
              long_pages);
}

void expect_quick_end(Child& child, const std::string& when) {
    const auto start = Clock::now();
    const auto code = child.wait_end(1000ms);
    require(code.has_value(), "the process did not end within a second of closing the window " + when);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    std::cout << "closing the window " << when << " ended the process in " << ms << " ms with code " << *code
              << "\n";
    require(*code == 0, "closing the window " + when + " ended the process with code " + std::to_string(*code));
}

void check_close(X& x, const fs::path& signsim, const fs::path& tool) {
    RunFolder folder(signsim);
    folder.without_faulty_dots();
    const auto want = headless_page(tool, folder);
    {
        x.skip_existing_windows();
        Child child(folder.executable());
        const Window w = main_window(x, child);
        expect_screen(x, child, w, want, folder);
        x.request_close(w);
        expect_quick_end(child, "on the main menu");
    }
    {
        // At once: start-up is still measuring its timing then.
        x.skip_existing_windows();
        Child child(folder.executable());
        const Window w = main_window(x, child);
        x.request_close(w);
        expect_quick_end(child, "during start-up");
    }
}

// A logic that never checks for the end: the window thread ends the process.
void check_close_stuck(X& x, const fs::path& program) {
    x.skip_existing_windows();
    Child child(program);
    const Window w = main_window(x, child);
    // Wait until the logic has drawn (and so is in its endless loop).
    const signsim::Rgb blue = signsim::VGA_PALETTE[1];
    const std::uint32_t want = static_cast<std::uint32_t>(blue.r << 16 | blue.g << 8 | blue.b);
    const auto drawn = wait_for<bool>(10s, [&]() -> std::optional<bool> {
        const auto got = x.capture(w, 1, 1);
        if (!got.empty() && got[0] == want) return true;
        return std::nullopt;
    });
    require(drawn.has_value(), "the stuck logic's page never showed");
    x.request_close(w);
    expect_quick_end(child, "while the logic never checks for the end");
}

constexpr const char* MISSING_FILE_CAPTION = "Unhandled Error #53";

// Starts the process and waits for its first "file not found" dialog; empty
// when it reaches the main menu without one.
std::optional<Window> first_dialog(X& x, Child& child, Window& main) {
    main = main_window(x, child);
    return wait_for<Window>(30s, [&]() -> std::optional<Window> {
        require(!child.ended(), "the process ended before any dialog");
        return x.window_titled(child.pid(), MISSING_FILE_CAPTION);
    });
}

int check_dialog(X& x, const fs::path& signsim) {
    RunFolder folder(signsim);
    folder.remove_file("config.lpx");
    Window main = 0;
    {
        // Yes, typed: the dialog goes and the run goes on.
        x.skip_existing_windows();
        Child child(folder.executable());
        const auto dialog = first_dialog(x, child, main);
        if (!dialog) {
            std::cout << "no \"" << MISSING_FILE_CAPTION << "\" dialog for a missing start-up file: skipped\n";
            return SKIPPED;
        }
        type_into(*dialog, "y");
        const auto gone = wait_for<bool>(2s, [&]() -> std::optional<bool> {
            if (!x.exists(*dialog)) return true;
            return std::nullopt;
        });
        require(gone.has_value(), "the dialog stayed after Y");
        std::this_thread::sleep_for(200ms);
        if (const auto code = child.ended()) throw Failure{"the process ended after Y with code " + std::to_string(*code)};
        std::cout << "Y answers the dialog and the run goes on\n";
    }
    // A fresh run up to its first dialog, answered by `answer`: the process
    // must end with code 1.
    const auto expect_no = [&](const std::string& how, const std::function<void(Window dialog)>& answer) {
        x.skip_existing_windows();
        Child child(folder.executable());
        const auto dialog = first_dialog(x, child, main);
        require(dialog.has_value(), "no dialog on the run for " + how);
        answer(*dialog);
        const auto code = child.wait_end(2s);
        require(code.has_value(), "the process did not end after " + how);
        require(*code == 1, how + " ended the process with code " + std::to_string(*code) + ", not 1");
        std::cout << how << " ends the process with code 1\n";
    };
    expect_no("No (clicked)", [](Window dialog) {
        const auto layout = signsim::window::layout_dialog(
            signsim::DialogKind::YES_NO, signsim::error_dialog_text(53, 1));
        const signsim::window::Rect no = layout.buttons.at(1).box;
        xdotool("mousemove --window " + std::to_string(dialog) + " " + std::to_string(no.x + no.width / 2) + " " +
                std::to_string(no.y + no.height / 2) + " click 1");
    });
    // N typed in the main window: the dialog is modal, so it answers it.
    expect_no("N", [&](Window) { type_into(main, "n"); });
    // The dialog's own window closed: a Yes/No dialog counts as No.
    expect_no("closing the dialog's window", [&](Window dialog) { x.request_close(dialog); });
    {
        // The main window closed while the dialog waits.
        x.skip_existing_windows();
        Child child(folder.executable());
        const auto dialog = first_dialog(x, child, main);
        require(dialog.has_value(), "no dialog on the fifth run");
        x.request_close(main);
        expect_quick_end(child, "under a dialog");
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: window_check main-menu|close|close-stuck|dialog|test-run|service SIGNSIM HEADLESS_PAGE_TOOL\n";
        return 2;
    }
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        std::cout << "no DISPLAY: skipped\n";
        return SKIPPED;
    }
    X x;
    if (!x) {
        std::cout << "cannot open the display " << display << ": skipped\n";
        return SKIPPED;
    }
    XSetErrorHandler(ignore_x_errors);
    const std::string check = argv[1];
    const fs::path signsim = fs::absolute(argv[2]);
    const fs::path tool = fs::absolute(argv[3]);
    try {
        if (check == "main-menu") {
            check_main_menu(x, signsim, tool);
            return 0;
        }
        if (check == "close") {
            check_close(x, signsim, tool);
            return 0;
        }
        if (check == "dialog") return check_dialog(x, signsim);
        if (check == "test-run") {
            check_test_run(x, signsim, tool);
            return 0;
        }
        if (check == "service") {
            check_service(x, signsim, tool);
            return 0;
        }
        if (check == "close-stuck") {
            check_close_stuck(x, signsim);
            return 0;
        }
        std::cerr << "unknown check " << check << "\n";
        return 2;
    } catch (const Failure& f) {
        std::cerr << "FAILED: " << f.what << "\n";
        return 1;
    }
}
