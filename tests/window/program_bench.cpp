// Measures the real program in a running X server (DISPLAY set); prints the
// figures against their targets, ends with code 1 when one is missed:
//   start-up  from the start of the process to the first frame of the main
//             menu, over several runs; the delay calibration takes 0.99 to
//             1.04 s of that, and the rest must stay small (target: the menu
//             within 60 ms of the calibration's end, so the whole within
//             1.10 s + the process's own start before the calibration)
//   idle      the whole process's processor time, as a share of one core,
//             over 30 s each: on the idle main menu, suspended (Pause on the
//             main menu), in the page wait of a service whose pages change
//             only by keys (target for these three: 3 %), and in a service
//             that turns a page every 3 s (the bundled data set), whose every
//             page sweeps the interior sign in with the busy-wait dot pause
//   key-latency  from a key typed (XTest) to its effect read back from the
//             window, in turns in one run: Up or Down on the route entry
//             (the route number changes), then the same key in a bare
//             freeglut window of the same display tick (window_bare_window,
//             found beside this program: it flips its colour); each key at a
//             random moment against the tick, 200 pairs by default; the two
//             windows side by side, or on a screen too small for that (such
//             as 1024x768) overlapping in opposite corners, nothing over the
//             parts read back; p50 / p95 / max of both (target: the
//             simulator's p50 within 1 ms of the bare window's)
//   cascade   a missing frame font (fontok/keret.lpx) raises one error dialog
//             after the other; each is answered with Y the moment its window
//             maps: the time from the first map to the last dialog's going,
//             the dialogs answered, keys lost (typed again after 1 s), and
//             p50 / p95 of one map to the next, also of only the dialogs
//             that took their first Y (no target)
//   ends      from an end sent (XTest Ctrl+Break, a window manager's close or
//             another client's destruction of the main window) to the end of
//             the process, on the main menu and with an error dialog open,
//             10 runs each by default: p50 / p95 / max (target: every end
//             within 100 ms, as the window checks hold it)
//   window_program_bench start-up|idle|key-latency|cascade|ends SIGNSIM HEADLESS_PAGE_TOOL [runs|seconds|pairs]
#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>

#include "platform/text_grid.h"
#include "platform/window/display.h"

#include "input_support.h"

namespace window_check {
namespace {

constexpr double IDLE_TARGET_SHARE = 0.03;
constexpr double START_UP_TARGET_SECONDS = 1.04 + 0.06;

// Seconds from the start of the process to the first frame of the main menu.
// The executable runs where it is (so that a tracer's probes on it see it);
// only its menu text is compared, the signs' faulty dots being drawn at random.
double start_up_seconds(X& x, const fs::path& signsim, const fs::path& tool) {
    RunFolder folder(signsim);
    const auto menu = headless_page(tool, folder);
    x.skip_existing_windows();
    const auto start = Clock::now();
    Child child(signsim);
    const Window w = main_window(x, child);
    // The menu's lines (the top five text rows), read back as often as the
    // server allows.
    const int rows = 5 * signsim::CELL_HEIGHT;
    const std::vector<std::uint32_t> menu_lines(menu.begin(), menu.begin() + rows * signsim::PAGE_WIDTH);
    for (;;) {
        require(!child.ended(), "the process ended before its main menu");
        if (x.capture(w, signsim::PAGE_WIDTH, rows) == menu_lines) break;
        require(Clock::now() - start < 30s, "no main menu within 30 s");
    }
    const auto shown = Clock::now();
    const double seconds = std::chrono::duration<double>(shown - start).count();
    // On the monotonic clock, to set beside a trace of the process.
    std::printf("  started at %.6f, main menu shown at %.6f\n",
                std::chrono::duration<double>(start.time_since_epoch()).count(),
                std::chrono::duration<double>(shown.time_since_epoch()).count());
    x.request_close(w);
    child.wait_end(5s);
    return seconds;
}

int bench_start_up(X& x, const fs::path& signsim, const fs::path& tool, int runs) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) times.push_back(start_up_seconds(x, signsim, tool));
    std::sort(times.begin(), times.end());
    std::printf("process start to the first main-menu frame over %d runs: min %.3f s, median %.3f s, max %.3f s"
                " (target <= %.2f s: the calibration's 0.99-1.04 s and 60 ms)\n",
                runs, times.front(), times[times.size() / 2], times.back(), START_UP_TARGET_SECONDS);
    return times[times.size() / 2] <= START_UP_TARGET_SECONDS ? 0 : 1;
}

enum class IdleState { MAIN_MENU, SUSPENDED, PAGE_WAIT, PAGING };

// The share of a core over `seconds` once the run stands in its state.
double idle_share(X& x, const fs::path& signsim, const fs::path& tool, IdleState state, int seconds) {
    RunFolder folder(signsim);
    folder.without_faulty_dots();
    if (state == IdleState::PAGE_WAIT) folder.set_config_field(5, "30000");
    const auto menu = headless_page(tool, folder);
    x.skip_existing_windows();
    Child child(folder.executable());
    const Window w = main_window(x, child);
    expect_screen(x, child, w, menu, folder);
    if (state == IdleState::PAGE_WAIT || state == IdleState::PAGING) {
        // Both signs drawn and the service menu printed (the interior sign
        // shows the time of day, unlike the headless page).
        for (const char* key : {"j", "Return", "1"}) type_into(w, key);
        expect_screen(x, child, w, headless_page(tool, folder, "j<Enter>1"), folder,
                      PageRegion::OUTSIDE_INTERIOR_SIGN, "the service");
    }
    if (state == IdleState::SUSPENDED) {
        x.focus(w);
        x.press_keys({XK_Pause});
        std::this_thread::sleep_for(200ms);
    }
    const double share = processor_share(child.pid(), std::chrono::seconds(seconds));
    if (state == IdleState::SUSPENDED) {
        // The program was held all along: the next key only resumes it, so
        // "1" starts no test.
        x.press_keys({XK_1});
        std::this_thread::sleep_for(300ms);
        require(same_region(menu, x.capture(w, signsim::PAGE_WIDTH, signsim::PAGE_HEIGHT), PageRegion::WHOLE_PAGE),
                "the key after Pause reached the main menu: the program was not suspended");
    }
    x.request_close(w);
    child.wait_end(5s);
    return share;
}

int bench_idle(X& x, const fs::path& signsim, const fs::path& tool, int seconds) {
    const double menu = idle_share(x, signsim, tool, IdleState::MAIN_MENU, seconds);
    const double suspended = idle_share(x, signsim, tool, IdleState::SUSPENDED, seconds);
    const double waiting = idle_share(x, signsim, tool, IdleState::PAGE_WAIT, seconds);
    const double paging = idle_share(x, signsim, tool, IdleState::PAGING, seconds);
    std::printf("over %d s: idle main menu %.2f %%, suspended %.2f %%, service page wait %.2f %% of a core"
                " (target <= %.0f %%)\n",
                seconds, 100 * menu, 100 * suspended, 100 * waiting, 100 * IDLE_TARGET_SHARE);
    std::printf("a service turning a page every 3 s, each sweeping the interior sign in: %.2f %% of a core\n",
                100 * paging);
    return menu <= IDLE_TARGET_SHARE && suspended <= IDLE_TARGET_SHARE && waiting <= IDLE_TARGET_SHARE ? 0 : 1;
}

// --- key latency ----------------------------------------------------------------

// How much later than a bare freeglut window's the simulator's keys may show,
// at the median.
constexpr double KEY_LATENCY_MARGIN_MS = 1.0;
constexpr const char* BARE_WINDOW_TITLE = "Bare window";

double milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Spread {
    double p50, p95, max;
};

Spread spread_of(std::vector<double> values) {
    require(!values.empty(), "nothing was measured");
    std::sort(values.begin(), values.end());
    const std::size_t p95 = std::min(values.size() - 1, values.size() * 95 / 100);
    return {values[values.size() / 2], values[p95], values.back()};
}

// A rectangle of a window, in the window's own coordinates: where a turn
// reads the key's effect back. Kept small, so that reading it as often as
// the server answers takes little of the server from the windows measured.
struct Area {
    Window window = 0;
    int left = 0, top = 0, width = 0, height = 0;
};

std::vector<std::uint32_t> read_back(X& x, const Area& a) {
    return x.capture(a.window, a.width, a.height, a.left, a.top);
}

// The smallest rectangle around every pixel in which two pages differ.
Area differing_area(Window w, const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    int left = signsim::PAGE_WIDTH, top = signsim::PAGE_HEIGHT, right = -1, bottom = -1;
    for (int y = 0; y < signsim::PAGE_HEIGHT; ++y)
        for (int px = 0; px < signsim::PAGE_WIDTH; ++px) {
            const auto i = static_cast<std::size_t>(y) * signsim::PAGE_WIDTH + px;
            if (a[i] == b[i]) continue;
            left = std::min(left, px);
            right = std::max(right, px);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    require(right >= 0, "the route entry's page does not change with Up");
    return {w, left, top, right - left + 1, bottom - top + 1};
}

std::vector<std::uint32_t> cut(const std::vector<std::uint32_t>& page, const Area& area) {
    std::vector<std::uint32_t> part;
    for (int y = area.top; y < area.top + area.height; ++y) {
        const auto row = page.begin() + static_cast<std::ptrdiff_t>(y) * signsim::PAGE_WIDTH;
        part.insert(part.end(), row + area.left, row + area.left + area.width);
    }
    return part;
}

// Milliseconds from `key` typed into the area's window to the area showing
// `after`. The focus goes to the window (and both programs take in its
// change) and the area must show `before` first, all outside the time taken;
// the key then comes at a random moment of the next two display ticks.
double key_to_screen_ms(X& x, const Area& area, KeySym key, const std::vector<std::uint32_t>& before,
                        const std::vector<std::uint32_t>& after, std::mt19937& random, const std::string& what) {
    x.focus(area.window);
    std::this_thread::sleep_for(std::chrono::milliseconds(2 * signsim::window::DISPLAY_TICK_MS));
    const auto settled = wait_for<bool>(2s, [&]() -> std::optional<bool> {
        if (read_back(x, area) == before) return true;
        return std::nullopt;
    });
    require(settled.has_value(), what + " did not show its state before the key");
    std::uniform_int_distribution<int> moment(0, 2 * signsim::window::DISPLAY_TICK_MS * 1000);
    std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
    const KeyCode code = XKeysymToKeycode(x.get(), key);
    const auto start = Clock::now();
    XTestFakeKeyEvent(x.get(), code, True, CurrentTime);
    XTestFakeKeyEvent(x.get(), code, False, CurrentTime);
    XFlush(x.get());
    while (read_back(x, area) != after)
        require(Clock::now() - start < 2s, what + ": the key showed nothing within 2 s");
    return milliseconds(Clock::now() - start);
}

int bench_key_latency(X& x, const fs::path& signsim, const fs::path& tool, int pairs) {
    const fs::path bare_program = fs::read_symlink("/proc/self/exe").parent_path() / "window_bare_window";
    require(fs::exists(bare_program), "no " + bare_program.string());
    RunFolder folder(signsim);
    folder.without_faulty_dots();
    const auto menu = headless_page(tool, folder);
    // The route entry with the first programmed service, and with the next:
    // Up and Down in turn keep changing the route number.
    const auto first = headless_page(tool, folder, "j");
    const auto next = headless_page(tool, folder, "j<Up>");
    x.skip_existing_windows();
    Child child(folder.executable());
    const Window w = main_window(x, child);
    expect_screen(x, child, w, menu, folder);
    type_into(w, "j");
    expect_screen(x, child, w, first, folder, PageRegion::WHOLE_PAGE, "the route entry");
    const Area number = differing_area(w, first, next);
    const std::vector<std::uint32_t> shows[2] = {cut(first, number), cut(next, number)};

    x.skip_existing_windows();
    Child bare_child(bare_program);
    const auto found = wait_for<Window>(10s, [&]() -> std::optional<Window> {
        require(!bare_child.ended(), "the bare window's program ended");
        return x.window_titled(bare_child.pid(), BARE_WINDOW_TITLE);
    });
    require(found.has_value(), "the bare window did not open");
    const Area colour{*found, signsim::PAGE_WIDTH / 2, signsim::PAGE_HEIGHT / 2, 8, 8};
    const std::vector<std::uint32_t> colours[2] = {std::vector<std::uint32_t>(64, 0x000000),
                                                   std::vector<std::uint32_t>(64, 0xFFFFFF)};

    // Side by side when the screen has room; otherwise in opposite corners,
    // the bare window over the simulator's bottom right and away from the
    // route number.
    Display* d = x.get();
    const int screen_width = DisplayWidth(d, DefaultScreen(d));
    const int screen_height = DisplayHeight(d, DefaultScreen(d));
    int bare_x = screen_width - signsim::PAGE_WIDTH;
    int bare_y = screen_height - signsim::PAGE_HEIGHT;
    std::string placement = "overlapping in opposite corners of the " + std::to_string(screen_width) + "x" +
                            std::to_string(screen_height) +
                            " screen, the bare window over the simulator's bottom right";
    if (screen_width >= 2 * signsim::PAGE_WIDTH) {
        bare_x = signsim::PAGE_WIDTH;
        bare_y = 0;
        placement = "side by side";
    } else if (screen_height >= 2 * signsim::PAGE_HEIGHT) {
        bare_x = 0;
        bare_y = signsim::PAGE_HEIGHT;
        placement = "one above the other";
    }
    require(number.left + number.width <= bare_x || number.top + number.height <= bare_y,
            "the screen is too small: the bare window would cover the route number");
    x.move(w, 0, 0);
    x.move(*found, bare_x, bare_y);
    XRaiseWindow(d, *found);
    XSync(d, False);
    std::printf("simulator at 0,0 (reading the route number, %dx%d at %d,%d), bare window at %d,%d: %s\n",
                number.width, number.height, number.left, number.top, bare_x, bare_y, placement.c_str());

    std::mt19937 random(std::random_device{}());
    std::vector<double> simulator, bare;
    for (int i = 0; i < pairs; ++i) {
        const int from = i % 2;
        const KeySym key = from == 0 ? XK_Up : XK_Down;
        simulator.push_back(key_to_screen_ms(x, number, key, shows[from], shows[1 - from], random,
                                             "the route entry (turn " + std::to_string(i + 1) + ")"));
        bare.push_back(key_to_screen_ms(x, colour, key, colours[from], colours[1 - from], random,
                                        "the bare window (turn " + std::to_string(i + 1) + ")"));
    }
    require(!child.ended(), "the simulator ended during the turns");
    x.request_close(*found);
    x.request_close(w);
    child.wait_end(5s);
    bare_child.wait_end(5s);

    const Spread s = spread_of(simulator);
    const Spread b = spread_of(bare);
    std::printf("key to screen over %d turns each, keys at random moments of two %d ms ticks:\n", pairs,
                signsim::window::DISPLAY_TICK_MS);
    std::printf("  simulator, route entry Up/Down: p50 %.2f ms, p95 %.2f ms, max %.2f ms\n", s.p50, s.p95, s.max);
    std::printf("  bare freeglut window:           p50 %.2f ms, p95 %.2f ms, max %.2f ms\n", b.p50, b.p95, b.max);
    std::printf("  p50 difference %.2f ms (target <= %.1f ms)\n", s.p50 - b.p50, KEY_LATENCY_MARGIN_MS);
    return s.p50 - b.p50 <= KEY_LATENCY_MARGIN_MS ? 0 : 1;
}

// --- a cascade of dialogs ---------------------------------------------------------

constexpr const char* DIALOG_CAPTION_PREFIX = "Unhandled Error #";
// A dialog still there this long after its Y has lost the key.
constexpr auto KEY_LOST_AFTER = 1s;
// No dialog this long after the last one went: the run has gone on.
constexpr auto CASCADE_OVER_AFTER = 2s;

// The headless page of a run that answers many dialogs: the tool tells each
// on the standard error, which goes to a file of the run folder here and is
// shown only when the tool fails.
std::vector<std::uint32_t> quiet_headless_page(const fs::path& tool, const RunFolder& folder) {
    const fs::path told = folder.path() / "headless-stderr.txt";
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    require(saved >= 0 && std::freopen(told.c_str(), "w", stderr) != nullptr, "cannot redirect the standard error");
    const auto restore = [&] {
        std::fflush(stderr);
        dup2(saved, STDERR_FILENO);
        close(saved);
    };
    try {
        auto page = headless_page(tool, folder);
        restore();
        return page;
    } catch (const Failure&) {
        restore();
        std::ifstream in(told);
        std::cerr << in.rdbuf();
        throw;
    }
}

int bench_cascade(X& x, const fs::path& signsim, const fs::path& tool) {
    RunFolder folder(signsim);
    folder.without_faulty_dots();
    require(fs::remove(folder.path() / "fontok" / "keret.lpx"), "the data set has no fontok/keret.lpx");
    // The headless run answers every dialog with Yes: the main menu that the
    // run goes on to.
    const auto menu = quiet_headless_page(tool, folder);

    Display* d = x.get();
    const Window root = DefaultRootWindow(d);
    // Every top-level window that maps or goes is seen here, in order. Keys
    // go to the window under the pointer, where each dialog opens.
    XSelectInput(d, root, SubstructureNotifyMask);
    XSetInputFocus(d, PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(d, False);
    const KeyCode y = XKeysymToKeycode(d, XK_y);
    auto last_key = Clock::now();
    const auto type_y = [&] {
        XTestFakeKeyEvent(d, y, True, CurrentTime);
        XTestFakeKeyEvent(d, y, False, CurrentTime);
        XFlush(d);
        last_key = Clock::now();
    };

    const auto start = Clock::now();
    Child child(folder.executable());
    Window main = 0;
    // The newest dialog, and every dialog window not gone yet (freeglut
    // destroys a window after the next one has opened).
    Window newest = 0;
    std::set<Window> open;
    std::vector<Clock::time_point> maps;
    // Per dialog, in order: whether its first Y was lost.
    std::vector<bool> key_lost;
    std::vector<double> map_to_gone;
    std::map<Window, Clock::time_point> mapped_at;
    std::map<std::string, int> captions;
    auto last_gone = start;
    int lost = 0;
    for (;;) {
        while (XPending(d) > 0) {
            XEvent e;
            XNextEvent(d, &e);
            const auto now = Clock::now();
            if (e.type == MapNotify) {
                const Window w = e.xmap.window;
                const std::string title = x.title_of(w).value_or("");
                const auto owner = x.pid_of(w);
                if (owner && *owner != static_cast<unsigned long>(child.pid())) continue;
                if (title == "Untitled" && main == 0) {
                    main = w;
                    XWarpPointer(d, None, main, 0, 0, 0, 0, signsim::PAGE_WIDTH / 2, signsim::PAGE_HEIGHT / 2);
                    XFlush(d);
                } else if (title.rfind(DIALOG_CAPTION_PREFIX, 0) == 0) {
                    type_y();
                    newest = w;
                    open.insert(w);
                    maps.push_back(now);
                    key_lost.push_back(false);
                    mapped_at[w] = now;
                    ++captions[title];
                }
            } else {
                const Window w = e.type == UnmapNotify     ? e.xunmap.window
                                 : e.type == DestroyNotify ? e.xdestroywindow.window
                                                           : None;
                if (w == None || open.erase(w) == 0) continue;
                last_gone = now;
                map_to_gone.push_back(milliseconds(now - mapped_at[w]));
                if (w == newest) newest = 0;
            }
        }
        if (const auto code = child.ended()) throw Failure{"the process ended with code " + std::to_string(*code)};
        const auto now = Clock::now();
        if (newest != 0 && now - last_key >= KEY_LOST_AFTER) {
            ++lost;
            key_lost.back() = true;
            type_y();
        }
        if (maps.empty() && now - start > 30s) throw Failure{"no error dialog within 30 s"};
        if (!maps.empty() && open.empty() && now - last_gone >= CASCADE_OVER_AFTER) break;
        pollfd connection{ConnectionNumber(d), POLLIN, 0};
        ::poll(&connection, 1, 10);
    }
    XSelectInput(d, root, NoEventMask);
    require(main != 0, "the main window never mapped");
    expect_screen(x, child, main, menu, folder, PageRegion::WHOLE_PAGE, "the main menu after the dialogs");

    // A lost key costs its dialog the second that it waits for Y again: the
    // dialogs that took their first Y show the way without that wait.
    std::vector<double> map_to_map, map_to_map_first_key;
    for (std::size_t i = 1; i < maps.size(); ++i) {
        map_to_map.push_back(milliseconds(maps[i] - maps[i - 1]));
        if (!key_lost[i - 1]) map_to_map_first_key.push_back(map_to_map.back());
    }
    std::printf("%zu dialogs answered with Y as each mapped (", map_to_gone.size());
    for (auto c = captions.begin(); c != captions.end(); ++c)
        std::printf("%s%d \"%s\"", c == captions.begin() ? "" : ", ", c->second, c->first.c_str());
    std::printf("), %d keys lost and typed again\n", lost);
    std::printf("from the first dialog's map to the last one's going: %.3f s; then the main menu\n",
                std::chrono::duration<double>(last_gone - maps.front()).count());
    if (!map_to_map.empty()) {
        const Spread m = spread_of(map_to_map);
        std::printf("one map to the next: p50 %.2f ms, p95 %.2f ms, max %.2f ms\n", m.p50, m.p95, m.max);
    }
    if (!map_to_map_first_key.empty()) {
        const Spread m = spread_of(map_to_map_first_key);
        std::printf("  of the %zu dialogs that took their first Y: p50 %.2f ms, p95 %.2f ms, max %.2f ms\n",
                    map_to_map_first_key.size(), m.p50, m.p95, m.max);
    }
    const Spread g = spread_of(map_to_gone);
    std::printf("a map to that dialog's going: p50 %.2f ms, p95 %.2f ms, max %.2f ms\n", g.p50, g.p95, g.max);
    x.request_close(main);
    child.wait_end(5s);
    return 0;
}

// --- ends -------------------------------------------------------------------------

int bench_ends(X& x, const fs::path& signsim, int runs) {
    Births births(x);
    RunFolder menu_folder(signsim);
    RunFolder dialog_folder(signsim);
    dialog_folder.remove_file("config.lpx");
    const double target_ms = milliseconds(END_LIMIT);
    std::optional<Child> child;
    bool met = true;
    for (const bool dialog : {false, true}) {
        for (const End& end : ENDS) {
            std::vector<double> times;
            for (int i = 0; i < runs; ++i) {
                const Window main = start_up_to_main(x, births, child, (dialog ? dialog_folder : menu_folder).executable());
                if (dialog) {
                    const auto shown = births.next(*child, DIALOG_TITLE, 30s);
                    require(shown.has_value(), "no error dialog for a missing configuration");
                    wait_dialog_painted(x, *child, *shown);
                } else {
                    // The main menu is up once the logic has calibrated.
                    std::this_thread::sleep_for(1500ms);
                }
                Burst burst(x);
                burst.point_at(births.centre(main));
                end.send(burst, main);
                burst.send();
                const auto sent = Clock::now();
                require(child->wait_end(5s).has_value(), std::string(end.what) + " did not end the process in 5 s");
                times.push_back(milliseconds(Clock::now() - sent));
            }
            const Spread t = spread_of(times);
            std::printf("%s %s: p50 %.1f ms, p95 %.1f ms, max %.1f ms (target %.0f ms)\n", end.what,
                        dialog ? "with a dialog open" : "on the main menu", t.p50, t.p95, t.max, target_ms);
            met = met && t.p95 <= target_ms;
        }
    }
    return met ? 0 : 1;
}

}  // namespace
}  // namespace window_check

int main(int argc, char** argv) {
    using namespace window_check;
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: window_program_bench start-up|idle|key-latency|cascade|ends SIGNSIM HEADLESS_PAGE_TOOL"
                     " [runs|seconds|pairs]\n");
        return 2;
    }
    X x;
    if (!x) {
        std::printf("no display: skipped\n");
        return SKIPPED;
    }
    XSetErrorHandler(ignore_x_errors);
    const std::string what = argv[1];
    const int count = argc > 4 ? std::max(1, std::atoi(argv[4])) : 0;
    const fs::path signsim = fs::absolute(argv[2]);
    const fs::path tool = fs::absolute(argv[3]);
    int code = 2;
    try {
        if (what == "start-up") {
            code = bench_start_up(x, signsim, tool, count ? count : 5);
        } else if (what == "idle") {
            code = bench_idle(x, signsim, tool, count ? count : 30);
        } else if (what == "key-latency") {
            code = bench_key_latency(x, signsim, tool, count ? count : 200);
        } else if (what == "cascade") {
            code = bench_cascade(x, signsim, tool);
        } else if (what == "ends") {
            code = bench_ends(x, signsim, count ? count : 10);
        } else {
            std::fprintf(stderr, "unknown measurement %s\n", what.c_str());
            return 2;
        }
    } catch (const Failure& f) {
        std::fprintf(stderr, "FAILED: %s\n", f.what.c_str());
        return 1;
    }
    // Other work on the machine shows in every figure.
    double load[3] = {};
    if (getloadavg(load, 3) == 3) std::printf("load average: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    return code;
}
