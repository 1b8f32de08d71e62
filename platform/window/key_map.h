// What a key press on one of the simulator's windows means: the key texts
// that the logic polls (one code-page-437 character as typed, or byte 0
// followed by the PC scan code of a cursor or function key), and the keys
// that the window acts on itself.
#pragma once

#include <string>
#include <string_view>

namespace signsim::window {

// A typed character as X gives it (ASCII or Latin-1). "" when the character
// has no code-page-437 byte.
std::string key_text_for_character(unsigned char character);
// A key that types no character, by its X keysym (the cursor keys also on the
// keypad). "" for keys the logic never sees (modifiers among them).
std::string key_text_for_keysym(unsigned long keysym);

struct KeyMeaning {
    enum class Kind {
        NONE,   // a key the program never sees (a modifier, a character without a code-page-437 byte)
        BREAK,  // Ctrl+Break: the end, at once
        PAUSE,  // Pause: suspend the program
        CLOSE,  // Alt+F4 on the main window: as closing it
        KEY,    // a key for the program: `text` for the key queue, `character` for a dialog's answer
    };
    Kind kind = Kind::NONE;
    std::string text;
    unsigned char character = 0;  // the typed character, 0 for a cursor or function key
    bool operator==(const KeyMeaning&) const = default;
};

// Ctrl+Break arrives as the Break keysym or as Pause with Control held,
// depending on the keyboard map; Pause alone suspends. `keysym` is the one
// the modifiers select, `plain_keysym` the key's own; `characters` what the
// key types (as XLookupString gives it).
KeyMeaning key_meaning(unsigned long keysym, unsigned long plain_keysym, unsigned int modifier_state,
                       std::string_view characters, bool on_main_window);

}  // namespace signsim::window
