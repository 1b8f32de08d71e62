// Writes the page that the system shows once it has loaded the data files in
// a folder and drawn its main menu, run on the headless host: 640x480 colour
// indexes, row by row. The window checks compare the window against it.
//   window_headless_page FOLDER OUTPUT
#include <cstdio>
#include <fstream>
#include <iostream>

#include "console/main_menu.h"
#include "platform/headless.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: window_headless_page FOLDER OUTPUT\n";
        return 2;
    }
    signsim::Headless h(argv[1]);
    // The clock moves on with every reading, so that the start-up timing
    // measurement ends; nothing on the menu screen depends on the time.
    h.set_time(36000);
    h.set_time_step(0.05);
    h.idle_poll_limit = 1000;
    try {
        signsim::run_main_menu(h.platform());
    } catch (const signsim::RunStopped&) {
        // The menu waits for a key: this is the screen to compare.
    } catch (const signsim::ProcessEnded& e) {
        std::cerr << "the run ended with code " << e.code << " before the main menu\n";
        return 1;
    }
    for (const auto& d : h.dialogs) std::cerr << "dialog: " << d.caption << "\n";
    const auto pixels = h.platform().page().snapshot();
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    return out ? 0 : 1;
}
