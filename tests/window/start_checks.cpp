// Checks of the window among other programs as it starts:
//   other-connection  (a library preloaded that opens an X connection of its
//              own while freeglut starts) the window still takes its inputs
//              from its own connection: "y" answers a dialog, and then
//              Ctrl+Break, the main window's close or its destruction end
//              the process with code 0 within 100 ms; "n" ends it with code 1
//   wm-place   under a real window manager (openbox), -geometry -0-0 and
//              -10-10 put the far corner of the window's frame at the
//              screen's far corner and 10 pixels in from it; the window
//              manager's close ends the process
#include "input_support.h"

namespace window_check {

namespace {

// A window manager on the check's own display (openbox, with its own
// settings); empty when none can be started.
class OwnWindowManager {
public:
    static std::unique_ptr<OwnWindowManager> start(X& x) {
        auto manager = std::unique_ptr<OwnWindowManager>(new OwnWindowManager);
        const auto running = wait_for<bool>(STATE_LIMIT, [&]() -> std::optional<bool> {
            if (!manager->openbox_.running()) return false;
            if (x.window_manager_running()) return true;
            return std::nullopt;
        });
        if (!running || !*running) return nullptr;
        return manager;
    }

private:
    OwnWindowManager() : openbox_({"openbox", "--sm-disable"}) {}
    Helper openbox_;
};

// The window that holds `w` just below the root: the window manager's frame
// around it, or the window itself without one.
Window frame_of(X& x, Window w) {
    for (;;) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(x.get(), w, &root, &parent, &children, &count)) return w;
        if (children != nullptr) XFree(children);
        if (parent == root || parent == 0) return w;
        w = parent;
    }
}

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
};

// A window's place and outer size (its border included) on the screen.
std::optional<Box> box_of(X& x, Window w) {
    Window root = 0;
    int left = 0, top = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    if (!XGetGeometry(x.get(), w, &root, &left, &top, &width, &height, &border, &depth)) return std::nullopt;
    return Box{left, top, static_cast<int>(width + 2 * border), static_cast<int>(height + 2 * border)};
}

}  // namespace

int check_other_connection(X& x, const fs::path& signsim, const fs::path&) {
    const auto library = library_named_in("SIGNSIM_EXTRA_CONNECTION_LIBRARY");
    if (!library) return SKIPPED;
    Births births(x);
    RunFolder folder(signsim);
    // A cascade of dialogs: "y" to one brings the next.
    folder.remove_file("fontok/keret.lpx");
    const ChildSetting preloaded{{{"LD_PRELOAD", *library}}, {}};
    std::optional<Child> child;
    // A fresh process up to its first dialog, painted: the main window.
    const auto up_to_dialog = [&]() -> std::pair<Window, Window> {
        const Window main = start_up_to_main(x, births, child, folder.executable(), preloaded);
        const auto dialog = births.next(*child, DIALOG_TITLE, STATE_LIMIT);
        require(dialog.has_value(), "no dialog for the missing font of frames");
        wait_dialog_painted(x, *child, *dialog);
        return {main, *dialog};
    };
    for (const End& end : ENDS)
        once_more_if_late([&] {
            const auto [main, dialog] = up_to_dialog();
            Burst(x).point_at(births.centre(dialog)).type({XK_y}).send();
            const auto next = births.next(*child, DIALOG_TITLE, STATE_LIMIT);
            require(next.has_value(), "\"y\" did not answer the dialog");
            wait_dialog_painted(x, *child, *next);
            Burst burst(x);
            burst.point_at(births.centre(main));
            end.send(burst, main);
            burst.send();
            std::vector<long> end_times;
            const std::string wrong = ended_within_limit(*child, Clock::now(), 0, end_times);
            const std::string what = std::string("\"y\" answered a dialog, then ") + end.what;
            if (!end_times.empty()) std::cout << what << ": ended in " << end_times.back() << " ms\n";
            if (wrong == OVER_THE_LIMIT) throw LateEnd{what};
            require(wrong.empty(), what + ": " + wrong);
        });
    const auto [main, dialog] = up_to_dialog();
    Burst(x).point_at(births.centre(dialog)).type({XK_n}).send();
    const auto code = child->wait_end(END_WAIT);
    require(code == ENDED_BY_ERROR, "\"n\" did not end the process with code 1");
    std::cout << "\"n\" ended the process with code 1\n";
    return 0;
}

int check_wm_place(X& x, const fs::path& signsim, const fs::path&) {
    const auto manager = OwnWindowManager::start(x);
    if (!manager) {
        std::cout << "no window manager (openbox) could be started: skipped\n";
        return SKIPPED;
    }
    RunFolder folder(signsim);
    folder.without_faulty_dots();
    const int screen_width = DisplayWidth(x.get(), DefaultScreen(x.get()));
    const int screen_height = DisplayHeight(x.get(), DefaultScreen(x.get()));
    for (const auto& [geometry, inset] : {std::pair{"-0-0", 0}, std::pair{"-10-10", 10}}) {
        x.skip_existing_windows();
        Child child(std::vector<std::string>{folder.executable().string(), "-geometry", geometry});
        const Window main = unmoved_main_window(x, child);
        const int want_x = screen_width - inset, want_y = screen_height - inset;
        Box frame;
        // The window manager frames and places the window once it asks to be
        // mapped.
        const auto placed = wait_for<bool>(STATE_LIMIT, [&]() -> std::optional<bool> {
            require(!child.ended(), "the process ended before its window was placed");
            const Window framed = frame_of(x, main);
            if (framed == main) return std::nullopt;
            if (const auto box = box_of(x, framed)) frame = *box;
            if (frame.x + frame.width == want_x && frame.y + frame.height == want_y) return true;
            return std::nullopt;
        });
        const std::string told = std::string("under a window manager, -geometry ") + geometry + " puts the frame (" +
                                 std::to_string(frame.width) + "x" + std::to_string(frame.height) + ") at +" +
                                 std::to_string(frame.x) + "+" + std::to_string(frame.y) + ", its far corner at " +
                                 std::to_string(frame.x + frame.width) + "," + std::to_string(frame.y + frame.height);
        require(placed.has_value(),
                told + ", not " + std::to_string(want_x) + "," + std::to_string(want_y));
        std::cout << told << "\n";
        x.request_close(main);
        expect_quick_end(child, "under a window manager");
    }
    return 0;
}

}  // namespace window_check
