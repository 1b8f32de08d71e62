#include "platform/window/key_map.h"

#include <GL/freeglut.h>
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

std::string key_text_for_special(int glut_key) {
    switch (glut_key) {
        case GLUT_KEY_F1: return extended_key(scan::F1);
        case GLUT_KEY_F2: return extended_key(scan::F2);
        case GLUT_KEY_F3: return extended_key(scan::F3);
        case GLUT_KEY_F4: return extended_key(scan::F4);
        case GLUT_KEY_F5: return extended_key(scan::F5);
        case GLUT_KEY_F6: return extended_key(scan::F6);
        case GLUT_KEY_F7: return extended_key(scan::F7);
        case GLUT_KEY_F8: return extended_key(scan::F8);
        case GLUT_KEY_F9: return extended_key(scan::F9);
        case GLUT_KEY_F10: return extended_key(scan::F10);
        case GLUT_KEY_F11: return extended_key(scan::F11);
        case GLUT_KEY_F12: return extended_key(scan::F12);
        case GLUT_KEY_LEFT: return extended_key(scan::LEFT);
        case GLUT_KEY_UP: return extended_key(scan::UP);
        case GLUT_KEY_RIGHT: return extended_key(scan::RIGHT);
        case GLUT_KEY_DOWN: return extended_key(scan::DOWN);
        case GLUT_KEY_PAGE_UP: return extended_key(scan::PAGE_UP);
        case GLUT_KEY_PAGE_DOWN: return extended_key(scan::PAGE_DOWN);
        case GLUT_KEY_HOME: return extended_key(scan::HOME);
        case GLUT_KEY_END: return extended_key(scan::END);
        case GLUT_KEY_INSERT: return extended_key(scan::INSERT);
        case GLUT_KEY_DELETE: return extended_key(scan::DELETE);
        default: return "";
    }
}

std::string key_text_for_keysym(unsigned long keysym) {
    switch (keysym) {
        case XK_F1: return key_text_for_special(GLUT_KEY_F1);
        case XK_F2: return key_text_for_special(GLUT_KEY_F2);
        case XK_F3: return key_text_for_special(GLUT_KEY_F3);
        case XK_F4: return key_text_for_special(GLUT_KEY_F4);
        case XK_F5: return key_text_for_special(GLUT_KEY_F5);
        case XK_F6: return key_text_for_special(GLUT_KEY_F6);
        case XK_F7: return key_text_for_special(GLUT_KEY_F7);
        case XK_F8: return key_text_for_special(GLUT_KEY_F8);
        case XK_F9: return key_text_for_special(GLUT_KEY_F9);
        case XK_F10: return key_text_for_special(GLUT_KEY_F10);
        case XK_F11: return key_text_for_special(GLUT_KEY_F11);
        case XK_F12: return key_text_for_special(GLUT_KEY_F12);
        case XK_Left: case XK_KP_Left: return key_text_for_special(GLUT_KEY_LEFT);
        case XK_Up: case XK_KP_Up: return key_text_for_special(GLUT_KEY_UP);
        case XK_Right: case XK_KP_Right: return key_text_for_special(GLUT_KEY_RIGHT);
        case XK_Down: case XK_KP_Down: return key_text_for_special(GLUT_KEY_DOWN);
        case XK_Prior: case XK_KP_Prior: return key_text_for_special(GLUT_KEY_PAGE_UP);
        case XK_Next: case XK_KP_Next: return key_text_for_special(GLUT_KEY_PAGE_DOWN);
        case XK_Home: case XK_KP_Home: return key_text_for_special(GLUT_KEY_HOME);
        case XK_End: case XK_KP_End: return key_text_for_special(GLUT_KEY_END);
        case XK_Insert: case XK_KP_Insert: return key_text_for_special(GLUT_KEY_INSERT);
        case XK_Delete: case XK_KP_Delete: return key_text_for_special(GLUT_KEY_DELETE);
        default: return "";
    }
}

}  // namespace signsim::window
