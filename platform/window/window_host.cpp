#include "platform/window/window_host.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace signsim::window {

WindowHost::WindowHost(std::filesystem::path root)
    : platform_(clock_, random_, *this, *this, std::move(root)) {}

bool WindowHost::show_dialog(DialogKind kind, const std::string& caption, const std::string& text) {
    std::unique_lock lock(mutex_);
    if (abandoned_) return true;
    request_ = {kind, caption, text};
    state_ = DialogState::REQUESTED;
    answered_.wait(lock, [this] { return state_ == DialogState::ANSWERED || abandoned_; });
    // An answer given before the window went keeps what it said; a dialog
    // left unanswered returns Yes, and the end request decides what follows.
    const bool yes = state_ == DialogState::ANSWERED ? answer_ : true;
    state_ = DialogState::NONE;
    return yes;
}

std::optional<DialogRequest> WindowHost::take_dialog_request() {
    std::lock_guard lock(mutex_);
    if (state_ != DialogState::REQUESTED || abandoned_) return std::nullopt;
    state_ = DialogState::SHOWN;
    return request_;
}

bool WindowHost::dialog_shown() {
    std::lock_guard lock(mutex_);
    return state_ == DialogState::SHOWN && !abandoned_;
}

void WindowHost::answer_locked(bool yes) {
    answer_ = yes;
    state_ = DialogState::ANSWERED;
    answered_.notify_all();
}

void WindowHost::answer_dialog(bool yes) {
    std::lock_guard lock(mutex_);
    if (state_ == DialogState::SHOWN) answer_locked(yes);
}

void WindowHost::close_dialog() {
    std::lock_guard lock(mutex_);
    if (state_ == DialogState::SHOWN) answer_locked(request_.kind == DialogKind::OK);
}

bool WindowHost::key_to_dialog(const std::function<std::optional<bool>(DialogKind)>& answer) {
    std::lock_guard lock(mutex_);
    if (state_ != DialogState::SHOWN || abandoned_) return false;
    if (const std::optional<bool> yes = answer(request_.kind)) answer_locked(*yes);
    return true;
}

void WindowHost::post_dialog(DialogRequest request) {
    std::lock_guard lock(mutex_);
    request_ = std::move(request);
    state_ = DialogState::REQUESTED;
}

bool WindowHost::posted_dialog_over() {
    std::lock_guard lock(mutex_);
    return state_ == DialogState::ANSWERED || abandoned_;
}

void WindowHost::abandon_dialogs() {
    {
        std::lock_guard lock(mutex_);
        abandoned_ = true;
    }
    answered_.notify_all();
}

void WindowHost::exit_process(int code) {
    // The files are closed; nothing else holds data worth saving, and the
    // window thread may be anywhere, so no static destructors run.
    std::fflush(nullptr);
    std::_Exit(code);
}

void WindowHost::poll_yield() { std::this_thread::yield(); }

// An idle program (it polls without drawing) rests at its empty poll until a
// key comes, an end or suspension is asked for, or IDLE_REST has passed.
void WindowHost::idle_rest() { platform_.keys().wait_for_key(IDLE_REST); }

}  // namespace signsim::window
