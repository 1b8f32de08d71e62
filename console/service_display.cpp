// The service display: route entry and service choice alternate with the
// service loop, which shows the chosen service on both signs page by page and
// lets the operator step through the stops, switch the destination, run the
// tests, ask for another route number or wipe the signs and leave.
#include "console/service_display.h"

#include <string>

#include "console/route_entry.h"
#include "console/screen_lines.h"
#include "console/test_runner.h"
#include "platform/cp437.h"
#include "platform/keys.h"
#include "sign/alphabet.h"
#include "sign/destination.h"
#include "sign/drawing.h"
#include "sign/interior_text.h"
#include "sign/numeric.h"
#include "sign/route_number.h"
#include "sign/system.h"

namespace signsim {

namespace {

constexpr int STOP_NAME_ROW = 10;
constexpr int STOP_NAME_BLANKS = 62;
constexpr int MENU_LINE_WIDTH = 52;
constexpr float LAST_PAGE = 10;

bool in_free_mode(const ServiceDisplayState& st) { return st.free_mode != 0; }

void print_service_menu(Platform& p) {
    print_screen_lines(p,
                       {cp437("0: törlés"), cp437("1: HW-teszt 1"), cp437("2: HW-teszt 2"), cp437("3: kép-teszt"),
                        cp437("c: célállomás váltása"), cp437("j: másik járat kiírása"),
                        cp437("felfelé nyíl: megálló léptetése"), cp437("lefelé nyíl: megálló visszaléptetése")},
                       MENU_LINE_WIDTH);
}

void print_stop_name(System& sys, const ServiceDisplayState& st) {
    Platform& p = sys.platform;
    p.locate_cursor(STOP_NAME_ROW, 1);
    p.print_string(std::string(STOP_NAME_BLANKS, ' '), true);
    p.locate_cursor(STOP_NAME_ROW, 1);
    const std::string& name = sys.model.route_stop_texts.get(p, st.direction, st.stop_index, 0);
    p.print_string(translate_to_screen_alphabet(sys, translate_to_sign_alphabet(sys, name)), true);
}

void run_test_from_menu(System& sys, ServiceDisplayState& st, const std::string& list_name) {
    run_test_sequence(sys, list_name);
    st.page = 0;
    st.exterior_drawn = 0;
}

// Switches to the other destination of the service; nothing in free mode.
void change_destination(System& sys, ServiceDisplayState& st) {
    std::size_t other = 0;  // the other direction's index
    if (st.choice_key == "1") {
        other = 1;
        st.choice_key = "2";
    } else if (st.choice_key == "2") {
        other = 0;
        st.choice_key = "1";
    } else {
        return;
    }
    const ProgrammeDirectionFields& fields = PROGRAMME_DIRECTION_FIELDS[other];
    st.destination_line_1 = translate_to_sign_alphabet(sys, st.entry_fields[fields.destination_line_1]);
    st.destination_line_2 = translate_to_sign_alphabet(sys, st.entry_fields[fields.destination_line_2]);
    st.stop_index = 0;
    st.page = 0;
    st.exterior_drawn = 0;
}

float stop_count_of_direction(const ServiceDisplayState& st) {
    return st.direction == 0 ? st.stop_count[0] : st.stop_count[1];
}

// Applies one key of the page wait; true when the key ends the wait.
bool apply_service_key(System& sys, ServiceDisplayState& st) {
    const std::string& key = st.service_key;
    if (key == "0") {
        draw_blank_signs(sys);
        return true;
    }
    if (const TestKind* test = test_started_by(key)) {
        run_test_from_menu(sys, st, test->exterior_list);
        return true;
    }
    if (key == "c") {
        change_destination(sys, st);
        return true;
    }
    if (key == "j") return true;
    if (key == KEY_UP) {
        if (st.stop_index < static_cast<double>(stop_count_of_direction(st)) - 1) st.stop_index = st.stop_index + 1;
        st.page = 0;
        return true;
    }
    if (key == KEY_DOWN) {
        if (st.stop_index > 0) st.stop_index = st.stop_index - 1;
        st.page = 0;
        return true;
    }
    return false;
}

// Waits for a key of the menu or for the end of the page time. The time of day
// falls back to 0 at midnight; a reading below the page's start therefore
// means the day has turned, and the wait ends then rather than a day later.
void wait_for_page_end(System& sys, ServiceDisplayState& st) {
    Platform& p = sys.platform;
    for (;;) {
        st.service_key = p.poll_key();
        const bool by_key = apply_service_key(sys, st);
        p.locate_cursor(1, 1);
        if (by_key) return;
        const float now = p.timer_seconds();
        if (now > static_cast<double>(st.page_start) + sys.model.page_seconds) return;
        if (now < st.page_start) return;
    }
}

// The next page: the stop's texts up to the first empty one, then page 0.
void advance_page(System& sys, ServiceDisplayState& st) {
    const bool text_follows =
        st.page < LAST_PAGE &&
        !sys.model.route_stop_texts.get(sys.platform, st.direction, st.stop_index, st.page).empty();
    st.page = text_follows ? st.page + 1 : 0;
}

}  // namespace

bool run_service_loop(System& sys, ServiceDisplayState& st, const ServicePassObserver& observer) {
    Platform& p = sys.platform;
    st.exterior_drawn = 0;
    for (;;) {
        if (st.choice_key == "1") st.direction = 0;
        if (st.choice_key == "2") st.direction = 1;

        if (!in_free_mode(st)) print_stop_name(sys, st);

        st.sign_route_number = st.route_number;
        if (st.page == 0) render_route_number(sys, st.sign_route_number);
        if (!in_free_mode(st) && st.page != 0) {
            const float text_index = st.page - 1;
            render_interior_text(sys, st.direction, st.stop_index, text_index);
        }
        if (!in_free_mode(st)) render_exterior_destination(sys, st.destination_line_1, st.destination_line_2);
        if (st.exterior_drawn == 0) draw_exterior_sign(sys);

        st.page_start = p.timer_seconds();
        st.exterior_drawn = 1;
        draw_interior_sign(sys);

        print_service_menu(p);
        if (observer) observer();

        wait_for_page_end(sys, st);
        advance_page(sys, st);

        if (st.service_key == "0" || st.service_key == "j") {
            st.stop_index = 0;
            st.page = 0;
            return st.service_key == "j";
        }
    }
}

void run_service_display(System& sys, ServiceDisplayState& state, const ServicePassObserver& observer) {
    do {
        run_route_entry(sys, state);
    } while (run_service_loop(sys, state, observer));
}

void run_service_display(System& sys) {
    ServiceDisplayState state;
    run_service_display(sys, state);
}

}  // namespace signsim
