// Measures the window's display side in a running X server (DISPLAY set):
//  - show latency: from a fill_box on the logic thread to the box's colour
//    being readable in the window (XGetImage over a connection of its own),
//    p50 / p95 / max over many boxes at random places and moments;
//  - idle cost: the process's processor time while the page does not change
//    and the logic sleeps, as a share of one core.
// Prints the figures; ends with code 1 when a target (p95 <= 20 ms, idle
// <= 5 % of a core) is missed, 77 without a display.
//   window_latency_bench [BOXES]
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/window/display.h"
#include "platform/window/window_host.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr double P95_TARGET_MS = 20.0;
constexpr double IDLE_TARGET_SHARE = 0.05;

// The top-level windows that were there before this program opened its own.
std::set<Window> older_windows;

std::set<Window> top_level_windows(Display* x) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::set<Window> all;
    if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) all.insert(children, children + count);
    if (children) XFree(children);
    return all;
}

std::optional<Window> find_own_window(Display* x) {
    const Atom pid_atom = XInternAtom(x, "_NET_WM_PID", False);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::optional<Window> found;
    if (!XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) return found;
    for (unsigned int i = 0; i < count && !found; ++i) {
        if (older_windows.count(children[i]) != 0) continue;
        char* name = nullptr;
        if (!XFetchName(x, children[i], &name) || name == nullptr) continue;
        const bool titled = std::string(name) == "Untitled";
        XFree(name);
        if (!titled) continue;
        Atom type = None;
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        // The process id is not always set on the window: then the title decides.
        if (XGetWindowProperty(x, children[i], pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &n, &after,
                               &data) != Success ||
            data == nullptr || n != 1 ||
            *reinterpret_cast<unsigned long*>(data) == static_cast<unsigned long>(getpid()))
            found = children[i];
        if (data) XFree(data);
    }
    if (children) XFree(children);
    return found;
}

std::uint32_t read_pixel(Display* x, Window w, int px, int py) {
    XImage* image = XGetImage(x, w, px, py, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0xFFFFFFFFu;
    const unsigned long p = XGetPixel(image, 0, 0);
    auto channel = [](unsigned long pixel, unsigned long mask) {
        int shift = 0;
        while (mask != 0 && ((mask >> shift) & 1UL) == 0) ++shift;
        const unsigned long max = mask >> shift;
        return max == 0 ? 0UL : ((pixel & mask) >> shift) * 255UL / max;
    };
    const auto rgb = static_cast<std::uint32_t>(channel(p, image->red_mask) << 16 |
                                                channel(p, image->green_mask) << 8 | channel(p, image->blue_mask));
    XDestroyImage(image);
    return rgb;
}

double cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

int measure(signsim::Platform& p, int boxes) {
    Display* x = XOpenDisplay(nullptr);
    std::optional<Window> w;
    for (int tries = 0; tries < 500 && !w; ++tries) {
        w = find_own_window(x);
        if (!w) std::this_thread::sleep_for(10ms);
    }
    if (!w) {
        std::fprintf(stderr, "the window did not appear\n");
        return 1;
    }
    // Without a window manager the window may start partly off the screen.
    XMoveWindow(x, *w, 16, 16);
    XSync(x, False);
    std::this_thread::sleep_for(200ms);

    std::mt19937 random(12345);
    std::vector<double> latencies;
    int lost = 0;
    for (int i = 0; i < boxes; ++i) {
        const int colour = 1 + i % 15;
        const int bx = std::uniform_int_distribution<int>(0, signsim::PAGE_WIDTH - 8)(random);
        const int by = std::uniform_int_distribution<int>(0, signsim::PAGE_HEIGHT - 8)(random);
        const signsim::Rgb c = signsim::VGA_PALETTE[static_cast<std::size_t>(colour)];
        const std::uint32_t want = static_cast<std::uint32_t>(c.r << 16 | c.g << 8 | c.b);
        // A random moment relative to the display's tick.
        std::this_thread::sleep_for(std::chrono::microseconds(
            std::uniform_int_distribution<int>(0, 2 * signsim::window::DISPLAY_TICK_MS * 1000)(random)));
        const auto start = Clock::now();
        p.fill_box(bx, by, bx + 7, by + 7, colour);
        bool seen = false;
        while (Clock::now() - start < 1s)
            if (read_pixel(x, *w, bx + 4, by + 4) == want) {
                seen = true;
                break;
            }
        if (!seen) {
            ++lost;
            continue;
        }
        latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        p.fill_box(bx, by, bx + 7, by + 7, 0);
    }
    std::sort(latencies.begin(), latencies.end());
    auto quantile = [&](double q) {
        if (latencies.empty()) return 1e9;
        return latencies[static_cast<std::size_t>(q * static_cast<double>(latencies.size() - 1))];
    };
    const double p50 = quantile(0.5), p95 = quantile(0.95), worst = latencies.empty() ? 1e9 : latencies.back();

    // Idle: nothing changes on the page, the logic sleeps.
    std::this_thread::sleep_for(300ms);
    const double cpu0 = cpu_seconds();
    const auto wall0 = Clock::now();
    std::this_thread::sleep_for(3s);
    const double idle_share =
        (cpu_seconds() - cpu0) / std::chrono::duration<double>(Clock::now() - wall0).count();

    std::printf("show latency over %zu boxes (%d not seen within 1 s): p50 %.2f ms, p95 %.2f ms, max %.2f ms"
                " (target p95 <= %.0f ms)\n",
                latencies.size(), lost, p50, p95, worst, P95_TARGET_MS);
    std::printf("idle display side: %.2f %% of a core (target <= %.0f %%)\n", 100 * idle_share,
                100 * IDLE_TARGET_SHARE);
    XCloseDisplay(x);
    const bool met = lost == 0 && p95 <= P95_TARGET_MS && idle_share <= IDLE_TARGET_SHARE;
    if (!met) std::printf("TARGET MISSED\n");
    return met ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const char* display = std::getenv("DISPLAY");
    Display* x = display == nullptr || *display == '\0' ? nullptr : XOpenDisplay(nullptr);
    if (x == nullptr) {
        std::printf("no display: skipped\n");
        return 77;
    }
    older_windows = top_level_windows(x);
    XCloseDisplay(x);
    const int boxes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
    static signsim::window::WindowHost host(std::filesystem::current_path());
    int no_args = 1;
    signsim::window::run_window(no_args, argv, host, [boxes](signsim::Platform& p) {
        p.set_screen_mode();
        p.end_process(measure(p, boxes));
    });
}
