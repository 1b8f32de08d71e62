// Turns the window's key events into the key texts that the logic polls: one
// code-page-437 character as typed, or byte 0 followed by the PC scan code of
// a cursor or function key.
#pragma once

#include <string>

namespace signsim::window {

// A character key as the window reports it (ASCII or Latin-1). "" when the
// character has no code-page-437 byte.
std::string key_text_for_character(unsigned char character);
// A special key (GLUT_KEY_...). "" for keys the logic never sees (modifiers).
std::string key_text_for_special(int glut_key);
// A key that types no character, by its X keysym (the cursor keys also on the
// keypad, as freeglut reports them). "" for keys the logic never sees.
std::string key_text_for_keysym(unsigned long keysym);

}  // namespace signsim::window
