// Measures the real program in a running X server (DISPLAY set); prints the
// figures against their targets, ends with code 1 when one is missed:
//   start-up  from the start of the process to the first frame of the main
//             menu, over several runs; the delay calibration takes 0.99 to
//             1.04 s of that, and the rest must stay small (target: the menu
//             within 60 ms of the calibration's end, so the whole within
//             1.10 s + the process's own start before the calibration)
//   idle      the whole process's processor time, as a share of one core,
//             over 30 s each: on the idle main menu, in the page wait of a
//             service whose pages change only by keys, and in a service that
//             turns a page every 3 s (the bundled data set), whose every page
//             sweeps the interior sign in with the busy-wait dot pause
//   window_program_bench start-up|idle SIGNSIM HEADLESS_PAGE_TOOL [runs|seconds]
#include <cstdio>

#include "platform/text_grid.h"

#include "check_support.h"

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

// The share of a core over `seconds` once the run stands in its state.
double idle_share(X& x, const fs::path& signsim, const fs::path& tool, bool service, const char* page_seconds,
                  int seconds) {
    RunFolder folder(signsim);
    folder.without_faulty_dots();
    if (page_seconds != nullptr) folder.set_config_field(5, page_seconds);
    const auto menu = headless_page(tool, folder);
    x.skip_existing_windows();
    Child child(folder.executable());
    const Window w = main_window(x, child);
    expect_screen(x, child, w, menu, folder);
    if (service) {
        // Both signs drawn and the service menu printed (the interior sign
        // shows the time of day, unlike the headless page).
        for (const char* key : {"j", "Return", "1"}) type_into(w, key);
        expect_screen(x, child, w, headless_page(tool, folder, "j<Enter>1"), folder,
                      PageRegion::OUTSIDE_INTERIOR_SIGN, "the service");
    }
    const double share = processor_share(child.pid(), std::chrono::seconds(seconds));
    x.request_close(w);
    child.wait_end(5s);
    return share;
}

int bench_idle(X& x, const fs::path& signsim, const fs::path& tool, int seconds) {
    const double menu = idle_share(x, signsim, tool, false, nullptr, seconds);
    const double waiting = idle_share(x, signsim, tool, true, "30000", seconds);
    const double paging = idle_share(x, signsim, tool, true, nullptr, seconds);
    std::printf("over %d s: idle main menu %.2f %%, service page wait %.2f %% of a core (target <= %.0f %%)\n",
                seconds, 100 * menu, 100 * waiting, 100 * IDLE_TARGET_SHARE);
    std::printf("a service turning a page every 3 s, each sweeping the interior sign in: %.2f %% of a core\n",
                100 * paging);
    return menu <= IDLE_TARGET_SHARE && waiting <= IDLE_TARGET_SHARE ? 0 : 1;
}

}  // namespace
}  // namespace window_check

int main(int argc, char** argv) {
    using namespace window_check;
    if (argc < 4) {
        std::fprintf(stderr, "usage: window_program_bench start-up|idle SIGNSIM HEADLESS_PAGE_TOOL [runs|seconds]\n");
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
    try {
        if (what == "start-up") return bench_start_up(x, fs::absolute(argv[2]), fs::absolute(argv[3]), count ? count : 5);
        if (what == "idle") return bench_idle(x, fs::absolute(argv[2]), fs::absolute(argv[3]), count ? count : 30);
    } catch (const Failure& f) {
        std::fprintf(stderr, "FAILED: %s\n", f.what.c_str());
        return 1;
    }
    std::fprintf(stderr, "unknown measurement %s\n", what.c_str());
    return 2;
}
