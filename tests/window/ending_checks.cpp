// Checks of how the process ends, pauses and rests:
//   break      Ctrl+Break ends the process with code 0 within 100 ms on the
//              main menu, during a drawing, during a test, in a page wait and
//              with an error dialog open
//   x-destroy  another client destroying the main window ends the process
//              with code 0 within 100 ms, in the same states
//   x-kill     the server closing the window's connection (XKillClient) ends
//              it with code 1 within 100 ms, in the same states
//   pause      Pause during a test freezes the window and the process rests;
//              the next key resumes the test and is taken by the resumption;
//              Ctrl+Break ends a suspended process
//   gone-together  a dialog answered and the main window destroyed in the
//              same moment end the process with code 0 within 100 ms, every
//              try; a dialog destroyed from outside counts as No (code 1)
//   pause-order  Pause and the next key in the same moment: the key is always
//              taken by the resumption, on the main menu ("1" starts no
//              test) and during a test ("0" does not stop it)
//   pause-dialog  Pause with an error dialog open: the next key, or a click
//              on its Yes button, resumes and does not answer the dialog; the
//              key after it does
//   thread-fail  (a library preloaded that fails the Nth thread start) the
//              logic's thread failing to start gives the out-of-memory
//              dialog, on the standard error too, and code 1
//   exit-code  (a logic that calls exit(7)) the process ends at once with
//              that code, no other exit handler running before
//   idle       the idle main menu and an idle service display use little of
//              a core (the figures against their target come from
//              window_latency_bench idle)
//   no-writes  a session under strace opens no file for writing
#include "checks.h"

namespace window_check {

namespace {

// A whole core is 1; an idle simulator is far below this, a spinning one far
// above.
constexpr double IDLE_SHARE_LIMIT = 0.15;

enum class State { MAIN_MENU, DRAWING, TEST, PAGE_WAIT, DIALOG };

const char* name_of(State s) {
    switch (s) {
        case State::MAIN_MENU: return "on the main menu";
        case State::DRAWING: return "during a drawing";
        case State::TEST: return "during a test";
        case State::PAGE_WAIT: return "in a page wait";
        case State::DIALOG: return "with an error dialog open";
    }
    return "";
}

// A run of the program brought to one state.
struct Run {
    Run(X& x, const fs::path& signsim, const fs::path& tool, State state) : folder(signsim) {
        folder.without_faulty_dots();
        // Pages change only by keys, so a page wait lasts.
        folder.set_config_field(5, "30000");
        if (state == State::DIALOG) folder.remove_file("config.lpx");
        const auto menu = state == State::DIALOG ? std::vector<std::uint32_t>{} : headless_page(tool, folder);
        x.skip_existing_windows();
        child.emplace(folder.executable());
        if (state == State::DIALOG) {
            const auto dialog = first_dialog(x, *child, main);
            require(dialog.has_value(), "no error dialog for a missing configuration");
            target = *dialog;
            return;
        }
        main = main_window(x, *child);
        target = main;
        expect_screen(x, *child, main, menu, folder);
        if (state == State::TEST) {
            test_screen = headless_page(tool, folder, "1");
            type_into(main, "1");
            expect_screen(x, *child, main, test_screen, folder, PageRegion::OUTSIDE_SIGNS, "the test screen");
        }
        if (state == State::DRAWING || state == State::PAGE_WAIT) {
            // The first programmed service, direction 1: the exterior sign
            // takes about two seconds to draw, then the interior sign; the
            // page wait begins once the service menu is printed after them.
            for (const char* key : {"j", "Return", "1"}) type_into(main, key);
            if (state == State::DRAWING) std::this_thread::sleep_for(300ms);
            if (state == State::PAGE_WAIT)
                expect_screen(x, *child, main, headless_page(tool, folder, "j<Enter>1"), folder,
                              PageRegion::OUTSIDE_INTERIOR_SIGN, "the service in its page wait");
        }
        require(!child->ended(), std::string("the process ended before it was ") + name_of(state));
    }

    RunFolder folder;
    std::optional<Child> child;
    Window main = 0;
    // The window that has the focus: the main window, or the dialog.
    Window target = 0;
    // During a test: its screen, as the headless program shows it.
    std::vector<std::uint32_t> test_screen;
};

// Waits for the end of the process after something that must end it; the
// milliseconds it took and its exit code.
std::pair<long, int> end_after(Child& child, const std::string& what) {
    const auto start = Clock::now();
    const auto code = child.wait_end(END_WAIT);
    require(code.has_value(), what + ": the process did not end");
    const long ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    return {ms, *code};
}

// The end must come with `want_code` within END_LIMIT; one that comes later
// is a LateEnd, and its case is tried once more.
void expect_end(Child& child, const std::string& what, int want_code) {
    const auto [ms, code] = end_after(child, what);
    std::cout << what << ": ended in " << ms << " ms with code " << code << "\n";
    require(code == want_code, what + ": exit code " + std::to_string(code) + ", not " + std::to_string(want_code));
    if (ms > END_LIMIT.count()) throw LateEnd{what + ": took " + std::to_string(ms) + " ms"};
}

constexpr State EVERY_STATE[] = {State::MAIN_MENU, State::DRAWING, State::TEST, State::PAGE_WAIT, State::DIALOG};

void press_ctrl_break(X& x, Window target) {
    x.focus(target);
    x.press_keys({XK_Control_L, XK_Pause});
}

// In every state, `end` must end the process with `code` within END_LIMIT.
int end_in_every_state(X& x, const fs::path& signsim, const fs::path& tool, const std::string& what, int code,
                       const std::function<void(const Run&)>& end) {
    for (State state : EVERY_STATE)
        if (this_case()) once_more_if_late([&] {
            Run run(x, signsim, tool, state);
            end(run);
            expect_end(*run.child, what + " " + name_of(state), code);
        });
    return 0;
}

}  // namespace

int check_break(X& x, const fs::path& signsim, const fs::path& tool) {
    return end_in_every_state(x, signsim, tool, "Ctrl+Break", 0, [&](const Run& run) { press_ctrl_break(x, run.target); });
}

int check_x_destroy(X& x, const fs::path& signsim, const fs::path& tool) {
    return end_in_every_state(x, signsim, tool, "the main window destroyed", 0,
                              [&](const Run& run) { x.destroy(run.main); });
}

int check_x_kill(X& x, const fs::path& signsim, const fs::path& tool) {
    return end_in_every_state(x, signsim, tool, "the window's connection killed", ENDED_BY_ERROR,
                              [&](const Run& run) { x.kill_client(run.main); });
}

// Waits until the process rests, as it does once suspended (a test keeps a
// core busy with its dot pauses, however loaded the machine).
void wait_until_resting(Child& child, const std::string& what) {
    const auto resting = wait_for<bool>(STATE_LIMIT, [&]() -> std::optional<bool> {
        require(!child.ended(), "the process ended " + what);
        if (processor_share(child.pid(), 300ms) <= IDLE_SHARE_LIMIT) return true;
        return std::nullopt;
    });
    require(resting.has_value(), "the process never rested " + what);
}

// The main window's page once it differs from `before` (a test going on),
// however long that takes; nothing when it never does.
std::optional<std::vector<std::uint32_t>> page_changed_from(X& x, const Run& run,
                                                            const std::vector<std::uint32_t>& before) {
    return wait_for<std::vector<std::uint32_t>>(STATE_LIMIT, [&]() -> std::optional<std::vector<std::uint32_t>> {
        auto page = x.capture(run.main, signsim::PAGE_WIDTH, signsim::PAGE_HEIGHT);
        if (page != before) return page;
        return std::nullopt;
    });
}

int check_pause(X& x, const fs::path& signsim, const fs::path& tool) {
    Run run(x, signsim, tool, State::TEST);
    const auto capture = [&] { return x.capture(run.main, signsim::PAGE_WIDTH, signsim::PAGE_HEIGHT); };

    x.focus(run.main);
    x.press_keys({XK_Pause});
    wait_until_resting(*run.child, "after Pause");
    const auto before = capture();
    const double share = processor_share(run.child->pid(), 1000ms);
    const auto after = capture();
    std::cout << "suspended: " << static_cast<int>(share * 1000) / 10.0 << " % of a core over a second\n";
    require(before == after, "the test went on after Pause");
    require(share <= IDLE_SHARE_LIMIT, "a suspended process uses " + std::to_string(share) + " of a core");

    // "0" resumes: it is taken by the resumption, so the test goes on.
    x.press_keys({XK_0});
    const auto resumed = page_changed_from(x, run, after);
    require(resumed.has_value(), "the test did not go on after a key");
    require(same_region(run.test_screen, *resumed, PageRegion::OUTSIDE_SIGNS),
            "the key that resumed reached the test: " +
                describe_difference(run.test_screen, *resumed, PageRegion::OUTSIDE_SIGNS));
    std::cout << "a key resumes the test and is taken by it\n";

    x.press_keys({XK_Pause});
    wait_until_resting(*run.child, "after the second Pause");
    press_ctrl_break(x, run.main);
    expect_end(*run.child, "Ctrl+Break while suspended", 0);
    return 0;
}

// How many times each check of two things in the same moment is tried (unless
// window_check is asked for another number): the order in which they meet
// varies from try to try.
constexpr int USUAL_TRIES = 5;

int check_gone_together(X& x, const fs::path& signsim, const fs::path& tool) {
    const int TRIES = tries(USUAL_TRIES);
    for (int i = 0; i < TRIES; ++i) once_more_if_late([&] {
        Run run(x, signsim, tool, State::DIALOG);
        // Y typed, or sent to the dialog as xdotool's key --window does, and
        // the main window destroyed, in one flush.
        if (i % 2 == 0) {
            x.focus(run.target);
            const KeyCode y = XKeysymToKeycode(x.get(), XK_y);
            XTestFakeKeyEvent(x.get(), y, True, CurrentTime);
            XTestFakeKeyEvent(x.get(), y, False, CurrentTime);
        } else {
            x.send_key(run.target, XK_y);
        }
        x.destroy(run.main);
        expect_end(*run.child, std::string("Y ") + (i % 2 == 0 ? "typed" : "sent") +
                                   " and the main window destroyed at once (try " + std::to_string(i + 1) + ")",
                   0);
    });
    once_more_if_late([&] {
        Run run(x, signsim, tool, State::DIALOG);
        x.destroy(run.target);
        expect_end(*run.child, "the dialog destroyed from outside", ENDED_BY_ERROR);
    });
    return 0;
}

int check_pause_order(X& x, const fs::path& signsim, const fs::path& tool) {
    const int TRIES = tries(USUAL_TRIES);
    const auto capture = [&](Window w) { return x.capture(w, signsim::PAGE_WIDTH, signsim::PAGE_HEIGHT); };
    if (this_case()) {
        for (int i = 0; i < TRIES; ++i) once_more_if_late([&] {
            Run run(x, signsim, tool, State::MAIN_MENU);
            const auto menu = capture(run.main);
            x.focus(run.main);
            x.type_at_once({XK_Pause, XK_1});
            // Had "1" reached the menu before the suspension, this key would
            // resume the program and the test would start.
            std::this_thread::sleep_for(300ms);
            x.type_at_once({XK_x});
            std::this_thread::sleep_for(700ms);
            require(capture(run.main) == menu,
                    "Pause and \"1\" at once started the test (try " + std::to_string(i + 1) + ")");
            press_ctrl_break(x, run.main);
            expect_end(*run.child, "Ctrl+Break after Pause and \"1\"", 0);
        });
        std::cout << "Pause and \"1\" at once on the main menu: the key resumes, no test starts, " << TRIES << " of "
                  << TRIES << " tries\n";
    }
    if (this_case()) {
        for (int i = 0; i < TRIES; ++i) once_more_if_late([&] {
            Run run(x, signsim, tool, State::TEST);
            x.focus(run.main);
            x.type_at_once({XK_Pause, XK_0});
            // The test goes on: neither stopped by "0" nor held by the suspension.
            std::this_thread::sleep_for(300ms);
            const auto before = capture(run.main);
            const auto after = page_changed_from(x, run, before);
            require(after.has_value(),
                    "after Pause and \"0\" at once the test does not go on (try " + std::to_string(i + 1) + ")");
            require(same_region(run.test_screen, *after, PageRegion::OUTSIDE_SIGNS),
                    "after Pause and \"0\" at once the test screen is gone (try " + std::to_string(i + 1) + ")");
            press_ctrl_break(x, run.main);
            expect_end(*run.child, "Ctrl+Break after Pause and \"0\"", 0);
        });
        std::cout << "Pause and \"0\" at once during a test: the key resumes, the test goes on, " << TRIES << " of "
                  << TRIES << " tries\n";
    }
    return 0;
}

int check_pause_dialog(X& x, const fs::path& signsim, const fs::path& tool) {
    Run run(x, signsim, tool, State::DIALOG);
    const auto still_open = [&](const std::string& after) {
        std::this_thread::sleep_for(300ms);
        require(!run.child->ended(), "the process ended after " + after);
        require(x.exists(run.target), after + " answered the dialog");
    };
    x.focus(run.target);
    x.type_at_once({XK_Pause, XK_y});
    still_open("Pause and Y at once");
    x.type_at_once({XK_Pause});
    std::this_thread::sleep_for(200ms);
    x.type_at_once({XK_y});
    still_open("Pause, then Y");
    std::cout << "with a dialog open the key after Pause resumes and leaves the dialog open\n";
    // A click is like a key: the one after Pause resumes, even on a button.
    const auto layout =
        signsim::window::layout_dialog(signsim::DialogKind::YES_NO, signsim::error_dialog_text(53, 1));
    const signsim::window::Rect yes = layout.buttons.at(0).box;
    const auto [left, top] = x.position(run.target);
    x.type_at_once({XK_Pause});
    std::this_thread::sleep_for(200ms);
    XTestFakeMotionEvent(x.get(), -1, left + yes.x + yes.width / 2, top + yes.y + yes.height / 2, CurrentTime);
    XTestFakeButtonEvent(x.get(), 1, True, CurrentTime);
    XTestFakeButtonEvent(x.get(), 1, False, CurrentTime);
    XSync(x.get(), False);
    still_open("Pause, then a click on Yes");
    std::cout << "the click after Pause resumes and leaves the dialog open\n";
    // Not suspended any more: N answers the dialog.
    x.type_at_once({XK_n});
    expect_end(*run.child, "N after the resumption", ENDED_BY_ERROR);
    return 0;
}

int check_thread_fail(X& x, const fs::path& signsim, const fs::path&) {
    const auto library = library_named_in("SIGNSIM_FAILING_THREAD_LIBRARY");
    if (!library) return SKIPPED;
    RunFolder folder(signsim);
    folder.without_faulty_dots();
    // The program's one thread of its own is the logic's. The report is
    // answered, or the main window destroyed under it: code 1 either way.
    const ChildSetting failing{{{"LD_PRELOAD", *library}, {"SIGNSIM_FAIL_THREAD", "1"}}, folder.path() / "stderr.txt"};
    for (const bool answered : {true, false}) {
        x.skip_existing_windows();
        Child child(folder.executable(), failing);
        Window main = 0;
        const auto dialog = first_dialog(x, child, main, std::string(signsim::OUT_OF_MEMORY_CAPTION));
        require(dialog.has_value(), "no out-of-memory dialog when the logic's thread cannot start");
        const std::string told = file_text(failing.standard_error);
        std::cout << "standard error: " << told;
        require(told.find("Critical Error #4: Out of memory") != std::string::npos,
                "the standard error does not tell the out-of-memory report");
        if (answered) {
            type_into(*dialog, "Return");
            expect_end(child, "OK on the out-of-memory report", ENDED_BY_ERROR);
        } else {
            x.destroy(main);
            expect_end(child, "the main window destroyed under the out-of-memory report", ENDED_BY_ERROR);
        }
    }
    return 0;
}

// A logic that calls exit(7) once a key comes, with the window shown.
int check_exit_code(X& x, const fs::path& program, const fs::path&) {
    x.skip_existing_windows();
    Child child(program);
    const Window w = main_window(x, child);
    wait_for_colour(x, w, 1, "the logic's page");
    type_into(w, "x");
    expect_end(child, "exit(7) from the logic", 7);
    return 0;
}

int check_idle(X& x, const fs::path& signsim, const fs::path& tool) {
    for (State state : {State::MAIN_MENU, State::PAGE_WAIT}) {
        Run run(x, signsim, tool, state);
        const double share = processor_share(run.child->pid(), 5000ms);
        std::cout << "idle " << name_of(state) << ": " << static_cast<int>(share * 1000) / 10.0 << " % of a core\n";
        require(share <= IDLE_SHARE_LIMIT, std::string("idle ") + name_of(state) + ": " + std::to_string(share) +
                                               " of a core");
        press_ctrl_break(x, run.main);
        run.child->wait_end(END_WAIT);
    }
    return 0;
}

int check_no_writes(X& x, const fs::path& signsim, const fs::path& tool) {
    RunFolder folder(signsim);
    folder.without_faulty_dots();
    const auto menu = headless_page(tool, folder);
    const fs::path trace = folder.path() / "opened.trace";
    x.skip_existing_windows();
    Child child({"strace", "-f", "-qq", "-e", "trace=open,openat,openat2,creat", "-o", trace.string(),
                 folder.executable().string()});
    const Window w = main_window(x, child);
    expect_screen(x, child, w, menu, folder);
    // A service, a test from its menu, back to the main menu, the end.
    const auto back = headless_page(tool, folder, "j<Enter>1100");
    for (const char* key : {"j", "Return", "1", "1", "0", "0"}) type_into(w, key);
    expect_screen(x, child, w, back, folder, PageRegion::WHOLE_PAGE, "the main menu after a service and a test");
    end_from_main_menu(x, child, w);

    std::ifstream in(trace);
    std::string line;
    std::size_t opens = 0;
    std::vector<std::string> writing;
    while (std::getline(in, line)) {
        ++opens;
        // A sanitizer's runtime keeps files of its own (ThreadSanitizer maps
        // its read-only data through one in /tmp): not the program's.
        if (line.find("\"/tmp/tsan.") != std::string::npos) continue;
        for (const char* flag : {"O_WRONLY", "O_RDWR", "O_CREAT", "O_TRUNC", "O_APPEND", "creat("})
            if (line.find(flag) != std::string::npos) {
                writing.push_back(line);
                break;
            }
    }
    require(opens > 0, "strace recorded no opens (is strace there?)");
    for (const auto& l : writing) std::cout << "opened for writing: " << l << "\n";
    require(writing.empty(), std::to_string(writing.size()) + " files opened for writing");
    std::cout << opens << " files opened, none for writing\n";
    return 0;
}

}  // namespace window_check
