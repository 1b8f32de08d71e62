// The program on a thread of its own, for tests that ask for requests from
// another thread as the window's threads do (Pause, the end of the process),
// and a wait for what that thread does.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <utility>

#include "tests/host/headless.h"

namespace signsim::testing {

// Long enough on any machine, however loaded: a wait that reaches it has failed.
inline constexpr std::chrono::seconds PATIENCE{10};

// Waits until `condition` holds, giving the processor away between looks;
// false when PATIENCE ran out first.
inline bool eventually(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + PATIENCE;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

// Runs `body` on a thread of its own. On the headless host the end of the
// process is the exception ProcessEnded, thrown on the thread that meets the
// end at a step boundary: this one, which keeps its code. The thread that
// asked for the end sees nothing of it. A test that gives up early asks for
// the end, so that a held program does not hold the test.
class ProgramThread {
public:
    ProgramThread(Platform& platform, std::function<void()> body)
        : platform_(platform), thread_([this, body = std::move(body)] {
              try {
                  body();
              } catch (const ProcessEnded& e) {
                  exit_code_.store(e.code);
              }
          }) {}
    ~ProgramThread() {
        if (thread_.joinable()) platform_.request_end();
        join();
    }
    ProgramThread(const ProgramThread&) = delete;
    ProgramThread& operator=(const ProgramThread&) = delete;

    void join() {
        if (thread_.joinable()) thread_.join();
    }
    // The code the body ended the process with; -1 when it returned.
    int exit_code() const { return exit_code_.load(); }

private:
    Platform& platform_;
    std::atomic<int> exit_code_{-1};
    std::thread thread_;  // last: it starts once the members it sets exist
};

}  // namespace signsim::testing
