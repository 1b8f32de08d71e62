#include "platform/window/key_map.h"

#include <GL/freeglut.h>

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

}  // namespace signsim::window
