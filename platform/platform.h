// The services that the system's logic reaches the outside world through:
// the graphics page, the text grid, the keys, the time of day, random numbers,
// byte access to files, error dialogs and the end of the process. A host (the
// window, or the headless test host) supplies the parts that differ.
#pragma once

#include <atomic>
#include <bit>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <random>
#include <source_location>
#include <string>
#include <string_view>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "platform/page.h"
#include "platform/text_grid.h"

namespace signsim {

// Seconds since local midnight as the nearest step of 1/18.2 second, in
// single precision, 86400 at most.
inline constexpr double TIMER_TICKS_PER_SECOND = 18.2;
float quantize_time_of_day(double seconds_since_midnight);

class Clock {
public:
    virtual ~Clock() = default;
    // The time of day as `timer_seconds` reports it (already in 1/18.2 s steps).
    virtual float timer_seconds() = 0;
};

// The local time of day of this machine.
class LocalTimeClock : public Clock {
public:
    float timer_seconds() override;
};

class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void seed(float seed) = 0;
    // The next value, at least 0 and below 1.
    virtual float next() = 0;
};

// A Mersenne-twister source seeded from the bits of the seed value.
class StandardRandom : public RandomSource {
public:
    void seed(float seed) override;
    float next() override;

private:
    std::mt19937 engine_{0};
};

enum class DialogKind { YES_NO, OK };

class DialogHost {
public:
    virtual ~DialogHost() = default;
    // Shows a dialog and waits for the answer: true for Yes (or OK).
    virtual bool show_dialog(DialogKind kind, const std::string& caption, const std::string& text) = 0;
};

class ProcessHost {
public:
    virtual ~ProcessHost() = default;
    // Ends the process (files are already closed).
    [[noreturn]] virtual void exit_process(int code) = 0;
    // Called by every key poll: gives the processor away for a moment.
    virtual void poll_yield() = 0;
    // Called by a key poll that found the queue empty, before it looks again.
    virtual void empty_poll() {}
    // Called by an empty key poll when the program has neither changed the
    // page nor paused since the previous empty poll: it is only waiting for
    // a key or for the time of day, and may be held for a moment (a
    // millisecond or two, less when a key comes) so that it does not spin.
    virtual void idle_rest() {}
};

inline constexpr int EXIT_BY_ERROR = 1;

class Platform {
public:
    Platform(Clock& clock, RandomSource& random, DialogHost& dialogs, ProcessHost& process,
             std::filesystem::path root);
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    Page& page() { return page_; }
    const Page& page() const { return page_; }
    TextGrid& text() { return text_; }
    const TextGrid& text() const { return text_; }
    KeyQueue& keys() { return keys_; }
    Files& files() { return files_; }

    // Graphics page 640x480 in 16 colours, all colour 0, text cursor at 1,1.
    void set_screen_mode();
    void fill_box(long x1, long y1, long x2, long y2, long colour) { page_.fill_box(x1, y1, x2, y2, colour); }

    // 1-based row 1-30 and column 1-80 (taken to the nearest integer); outside
    // them error 5 is reported and the cursor stays.
    void locate_cursor(double row, double column, std::source_location where = std::source_location::current());
    void print_string(std::string_view text, bool line_end);

    // "" at once when no key waits, else one key text.
    std::string poll_key();

    float timer_seconds() { return clock_.timer_seconds(); }
    void randomize_seed(float seed) { random_.seed(seed); }
    float random_single() { return random_.next(); }

    // The run-time error dialog. Returns when the operator answers Yes; No
    // closes all files and ends the process.
    void report_error(int number, std::source_location where = std::source_location::current());
    // An OK dialog, then the process ends.
    [[noreturn]] void fatal_error(std::string_view caption, std::string_view text);

    // Closes all files, asks for one more key on the bottom row, ends with code 0.
    [[noreturn]] void finish_program();
    // Closes all files and ends the process.
    [[noreturn]] void end_process(int code);

    // Asked from any thread (the window closing, Ctrl+Break): the program
    // ends at its next step, also when it is suspended.
    void request_end();
    bool end_requested() const { return (requests_.load(std::memory_order_relaxed) & END_REQUEST) != 0; }
    // Asked from any thread (the Pause key): the program stops at its next
    // step until resume() is called.
    void request_suspend();
    // Lets a suspended program go on; false when none was suspended or about
    // to be (the key that resumes is consumed only when this says true).
    bool resume();
    // How many times a step boundary has held the program for a suspension,
    // counted as each hold begins. A step that reads it before and after a
    // checkpoint() learns whether the checkpoint held it (the time of day may
    // have moved on by any amount meanwhile).
    std::uint64_t suspensions_served() const { return suspensions_served_.load(std::memory_order_acquire); }
    // A step boundary of the program: ends the process when an end has been
    // requested, and holds the program here while it is suspended. Cheap
    // enough for every pass of a busy-wait and every pass of a loop over a
    // text or a file, which all call it.
    void checkpoint() {
        if (requests_pending()) serve_requests();
    }
    bool requests_pending() const { return requests_.load(std::memory_order_relaxed) != 0; }

    // One pass of a busy-wait pause: a step boundary, then a fixed spin of
    // `pause_spin` iterations that the host sizes at start-up (none on the
    // headless host), so that a pass costs a fixed share of a pass of the
    // start-up calibration.
    void pause_pass() {
        checkpoint();
        ++pause_passes;
        // A chain of dependent rotations, carried from pass to pass: its cost
        // is their latency however the compiler and the processor arrange
        // the loop, and no compiler folds it.
        const int spin = pause_spin_.load(std::memory_order_relaxed);
        for (int i = 0; i < spin; ++i) spin_state_ = std::rotl(spin_state_, 7) ^ 0x9E3779B97F4A7C15ULL;
    }
    // Every busy-wait pause starts with this (also one of no passes).
    void pause_started() { ++pauses_started_; }
    void set_pause_spin(int iterations) { pause_spin_.store(iterations, std::memory_order_relaxed); }
    int pause_spin() const { return pause_spin_.load(std::memory_order_relaxed); }

    // Every pass of a busy-wait pause is counted here (for tests and benchmarks).
    std::uint64_t pause_passes = 0;

private:
    static constexpr unsigned END_REQUEST = 1;
    static constexpr unsigned SUSPEND_REQUEST = 2;

    void serve_requests();
    void rest_if_idle();

    Clock& clock_;
    RandomSource& random_;
    DialogHost& dialogs_;
    ProcessHost& process_;
    Page page_;
    TextGrid text_{page_};
    KeyQueue keys_;
    Files files_;
    std::atomic<unsigned> requests_{0};
    std::mutex request_mutex_;
    std::condition_variable request_changed_;
    std::atomic<std::uint64_t> suspensions_served_{0};
    std::atomic<int> pause_spin_{0};
    std::uint64_t spin_state_ = 0;
    std::uint64_t pauses_started_ = 0;
    // What the previous empty key poll saw: the page version and the pauses.
    std::uint64_t idle_page_version_ = ~std::uint64_t{0};
    std::uint64_t idle_pauses_started_ = 0;
};

// One pass of a busy-wait pause costs this share of one pass of the start-up
// calibration (an addition and a reading of the time of day). A dot's pause
// makes as many passes as the calibration counts in 1/90 second, so it lasts
// about 1/900 second: the 2048 dots of the widest exterior sign sweep in for
// about 2.3 seconds, the interior sign's 672 in about 0.75.
inline constexpr double PAUSE_PASS_SHARE = 0.1;

// Measures one calibration pass and pause passes on this machine and sets the
// platform's pause spin so that a pause pass costs PAUSE_PASS_SHARE of a
// calibration pass. Runs on the program's thread before the program (it
// makes real pause passes), and takes a few tens of milliseconds.
void size_pause_spin(Platform& platform);

// Runs the system's main routine on the calling thread and ends the process
// when it returns. A failed allocation anywhere in it ends the process with
// the fatal "Critical Error #4" / "Out of memory" dialog.
[[noreturn]] void run_program(Platform& platform, const std::function<void(Platform&)>& main_routine);

// The fatal out-of-memory report.
inline constexpr std::string_view OUT_OF_MEMORY_CAPTION = "Critical Error #4";
inline constexpr std::string_view OUT_OF_MEMORY_TEXT = "Out of memory";
[[noreturn]] void report_out_of_memory(Platform& platform);

// The text of the run-time error dialog for an error raised at `line`.
std::string error_dialog_text(int number, unsigned line);
std::string error_dialog_caption(int number);

}  // namespace signsim
