// The step boundary and the idle rest across threads: the program runs on a
// thread of its own while the test thread asks for what the window's threads
// ask for (Pause and the key that lifts it, the end of the process, keys).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <semaphore>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

#include "support/fixture.h"
#include "support/program_thread.h"
#include "tests/host/headless.h"

namespace signsim {
namespace {

using namespace std::chrono_literals;
using testing::eventually;
using testing::ProgramThread;
using Steady = std::chrono::steady_clock;

// A program that only passes step boundaries, counting them, until told to stop.
struct SteppingProgram {
    explicit SteppingProgram(Platform& p)
        : thread(p, [this, &p] {
              while (!stop.load()) {
                  p.checkpoint();
                  steps.fetch_add(1);
              }
          }) {}

    std::atomic<std::uint64_t> steps{0};
    std::atomic<bool> stop{false};
    ProgramThread thread;  // last: it runs on the two above
};

TEST(Suspension, HoldsTheProgramAtItsNextStepUntilAnotherThreadResumesIt) {
    Headless h;
    Platform& p = h.platform();
    SteppingProgram program(p);
    ASSERT_TRUE(eventually([&] { return program.steps.load() > 0; }));

    p.request_suspend();
    ASSERT_TRUE(eventually([&] { return p.suspensions_served() == 1; }));
    // Held: a look for a step that must not come (a pause to watch in, not to
    // wait for anything).
    const std::uint64_t held_at = program.steps.load();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(program.steps.load(), held_at);

    EXPECT_TRUE(p.resume());
    EXPECT_TRUE(eventually([&] { return program.steps.load() > held_at; }));
    program.stop = true;
    program.thread.join();
    EXPECT_EQ(program.thread.exit_code(), -1);
    EXPECT_EQ(p.suspensions_served(), 1u);
}

TEST(Suspension, ResumeAnswersTrueOnlyWhenASuspensionWasAsked) {
    Headless h;
    Platform& p = h.platform();
    EXPECT_FALSE(p.resume());
    // Asked and lifted before any step: true, and nothing is ever held.
    p.request_suspend();
    EXPECT_TRUE(p.resume());
    EXPECT_FALSE(p.resume());
    p.checkpoint();
    EXPECT_EQ(p.suspensions_served(), 0u);
    // An end request is no suspension.
    p.request_end();
    EXPECT_FALSE(p.resume());
}

TEST(Suspension, AnEndRequestEndsASuspendedProgramOnItsOwnThread) {
    testing::TempFolder folder;
    folder.write("a.lpx", "1");
    Headless h(folder.path());
    Platform& p = h.platform();
    ASSERT_EQ(p.files().open("a.lpx").error, 0);
    SteppingProgram program(p);
    p.request_suspend();
    ASSERT_TRUE(eventually([&] { return p.suspensions_served() == 1; }));

    // The end returns at once on the thread that asks for it; the program's
    // thread leaves its step boundary through the end of the process, never
    // resumed, with its files closed.
    EXPECT_NO_THROW(p.request_end());
    program.thread.join();
    EXPECT_EQ(program.thread.exit_code(), 0);
    EXPECT_EQ(p.files().open_count(), 0u);
}

// A rest that a wake-up ends is over long before this limit, however busy the
// machine; one that only its limit ends lasts the whole of it.
constexpr auto LONG_REST = 120s;

// The idle rest waits for a key with a limit; what the window's threads ask
// for ends it at once.
TEST(IdleRest, EndsAtOnceOnAKeyAnEndRequestOrASuspensionFromAnotherThread) {
    const std::pair<const char*, std::function<void(Platform&)>> wake_ups[] = {
        {"a key", [](Platform& p) { p.keys().push("x"); }},
        {"an end request", [](Platform& p) { p.request_end(); }},
        {"a suspension request", [](Platform& p) { p.request_suspend(); }},
    };
    for (const auto& [what, wake_up] : wake_ups) {
        SCOPED_TRACE(what);
        Headless h;
        Platform& p = h.platform();
        std::binary_semaphore resting{0};
        Steady::duration rested{};
        std::thread program([&] {
            resting.release();
            const auto start = Steady::now();
            p.keys().wait_for_key(LONG_REST);
            rested = Steady::now() - start;
        });
        resting.acquire();
        wake_up(p);
        program.join();
        EXPECT_LT(rested, LONG_REST / 2);
    }
}

TEST(IdleRest, LastsItsLimitWithoutAWakeUpAndAWakeUpEndsOneRestOnly) {
    Headless h;
    Platform& p = h.platform();
    auto rest = [&](std::chrono::milliseconds limit) {
        const auto start = Steady::now();
        p.keys().wait_for_key(limit);
        return Steady::now() - start;
    };
    EXPECT_GE(rest(200ms), 200ms);
    // Asked before the rest begins: that rest ends at once, the next one does not.
    p.request_suspend();
    EXPECT_LT(rest(LONG_REST), LONG_REST / 2);
    EXPECT_GE(rest(200ms), 200ms);
}

}  // namespace
}  // namespace signsim
