#include "platform/window/key_map.h"

#include <X11/X.h>
#include <X11/keysym.h>

#include "platform/cp437.h"
#include "platform/keys.h"

namespace signsim::window {

std::string key_text_for_character(unsigned char character) {
    // The Delete key arrives as the ASCII DEL character; the logic knows it by
    // its scan code like the other editing keys.
    if (character == 127) return extended_key(scan::DELETE);
    if (character < 128) return std::string(1, static_cast<char>(character));
    if (character < 0xA0) return "";
    // Latin-1 equals the first 256 code points: spell it in UTF-8 and look it up.
    const std::string utf8{static_cast<char>(0xC0 | (character >> 6)), static_cast<char>(0x80 | (character & 0x3F))};
    const std::string byte = cp437(utf8);
    if (byte.size() != 1 || byte == "?") return "";
    return byte;
}

std::string key_text_for_keysym(unsigned long keysym) {
    switch (keysym) {
        case XK_F1: return extended_key(scan::F1);
        case XK_F2: return extended_key(scan::F2);
        case XK_F3: return extended_key(scan::F3);
        case XK_F4: return extended_key(scan::F4);
        case XK_F5: return extended_key(scan::F5);
        case XK_F6: return extended_key(scan::F6);
        case XK_F7: return extended_key(scan::F7);
        case XK_F8: return extended_key(scan::F8);
        case XK_F9: return extended_key(scan::F9);
        case XK_F10: return extended_key(scan::F10);
        case XK_F11: return extended_key(scan::F11);
        case XK_F12: return extended_key(scan::F12);
        case XK_Left: case XK_KP_Left: return extended_key(scan::LEFT);
        case XK_Up: case XK_KP_Up: return extended_key(scan::UP);
        case XK_Right: case XK_KP_Right: return extended_key(scan::RIGHT);
        case XK_Down: case XK_KP_Down: return extended_key(scan::DOWN);
        case XK_Prior: case XK_KP_Prior: return extended_key(scan::PAGE_UP);
        case XK_Next: case XK_KP_Next: return extended_key(scan::PAGE_DOWN);
        case XK_Home: case XK_KP_Home: return extended_key(scan::HOME);
        case XK_End: case XK_KP_End: return extended_key(scan::END);
        case XK_Insert: case XK_KP_Insert: return extended_key(scan::INSERT);
        case XK_Delete: case XK_KP_Delete: return extended_key(scan::DELETE);
        default: return "";
    }
}

KeyMeaning key_meaning(unsigned long keysym, unsigned long plain_keysym, unsigned int modifier_state,
                       std::string_view characters, bool on_main_window) {
    using Kind = KeyMeaning::Kind;
    const bool control = (modifier_state & ControlMask) != 0;
    // The keysym the modifiers select first (Ctrl turns Pause into Break on
    // a PC keyboard map), then the key's own.
    for (const unsigned long k : {keysym, plain_keysym}) {
        if (k == XK_Break && control) return {Kind::BREAK, "", 0};
        if (k == XK_Pause) return {control ? Kind::BREAK : Kind::PAUSE, "", 0};
    }
    if (on_main_window && plain_keysym == XK_F4 && (modifier_state & Mod1Mask) != 0) return {Kind::CLOSE, "", 0};
    // A key that types characters counts by its first one, any other by its
    // keysym.
    if (!characters.empty()) {
        const auto character = static_cast<unsigned char>(characters.front());
        std::string text = key_text_for_character(character);
        if (text.empty()) return {};
        return {Kind::KEY, std::move(text), character};
    }
    std::string text = key_text_for_keysym(keysym);
    if (text.empty()) return {};
    return {Kind::KEY, std::move(text), 0};
}

}  // namespace signsim::window
