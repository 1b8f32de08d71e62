// A failed allocation anywhere on the program's thread ends the process with
// the fatal "Critical Error #4" / "Out of memory" dialog and exit code 1.
// Allocations are made to fail on demand: every one of a set size or more.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <new>
#include <string>

#include "console/main_menu.h"
#include "tests/host/headless.h"
#include "sign/model.h"
#include "sign/system.h"
#include "support/fixture.h"

namespace {

// Allocations of at least this many bytes fail.
std::atomic<std::size_t> failing_from{std::numeric_limits<std::size_t>::max()};

void* allocate(std::size_t size) {
    if (size >= failing_from.load(std::memory_order_relaxed)) throw std::bad_alloc();
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

// Allocations of `bytes` or more fail while it lives.
struct FailingAllocations {
    explicit FailingAllocations(std::size_t bytes) { failing_from = bytes; }
    ~FailingAllocations() { failing_from = std::numeric_limits<std::size_t>::max(); }
};

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace signsim {
namespace {

namespace fs = std::filesystem;

// Runs the whole program on the headless host until it ends; its exit code.
int run_whole_program(Headless& h) {
    h.set_time_step(1.0 / 18.2);  // lets the start-up calibration see time pass
    try {
        run_program(h.platform(), [](Platform& p) { run_main_menu(p); });
    } catch (const ProcessEnded& e) {
        return e.code;
    }
    return -1;
}

void expect_out_of_memory_report(const Headless& h) {
    ASSERT_FALSE(h.dialogs.empty());
    const DialogRecord& last = h.dialogs.back();
    EXPECT_EQ(last.kind, DialogKind::OK);
    EXPECT_EQ(last.caption, "Critical Error #4");
    EXPECT_EQ(last.text, "Out of memory");
}

TEST(OutOfMemory, AHugeTextInTheProgrammeEndsTheProcessWithTheFatalReport) {
    // The bundled data set with a 4 MB route number in its programme, read
    // at start-up while allocations of 1 MB fail.
    testing::TempFolder folder;
    fs::copy(fs::path(SIGNSIM_SOURCE_DIR) / "data", folder.path(), fs::copy_options::recursive);
    const auto programme = *fs::directory_iterator(folder.path() / "prog");
    std::ofstream(programme.path(), std::ios::binary | std::ios::app) << std::string(4 << 20, '7');
    Headless h(folder.path());
    const FailingAllocations failing(1 << 20);
    EXPECT_EQ(run_whole_program(h), EXIT_BY_ERROR);
    expect_out_of_memory_report(h);
}

TEST(OutOfMemory, AFailedSignModelEndsTheProcessWithTheFatalReport) {
    Headless h;
    const FailingAllocations failing(64 << 10);  // below the largest table
    EXPECT_EQ(run_whole_program(h), EXIT_BY_ERROR);
    expect_out_of_memory_report(h);
    EXPECT_EQ(h.dialogs.size(), 1u);
}

}  // namespace
}  // namespace signsim
