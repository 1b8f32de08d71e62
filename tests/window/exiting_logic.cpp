// The window with a logic that ends the process through exit(7), as a
// library that gives up would, once a key comes: the process must end at
// once with that code, no other exit handler running beside the logic.
#include <cstdlib>
#include <filesystem>

#include "platform/window/display.h"
#include "platform/window/window_host.h"

int main(int argc, char** argv) {
    static signsim::window::WindowHost host(std::filesystem::current_path());
    signsim::window::run_window(argc, argv, host, [](signsim::Platform& p) {
        p.set_screen_mode();
        p.fill_box(0, 0, 639, 479, 1);
        while (p.poll_key().empty()) {
        }
        std::exit(7);
    });
}
