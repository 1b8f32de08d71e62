// The services that the system's logic reaches the outside world through:
// the graphics page, the text grid, the keys, the time of day, random numbers,
// byte access to files, error dialogs and the end of the process. A host (the
// window, or the headless test host) supplies the parts that differ.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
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

    // Asked from any thread (the window closing): the logic ends at its next check.
    void request_end() { end_request_.store(true, std::memory_order_relaxed); }
    bool end_requested() const { return end_request_.load(std::memory_order_relaxed); }
    // A step boundary of the program: ends the process when an end has been
    // requested (and holds the program while it is suspended). Cheap enough
    // for every pass of a busy-wait and every pass of a loop over a text or a
    // file, which all call it.
    void checkpoint() {
        if (end_requested()) end_process(0);
    }

    // Every pass of a busy-wait pause is counted here (for tests and benchmarks).
    std::uint64_t pause_passes = 0;

private:
    Clock& clock_;
    RandomSource& random_;
    DialogHost& dialogs_;
    ProcessHost& process_;
    Page page_;
    TextGrid text_{page_};
    KeyQueue keys_;
    Files files_;
    std::atomic<bool> end_request_{false};
};

// The text of the run-time error dialog for an error raised at `line`.
std::string error_dialog_text(int number, unsigned line);
std::string error_dialog_caption(int number);

}  // namespace signsim
