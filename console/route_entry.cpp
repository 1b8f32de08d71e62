// Route entry and service choice: the operator types a route number or browses
// the programme with the arrow keys, the number is looked up in the programme,
// and then either a destination is chosen and both route files are read, or
// the service display goes on in free mode with the number alone.
#include "console/route_entry.h"

#include <string>

#include "console/screen_lines.h"
#include "platform/cp437.h"
#include "platform/keys.h"
#include "sign/alphabet.h"
#include "sign/numeric.h"
#include "sign/route_number.h"
#include "sign/system.h"

namespace signsim {

namespace {

constexpr int ENTRY_LINE_WIDTH = 44;
constexpr int EXPRESS_MARK_COLUMN = 26;
constexpr int ROUTE_NUMBER_COLUMN = 27;
constexpr int NUMBER_TRAILING_BLANKS = 10;
constexpr int BACKSPACE_BLANKS = 25;
constexpr int CHOICE_TRAILING_BLANKS = 24;
constexpr int CHOICE_BLANK_LINE_WIDTH = 55;
constexpr int CHOICE_BLANK_LINES = 8;
constexpr int LAST_STOP_INDEX = MAX_ROUTE_STOPS - 1;

// What the operator screen prints for a programme or route text.
std::string screen_form(System& sys, const std::string& text) {
    return translate_to_screen_alphabet(sys, translate_to_sign_alphabet(sys, text));
}
// What the sign renderers get for a programme or route text.
std::string sign_form(System& sys, const std::string& text) { return translate_to_sign_alphabet(sys, text); }

bool begins_with_star(const std::string& text) { return !text.empty() && text.front() == '*'; }

// The number without its express mark.
std::string without_mark(const ServiceDisplayState& st) {
    const auto skip = static_cast<std::size_t>(round_half_even(st.express_flag));
    return skip >= st.route_number.size() ? std::string() : st.route_number.substr(skip);
}

void print_entry_screen(Platform& p) {
    print_screen_lines(p,
                       {cp437("Kérem a viszonylatszámot:"), "", cp437("felfelé nyíl: következö beprogramozott járat"),
                        cp437("lefelé nyíl: elözö beprogramozott járat"), cp437("*: gyorsjárat"), "", "", "", "", ""},
                       ENTRY_LINE_WIDTH);
}

// Shows programme slot `entry_index` as the number being entered.
void show_current_entry(System& sys, ServiceDisplayState& st) {
    Platform& p = sys.platform;
    st.route_number = screen_form(sys, sys.model.programme_entries.get(p, st.entry_index, PROGRAMME_TYPED_NUMBER));
    st.letter_count = 0;
    p.locate_cursor(1, EXPRESS_MARK_COLUMN);
    if (begins_with_star(st.route_number)) {
        st.express_flag = 1;
        p.print_string("*", false);
    } else {
        st.express_flag = 0;
        p.print_string(" ", false);
    }
    // Every character after the mark that is not a digit counts as a letter.
    for (double pos = st.express_flag + 1; pos <= static_cast<double>(st.route_number.size()); ++pos) {
        p.checkpoint();
        const auto c = static_cast<unsigned char>(st.route_number[static_cast<std::size_t>(pos) - 1]);
        if (c < '0' || c > '9') st.letter_count = st.letter_count + 1;
    }
    p.locate_cursor(1, ROUTE_NUMBER_COLUMN);
    p.print_string(without_mark(st), false);
    p.print_string(std::string(NUMBER_TRAILING_BLANKS, ' '), true);
    p.locate_cursor(1, ROUTE_NUMBER_COLUMN + static_cast<double>(st.route_number.size()) - st.express_flag);
}

bool room_for_character(const ServiceDisplayState& st) {
    return static_cast<double>(st.route_number.size()) < st.express_flag + MAX_ROUTE_CHARS &&
           st.letter_count < MAX_ROUTE_LETTERS;
}

void toggle_express_mark(Platform& p, ServiceDisplayState& st) {
    p.locate_cursor(1, EXPRESS_MARK_COLUMN);
    if (!begins_with_star(st.route_number)) {
        p.print_string("*", false);
        st.route_number = "*" + st.route_number;
        st.express_flag = 1;
        p.locate_cursor(1, EXPRESS_MARK_COLUMN + static_cast<double>(st.route_number.size()));
    } else {
        p.print_string(" ", false);
        st.route_number.erase(0, 1);
        st.express_flag = 0;
        p.locate_cursor(1, ROUTE_NUMBER_COLUMN + static_cast<double>(st.route_number.size()));
    }
}

void remove_last_character(Platform& p, ServiceDisplayState& st) {
    if (st.route_number.empty()) return;
    // Only a removed character above code 64 counts as a letter going away.
    if (static_cast<unsigned char>(st.route_number.back()) > 64) st.letter_count = st.letter_count - 1;
    const bool mark_alone = st.route_number == "*";
    st.route_number.pop_back();
    if (mark_alone) {
        st.express_flag = 0;
        p.locate_cursor(1, EXPRESS_MARK_COLUMN);
        p.print_string(" ", false);
    }
    p.locate_cursor(1, ROUTE_NUMBER_COLUMN);
    p.print_string(std::string(BACKSPACE_BLANKS, ' '), false);
    p.locate_cursor(1, ROUTE_NUMBER_COLUMN);
    p.print_string(without_mark(st), false);
}

void append_character(Platform& p, ServiceDisplayState& st, char c) {
    const std::string text(1, c);
    p.print_string(text, false);
    st.route_number += text;
}

enum class EntryEnd { ENTER, BROWSE };

// Handles keys until Enter, Up or Down.
EntryEnd edit_route_number(System& sys, ServiceDisplayState& st) {
    Platform& p = sys.platform;
    for (;;) {
        st.choice_key = p.poll_key();
        const std::string& key = st.choice_key;
        if (key.empty()) continue;
        if (key == KEY_ENTER) return EntryEnd::ENTER;
        if (key == KEY_UP) {
            if (st.entry_index < static_cast<double>(sys.model.programme_entry_count) - 1)
                st.entry_index = st.entry_index + 1;
            return EntryEnd::BROWSE;
        }
        if (key == KEY_DOWN) {
            if (st.entry_index > 0) st.entry_index = st.entry_index - 1;
            return EntryEnd::BROWSE;
        }
        if (key == KEY_BACKSPACE) {
            remove_last_character(p, st);
            continue;
        }
        if (key.size() != 1) continue;
        const char c = key[0];
        if (c == '*') {
            toggle_express_mark(p, st);
        } else if (c >= '0' && c <= '9') {
            if (room_for_character(st)) append_character(p, st, c);
        } else if (c >= 'A' && c <= 'Z') {
            if (room_for_character(st)) {
                st.letter_count = st.letter_count + 1;
                append_character(p, st, c);
            }
        } else if (c >= 'a' && c <= 'z') {
            if (room_for_character(st)) {
                st.letter_count = st.letter_count + 1;
                append_character(p, st, static_cast<char>(c - ('a' - 'A')));
            }
        }
    }
}

// Looks the number up in every programme slot. The first match that names a
// route file for direction index 0 ends the search; a match without one takes
// its texts all the same and the search goes on with its sign number.
bool search_programme(System& sys, ServiceDisplayState& st) {
    Platform& p = sys.platform;
    const TextTable2& programme = sys.model.programme_entries;
    const int first_route_file = PROGRAMME_DIRECTION_FIELDS[0].route_file;
    st.entry_fields.clear();
    for (int slot = 0; slot < MAX_PROGRAMME_ENTRIES; ++slot) {
        if (st.route_number == screen_form(sys, programme.get(p, slot, PROGRAMME_TYPED_NUMBER))) {
            st.route_number = sign_form(sys, programme.get(p, slot, PROGRAMME_SIGN_NUMBER));
            for (int k = EntryFields::FIRST; k <= EntryFields::LAST; ++k)
                st.entry_fields[k] = programme.get(p, slot, k);
            st.entry_index = static_cast<float>(slot);
        }
        if (!st.entry_fields[first_route_file].empty()) break;
    }
    return !st.entry_fields[first_route_file].empty();
}

void choose_destination(System& sys, ServiceDisplayState& st) {
    Platform& p = sys.platform;
    const auto& [direction_1, direction_2] = PROGRAMME_DIRECTION_FIELDS;
    const std::string blanks(CHOICE_TRAILING_BLANKS, ' ');
    p.locate_cursor(1, 1);
    p.print_string("1: ", false);
    p.print_string(screen_form(sys, st.entry_fields[direction_1.destination_line_1]), false);
    p.print_string(blanks, true);
    p.print_string("2: ", false);
    p.print_string(screen_form(sys, st.entry_fields[direction_2.destination_line_1]), false);
    p.print_string(blanks, true);
    for (int i = 0; i < CHOICE_BLANK_LINES; ++i) p.print_string(std::string(CHOICE_BLANK_LINE_WIDTH, ' '), true);

    for (;;) {
        st.choice_key = p.poll_key();
        if (st.choice_key == "1") {
            st.destination_line_1 = sign_form(sys, st.entry_fields[direction_1.destination_line_1]);
            st.destination_line_2 = sign_form(sys, st.entry_fields[direction_1.destination_line_2]);
            return;
        }
        if (st.choice_key == "2") {
            st.destination_line_1 = sign_form(sys, st.entry_fields[direction_2.destination_line_1]);
            st.destination_line_2 = sign_form(sys, st.entry_fields[direction_2.destination_line_2]);
            return;
        }
    }
}

}  // namespace

void read_route_file(System& sys, ServiceDisplayState& st, int direction, const std::string& name) {
    Platform& p = sys.platform;
    FieldReader& r = sys.reader;
    TextTable3& stops = sys.model.route_stop_texts;
    r.file_open("jarat\\" + name + ".lpx");
    float stop = 0;
    do {
        // Each text is a read step of its own; a text that fails to read keeps
        // (error 52) or loses (end of file) what it held.
        for (int k = 0; k < STOP_TEXT_FIELDS; ++k) {
            std::string text = stops.get(p, direction, stop, k);
            r.file_input_string(text);
            stops.set(p, text, direction, stop, k);
        }
        stop = stop + 1;
    } while (!(r.file_eof() || stop > LAST_STOP_INDEX));
    r.file_close();
    st.stop_count[static_cast<std::size_t>(direction)] = stop;
}

void run_route_entry(System& sys, ServiceDisplayState& st) {
    print_entry_screen(sys.platform);
    do {
        show_current_entry(sys, st);
    } while (edit_route_number(sys, st) == EntryEnd::BROWSE);

    if (search_programme(sys, st)) {
        st.free_mode = 0;
        choose_destination(sys, st);
        read_route_file(sys, st, 0, st.entry_fields[PROGRAMME_DIRECTION_FIELDS[0].route_file]);
        read_route_file(sys, st, 1, st.entry_fields[PROGRAMME_DIRECTION_FIELDS[1].route_file]);
    } else {
        st.free_mode = 1;
        st.stop_index = 0;
        st.page = 0;
    }
}

}  // namespace signsim
