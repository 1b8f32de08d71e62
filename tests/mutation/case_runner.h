// One mutation case: its folder (a mutated copy of the data set), the child
// process that runs the system on it under a time and a memory limit, and
// what the run found: a crash, a sanitizer report, a hang, runaway memory, an
// escaped exception, or files outside the data folder that the system opened
// or read.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

#include "mutations.h"
#include "session.h"

namespace signsim::mutation {

struct Settings {
    fs::path data;  // the unchanged data set
    fs::path work;  // where the case folders go
    std::vector<Kind> kinds;
    double limit_seconds = 60;
    std::uint64_t memory_mb = 2048;
};

enum class Verdict { PASSED, CRASH, SANITIZER, HANG, MEMORY, EXCEPTION, INTERRUPTED };
const char* name(Verdict v);

struct CaseReport {
    std::uint64_t seed = 0;
    CasePlan plan;
    Verdict verdict = Verdict::PASSED;
    std::string end;                   // how the run ended, when it did
    std::string detail;                // the run's figures, or what went wrong
    std::vector<std::string> frames;   // top frames of a report or of a stopped run
    std::vector<std::string> outside;  // what the system opened outside the data folder
    bool read_outside = false;         // ... and whether it read any of it
    double seconds = 0;
    fs::path folder;  // kept when the case found something
    bool found_something() const { return verdict != Verdict::PASSED || !outside.empty(); }
};

// A case's folder, made and mutated from the seed.
struct PreparedCase {
    std::uint64_t seed = 0;
    fs::path folder, data, outside, log, result;
    CasePlan plan;
    std::vector<std::string> keys;
};
PreparedCase prepare_case(std::uint64_t seed, const Settings& settings, const std::vector<Service>& services);

// Runs the case in this process, with the time limit as an alarm that prints
// where the program was and ends the process. Never returns: the exit code
// tells the outcome (0 done, STOPPED_EXIT, EXCEPTION_EXIT, a sanitizer's own).
[[noreturn]] void run_case_here(const PreparedCase& c, double limit_seconds, bool log_to_files);
inline constexpr int STOPPED_EXIT = 70;
inline constexpr int EXCEPTION_EXIT = 71;

// A case running in a child process, watched by the run.
class CaseProcess {
public:
    CaseProcess(PreparedCase prepared, const Settings& settings);
    ~CaseProcess();
    CaseProcess(const CaseProcess&) = delete;
    CaseProcess& operator=(const CaseProcess&) = delete;

    // Checks the child: true once it has ended. Enforces the limits.
    bool poll();
    // Stops the child at once (the run was interrupted).
    void interrupt();
    // What the case found; keeps its folder when it found something.
    CaseReport finish();

private:
    void watch_outside();
    // The files and folders outside that were opened; `read` tells whether
    // any was read or listed.
    std::vector<std::string> outside_opened(bool& read);

    PreparedCase case_;
    const Settings& settings_;
    pid_t pid_ = -1;
    int status_ = 0;
    int inotify_ = -1;
    std::vector<std::pair<int, std::string>> watches_;
    std::chrono::steady_clock::time_point began_;
    std::chrono::steady_clock::time_point last_memory_check_;
    std::chrono::steady_clock::time_point memory_stop_;
    std::chrono::steady_clock::time_point ended_;
    bool over_memory_ = false;
    bool killed_ = false;
    bool interrupted_ = false;
};

// The top frames of the first stack in a log, without the sanitizer's and
// the stop handler's own.
std::vector<std::string> top_frames(const std::string& log, std::size_t count);

}  // namespace signsim::mutation
