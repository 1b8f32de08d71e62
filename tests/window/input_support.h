// What the checks of inputs that race share: windows watched as they are
// born, inputs sent in one flush, a tally of the tries of each case, and a
// run of the program over a cascade of dialogs.
#pragma once

#include <poll.h>

#include <initializer_list>
#include <map>

#include "checks.h"

namespace window_check {

// What a try says when its end came, but later than END_LIMIT.
inline const std::string OVER_THE_LIMIT = "over the limit";
inline constexpr const char* DIALOG_TITLE = "Unhandled Error #";
inline constexpr const char* MAIN_TITLE = "Untitled";
// The delays after a window's birth at which the birth checks type.
inline constexpr std::chrono::milliseconds DELAYS[] = {0ms, 4ms, 60ms, 300ms};

inline long ms_since(Clock::time_point start) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// Windows as they are born. The check's own connection hears of every
// top-level window created, moved and mapped (SubstructureNotify on the
// root), so that it can act the moment the server maps one, without polling.
// It can also play a window manager that never maps some windows.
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
        return watch(child, limit, [&](const XEvent& e) -> std::optional<Window> {
            if (e.type != MapNotify || e.xmap.event != root_ || e.xmap.override_redirect) return std::nullopt;
            // The title is set before the window is mapped. One process
            // runs at a time, so a title is enough to tell its windows
            // (freeglut does not mark them with its id).
            if (titled(e.xmap.window, prefix)) return e.xmap.window;
            return std::nullopt;
        });
    }

    // The next top-level window created other than `known`, as soon as the
    // server tells of its creation (before it has a title or is mapped).
    std::optional<Window> created(Child& child, Window known, std::chrono::milliseconds limit) {
        return watch(child, limit, [&](const XEvent& e) -> std::optional<Window> {
            if (e.type != CreateNotify || e.xcreatewindow.parent != root_ || e.xcreatewindow.override_redirect ||
                e.xcreatewindow.window == known)
                return std::nullopt;
            return e.xcreatewindow.window;
        });
    }

    // From now on the check is the window manager (SubstructureRedirect on
    // the root): it maps the windows whose title begins with `mapped` (none
    // when it is empty) and never any other, and moves and sizes windows as
    // they ask. False when a window manager runs already.
    bool withhold_all_but(const std::string& mapped) {
        mapped_ = mapped;
        XSync(x_.get(), False);
        const auto previous = XSetErrorHandler(access_refused);
        refused_ = false;
        XSelectInput(x_.get(), root_, SubstructureNotifyMask | SubstructureRedirectMask);
        XSync(x_.get(), False);
        XSetErrorHandler(previous);
        withholding_ = !refused_;
        return withholding_;
    }
    void stop_withholding() {
        XSelectInput(x_.get(), root_, SubstructureNotifyMask);
        XSync(x_.get(), False);
        withholding_ = false;
    }

    // The next window that asked to be mapped and was not, whose title
    // begins with `prefix` (while withholding).
    std::optional<Window> withheld(Child& child, const std::string& prefix, std::chrono::milliseconds limit) {
        return watch(child, limit, [&](const XEvent& e) -> std::optional<Window> {
            if (e.type != MapRequest || !titled(e.xmaprequest.window, prefix) || mapped(e.xmaprequest.window))
                return std::nullopt;
            return e.xmaprequest.window;
        });
    }

    // The centre of a window, on the screen, as it was last placed.
    std::pair<int, int> centre(Window w) const {
        const auto at = places_.find(w);
        require(at != places_.end(), "no place known for the window " + std::to_string(w));
        return {at->second.x + at->second.width / 2, at->second.y + at->second.height / 2};
    }

private:
    // Follows the server's news until `found` finds what is waited for.
    template <typename Found>
    std::optional<Window> watch(Child& child, std::chrono::milliseconds limit, Found found) {
        const auto until = Clock::now() + limit;
        XEvent e;
        while (next_event(e, child, until)) {
            track(e);
            if (auto w = found(e)) return w;
        }
        return std::nullopt;
    }

    bool titled(Window w, const std::string& prefix) const {
        const auto title = x_.title_of(w);
        return title && title->rfind(prefix, 0) == 0;
    }
    // Whether the check, as the window manager, maps the window.
    bool mapped(Window w) const { return !mapped_.empty() && titled(w, mapped_); }

    // Where each window is; and, as the window manager, what is asked of it.
    void track(const XEvent& e) {
        switch (e.type) {
            case CreateNotify:
                if (e.xcreatewindow.parent == root_)
                    places_[e.xcreatewindow.window] = {e.xcreatewindow.x, e.xcreatewindow.y, e.xcreatewindow.width,
                                                       e.xcreatewindow.height};
                break;
            case ConfigureNotify:
                if (e.xconfigure.event == root_)
                    places_[e.xconfigure.window] = {e.xconfigure.x, e.xconfigure.y, e.xconfigure.width,
                                                    e.xconfigure.height};
                break;
            case DestroyNotify: places_.erase(e.xdestroywindow.window); break;
            case MapRequest:
                if (withholding_ && mapped(e.xmaprequest.window)) {
                    XMapWindow(x_.get(), e.xmaprequest.window);
                    XFlush(x_.get());
                }
                break;
            case ConfigureRequest: {
                XWindowChanges changes{};
                changes.x = e.xconfigurerequest.x;
                changes.y = e.xconfigurerequest.y;
                changes.width = e.xconfigurerequest.width;
                changes.height = e.xconfigurerequest.height;
                changes.border_width = e.xconfigurerequest.border_width;
                changes.sibling = e.xconfigurerequest.above;
                changes.stack_mode = e.xconfigurerequest.detail;
                XConfigureWindow(x_.get(), e.xconfigurerequest.window,
                                 static_cast<unsigned>(e.xconfigurerequest.value_mask), &changes);
                XFlush(x_.get());
                break;
            }
            default: break;
        }
    }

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

    static inline bool refused_ = false;
    static int access_refused(Display*, XErrorEvent* error) {
        if (error->error_code == BadAccess) refused_ = true;
        return 0;
    }

    struct Place {
        int x, y, width, height;
    };
    X& x_;
    Window root_;
    std::map<Window, Place> places_;
    bool withholding_ = false;
    std::string mapped_;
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
            for (KeySym k : {XK_y, XK_n, XK_Pause, XK_Control_L, XK_Alt_L, XK_F4}) XKeysymToKeycode(d_, k);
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
    // A key pressed and released while a modifier is held.
    Burst& chord(KeySym modifier, KeySym key) {
        XTestFakeKeyEvent(d_, XKeysymToKeycode(d_, modifier), True, CurrentTime);
        type({key});
        XTestFakeKeyEvent(d_, XKeysymToKeycode(d_, modifier), False, CurrentTime);
        return *this;
    }
    Burst& ctrl_break() { return chord(XK_Control_L, XK_Pause); }
    Burst& alt_f4() { return chord(XK_Alt_L, XK_F4); }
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
inline int verdict(const std::vector<Tally>& tallies) {
    int wrong = 0;
    for (const Tally& t : tallies) wrong += t.held() ? 0 : 1;
    if (wrong > 0) throw Failure{std::to_string(wrong) + " of " + std::to_string(tallies.size()) + " cases went wrong"};
    return 0;
}

inline std::string after_birth(std::chrono::milliseconds delay, const char* window) {
    return std::to_string(delay.count()) + " ms after " + window + " is mapped";
}

// Keys typed on an X server without a window manager go to the window under
// the pointer; an earlier check may have left the focus on a window.
inline void focus_follows_pointer(X& x) {
    XSetInputFocus(x.get(), PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(x.get(), False);
}

// A fresh process of `executable` (the one before it ended), the focus
// following the pointer, up to its main window's birth: that window.
inline Window start_up_to_main(X& x, Births& births, std::optional<Child>& child, const fs::path& executable,
                               const ChildSetting& setting = {}) {
    child.reset();
    focus_follows_pointer(x);
    x.skip_existing_windows();
    child.emplace(executable, setting);
    const auto main = births.next(*child, MAIN_TITLE, STATE_LIMIT);
    require(main.has_value(), "no main window");
    return *main;
}

// The ends sent in one flush from outside, with the pointer on the main
// window.
struct End {
    const char* what;
    std::function<void(Burst&, Window main)> send;
};

inline const End ENDS[] = {
    {"Ctrl+Break", [](Burst& b, Window) { b.ctrl_break(); }},
    {"the main window closed", [](Burst& b, Window main) { b.close(main); }},
    {"the main window destroyed", [](Burst& b, Window main) { b.destroy(main); }},
};

// Waits for the end of a process after something `sent` that must end it
// with `want_code` within END_LIMIT, noting when it ended: what went wrong,
// "" when nothing.
inline std::string ended_within_limit(Child& child, Clock::time_point sent, int want_code,
                                      std::vector<long>& end_times) {
    const auto code = child.wait_end(END_WAIT);
    if (!code) return "did not end";
    end_times.push_back(ms_since(sent));
    if (*code != want_code) return "ended with code " + std::to_string(*code);
    if (end_times.back() > END_LIMIT.count()) return OVER_THE_LIMIT;
    return "";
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
    std::pair<int, int> main_centre() const { return births_.centre(main_); }
    std::pair<int, int> centre() const { return births_.centre(dialog_); }

    // Waits for the next dialog after an answer: true when it came (it is
    // the open dialog from now on).
    bool next_dialog(std::chrono::milliseconds limit = STATE_LIMIT) {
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
        const auto started = Clock::now();
        main_ = start_up_to_main(x_, births_, child_, folder_.executable(), ChildSetting{{}, standard_error()});
        const auto first = births_.next(*child_, DIALOG_TITLE, STATE_LIMIT);
        require(first.has_value(), "no dialog for the missing font of frames");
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
inline std::string ctrl_break_at(X& x, Child& child, std::pair<int, int> at, std::chrono::milliseconds delay,
                          std::vector<long>& end_times) {
    std::this_thread::sleep_for(delay);
    Burst(x).point_at(at).ctrl_break().send();
    return ended_within_limit(child, Clock::now(), 0, end_times);
}

// A try of a case whose end must come within the limit, and once more when
// it was over the limit: only a second time over counts as wrong, as a
// loaded machine may hold up any one end. `again` counts the second tries.
inline std::string with_second_try(const std::function<std::string()>& attempt, int& again) {
    std::string wrong = attempt();
    if (wrong != OVER_THE_LIMIT) return wrong;
    ++again;
    wrong = attempt();
    return wrong == OVER_THE_LIMIT ? "ended later than " + std::to_string(END_LIMIT.count()) + " ms twice" : wrong;
}

inline std::string tried_again(int again) {
    return std::to_string(again) + " tried again, over the limit the first time";
}

inline std::string list_ms(const std::vector<long>& times) {
    if (times.empty()) return "none ended";
    std::string s = "ended in";
    for (long t : times) s += " " + std::to_string(t);
    return s + " ms";
}

// When the windows were born after the process started, as "from A to B ms".
inline std::string span_ms(const std::vector<long>& times) {
    if (times.empty()) return "";
    const auto [low, high] = std::minmax_element(times.begin(), times.end());
    return std::to_string(*low) + (*low == *high ? "" : " to " + std::to_string(*high)) + " ms";
}

// The centre of the No button of a Yes/No error dialog, on the screen: its
// layout from the caption's error number, in the window's top-left corner.
inline std::pair<int, int> no_button(X& x, Window dialog) {
    const auto title = x.title_of(dialog);
    require(title.has_value(), "the dialog has no title");
    const int number = std::stoi(title->substr(std::string(DIALOG_TITLE).size()));
    const auto layout =
        signsim::window::layout_dialog(signsim::DialogKind::YES_NO, signsim::error_dialog_text(number, 1));
    const signsim::window::Rect no = layout.buttons.at(1).box;
    const auto [left, top] = x.position(dialog);
    return {left + no.x + no.width / 2, top + no.y + no.height / 2};
}

// What a case sends to the open dialog, whose No button is at `no` on the
// screen (found before, so that nothing asks the server in between).
using Send = std::function<void(Burst&, Window dialog, std::pair<int, int> no)>;

// A case whose every try must end the process within END_LIMIT, tried `n`
// times, each late try once more (see with_second_try): `attempt` makes one
// try, notes when it ended in the list it is given, and tells what went
// wrong. The times of the ends are noted, and `note` after them.
inline Tally timed_case(const std::string& what, int n,
                        const std::function<std::string(std::vector<long>& end_times)>& attempt,
                        const std::function<std::string()>& note = {}) {
    Tally t(what);
    std::vector<long> end_times;
    int again = 0;
    for (int i = 0; i < n; ++i) t.add(with_second_try([&] { return attempt(end_times); }, again));
    t.note(list_ms(end_times) + (note ? note() : ""));
    if (again > 0) t.note(tried_again(again));
    t.tell();
    return t;
}

// Sends a case's inputs in one flush to the open dialog of the cascade once
// it is painted (and so takes every input), with the pointer on it; the
// dialog.
inline Window send_to_dialog(X& x, Cascade& cascade, const Send& send) {
    const Window dialog = cascade.dialog();
    wait_dialog_painted(x, cascade.child(), dialog);
    const auto no = no_button(x, dialog);
    Burst burst(x);
    burst.point_at(cascade.centre());
    send(burst, dialog, no);
    burst.send();
    return dialog;
}

// A case that ends the process, tried `n` times, each on a fresh process at
// its first dialog: the process must end with `want_code`, within END_LIMIT
// when `timed` (a late try is made once more).
inline Tally ending_case(X& x, Cascade& cascade, int n, const std::string& what, int want_code, bool timed,
                         const Send& send) {
    const auto attempt = [&](std::vector<long>& end_times) -> std::string {
        cascade.start();
        const Window dialog = send_to_dialog(x, cascade, send);
        const auto sent = Clock::now();
        // A Yes taken in place of a No shows as the next dialog.
        if (want_code == ENDED_BY_ERROR && cascade.next_dialog(END_WAIT)) return "answered Yes";
        const auto code = cascade.child().wait_end(END_WAIT);
        if (!code) return x.exists(dialog) ? "left the dialog open" : "answered Yes";
        end_times.push_back(ms_since(sent));
        if (*code != want_code) return "ended with code " + std::to_string(*code);
        if (timed && end_times.back() > END_LIMIT.count()) return OVER_THE_LIMIT;
        return "";
    };
    return timed_case(what, n, attempt);
}

}  // namespace window_check
