// The windowed host: the platform services of a real run. The logic runs on a
// thread of its own; the window's thread (the process's initial thread) shows
// the page, feeds the key queue and shows the dialogs that the logic asks for.
// This class holds what the two threads share; it makes no window calls, so
// it works the same with or without a display.
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace signsim::window {

// The longest rest of an idle program at one empty key poll. A key, an end or
// a suspension ends it at once, so it delays nothing but the end of a page
// time (by at most this, against the time of day's 55 ms steps); each rest
// costs a wake-up, so fewer of them keep the idle process at a few per cent
// of a core.
inline constexpr std::chrono::microseconds IDLE_REST{2000};

struct DialogRequest {
    DialogKind kind;
    std::string caption;
    std::string text;
};

class WindowHost : private DialogHost, private ProcessHost {
public:
    explicit WindowHost(std::filesystem::path root);

    Platform& platform() { return platform_; }

    // Window side (any thread unless said). A dialog that the logic is
    // waiting for and that has not been handed out yet; each request is
    // handed out once, and the dialog is shown from then until it is answered.
    std::optional<DialogRequest> take_dialog_request();
    // Whether a dialog handed out is still waiting for its answer.
    bool dialog_shown();
    // Answers the shown dialog; nothing when none is shown.
    void answer_dialog(bool yes);
    // The shown dialog's window was closed or destroyed: an OK dialog counts
    // as answered, a Yes/No dialog as No.
    void close_dialog();
    // A key while a dialog is shown goes to the dialog (it is modal), never to
    // the key queue: `answer` tells what it says to a dialog of that kind
    // (nothing, Yes or No). False when no dialog is shown.
    bool key_to_dialog(const std::function<std::optional<bool>(DialogKind)>& answer);
    // A dialog that no logic waits for (the logic could not be started): it
    // is handed out and answered as any other, and is over once answered.
    void post_dialog(DialogRequest request);
    bool posted_dialog_over();
    // The window is going: wakes a logic thread that waits for a dialog and
    // lets every later dialog return at once. A dialog answered before keeps
    // its answer (a No still ends the program with its code); one left
    // unanswered returns Yes, so that the end request decides what happens
    // next.
    void abandon_dialogs();

private:
    bool show_dialog(DialogKind kind, const std::string& caption, const std::string& text) override;
    [[noreturn]] void exit_process(int code) override;
    void poll_yield() override;
    void idle_rest() override;

    LocalTimeClock clock_;
    StandardRandom random_;
    Platform platform_;

    enum class DialogState { NONE, REQUESTED, SHOWN, ANSWERED };
    void answer_locked(bool yes);

    std::mutex mutex_;
    std::condition_variable answered_;
    DialogState state_ = DialogState::NONE;
    DialogRequest request_{};
    bool answer_ = false;
    bool abandoned_ = false;
};

}  // namespace signsim::window
