#include "platform/window/inputs.h"

#include <utility>

namespace signsim::window {

void InputDesk::dialog_opened(unsigned long window, DialogLayout layout) {
    dialog_window_ = window;
    dialog_layout_ = std::move(layout);
}

void InputDesk::dialog_window_going() { dialog_window_ = 0; }

bool InputDesk::decide(const Input& input) {
    if (ended_) return true;
    const bool on_dialog = dialog_window_ != 0 && input.window == dialog_window_;
    switch (input.kind) {
        case Input::Kind::KEY: return decide_key(input.key);
        case Input::Kind::CLICK:
            // Like a key, the first click after Pause resumes and is taken by that.
            if (host_.platform().resume()) return false;
            if (on_dialog)
                if (const auto answer = answer_for_click(dialog_layout_, input.x, input.y)) host_.answer_dialog(*answer);
            return false;
        // A dialog closed or destroyed from outside counts as closed (a
        // Yes/No dialog says No); the main window's going ends the process.
        case Input::Kind::CLOSE:
        case Input::Kind::GONE:
            if (input.window == main_window_) return end();
            if (on_dialog) host_.close_dialog();
            return false;
    }
    return false;
}

// The key after Pause is taken by the resumption, also with a dialog open;
// otherwise, while a dialog is shown, keys answer it (it is modal, whichever
// window has the focus) and never reach the key queue.
bool InputDesk::decide_key(const KeyMeaning& key) {
    switch (key.kind) {
        case KeyMeaning::Kind::BREAK:
        case KeyMeaning::Kind::CLOSE: return end();
        case KeyMeaning::Kind::PAUSE: host_.platform().request_suspend(); return false;
        case KeyMeaning::Kind::KEY: {
            Platform& platform = host_.platform();
            if (platform.resume()) return false;
            const unsigned char character = key.character;
            if (host_.key_to_dialog([character](DialogKind kind) { return answer_for_key(kind, character); }))
                return false;
            platform.keys().push(key.text);
            return false;
        }
        case KeyMeaning::Kind::NONE: return false;
    }
    return false;
}

// The logic ends the process at its next step, also from a dialog (which
// then returns at once) or a suspension.
bool InputDesk::end() {
    ended_ = true;
    host_.platform().request_end();
    host_.abandon_dialogs();
    return true;
}

}  // namespace signsim::window
