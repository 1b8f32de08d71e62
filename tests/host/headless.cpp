/*
 * Carries out the headless host's four roles: clock readings, random draws, key polls and dialogs
 * each take a scripted value first, then fall back to a default. Each call is counted or recorded,
 * and process exit or an endless wait for keys becomes an exception that returns control to the
 * test.
 */
#include "tests/host/headless.h"

#include <cstdlib>

namespace signsim {

// Reads the number after the prefix, so "Unhandled Error #62" gives 62, and atoi stops at the
// first non-digit. A caption without the prefix at its start gives 0.
int DialogRecord::error_number() const {
    const std::string prefix = "Unhandled Error #";
    if (caption.rfind(prefix, 0) != 0) return 0;
    return std::atoi(caption.c_str() + prefix.size());
}

// The host passes itself as each of the four host roles the platform is built on.
Headless::Headless(std::filesystem::path root) : platform_(*this, *this, *this, *this, std::move(root)) {}

// The hook may replace the stored time before it is read. The reading is the value before the
// step, so at 86399.5 with a step of 1 it returns 86399.5 and stores 0.5.
float Headless::timer_seconds() {
    ++time_readings;
    if (time_source) time_ = time_source(time_);
    const double now = time_;
    time_ += time_step_;
    if (time_ >= 86400.0) time_ -= 86400.0;
    return static_cast<float>(now);
}

void Headless::script_random(std::vector<float> values) {
    scripted_random_.assign(values.begin(), values.end());
}

void Headless::seed(float seed) {
    last_seed = seed;
    seeded_.seed(seed);
}

float Headless::next() {
    ++random_draws;
    if (!scripted_random_.empty()) {
        const float v = scripted_random_.front();
        scripted_random_.pop_front();
        return v;
    }
    return seeded_.next();
}

void Headless::type(std::string_view characters) {
    for (char c : characters) platform_.keys().push(std::string(1, c));
}

void Headless::press(const std::string& key) { platform_.keys().push(key); }

void Headless::script_keys(const std::vector<std::string>& keys) {
    key_script_.insert(key_script_.end(), keys.begin(), keys.end());
}

void Headless::script_text(std::string_view characters) {
    for (char c : characters) key_script_.emplace_back(1, c);
}

// A scripted key resets the idle count. Once the limit is reached, the count is cleared before
// RunStopped is thrown, so a later run starts again from zero.
void Headless::empty_poll() {
    if (!key_script_.empty()) {
        idle_polls_ = 0;
        platform_.keys().push(key_script_.front());
        key_script_.pop_front();
        return;
    }
    if (++idle_polls_ >= idle_poll_limit) {
        idle_polls_ = 0;
        throw RunStopped{};
    }
}

void Headless::answer_dialogs(std::vector<bool> answers) { answers_.assign(answers.begin(), answers.end()); }

std::vector<int> Headless::error_numbers() const {
    std::vector<int> numbers;
    for (const auto& d : dialogs) numbers.push_back(d.error_number());
    return numbers;
}

// Only YES_NO dialogs take a scripted answer, and every dialog is recorded with the answer it got.
bool Headless::show_dialog(DialogKind kind, const std::string& caption, const std::string& text) {
    bool answer = true;
    if (kind == DialogKind::YES_NO && !answers_.empty()) {
        answer = answers_.front();
        answers_.pop_front();
    }
    dialogs.push_back({kind, caption, text, answer});
    return answer;
}

void Headless::exit_process(int code) { throw ProcessEnded{code}; }

}  // namespace signsim
