// The window with a logic that never reaches a point where it checks for the
// end (no key poll, no pause, no dialog): closing the window must still end
// the process, by the window thread after its grace period.
#include <filesystem>

#include "platform/window/display.h"
#include "platform/window/window_host.h"

int main(int argc, char** argv) {
    static signsim::window::WindowHost host(std::filesystem::current_path());
    signsim::window::run_window(argc, argv, host, [](signsim::Platform& p) {
        p.set_screen_mode();
        p.fill_box(0, 0, 639, 479, 1);
        for (;;) asm volatile("" ::: "memory");
    });
}
