// Checks of the dialogs' windows when other clients act on them, and of what
// they leave on the server:
//   unmapped   the main window destroyed by another client the moment it is
//              created (before it is mapped) ends the process with code 0
//              within 100 ms; a dialog's window destroyed so counts as No: Ctrl+Break,
//              the main window's close or its destruction sent just after
//              find the process ended with code 1 within 100 ms; a dialog
//              that a window manager never maps holds nothing up: "y" typed
//              in the main window answers it, and Ctrl+Break, the main
//              window's close or its destruction end the process with code 0
//              within 100 ms; a main window that a window manager never maps
//              ends the process with code 0 within 100 ms when it is closed
//              or destroyed
//   dialog-resources  after 100 dialogs the simulator's client holds as many
//              windows, graphics contexts, colormaps and pixmaps on the
//              server as after the first (the X-Resource extension counts
//              them)
//   dialog-outside  a dialog made larger by another client shows its picture
//              whole, on its face colour; a DestroyNotify that another client
//              sends (of the main window or a dialog's) destroys nothing
// An end over the limit is tried once more, as in the checks of inputs.
#include "input_support.h"

// After Xlib's own headers, which it needs.
#include <X11/extensions/XRes.h>

#include <numeric>

namespace window_check {

namespace {

// A fresh process with the font of frames missing, up to its main window's
// birth.
struct Start {
    Window main = 0;
    std::pair<int, int> main_centre;
};

Start start_process(X& x, Births& births, std::optional<Child>& child, const RunFolder& folder) {
    const Window main = start_up_to_main(x, births, child, folder.executable());
    return {main, births.centre(main)};
}

// Sends an end with the pointer on the main window, and waits for it.
std::string send_end(X& x, const End& end, const Start& s, Child& child, int want_code, std::vector<long>& end_times) {
    Burst burst(x);
    burst.point_at(s.main_centre);
    end.send(burst, s.main);
    burst.send();
    return ended_within_limit(child, Clock::now(), want_code, end_times);
}

}  // namespace

int check_unmapped(X& x, const fs::path& signsim, const fs::path&) {
    const int n = tries(5);
    Births births(x);
    RunFolder folder(signsim);
    folder.remove_file("fontok/keret.lpx");
    std::optional<Child> child;
    std::vector<Tally> tallies;

    // A fresh process, not waited for: its main window is acted on as it
    // comes.
    const auto restart = [&] {
        child.reset();
        x.skip_existing_windows();
        child.emplace(folder.executable());
    };

    // The main window destroyed at its creation.
    if (this_case())
        tallies.push_back(timed_case("the main window destroyed as it is created", n, [&](std::vector<long>& end_times) {
            restart();
            const auto main = births.created(*child, None, STATE_LIMIT);
            if (!main) return std::string("no window");
            x.destroy(*main);
            return ended_within_limit(*child, Clock::now(), 0, end_times);
        }));

    // The first dialog's window destroyed at its creation, then an end.
    for (const End& end : ENDS)
        if (this_case())
            tallies.push_back(timed_case(std::string("the dialog destroyed as it is created, then ") + end.what, n,
                                         [&](std::vector<long>& end_times) -> std::string {
                                             const Start s = start_process(x, births, child, folder);
                                             const auto dialog = births.created(*child, s.main, STATE_LIMIT);
                                             if (!dialog) return child->ended() ? "ended before a dialog" : "no dialog";
                                             x.destroy(*dialog);
                                             return send_end(x, end, s, *child, ENDED_BY_ERROR, end_times);
                                         }));

    // A window manager that never maps a dialog.
    if (!births.withhold_all_but(MAIN_TITLE)) {
        std::cout << "a window manager runs: the dialogs that are never mapped are not tried\n";
        return verdict(tallies);
    }
    if (this_case()) {
        Tally& t = tallies.emplace_back("\"y\" on a dialog never mapped");
        for (int i = 0; i < n; ++i) {
            const Start s = start_process(x, births, child, folder);
            if (!births.withheld(*child, DIALOG_TITLE, STATE_LIMIT)) {
                t.add("no dialog");
                continue;
            }
            Burst(x).point_at(s.main_centre).type({XK_y}).send();
            t.add(births.withheld(*child, DIALOG_TITLE, STATE_LIMIT) ? "" : "no next dialog");
        }
        t.tell();
    }
    for (const End& end : ENDS)
        if (this_case())
            tallies.push_back(timed_case(std::string("a dialog never mapped, then ") + end.what, n,
                                         [&](std::vector<long>& end_times) -> std::string {
                                             const Start s = start_process(x, births, child, folder);
                                             if (!births.withheld(*child, DIALOG_TITLE, STATE_LIMIT)) return "no dialog";
                                             return send_end(x, end, s, *child, 0, end_times);
                                         }));

    // A window manager that never maps the main window either: its close
    // of that window (from a list of windows, say) ends the program, as its
    // destruction does.
    births.withhold_all_but("");
    const struct {
        const char* what;
        std::function<void(Window)> send;
    } unmapped_ends[] = {
        {"closed", [&](Window main) { x.request_close(main); }},
        {"destroyed", [&](Window main) { x.destroy(main); }},
    };
    for (const auto& end : unmapped_ends)
        if (this_case())
            tallies.push_back(timed_case(std::string("the main window never mapped, then ") + end.what, n,
                                         [&](std::vector<long>& end_times) -> std::string {
                                             restart();
                                             const auto main = births.withheld(*child, MAIN_TITLE, STATE_LIMIT);
                                             if (!main) return "no main window";
                                             end.send(*main);
                                             return ended_within_limit(*child, Clock::now(), 0, end_times);
                                         }));
    births.stop_withholding();
    return verdict(tallies);
}

namespace {

// The resources that the client owning `window` holds on the server, by
// kind ("WINDOW", "GC", ...).
std::map<std::string, int> resources_of_client(X& x, Window window) {
    int count = 0;
    XResClient* clients = nullptr;
    require(XResQueryClients(x.get(), &count, &clients) != 0, "the server does not count resources");
    std::map<std::string, int> held;
    for (int i = 0; i < count; ++i) {
        if ((window & ~clients[i].resource_mask) != clients[i].resource_base) continue;
        int kinds = 0;
        XResType* types = nullptr;
        if (XResQueryClientResources(x.get(), clients[i].resource_base, &kinds, &types) != 0) {
            for (int k = 0; k < kinds; ++k) {
                char* name = XGetAtomName(x.get(), types[k].resource_type);
                held[name != nullptr ? name : "?"] = static_cast<int>(types[k].count);
                if (name != nullptr) XFree(name);
            }
            XFree(types);
        }
    }
    if (clients != nullptr) XFree(clients);
    require(!held.empty(), "no client holds the window " + std::to_string(window));
    return held;
}

std::string list_resources(const std::map<std::string, int>& held) {
    std::string s;
    for (const auto& [kind, count] : held) s += (s.empty() ? "" : ", ") + kind + " " + std::to_string(count);
    return s;
}

}  // namespace

int check_dialog_resources(X& x, const fs::path& signsim, const fs::path&) {
    int event_base = 0, error_base = 0;
    if (!XResQueryExtension(x.get(), &event_base, &error_base)) {
        std::cout << "the server has no X-Resource extension: skipped\n";
        return SKIPPED;
    }
    const int n = tries(100);
    Births births(x);
    Cascade cascade(x, births, signsim);
    cascade.start();
    wait_dialog_painted(x, cascade.child(), cascade.dialog());
    const auto first = resources_of_client(x, cascade.main());
    std::cout << "after the first dialog: " << list_resources(first) << "\n";
    for (int i = 1; i < n; ++i) {
        cascade.go_on();
        require(!cascade.child().ended(), "the process ended after " + std::to_string(i + 1) + " dialogs");
    }
    wait_dialog_painted(x, cascade.child(), cascade.dialog());
    const auto last = resources_of_client(x, cascade.main());
    std::cout << "after " << n << " dialogs: " << list_resources(last) << "\n";
    std::string grown;
    for (const char* kind : {"WINDOW", "GC", "COLORMAP", "PIXMAP"}) {
        const auto count = [&](const std::map<std::string, int>& held) {
            const auto at = held.find(kind);
            return at == held.end() ? 0 : at->second;
        };
        if (count(last) != count(first))
            grown += std::string(grown.empty() ? "" : ", ") + kind + " " + std::to_string(count(first)) + " -> " +
                     std::to_string(count(last));
    }
    require(grown.empty(), "the client's resources changed over " + std::to_string(n) + " dialogs: " + grown);
    return 0;
}

int check_dialog_outside(X& x, const fs::path& signsim, const fs::path&) {
    RunFolder folder(signsim);
    folder.remove_file("config.lpx");
    x.skip_existing_windows();
    Child child(folder.executable());
    Window main = 0;
    const auto dialog = first_dialog(x, child, main);
    require(dialog.has_value(), "no error dialog for a missing configuration");

    // Its picture as it opened, then the window made larger.
    XWindowAttributes a;
    require(XGetWindowAttributes(x.get(), *dialog, &a) != 0, "the dialog is gone");
    const int width = a.width, height = a.height;
    const signsim::Rgb face = signsim::VGA_PALETTE[7];
    const auto face_rgb = static_cast<std::uint32_t>(face.r << 16 | face.g << 8 | face.b);
    std::vector<std::uint32_t> picture;
    const auto painted = wait_for<bool>(STATE_LIMIT, [&]() -> std::optional<bool> {
        picture = x.capture(*dialog, width, height);
        // The text is painted on the face once the picture is in.
        if (std::count(picture.begin(), picture.end(), face_rgb) < static_cast<long>(picture.size()) - 100)
            return true;
        return std::nullopt;
    });
    require(painted.has_value(), "the dialog's picture never showed");
    constexpr int LARGER_WIDTH = 400, LARGER_HEIGHT = 250;
    x.resize(*dialog, LARGER_WIDTH, LARGER_HEIGHT);
    std::vector<std::uint32_t> want(static_cast<std::size_t>(LARGER_WIDTH) * LARGER_HEIGHT, face_rgb);
    for (int y = 0; y < height; ++y)
        std::copy_n(picture.begin() + static_cast<std::ptrdiff_t>(y) * width, width,
                    want.begin() + static_cast<std::ptrdiff_t>(y) * LARGER_WIDTH);
    std::vector<std::uint32_t> got;
    const auto whole = wait_for<bool>(STATE_LIMIT, [&]() -> std::optional<bool> {
        got = x.capture(*dialog, LARGER_WIDTH, LARGER_HEIGHT);
        if (got == want) return true;
        return std::nullopt;
    });
    if (!whole) {
        const auto differing = std::inner_product(want.begin(), want.end(), got.begin(), 0L, std::plus<>(),
                                                  [](std::uint32_t p, std::uint32_t q) { return p != q ? 1L : 0L; });
        throw Failure{"a dialog made " + std::to_string(LARGER_WIDTH) + "x" + std::to_string(LARGER_HEIGHT) +
                      " does not show its picture on its face: " +
                      (got.size() == want.size() ? std::to_string(differing) + " pixels differ"
                                                 : std::string("it could not be read"))};
    }
    std::cout << "a dialog made " << LARGER_WIDTH << "x" << LARGER_HEIGHT
              << " shows its picture whole, on its face colour\n";

    // DestroyNotify sent by another client, as the server would tell it.
    for (const Window w : {main, *dialog}) {
        XEvent e{};
        e.xdestroywindow.type = DestroyNotify;
        e.xdestroywindow.event = w;
        e.xdestroywindow.window = w;
        XSendEvent(x.get(), w, False, StructureNotifyMask, &e);
        XSync(x.get(), False);
    }
    std::this_thread::sleep_for(300ms);
    require(!child.ended(), "a DestroyNotify sent by another client ended the process");
    require(x.exists(*dialog) && x.window_titled(child.pid(), MISSING_FILE_CAPTION).has_value(),
            "a DestroyNotify sent by another client closed the dialog");
    std::cout << "DestroyNotify sent by another client destroys neither window\n";
    // The dialog still answers.
    type_into(*dialog, "n");
    const auto code = child.wait_end(END_WAIT);
    require(code == ENDED_BY_ERROR, "\"n\" did not end the process with code 1");
    return 0;
}

}  // namespace window_check
