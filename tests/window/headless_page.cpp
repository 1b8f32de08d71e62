// Writes the page that the system shows once it has loaded the data files in
// a folder, drawn its main menu and taken the keys of an optional key script,
// run on the headless host: 640x480 colour indexes, row by row. The window
// checks compare the window against it.
//   window_headless_page FOLDER OUTPUT [KEYS]
// KEYS are typed one at a time, each when the system finds the key queue
// empty: plain characters stand for themselves, <Up>, <Down>, <Enter> and <Bs>
// for the cursor keys, Enter and Backspace. The page written is the screen on
// which the system waits once the keys are used up.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "console/main_menu.h"
#include "tests/host/headless.h"
#include "platform/keys.h"

namespace {

std::optional<std::vector<std::string>> parse_keys(const std::string& script) {
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < script.size();) {
        if (script[i] != '<') {
            keys.emplace_back(1, script[i]);
            ++i;
            continue;
        }
        const std::size_t end = script.find('>', i);
        if (end == std::string::npos) return std::nullopt;
        const std::string name = script.substr(i, end + 1 - i);
        if (name == "<Up>") {
            keys.push_back(signsim::KEY_UP);
        } else if (name == "<Down>") {
            keys.push_back(signsim::KEY_DOWN);
        } else if (name == "<Enter>") {
            keys.push_back(signsim::KEY_ENTER);
        } else if (name == "<Bs>") {
            keys.push_back(signsim::KEY_BACKSPACE);
        } else {
            return std::nullopt;
        }
        i = end + 1;
    }
    return keys;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::cerr << "usage: window_headless_page FOLDER OUTPUT [KEYS]\n";
        return 2;
    }
    const auto keys = parse_keys(argc == 4 ? argv[3] : "");
    if (!keys) {
        std::cerr << "unknown key name in " << argv[3] << "\n";
        return 2;
    }
    signsim::Headless h(argv[1]);
    // The clock moves on with every reading, so that the start-up timing
    // measurement ends; nothing on the menu screen depends on the time.
    h.set_time(36000);
    h.set_time_step(0.05);
    h.idle_poll_limit = 1000;
    h.script_keys(*keys);
    try {
        signsim::run_main_menu(h.platform());
    } catch (const signsim::RunStopped&) {
        // The system waits for a key: this is the screen to compare.
    } catch (const signsim::ProcessEnded& e) {
        std::cerr << "the run ended with code " << e.code << " before the keys were used up\n";
        return 1;
    }
    for (const auto& d : h.dialogs) std::cerr << "dialog: " << d.caption << "\n";
    const auto pixels = h.platform().page().snapshot();
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    return out ? 0 : 1;
}
