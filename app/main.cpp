// The simulator with its window: the data files are read from the folder that
// holds the executable, which is also the working folder.
#include <filesystem>
#include <system_error>

#include "console/main_menu.h"
#include "platform/window/display.h"
#include "platform/window/window_host.h"

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path folder = fs::read_symlink("/proc/self/exe", error).parent_path();
    if (error || folder.empty()) folder = fs::absolute(fs::path(argv[0])).parent_path();
    fs::current_path(folder, error);
    // Never destroyed: the process ends without running destructors, while
    // the logic may still be using it.
    auto* host = new signsim::window::WindowHost(folder);
    signsim::window::run_window(argc, argv, *host,
                                [](signsim::Platform& platform) { signsim::run_main_menu(platform); });
}
