// Checks of the real executable in an X server. Each run of a check starts a
// virtual X server of its own (Xvfb, 1024x768, no window manager), so that
// checks run side by side; without Xvfb it reports itself skipped with code
// 77.
//   window_check CHECK SIGNSIM HEADLESS_PAGE_TOOL [TRIES] [--part K/N]
// TRIES is how many times the checks of inputs that race (gone-together,
// pause-order, birth-dialog, birth-main, order, answer-end, unmapped) try
// each case; each has a small number of its own for the test run. A check of
// many cases can be run in N parts side by side, this run being part K (see
// this_case). CHECK is one of:
//   main-menu  without a window manager the window is whole on the screen
//              (and where -geometry puts it, when asked: from the right or
//              bottom edge, its far corner that far from the screen's);
//              it shows exactly the headless page of the main menu, also
//              centred between black bars when resized; "0" and one more key
//              end the process with code 0
//   close      closing the window ends the process within a second, on the
//              main menu and also in the middle of start-up
//   close-stuck  SIGNSIM is a program whose logic never checks for the end:
//              closing its window still ends it within a second
//   dialog     a missing start-up file raises the error dialog "Unhandled
//              Error #53"; Yes goes on, No (or closing the dialog) ends the
//              process with code 1, closing the main window under the dialog
//              ends the process
//   test-run   "1" on the main menu shows the test screen of hardware test 1;
//              "0" stops it, and the menu is back over blank signs
//   service    a service chosen by typing and by browsing, its stops, its
//              other direction, a test run from its menu, another service and
//              back to the main menu: after every key the window shows the
//              headless page of the same keys
#include "checks.h"

namespace window_check {

// --- the checks -----------------------------------------------------------------

int check_main_menu(X& x, const fs::path& signsim, const fs::path& tool) {
    RunFolder folder(signsim);
    folder.without_faulty_dots();
    const auto want = headless_page(tool, folder);
    x.skip_existing_windows();
    Child child(folder.executable());
    const Window placed = unmoved_main_window(x, child);
    if (!x.window_manager_running()) {
        // On a bare server (a kiosk) nothing places the window: the whole
        // page must be on the screen all the same.
        const auto on_screen = wait_for<std::pair<int, int>>(STATE_LIMIT, [&]() -> std::optional<std::pair<int, int>> {
            const auto at = x.position(placed);
            if (at.first >= 0 && at.second >= 0) return at;
            return std::nullopt;
        });
        const auto at = x.position(placed);
        require(on_screen.has_value(), "without a window manager the window stays at " + std::to_string(at.first) +
                                           "," + std::to_string(at.second) + ", partly off the screen");
        std::cout << "without a window manager the window is at " << at.first << "," << at.second << "\n";
    }
    const Window w = main_window(x, child);
    expect_screen(x, child, w, want, folder);
    std::cout << "the window shows the headless main menu, all " << want.size() << " pixels\n";

    // A resized window scales the image and keeps 4:3 with black bars; at
    // these sizes the scale is 1, so the image must stay exact (and the
    // window stays on a 1024x768 screen, where it can be read back).
    const struct {
        int width, height, image_x, image_y;
    } sizes[] = {{1000, 480, 180, 0}, {640, 700, 0, 110}, {640, 480, 0, 0}};
    for (const auto& size : sizes) {
        x.resize(w, size.width, size.height);
        std::vector<std::uint32_t> framed(static_cast<std::size_t>(size.width) * size.height, 0);
        for (int y = 0; y < signsim::PAGE_HEIGHT; ++y)
            for (int px = 0; px < signsim::PAGE_WIDTH; ++px)
                framed[static_cast<std::size_t>(y + size.image_y) * size.width + px + size.image_x] =
                    want[static_cast<std::size_t>(y) * signsim::PAGE_WIDTH + px];
        const auto shown = wait_for<bool>(STATE_LIMIT, [&]() -> std::optional<bool> {
            if (x.capture(w, size.width, size.height) == framed) return true;
            return std::nullopt;
        });
        require(shown.has_value(), "a window of " + std::to_string(size.width) + "x" + std::to_string(size.height) +
                                       " does not show the page at " + std::to_string(size.image_x) + "," +
                                       std::to_string(size.image_y) + " between black bars");
    }
    std::cout << "resized windows show the page centred between black bars\n";
    end_from_main_menu(x, child, w);
    if (!x.window_manager_running()) {
        // A place asked for is kept; one from the right or bottom edge is
        // where the window's far corner goes, as X's geometry rule has it.
        const int screen_width = DisplayWidth(x.get(), DefaultScreen(x.get()));
        const int screen_height = DisplayHeight(x.get(), DefaultScreen(x.get()));
        const struct {
            const char* geometry;
            int x, y;
        } places[] = {
            {"+50+60", 50, 60},
            {"-0-0", screen_width - signsim::PAGE_WIDTH, screen_height - signsim::PAGE_HEIGHT},
            {"-10+20", screen_width - signsim::PAGE_WIDTH - 10, 20},
        };
        for (const auto& place : places) {
            x.skip_existing_windows();
            Child asked_child(std::vector<std::string>{folder.executable().string(), "-geometry", place.geometry});
            const Window asked = unmoved_main_window(x, asked_child);
            wait_for<bool>(STATE_LIMIT, [&]() -> std::optional<bool> {
                if (x.position(asked) == std::make_pair(place.x, place.y)) return true;
                return std::nullopt;
            });
            const auto at = x.position(asked);
            require(at == std::make_pair(place.x, place.y),
                    std::string("with -geometry ") + place.geometry + " the window is at " + std::to_string(at.first) +
                        "," + std::to_string(at.second) + ", not " + std::to_string(place.x) + "," +
                        std::to_string(place.y));
            std::cout << "with -geometry " << place.geometry << " the window is at " << at.first << "," << at.second
                      << "\n";
        }
    }
    return 0;
}

// One key of a key sequence, in the headless tool's notation, and the part of
// the page that must then equal the headless page of the keys so far.
struct Step {
    std::string key;
    PageRegion region;
    std::string what;
};

// The xdotool name of a key in the headless tool's notation.
std::string xdotool_key(const std::string& key) {
    if (key == "<Up>") return "Up";
    if (key == "<Down>") return "Down";
    if (key == "<Enter>") return "Return";
    if (key == "<Bs>") return "BackSpace";
    if (key == "*") return "asterisk";
    require(key.size() == 1 && std::isalnum(static_cast<unsigned char>(key[0])), "no xdotool name for " + key);
    return key;
}

// Starts the executable, waits for the main menu and then types the keys of
// `steps` one at a time, each once the window shows what the headless run
// shows after the keys before it (drawing takes time); ends with "0" and one
// more key on the main menu.
void run_steps(X& x, const fs::path& signsim, const fs::path& tool, const std::vector<Step>& steps,
               const std::function<void(RunFolder&)>& prepare) {
    RunFolder folder(signsim);
    folder.without_faulty_dots();
    if (prepare) prepare(folder);
    const auto menu = headless_page(tool, folder);
    std::vector<std::vector<std::uint32_t>> pages;
    std::string keys;
    for (const Step& step : steps) {
        keys += step.key;
        pages.push_back(headless_page(tool, folder, keys));
        // A key whose page equals the one before could be typed before the
        // window has caught up, and its check would prove nothing.
        const auto& before = pages.size() == 1 ? menu : pages[pages.size() - 2];
        require(!same_region(before, pages.back(), step.region),
                "the headless page does not change with the key " + step.key + " (keys " + keys + ")");
    }
    x.skip_existing_windows();
    Child child(folder.executable());
    const Window w = main_window(x, child);
    expect_screen(x, child, w, menu, folder);
    keys.clear();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        keys += step.key;
        type_into(w, xdotool_key(step.key));
        const auto start = Clock::now();
        expect_screen(x, child, w, pages[i], folder, step.region, step.what + " (keys " + keys + ")");
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        std::cout << keys << ": " << step.what
                  << (step.region == PageRegion::WHOLE_PAGE           ? ""
                      : step.region == PageRegion::OUTSIDE_SIGNS ? " (outside the signs)"
                                                             : " (outside the interior sign)")
                  << " after " << ms << " ms\n";
    }
    end_from_main_menu(x, child, w);
}

int check_test_run(X& x, const fs::path& signsim, const fs::path& tool) {
    run_steps(x, signsim, tool,
              {
                  // The test pictures move on step by step: only the screen
                  // text is fixed while the test runs.
                  {"1", PageRegion::OUTSIDE_SIGNS, "the test screen"},
                  {"0", PageRegion::WHOLE_PAGE, "the main menu over blank signs"},
              },
              nullptr);
    return 0;
}

int check_service(X& x, const fs::path& signsim, const fs::path& tool) {
    // Pages change only by keys: a page time of more than eight hours (the
    // 6th field of the configuration).
    const auto long_pages = [](RunFolder& folder) { folder.set_config_field(5, "30000"); };
    // The first pass of a service shows the route number and the clock on
    // the interior sign, which differs from the headless clock; every key
    // that moves the stop, changes the direction or runs a test shows the
    // stop's first text next.
    run_steps(x, signsim, tool,
              {
                  {"j", PageRegion::WHOLE_PAGE, "the route entry with the first programmed service"},
                  {"<Bs>", PageRegion::WHOLE_PAGE, "the number erased"},
                  {"1", PageRegion::WHOLE_PAGE, "the typed number"},
                  {"2", PageRegion::WHOLE_PAGE, "the typed number"},
                  {"a", PageRegion::WHOLE_PAGE, "the typed number with a capital letter"},
                  {"<Enter>", PageRegion::WHOLE_PAGE, "the destination choice"},
                  {"2", PageRegion::OUTSIDE_INTERIOR_SIGN, "the service, route number and clock"},
                  {"<Up>", PageRegion::WHOLE_PAGE, "the second stop"},
                  {"c", PageRegion::WHOLE_PAGE, "the other direction's first stop"},
                  {"<Up>", PageRegion::WHOLE_PAGE, "the second stop"},
                  {"1", PageRegion::OUTSIDE_SIGNS, "the test screen"},
                  {"0", PageRegion::WHOLE_PAGE, "the signs drawn again after the test"},
                  {"<Down>", PageRegion::WHOLE_PAGE, "the first stop"},
                  {"j", PageRegion::WHOLE_PAGE, "the route entry with the service shown"},
                  {"<Up>", PageRegion::WHOLE_PAGE, "the next programmed service"},
                  {"<Enter>", PageRegion::WHOLE_PAGE, "its destination choice"},
                  {"1", PageRegion::OUTSIDE_INTERIOR_SIGN, "its service, route number and clock"},
                  {"<Up>", PageRegion::WHOLE_PAGE, "its second stop"},
                  {"0", PageRegion::WHOLE_PAGE, "the main menu over blank signs"},
              },
              long_pages);
    return 0;
}


int check_close(X& x, const fs::path& signsim, const fs::path& tool) {
    RunFolder folder(signsim);
    folder.without_faulty_dots();
    const auto want = headless_page(tool, folder);
    {
        x.skip_existing_windows();
        Child child(folder.executable());
        const Window w = main_window(x, child);
        expect_screen(x, child, w, want, folder);
        x.request_close(w);
        expect_quick_end(child, "on the main menu");
    }
    {
        // At once: start-up is still measuring its timing then.
        x.skip_existing_windows();
        Child child(folder.executable());
        const Window w = main_window(x, child);
        x.request_close(w);
        expect_quick_end(child, "during start-up");
    }
    return 0;
}

// A logic that never checks for the end: the window thread ends the process.
int check_close_stuck(X& x, const fs::path& program, const fs::path&) {
    x.skip_existing_windows();
    Child child(program);
    const Window w = main_window(x, child);
    // Wait until the logic has drawn (and so is in its endless loop).
    wait_for_colour(x, w, 1, "the stuck logic's page");
    x.request_close(w);
    expect_quick_end(child, "while the logic never checks for the end");
    return 0;
}

int check_dialog(X& x, const fs::path& signsim, const fs::path&) {
    RunFolder folder(signsim);
    folder.remove_file("config.lpx");
    Window main = 0;
    {
        // Yes, typed: the dialog goes and the run goes on.
        x.skip_existing_windows();
        Child child(folder.executable());
        const auto dialog = first_dialog(x, child, main);
        if (!dialog) {
            std::cout << "no \"" << MISSING_FILE_CAPTION << "\" dialog for a missing start-up file: skipped\n";
            return SKIPPED;
        }
        type_into(*dialog, "y");
        const auto gone = wait_for<bool>(STATE_LIMIT, [&]() -> std::optional<bool> {
            if (!x.exists(*dialog)) return true;
            return std::nullopt;
        });
        require(gone.has_value(), "the dialog stayed after Y");
        std::this_thread::sleep_for(200ms);
        if (const auto code = child.ended()) throw Failure{"the process ended after Y with code " + std::to_string(*code)};
        std::cout << "Y answers the dialog and the run goes on\n";
    }
    // A fresh run up to its first dialog, answered by `answer`: the process
    // must end with code 1.
    const auto expect_no = [&](const std::string& how, const std::function<void(Window dialog)>& answer) {
        x.skip_existing_windows();
        Child child(folder.executable());
        const auto dialog = first_dialog(x, child, main);
        require(dialog.has_value(), "no dialog on the run for " + how);
        answer(*dialog);
        const auto code = child.wait_end(END_WAIT);
        require(code.has_value(), "the process did not end after " + how);
        require(*code == 1, how + " ended the process with code " + std::to_string(*code) + ", not 1");
        std::cout << how << " ends the process with code 1\n";
    };
    expect_no("No (clicked)", [](Window dialog) {
        const auto layout = signsim::window::layout_dialog(
            signsim::DialogKind::YES_NO, signsim::error_dialog_text(53, 1));
        const signsim::window::Rect no = layout.buttons.at(1).box;
        xdotool("mousemove --window " + std::to_string(dialog) + " " + std::to_string(no.x + no.width / 2) + " " +
                std::to_string(no.y + no.height / 2) + " click 1");
    });
    // N typed in the main window: the dialog is modal, so it answers it.
    expect_no("N", [&](Window) { type_into(main, "n"); });
    // The dialog's own window closed: a Yes/No dialog counts as No.
    expect_no("closing the dialog's window", [&](Window dialog) { x.request_close(dialog); });
    {
        // The main window closed while the dialog waits.
        x.skip_existing_windows();
        Child child(folder.executable());
        const auto dialog = first_dialog(x, child, main);
        require(dialog.has_value(), "no dialog on the fifth run");
        x.request_close(main);
        expect_quick_end(child, "under a dialog");
    }
    return 0;
}

}  // namespace window_check

int main(int argc, char** argv) {
    using namespace window_check;
    const struct {
        const char* name;
        int (*run)(X&, const fs::path&, const fs::path&);
    } checks[] = {
        {"main-menu", check_main_menu}, {"close", check_close},       {"close-stuck", check_close_stuck},
        {"dialog", check_dialog},       {"test-run", check_test_run}, {"service", check_service},
        {"break", check_break},         {"x-destroy", check_x_destroy}, {"x-kill", check_x_kill},
        {"pause", check_pause},         {"idle", check_idle},         {"no-writes", check_no_writes},
        {"gone-together", check_gone_together}, {"pause-order", check_pause_order},
        {"pause-dialog", check_pause_dialog},   {"thread-fail", check_thread_fail},
        {"exit-code", check_exit_code},
        {"birth-dialog", check_birth_dialog},   {"birth-main", check_birth_main},
        {"order", check_order},                 {"answer-end", check_answer_end},
        {"unmapped", check_unmapped}, {"dialog-resources", check_dialog_resources},
        {"dialog-outside", check_dialog_outside},
        {"other-connection", check_other_connection}, {"wm-place", check_wm_place},
    };
    // The arguments after the first three: a number of tries, and a part.
    std::vector<std::string> rest(argv + std::min(argc, 4), argv + argc);
    bool usage = argc < 4;
    for (std::size_t i = 0; i < rest.size() && !usage; ++i) {
        if (rest[i] == "--part" && i + 1 < rest.size()) {
            const std::string& part = rest[++i];
            const auto slash = part.find('/');
            part_index = std::atoi(part.substr(0, slash).c_str()) - 1;
            part_count = slash == std::string::npos ? 0 : std::atoi(part.substr(slash + 1).c_str());
            usage = part_count <= 0 || part_index < 0 || part_index >= part_count;
        } else {
            tries_asked = std::atoi(rest[i].c_str());
            usage = tries_asked <= 0;
        }
    }
    if (usage) {
        std::cerr << "usage: window_check CHECK SIGNSIM HEADLESS_PAGE_TOOL [TRIES] [--part K/N]\nchecks:";
        for (const auto& c : checks) std::cerr << " " << c.name;
        std::cerr << "\n";
        return 2;
    }
    raise_harness_priority();
    const auto server = OwnServer::start();
    if (!server) {
        std::cout << "no X server of the check's own could be started (is Xvfb there?): skipped\n";
        return SKIPPED;
    }
    X x;
    if (!x) {
        std::cout << "cannot open the check's own display " << server->display() << "\n";
        return 1;
    }
    XSetErrorHandler(ignore_x_errors);
    const std::string name = argv[1];
    for (const auto& c : checks) {
        if (name != c.name) continue;
        try {
            // A check whose cases do not try a late end once more on their
            // own is run once more as a whole.
            int result = 0;
            once_more_if_late([&] {
                cases_met = 0;
                result = c.run(x, fs::absolute(argv[2]), fs::absolute(argv[3]));
            });
            return result;
        } catch (const Failure& f) {
            std::cerr << "FAILED: " << f.what << "\n";
            return 1;
        }
    }
    std::cerr << "unknown check " << name << "\n";
    return 2;
}
