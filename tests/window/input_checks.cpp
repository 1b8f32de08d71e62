// Checks of input at the moment a window appears, and of inputs that arrive
// together. Each watches the server for windows being mapped, as a person
// watches the screen, and types the moment one appears (or a few ms later)
// with the pointer on it; each case is tried several times (the last
// argument of window_check), every try is made, one line per case and delay
// tells how many went wrong, and only then does the check fail. An end that
// must come within 100 ms and came later is tried once more: only a second
// time over the limit counts as wrong.
//   birth-dialog  at a dialog's birth (0, 4, 60 and 300 ms after it is mapped):
//              "y" answers it (the next dialog of the cascade of a missing
//              font comes); Pause, and "n" with it or 300 ms later, leave
//              it open and the process running, and a later "y" answers it; Ctrl+Break ends the
//              process with code 0 within 100 ms
//   birth-main  at the main window's birth (the same delays): Pause, and
//              "1" with it or 300 ms later, leave the main menu without a test, and the program not
//              suspended ("0" and one more key end it); Ctrl+Break ends the
//              process with code 0 within 100 ms
//   answer-end  an answer and an end in one flush: "n", a click on No or
//              the dialog closed, then Ctrl+Break, Alt+F4 or the main window
//              closed or destroyed, end with code 1; the end first, then the
//              answer, with code 0; each within 100 ms
//   order      inputs sent in one flush are decided in the order sent: "y"
//              and the main window destroyed end with code 0 within 100 ms;
//              "y" and the dialog closed by a window manager answer Yes, the
//              other way round No; "y" and the dialog destroyed answer Yes,
//              and the next dialog stays open; a click on No and "y" answer
//              No, "y" and a click on No answer Yes; nothing of it (requests
//              about windows that went among it) is told on the standard
//              error
#include "input_support.h"

namespace window_check {

int check_birth_dialog(X& x, const fs::path& signsim, const fs::path&) {
    const int n = tries(5);
    Births births(x);
    Cascade cascade(x, births, signsim);
    std::vector<Tally> tallies;

    // "y" at the birth answers the dialog: the next one comes.
    for (auto delay : DELAYS) {
        if (!this_case()) continue;
        Tally& t = tallies.emplace_back("\"y\" " + after_birth(delay, "a dialog"));
        for (int i = 0; i < n; ++i) {
            cascade.next_try();
            std::this_thread::sleep_for(delay);
            Burst(x).point_at(cascade.centre()).type({XK_y}).send();
            if (cascade.next_dialog()) {
                t.add("");
                continue;
            }
            if (cascade.child().ended()) {
                t.add("ended the process");
                continue;
            }
            t.add("lost");
            cascade.go_on();
        }
        t.tell();
    }

    // Pause at the birth, and "n" with it or 300 ms later: Pause suspends,
    // "n" resumes and is taken by the resumption. Had Pause been lost, "n"
    // would answer No; had "n" been lost, the "y" after it would resume
    // instead of answering. (Both lost at once would pass unseen, but not
    // Pause lost with "n" typed later.)
    for (const bool together : {true, false})
    for (auto delay : DELAYS) {
        if (!this_case()) continue;
        Tally& t = tallies.emplace_back((together ? "Pause and \"n\" " : "Pause, and \"n\" 300 ms later, ") +
                                        after_birth(delay, "a dialog"));
        for (int i = 0; i < n; ++i) {
            cascade.next_try();
            std::this_thread::sleep_for(delay);
            if (together) {
                Burst(x).point_at(cascade.centre()).type({XK_Pause, XK_n}).send();
            } else {
                Burst(x).point_at(cascade.centre()).type({XK_Pause}).send();
                std::this_thread::sleep_for(300ms);
                Burst(x).point_at(cascade.centre()).type({XK_n}).send();
            }
            std::this_thread::sleep_for(300ms);
            if (cascade.child().ended()) {
                t.add("answered No");
                continue;
            }
            Burst(x).point_at(cascade.centre()).type({XK_y}).send();
            if (cascade.next_dialog()) {
                t.add("");
                continue;
            }
            t.add("left suspended (\"y\" resumed)");
            cascade.go_on();
        }
        t.tell();
    }

    // Ctrl+Break at the birth of a fresh process's first dialog.
    for (auto delay : DELAYS) {
        if (!this_case()) continue;
        cascade.first_dialog_times.clear();
        tallies.push_back(timed_case(
            "Ctrl+Break " + after_birth(delay, "a dialog"), n,
            [&](std::vector<long>& end_times) {
                cascade.start();
                return ctrl_break_at(x, cascade.child(), cascade.centre(), delay, end_times);
            },
            [&] { return "; the dialog mapped " + span_ms(cascade.first_dialog_times) + " after the start"; }));
    }
    return verdict(tallies);
}

int check_birth_main(X& x, const fs::path& signsim, const fs::path& tool) {
    const int n = tries(5);
    Births births(x);
    RunFolder folder(signsim);
    folder.without_faulty_dots();
    const auto menu = headless_page(tool, folder);
    const auto test = headless_page(tool, folder, "1");
    std::vector<Tally> tallies;

    // A fresh process up to its main window's birth.
    std::optional<Child> child;
    std::vector<long> birth_times;
    const auto start = [&]() -> Window {
        const auto started = Clock::now();
        const Window main = start_up_to_main(x, births, child, folder.executable());
        birth_times.push_back(ms_since(started));
        return main;
    };
    const auto screen = [&](Window w) { return x.capture(w, signsim::PAGE_WIDTH, signsim::PAGE_HEIGHT); };

    // Pause at the birth, and "1" with it or 300 ms later: "1" is taken by
    // the resumption. Had Pause been lost, "1" would start test 1; had "1"
    // been lost, the program would stay suspended, and "0" would resume it
    // instead of ending.
    for (const bool together : {true, false})
    for (auto delay : DELAYS) {
        if (!this_case()) continue;
        Tally& t = tallies.emplace_back((together ? "Pause and \"1\" " : "Pause, and \"1\" 300 ms later, ") +
                                        after_birth(delay, "the main window"));
        for (int i = 0; i < n; ++i) {
            const Window born = start();
            std::this_thread::sleep_for(delay);
            if (together) {
                Burst(x).point_at(births.centre(born)).type({XK_Pause, XK_1}).send();
            } else {
                Burst(x).point_at(births.centre(born)).type({XK_Pause}).send();
                std::this_thread::sleep_for(300ms);
                Burst(x).point_at(births.centre(born)).type({XK_1}).send();
            }
            // Only now moved to where it can be read back.
            const Window w = main_window(x, *child);
            const auto shown = wait_for<bool>(STATE_LIMIT, [&]() -> std::optional<bool> {
                if (child->ended()) return false;
                if (screen(w) == menu) return true;
                return std::nullopt;
            });
            if (child->ended()) {
                t.add("ended");
                continue;
            }
            // A test that "1" started could show a moment after the menu.
            if (shown) std::this_thread::sleep_for(300ms);
            const auto now = screen(w);
            if (now != menu) {
                t.add(same_region(test, now, PageRegion::OUTSIDE_SIGNS) ? "started test 1"
                                                                        : "showed neither the menu nor test 1");
                continue;
            }
            try {
                end_from_main_menu(x, *child, w, false);
                t.add("");
            } catch (const Failure&) {
                t.add("stayed suspended (\"0\" did not end)");
            }
        }
        t.tell();
    }

    for (auto delay : DELAYS) {
        if (!this_case()) continue;
        birth_times.clear();
        tallies.push_back(timed_case(
            "Ctrl+Break " + after_birth(delay, "the main window"), n,
            [&](std::vector<long>& end_times) {
                const Window born = start();
                return ctrl_break_at(x, *child, births.centre(born), delay, end_times);
            },
            [&] { return "; the window mapped " + span_ms(birth_times) + " after the start"; }));
    }
    return verdict(tallies);
}

int check_order(X& x, const fs::path& signsim, const fs::path&) {
    const int n = tries(30);
    Births births(x);
    Cascade cascade(x, births, signsim);
    std::vector<Tally> tallies;

    const auto ending = [&](const std::string& what, int want_code, bool timed, const Send& send) {
        if (this_case()) tallies.push_back(ending_case(x, cascade, n, what, want_code, timed, send));
    };
    ending("\"y\" then the main window destroyed", 0, true,
           [&](Burst& b, Window, auto) { b.type({XK_y}).destroy(cascade.main()); });
    ending("the dialog closed then \"y\"", ENDED_BY_ERROR, false,
           [](Burst& b, Window dialog, auto) { b.close(dialog).type({XK_y}); });
    ending("a click on No then \"y\"", ENDED_BY_ERROR, false,
           [](Burst& b, Window, std::pair<int, int> no) { b.point_at(no).click().type({XK_y}); });

    // Cases that answer Yes: one process over the dialogs of the cascade.
    const auto answering = [&](const std::string& what, const Send& send) {
        if (!this_case()) return;
        Tally& t = tallies.emplace_back(what);
        for (int i = 0; i < n; ++i) {
            cascade.next_try();
            send_to_dialog(x, cascade, send);
            if (!cascade.next_dialog()) {
                const auto code = cascade.child().wait_end(END_WAIT);
                t.add(code ? (*code == ENDED_BY_ERROR ? "answered No" : "ended with code " + std::to_string(*code))
                           : "left the dialog open");
                continue;
            }
            // Whatever was sent to the answered dialog must leave the next
            // one alone.
            std::this_thread::sleep_for(200ms);
            if (cascade.child().ended())
                t.add("answered the next dialog No");
            else if (!x.exists(cascade.dialog()))
                t.add("closed the next dialog");
            else
                t.add("");
        }
        t.tell();
    };
    answering("\"y\" then the dialog closed", [](Burst& b, Window dialog, auto) { b.type({XK_y}).close(dialog); });
    answering("\"y\" then the dialog destroyed",
              [](Burst& b, Window dialog, auto) { b.type({XK_y}).destroy(dialog); });
    answering("\"y\" then a click on No",
              [](Burst& b, Window, std::pair<int, int> no) { b.type({XK_y}).point_at(no).click(); });

    // Requests about the windows that went (a dialog's drawable among them)
    // fail, and are not told.
    const std::string told = cascade.told();
    Tally& t = tallies.emplace_back("told on the standard error");
    t.add(told.empty() ? "" : "something");
    if (!told.empty()) std::cout << told;
    t.tell();

    return verdict(tallies);
}

// An answer and an end in one flush: the exit code follows the order sent.
// The answer first (No typed, clicked or by closing the dialog) ends the
// program with code 1, however it is ended just after; the end first leaves
// the dialog unanswered, and the program ends with code 0.
int check_answer_end(X& x, const fs::path& signsim, const fs::path&) {
    const int n = tries(20);
    Births births(x);
    Cascade cascade(x, births, signsim);
    std::vector<Tally> tallies;
    const auto ending = [&](const std::string& what, int want_code, const Send& send) {
        if (this_case()) tallies.push_back(ending_case(x, cascade, n, what, want_code, true, send));
    };
    ending("\"n\" then Ctrl+Break", ENDED_BY_ERROR, [](Burst& b, Window, auto) { b.type({XK_n}).ctrl_break(); });
    ending("a click on No then Ctrl+Break", ENDED_BY_ERROR,
           [](Burst& b, Window, std::pair<int, int> no) { b.point_at(no).click().ctrl_break(); });
    ending("the dialog closed then Ctrl+Break", ENDED_BY_ERROR,
           [](Burst& b, Window dialog, auto) { b.close(dialog).ctrl_break(); });
    ending("\"n\" then the main window closed", ENDED_BY_ERROR,
           [&](Burst& b, Window, auto) { b.type({XK_n}).close(cascade.main()); });
    ending("\"n\" then the main window destroyed", ENDED_BY_ERROR,
           [&](Burst& b, Window, auto) { b.type({XK_n}).destroy(cascade.main()); });
    // Alt+F4 closes the main window when typed there; the dialog is modal,
    // so "n" typed there answers it.
    ending("\"n\" then Alt+F4 in the main window", ENDED_BY_ERROR,
           [&](Burst& b, Window, auto) { b.point_at(cascade.main_centre()).type({XK_n}).alt_f4(); });
    ending("Ctrl+Break then \"n\"", 0, [](Burst& b, Window, auto) { b.ctrl_break().type({XK_n}); });
    ending("the main window closed then a click on No", 0,
           [&](Burst& b, Window, std::pair<int, int> no) { b.close(cascade.main()).point_at(no).click(); });
    return verdict(tallies);
}

}  // namespace window_check
