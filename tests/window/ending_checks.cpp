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
//   idle       the idle main menu and an idle service display use little of
//              a core (the figures against their target come from
//              window_latency_bench idle)
//   no-writes  a session under strace opens no file for writing
#include "checks.h"

namespace window_check {

namespace {

constexpr auto END_LIMIT = 100ms;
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
            type_into(main, "1");
            std::this_thread::sleep_for(500ms);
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
};

// Waits for the end of the process after something that must end it; the
// milliseconds it took and its exit code.
std::pair<long, int> end_after(Child& child, const std::string& what) {
    const auto start = Clock::now();
    const auto code = child.wait_end(5s);
    require(code.has_value(), what + ": the process did not end within 5 s");
    const long ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    return {ms, *code};
}

// The code of an end by error; a sanitizer's report ends with another one.
constexpr int ENDED_BY_ERROR = 1;

void expect_end(Child& child, const std::string& what, int want_code) {
    const auto [ms, code] = end_after(child, what);
    std::cout << what << ": ended in " << ms << " ms with code " << code << "\n";
    require(ms <= END_LIMIT.count(), what + ": took " + std::to_string(ms) + " ms");
    require(code == want_code, what + ": exit code " + std::to_string(code) + ", not " + std::to_string(want_code));
}

constexpr State EVERY_STATE[] = {State::MAIN_MENU, State::DRAWING, State::TEST, State::PAGE_WAIT, State::DIALOG};

void press_ctrl_break(X& x, Window target) {
    x.focus(target);
    x.press_keys({XK_Control_L, XK_Pause});
}

// In every state, `end` must end the process with `code` within END_LIMIT.
int end_in_every_state(X& x, const fs::path& signsim, const fs::path& tool, const std::string& what, int code,
                       const std::function<void(const Run&)>& end) {
    for (State state : EVERY_STATE) {
        Run run(x, signsim, tool, state);
        end(run);
        expect_end(*run.child, what + " " + name_of(state), code);
    }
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

int check_pause(X& x, const fs::path& signsim, const fs::path& tool) {
    Run run(x, signsim, tool, State::TEST);
    const auto test_screen = headless_page(tool, run.folder, "1");
    const auto capture = [&] { return x.capture(run.main, signsim::PAGE_WIDTH, signsim::PAGE_HEIGHT); };

    x.focus(run.main);
    x.press_keys({XK_Pause});
    std::this_thread::sleep_for(200ms);
    const auto before = capture();
    const double share = processor_share(run.child->pid(), 1000ms);
    const auto after = capture();
    std::cout << "suspended: " << static_cast<int>(share * 1000) / 10.0 << " % of a core over a second\n";
    require(before == after, "the test went on after Pause");
    require(share <= IDLE_SHARE_LIMIT, "a suspended process uses " + std::to_string(share) + " of a core");

    // "0" resumes: it is taken by the resumption, so the test goes on.
    x.press_keys({XK_0});
    std::this_thread::sleep_for(500ms);
    const auto resumed = capture();
    require(resumed != after, "the test did not go on after a key");
    require(same_region(test_screen, resumed, PageRegion::OUTSIDE_SIGNS),
            "the key that resumed reached the test: " +
                describe_difference(test_screen, resumed, PageRegion::OUTSIDE_SIGNS));
    std::cout << "a key resumes the test and is taken by it\n";

    x.press_keys({XK_Pause});
    std::this_thread::sleep_for(200ms);
    press_ctrl_break(x, run.main);
    expect_end(*run.child, "Ctrl+Break while suspended", 0);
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
        run.child->wait_end(5s);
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
