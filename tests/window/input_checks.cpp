// Checks of input at the moment a window appears, and of inputs that arrive
// together. Each watches the server for windows being mapped, as a person
// watches the screen, and types the moment one appears (or a few ms later)
// with the pointer on it; each case is tried several times (the last
// argument of window_check), every try is made, one line per case and delay
// tells how many went wrong, and only then does the check fail.
//   birth-dialog  at a dialog's birth (0, 4 and 300 ms after it is mapped):
//              "y" answers it (the next dialog of the cascade of a missing
//              font comes); Pause, and "n" with it or 300 ms later, leave
//              it open and the process running, and a later "y" answers it; Ctrl+Break ends the
//              process with code 0 within 100 ms
//   birth-main  at the main window's birth (the same delays): Pause, and
//              "1" with it or 300 ms later, leave the main menu without a test, and the program not
//              suspended ("0" and one more key end it); Ctrl+Break ends the
//              process with code 0 within 100 ms
//   order      inputs sent in one flush are decided in the order sent: "y"
//              and the main window destroyed end with code 0 within 100 ms;
//              "y" and the dialog closed by a window manager answer Yes, the
//              other way round No; "y" and the dialog destroyed answer Yes,
//              and the next dialog stays open; a click on No and "y" answer
//              No, "y" and a click on No answer Yes; nothing of it (requests
//              about windows that went among it) is told on the standard
//              error
#include <poll.h>

#include <initializer_list>
#include <map>

#include "checks.h"

namespace window_check {

namespace {

constexpr auto END_LIMIT = 100ms;
constexpr int ENDED_BY_ERROR = 1;
// After an answer the next dialog of the cascade comes within a tick or two;
// a dialog still there after this long was not answered.
constexpr auto ANSWER_LIMIT = 1000ms;
constexpr const char* DIALOG_TITLE = "Unhandled Error #";
constexpr const char* MAIN_TITLE = "Untitled";
// The delays after a window's birth at which the birth checks type.
constexpr std::chrono::milliseconds DELAYS[] = {0ms, 4ms, 300ms};

long ms_since(Clock::time_point start) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// Windows as they are born. The check's own connection hears of every
// top-level window created, moved and mapped (SubstructureNotify on the
// root), so that it can act the moment the server maps one, without polling.
class Births {
public:
    explicit Births(X& x) : x_(x), root_(DefaultRootWindow(x.get())) {
        XSelectInput(x_.get(), root_, SubstructureNotifyMask);
        XSync(x_.get(), False);
    }

    // The next top-level window mapped whose title begins with `prefix`, as
    // soon as the server tells of its mapping; empty when none comes within
    // `limit` or the process ends first. Windows mapped before the call
    // count too: call it right after what brings the window.
    std::optional<Window> next(Child& child, const std::string& prefix, std::chrono::milliseconds limit) {
        const auto until = Clock::now() + limit;
        XEvent e;
        while (next_event(e, child, until)) {
            switch (e.type) {
                case CreateNotify:
                    if (e.xcreatewindow.parent == root_)
                        places_[e.xcreatewindow.window] = {e.xcreatewindow.x, e.xcreatewindow.y,
                                                           e.xcreatewindow.width, e.xcreatewindow.height};
                    break;
                case ConfigureNotify:
                    if (e.xconfigure.event == root_)
                        places_[e.xconfigure.window] = {e.xconfigure.x, e.xconfigure.y, e.xconfigure.width,
                                                        e.xconfigure.height};
                    break;
                case DestroyNotify: places_.erase(e.xdestroywindow.window); break;
                case MapNotify: {
                    if (e.xmap.event != root_ || e.xmap.override_redirect) break;
                    // The title is set before the window is mapped. One
                    // process runs at a time, so a title is enough to tell
                    // its windows (freeglut does not mark them with its id).
                    const auto title = x_.title_of(e.xmap.window);
                    if (title && title->rfind(prefix, 0) == 0) return e.xmap.window;
                    break;
                }
                default: break;
            }
        }
        return std::nullopt;
    }

    // The centre of a window, on the screen, as it was last placed.
    std::pair<int, int> centre(Window w) const {
        const auto at = places_.find(w);
        require(at != places_.end(), "no place known for the window " + std::to_string(w));
        return {at->second.x + at->second.width / 2, at->second.y + at->second.height / 2};
    }

private:
    bool next_event(XEvent& e, Child& child, Clock::time_point until) {
        for (;;) {
            if (XPending(x_.get()) > 0) {
                XNextEvent(x_.get(), &e);
                return true;
            }
            if (child.ended() || Clock::now() >= until) return false;
            pollfd fd{ConnectionNumber(x_.get()), POLLIN, 0};
            ::poll(&fd, 1, 2);
        }
    }

    struct Place {
        int x, y, width, height;
    };
    X& x_;
    Window root_;
    std::map<Window, Place> places_;
};

// Input from the check's connection queued and sent in one flush: the server
// takes it in this order, as from one person's hands in a single moment.
class Burst {
public:
    explicit Burst(const X& x) : x_(x), d_(x.get()) {
        // Anything that asks the server would flush what is queued: the
        // extension, the atoms and the keyboard map are looked up before,
        // once (Xlib keeps them), so that a burst at a birth asks nothing.
        static Display* prepared = nullptr;
        if (prepared != d_) {
            int event_base = 0, error_base = 0, major = 0, minor = 0;
            XTestQueryExtension(d_, &event_base, &error_base, &major, &minor);
            XKeysymToKeycode(d_, XK_y);
            XInternAtom(d_, "WM_PROTOCOLS", False);
            XInternAtom(d_, "WM_DELETE_WINDOW", False);
            prepared = d_;
        }
    }
    Burst& point_at(std::pair<int, int> at) {
        XTestFakeMotionEvent(d_, -1, at.first, at.second, CurrentTime);
        return *this;
    }
    // Each key pressed and released, one after the other.
    Burst& type(std::initializer_list<KeySym> keys) {
        for (KeySym k : keys) {
            XTestFakeKeyEvent(d_, XKeysymToKeycode(d_, k), True, CurrentTime);
            XTestFakeKeyEvent(d_, XKeysymToKeycode(d_, k), False, CurrentTime);
        }
        return *this;
    }
    Burst& ctrl_break() {
        XTestFakeKeyEvent(d_, XKeysymToKeycode(d_, XK_Control_L), True, CurrentTime);
        XTestFakeKeyEvent(d_, XKeysymToKeycode(d_, XK_Pause), True, CurrentTime);
        XTestFakeKeyEvent(d_, XKeysymToKeycode(d_, XK_Pause), False, CurrentTime);
        XTestFakeKeyEvent(d_, XKeysymToKeycode(d_, XK_Control_L), False, CurrentTime);
        return *this;
    }
    Burst& click() {
        XTestFakeButtonEvent(d_, 1, True, CurrentTime);
        XTestFakeButtonEvent(d_, 1, False, CurrentTime);
        return *this;
    }
    Burst& destroy(Window w) {
        XDestroyWindow(d_, w);
        return *this;
    }
    // What a window manager sends when the operator closes a window.
    Burst& close(Window w) {
        x_.send_close(w);
        return *this;
    }
    void send() { XSync(d_, False); }

private:
    const X& x_;
    Display* d_;
};

// How the tries of one case at one moment went: the kinds of wrong outcome
// and how often each came.
class Tally {
public:
    explicit Tally(std::string what) : what_(std::move(what)) {}
    void add(const std::string& wrong) {
        ++tries_;
        if (!wrong.empty()) ++wrong_[wrong];
    }
    void note(const std::string& n) { notes_ += (notes_.empty() ? "" : ", ") + n; }
    bool held() const { return wrong_.empty(); }
    // `"y" 0 ms after a dialog is mapped: 2 of 5 lost`
    void tell() const {
        std::cout << what_ << ": ";
        if (wrong_.empty()) std::cout << "0 of " << tries_ << " went wrong";
        bool first = true;
        for (const auto& [wrong, count] : wrong_) {
            std::cout << (first ? "" : ", ") << count << " of " << tries_ << " " << wrong;
            first = false;
        }
        if (!notes_.empty()) std::cout << " (" << notes_ << ")";
        std::cout << std::endl;
    }

private:
    std::string what_;
    int tries_ = 0;
    std::map<std::string, int> wrong_;
    std::string notes_;
};

// After every case has been tried and told: the check fails if any went
// wrong.
int verdict(const std::vector<Tally>& tallies) {
    int wrong = 0;
    for (const Tally& t : tallies) wrong += t.held() ? 0 : 1;
    if (wrong > 0) throw Failure{std::to_string(wrong) + " of " + std::to_string(tallies.size()) + " cases went wrong"};
    return 0;
}

std::string after_birth(std::chrono::milliseconds delay, const char* window) {
    return std::to_string(delay.count()) + " ms after " + window + " is mapped";
}

// Keys typed on an X server without a window manager go to the window under
// the pointer; an earlier check may have left the focus on a window.
void focus_follows_pointer(X& x) {
    XSetInputFocus(x.get(), PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(x.get(), False);
}

// A run of the program without the font of frames: a cascade of 513 Yes/No
// dialogs, the first "file not found", then 512 more; Yes goes on to the
// next, No ends the process with code 1. A fresh process comes when the run
// has ended or its dialogs run short.
class Cascade {
public:
    Cascade(X& x, Births& births, const fs::path& signsim) : x_(x), births_(births), folder_(signsim) {
        folder_.remove_file("fontok/keret.lpx");
    }

    // The open dialog, just mapped; a fresh process's first when the run
    // has ended or its dialogs run short.
    Window next_try() {
        if (!child_ || child_->ended() || dialogs_ >= 500) start();
        return dialog_;
    }
    Window dialog() const { return dialog_; }
    Child& child() { return *child_; }
    Window main() const { return main_; }
    std::pair<int, int> centre() const { return births_.centre(dialog_); }

    // Waits for the next dialog after an answer: true when it came (it is
    // the open dialog from now on).
    bool next_dialog(std::chrono::milliseconds limit = ANSWER_LIMIT) {
        const auto next = births_.next(*child_, DIALOG_TITLE, limit);
        if (!next) return false;
        dialog_ = *next;
        ++dialogs_;
        return true;
    }

    // A fresh process, up to its first dialog's birth.
    void start() {
        child_.reset();
        keep_told();
        focus_follows_pointer(x_);
        x_.skip_existing_windows();
        const auto started = Clock::now();
        child_.emplace(folder_.executable(), ChildSetting{{}, standard_error()});
        const auto main = births_.next(*child_, MAIN_TITLE, 10s);
        require(main.has_value(), "no main window within 10 s");
        main_ = *main;
        const auto first = births_.next(*child_, DIALOG_TITLE, 30s);
        require(first.has_value(), "no dialog for the missing font of frames within 30 s");
        first_dialog_times.push_back(ms_since(started));
        dialog_ = *first;
        dialogs_ = 1;
    }

    // How long after the start of each process its first dialog was mapped.
    std::vector<long> first_dialog_times;

    // What the processes so far have told on their standard error.
    std::string told() const { return told_ + file_text(standard_error()); }

    // Answers the open dialog Yes, whatever moment it is, and waits for the
    // next one.
    void go_on() {
        wait_dialog_painted(x_, *child_, dialog_);
        Burst(x_).point_at(centre()).type({XK_y}).send();
        require(next_dialog(), "the dialog stayed after \"y\"");
    }

private:
    fs::path standard_error() const { return folder_.path() / "stderr.txt"; }
    void keep_told() {
        told_ += file_text(standard_error());
        std::error_code ignored;
        fs::remove(standard_error(), ignored);
    }

    X& x_;
    Births& births_;
    RunFolder folder_;
    std::string told_;
    std::optional<Child> child_;
    Window main_ = 0, dialog_ = 0;
    int dialogs_ = 0;
};

// Ctrl+Break at a window's birth: the end, with code 0, within END_LIMIT.
// The times of the ends are noted.
std::string ctrl_break_at(X& x, Child& child, std::pair<int, int> at, std::chrono::milliseconds delay,
                          std::vector<long>& end_times) {
    std::this_thread::sleep_for(delay);
    Burst(x).point_at(at).ctrl_break().send();
    const auto sent = Clock::now();
    const auto code = child.wait_end(2s);
    if (!code) return "did not end within 2 s";
    end_times.push_back(ms_since(sent));
    if (*code != 0) return "ended with code " + std::to_string(*code);
    if (end_times.back() > END_LIMIT.count()) return "ended later than " + std::to_string(END_LIMIT.count()) + " ms";
    return "";
}

std::string list_ms(const std::vector<long>& times) {
    if (times.empty()) return "none ended";
    std::string s = "ended in";
    for (long t : times) s += " " + std::to_string(t);
    return s + " ms";
}

// When the windows were born after the process started, as "from A to B ms".
std::string span_ms(const std::vector<long>& times) {
    if (times.empty()) return "";
    const auto [low, high] = std::minmax_element(times.begin(), times.end());
    return std::to_string(*low) + (*low == *high ? "" : " to " + std::to_string(*high)) + " ms";
}

}  // namespace

int check_birth_dialog(X& x, const fs::path& signsim, const fs::path&) {
    const int n = tries(5);
    Births births(x);
    Cascade cascade(x, births, signsim);
    std::vector<Tally> tallies;

    // "y" at the birth answers the dialog: the next one comes.
    for (auto delay : DELAYS) {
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
        Tally& t = tallies.emplace_back("Ctrl+Break " + after_birth(delay, "a dialog"));
        std::vector<long> end_times;
        cascade.first_dialog_times.clear();
        for (int i = 0; i < n; ++i) {
            cascade.start();
            t.add(ctrl_break_at(x, cascade.child(), cascade.centre(), delay, end_times));
        }
        t.note(list_ms(end_times) + "; the dialog mapped " + span_ms(cascade.first_dialog_times) +
               " after the start");
        t.tell();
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
        child.reset();
        focus_follows_pointer(x);
        x.skip_existing_windows();
        const auto started = Clock::now();
        child.emplace(folder.executable());
        const auto main = births.next(*child, MAIN_TITLE, 10s);
        require(main.has_value(), "no main window within 10 s");
        birth_times.push_back(ms_since(started));
        return *main;
    };
    const auto screen = [&](Window w) { return x.capture(w, signsim::PAGE_WIDTH, signsim::PAGE_HEIGHT); };

    // Pause at the birth, and "1" with it or 300 ms later: "1" is taken by
    // the resumption. Had Pause been lost, "1" would start test 1; had "1"
    // been lost, the program would stay suspended, and "0" would resume it
    // instead of ending.
    for (const bool together : {true, false})
    for (auto delay : DELAYS) {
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
            const auto shown = wait_for<bool>(5s, [&]() -> std::optional<bool> {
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
        Tally& t = tallies.emplace_back("Ctrl+Break " + after_birth(delay, "the main window"));
        std::vector<long> end_times;
        birth_times.clear();
        for (int i = 0; i < n; ++i) {
            const Window born = start();
            t.add(ctrl_break_at(x, *child, births.centre(born), delay, end_times));
        }
        t.note(list_ms(end_times) + "; the window mapped " + span_ms(birth_times) + " after the start");
        t.tell();
    }
    return verdict(tallies);
}

namespace {

// The centre of the No button of a Yes/No error dialog, on the screen: its
// layout from the caption's error number, and the buttons centred in the
// window as it is.
std::pair<int, int> no_button(X& x, Window dialog) {
    const auto title = x.title_of(dialog);
    require(title.has_value(), "the dialog has no title");
    const int number = std::stoi(title->substr(std::string(DIALOG_TITLE).size()));
    const auto layout =
        signsim::window::layout_dialog(signsim::DialogKind::YES_NO, signsim::error_dialog_text(number, 1));
    XWindowAttributes a;
    require(XGetWindowAttributes(x.get(), dialog, &a) != 0, "the dialog is gone");
    const signsim::window::Rect no = layout.buttons.at(1).box;
    const auto [left, top] = x.position(dialog);
    return {left + no.x + (a.width - layout.width) / 2 + no.width / 2, top + no.y + no.height / 2};
}

}  // namespace

int check_order(X& x, const fs::path& signsim, const fs::path&) {
    const int n = tries(30);
    Births births(x);
    Cascade cascade(x, births, signsim);
    std::vector<Tally> tallies;

    // What a case sends to the open dialog, whose No button is at `no` on
    // the screen (found before, so that nothing asks the server in between).
    using Send = std::function<void(Burst&, Window dialog, std::pair<int, int> no)>;

    // Cases that end the process: a fresh one each try, at its first dialog
    // once it is painted (and so takes every input).
    const auto ending = [&](const std::string& what, int want_code, std::optional<std::chrono::milliseconds> limit,
                            const Send& send) {
        Tally& t = tallies.emplace_back(what);
        std::vector<long> end_times;
        for (int i = 0; i < n; ++i) {
            cascade.start();
            const Window dialog = cascade.dialog();
            wait_dialog_painted(x, cascade.child(), dialog);
            const auto no = no_button(x, dialog);
            Burst burst(x);
            burst.point_at(cascade.centre());
            send(burst, dialog, no);
            burst.send();
            const auto sent = Clock::now();
            // A Yes taken in place of a No shows as the next dialog.
            if (want_code == ENDED_BY_ERROR && cascade.next_dialog(2s)) {
                t.add("answered Yes");
                continue;
            }
            const auto code = cascade.child().wait_end(2s);
            if (!code) {
                t.add(x.exists(dialog) ? "left the dialog open" : "answered Yes");
                continue;
            }
            end_times.push_back(ms_since(sent));
            if (*code != want_code)
                t.add("ended with code " + std::to_string(*code));
            else if (limit && end_times.back() > limit->count())
                t.add("ended later than " + std::to_string(limit->count()) + " ms");
            else
                t.add("");
        }
        if (limit) t.note(list_ms(end_times));
        t.tell();
    };
    ending("\"y\" then the main window destroyed", 0, END_LIMIT,
           [&](Burst& b, Window, auto) { b.type({XK_y}).destroy(cascade.main()); });
    ending("the dialog closed then \"y\"", ENDED_BY_ERROR, std::nullopt,
           [](Burst& b, Window dialog, auto) { b.close(dialog).type({XK_y}); });
    ending("a click on No then \"y\"", ENDED_BY_ERROR, std::nullopt,
           [](Burst& b, Window, std::pair<int, int> no) { b.point_at(no).click().type({XK_y}); });

    // Cases that answer Yes: one process over the dialogs of the cascade.
    const auto answering = [&](const std::string& what, const Send& send) {
        Tally& t = tallies.emplace_back(what);
        for (int i = 0; i < n; ++i) {
            const Window dialog = cascade.next_try();
            wait_dialog_painted(x, cascade.child(), dialog);
            const auto no = no_button(x, dialog);
            Burst burst(x);
            burst.point_at(cascade.centre());
            send(burst, dialog, no);
            burst.send();
            if (!cascade.next_dialog()) {
                const auto code = cascade.child().wait_end(2s);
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

}  // namespace window_check
