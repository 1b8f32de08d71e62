// A platform without a window, for tests and tools: an in-memory page, a key
// script, a settable clock, a seeded (or scripted) random source and scripted
// dialog answers that record every dialog. When the system ends the process,
// the headless host throws ProcessEnded so the test regains control; a run that
// would wait for keys forever is stopped with RunStopped.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace signsim {

struct ProcessEnded {
    int code;
};
struct RunStopped {};

struct DialogRecord {
    DialogKind kind;
    std::string caption;
    std::string text;
    bool answer;
    // The error number of a run-time error dialog, 0 for others.
    int error_number() const;
};

class Headless : private Clock, private RandomSource, private DialogHost, private ProcessHost {
public:
    explicit Headless(std::filesystem::path root = std::filesystem::current_path());

    Platform& platform() { return platform_; }

    // Time of day. Every reading returns the current value and then advances it
    // by the step (0 by default), wrapping to 0 after 86400.
    void set_time(double seconds) { time_ = seconds; }
    void set_time_step(double step) { time_step_ = step; }
    double time() const { return time_; }
    // Called for every reading before it is taken, when set.
    std::function<double(double)> time_source;
    std::uint64_t time_readings = 0;

    // Random values to hand out before the seeded source takes over.
    void script_random(std::vector<float> values);
    std::optional<float> last_seed;
    std::uint64_t random_draws = 0;

    // Keys queued at once (subject to the queue's 15-key limit).
    void type(std::string_view characters);
    void press(const std::string& key);
    // Keys handed over one at a time, each when a poll finds the queue empty.
    void script_keys(const std::vector<std::string>& keys);
    void script_text(std::string_view characters);
    // Consecutive empty polls, with no scripted key left, before RunStopped.
    std::uint64_t idle_poll_limit = 200000;

    // Dialog answers in order; Yes once they run out.
    void answer_dialogs(std::vector<bool> answers);
    std::vector<DialogRecord> dialogs;
    std::vector<int> error_numbers() const;

    // Reads of the page.
    std::uint8_t pixel(int x, int y) const { return platform_.page().pixel(x, y); }
    std::string screen_row(int row) const { return platform_.text().row_text(row); }

private:
    float timer_seconds() override;
    void seed(float seed) override;
    float next() override;
    bool show_dialog(DialogKind kind, const std::string& caption, const std::string& text) override;
    [[noreturn]] void exit_process(int code) override;
    void poll_yield() override {}
    void empty_poll() override;

    Platform platform_;
    double time_ = 0;
    double time_step_ = 0;
    std::deque<float> scripted_random_;
    StandardRandom seeded_;
    std::deque<std::string> key_script_;
    std::uint64_t idle_polls_ = 0;
    std::deque<bool> answers_;
};

}  // namespace signsim
