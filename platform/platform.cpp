#include "platform/platform.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <new>

namespace signsim {

std::string error_dialog_caption(int number) { return "Unhandled Error #" + std::to_string(number); }

std::string error_dialog_text(int number, unsigned line) {
    char head[64];
    std::snprintf(head, sizeof head, "Line: %u (in %s)\n", line, "main module");
    return std::string(head) + std::string(error_message(number)) + "\nContinue?";
}

float quantize_time_of_day(double seconds) {
    const double steps = std::nearbyint(seconds * TIMER_TICKS_PER_SECOND);
    const double t = steps / TIMER_TICKS_PER_SECOND;
    return static_cast<float>(std::min(std::max(t, 0.0), 86400.0));
}

float LocalTimeClock::timer_seconds() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t whole = system_clock::to_time_t(now);
    // The local time of the whole second, worked out once a second on each
    // thread: localtime_r takes a process-wide lock.
    thread_local std::time_t cached_whole = -1;
    thread_local double cached_seconds = 0;
    if (whole != cached_whole) {
        std::tm local{};
        localtime_r(&whole, &local);
        cached_whole = whole;
        cached_seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
    }
    double fraction = duration<double>(now - system_clock::from_time_t(whole)).count();
    if (fraction < 0) fraction = 0;
    return quantize_time_of_day(cached_seconds + fraction);
}

void StandardRandom::seed(float seed) { engine_.seed(std::bit_cast<std::uint32_t>(seed)); }

float StandardRandom::next() {
    // 24 random bits give every single-precision step of [0, 1) equally.
    return static_cast<float>(engine_() >> 8) / 16777216.0f;
}

Platform::Platform(Clock& clock, RandomSource& random, DialogHost& dialogs, ProcessHost& process,
                   std::filesystem::path root)
    : clock_(clock), random_(random), dialogs_(dialogs), process_(process), files_(std::move(root)) {
    text_.set_step([this] { checkpoint(); });
}

void Platform::set_screen_mode() {
    page_.clear();
    text_.clear();
}

void Platform::locate_cursor(double row, double column, std::source_location where) {
    const long r = std::lround(std::nearbyint(row));
    const long c = std::lround(std::nearbyint(column));
    if (!text_.locate(r, c)) report_error(err::ILLEGAL_FUNCTION_CALL, where);
}

void Platform::print_string(std::string_view text, bool line_end) { text_.print(text, line_end); }

std::string Platform::poll_key() {
    checkpoint();
    process_.poll_yield();
    std::string key = keys_.pop();
    if (key.empty()) {
        process_.empty_poll();
        key = keys_.pop();
        if (key.empty()) rest_if_idle();
    }
    return key;
}

// A program that polls again and again without drawing or pausing in between
// only waits: the host may hold it for a moment. Drawings and test steps
// always draw or pause between their polls, so their pace is untouched.
void Platform::rest_if_idle() {
    const std::uint64_t version = page_.version();
    const bool idle = version == idle_page_version_ && pauses_started_ == idle_pauses_started_;
    idle_page_version_ = version;
    idle_pauses_started_ = pauses_started_;
    if (idle) process_.idle_rest();
}

void Platform::request_end() {
    {
        std::lock_guard lock(request_mutex_);
        requests_.fetch_or(END_REQUEST, std::memory_order_relaxed);
    }
    request_changed_.notify_all();
    keys_.wake();
}

void Platform::request_suspend() {
    {
        std::lock_guard lock(request_mutex_);
        requests_.fetch_or(SUSPEND_REQUEST, std::memory_order_relaxed);
    }
    keys_.wake();
}

bool Platform::resume() {
    unsigned before = 0;
    {
        std::lock_guard lock(request_mutex_);
        before = requests_.fetch_and(~SUSPEND_REQUEST, std::memory_order_relaxed);
    }
    request_changed_.notify_all();
    return (before & SUSPEND_REQUEST) != 0;
}

void Platform::serve_requests() {
    {
        std::unique_lock lock(request_mutex_);
        // Held only while a suspension is the one request: an end request
        // ends a suspended program as well.
        const auto suspended = [this] { return requests_.load(std::memory_order_relaxed) == SUSPEND_REQUEST; };
        if (suspended()) {
            suspensions_served_.fetch_add(1, std::memory_order_release);
            request_changed_.wait(lock, [&] { return !suspended(); });
        }
    }
    if (end_requested()) end_process(0);
}

void Platform::report_error(int number, std::source_location where) {
    checkpoint();
    const bool yes = dialogs_.show_dialog(DialogKind::YES_NO, error_dialog_caption(number),
                                          error_dialog_text(number, where.line()));
    if (!yes) end_process(EXIT_BY_ERROR);
    checkpoint();
}

void Platform::fatal_error(std::string_view caption, std::string_view text) {
    dialogs_.show_dialog(DialogKind::OK, std::string(caption), std::string(text));
    end_process(EXIT_BY_ERROR);
}

void report_out_of_memory(Platform& platform) { platform.fatal_error(OUT_OF_MEMORY_CAPTION, OUT_OF_MEMORY_TEXT); }

void run_program(Platform& platform, const std::function<void(Platform&)>& main_routine) {
    try {
        main_routine(platform);
    } catch (const std::bad_alloc&) {
        // Unwinding has given back what the program held, so the dialog
        // itself finds memory.
        report_out_of_memory(platform);
    }
    platform.end_process(0);
}

void Platform::finish_program() {
    files_.close_all();
    text_.locate(TEXT_ROWS, 1);
    text_.print("Press any key to continue", false);
    keys_.clear();
    while (poll_key().empty()) {
    }
    end_process(0);
}

void Platform::end_process(int code) {
    files_.close_all();
    process_.exit_process(code);
    std::abort();  // exit_process never returns
}

namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr auto SIZING_TIME = std::chrono::milliseconds(10);
constexpr int PASSES_PER_BATCH = 4096;
constexpr int PROBE_SPIN = 200;
// The calibration runs for 18 to 19 steps of the time of day.
constexpr double CALIBRATION_SECONDS = 18.5 / TIMER_TICKS_PER_SECOND;
constexpr double LARGEST_CALIBRATION_COUNT = 16777216.0;

// Runs `pass` in batches until SIZING_TIME has gone; the seconds one pass
// took in the quickest batch (a batch in which the thread was preempted or
// interrupted counts for nothing).
template <typename Pass>
double seconds_per_pass(Pass&& pass) {
    const auto start = SteadyClock::now();
    auto quickest = SteadyClock::duration::max();
    for (auto batch_start = start; batch_start - start < SIZING_TIME;) {
        for (int i = 0; i < PASSES_PER_BATCH; ++i) pass();
        const auto now = SteadyClock::now();
        quickest = std::min(quickest, now - batch_start);
        batch_start = now;
    }
    return std::chrono::duration<double>(quickest).count() / PASSES_PER_BATCH;
}

}  // namespace

void size_pause_spin(Platform& platform) {
    // A calibration pass: a single-precision addition, a reading of the time
    // of day, the comparison and the step boundary with the look at whether
    // it held the program. The calibration's counter is single-precision and
    // stops at 2^24 in its second: on a machine that makes more passes, a
    // counted pass stands for a longer time.
    float counter = 0;
    const double measured_pass = seconds_per_pass([&] {
        counter = static_cast<float>(counter + 1.0);
        const float now = platform.timer_seconds();
        asm volatile("" : : "r"(now), "r"(counter) : "memory");
        const std::uint64_t suspensions = platform.suspensions_served();
        platform.checkpoint();
        const bool held = platform.suspensions_served() != suspensions;
        asm volatile("" : : "r"(held) : "memory");
    });
    const double wanted = std::max(measured_pass, CALIBRATION_SECONDS / LARGEST_CALIBRATION_COUNT) * PAUSE_PASS_SHARE;

    // Pause passes as a busy-wait makes them, with a given spin.
    const std::uint64_t counted = platform.pause_passes;
    const auto pause_pass = [&](int spin) {
        platform.set_pause_spin(spin);
        return seconds_per_pass([&] {
            platform.pause_pass();
            asm volatile("" ::: "memory");
        });
    };
    const double bare = pause_pass(0);
    const double per_iteration = (pause_pass(PROBE_SPIN) - bare) / PROBE_SPIN;
    const auto spin_for = [&](double per) {
        return per > 0 ? static_cast<int>(std::clamp(std::nearbyint((wanted - bare) / per), 0.0, 1e6)) : 0;
    };
    int spin = spin_for(per_iteration);
    // One more look at the spin chosen, where the passes' own cost may differ
    // from the probe's.
    if (spin > 0) spin = spin_for((pause_pass(spin) - bare) / spin);
    platform.pause_passes = counted;
    platform.set_pause_spin(spin);
}

}  // namespace signsim
