// The working state of one call of the service display, kept from the call
// until its return, across every new route entry made with "j". Numbers are
// single precision like every working value of the console; indexes and counts
// hold whole numbers and are rounded where they index a table.
#pragma once

#include <array>
#include <functional>
#include <string>

namespace signsim {

struct System;

// The copies of fields 2 to 7 of the matched programme entry, indexed as the
// entry's fields are (2 to 7).
struct EntryFields {
    static constexpr int FIRST = 2;
    static constexpr int LAST = 7;
    std::array<std::string, LAST - FIRST + 1> texts;

    std::string& operator[](int field) { return texts[static_cast<std::size_t>(field - FIRST)]; }
    const std::string& operator[](int field) const { return texts[static_cast<std::size_t>(field - FIRST)]; }
    void clear() {
        for (auto& t : texts) t.clear();
    }
};

struct ServiceDisplayState {
    // Route entry and service choice.
    std::string route_number;
    float entry_index = 0;
    float express_flag = 0;
    float letter_count = 0;
    std::string choice_key;
    EntryFields entry_fields;
    float free_mode = 0;
    std::string destination_line_1;
    std::string destination_line_2;
    std::array<float, 2> stop_count{};

    // Service loop.
    float direction = 0;
    float stop_index = 0;
    float page = 0;
    float exterior_drawn = 0;
    float page_start = 0;
    std::string service_key;
    std::string sign_route_number;
};

// Called once per pass of the service loop, after both signs are drawn and the
// menu is printed, just before the page wait (for tests and tools), with
// whether this pass drew the exterior sign.
using ServicePassObserver = std::function<void(const ServiceDisplayState&, bool exterior_drawn_now)>;

// Route entry and service choice: the entry screen, editing and browsing, the
// programme search and then either the destination choice with the reading of
// both route files, or free mode.
void run_route_entry(System& sys, ServiceDisplayState& state);

// Reads the stops of direction index `direction` from "jarat\<name>.lpx" into
// route_stop_texts and sets the direction's stop count.
void read_route_file(System& sys, ServiceDisplayState& state, int direction, const std::string& name);

// The service loop over one chosen service (or free mode). Returns true when
// the operator asked for another route number ("j"), false after "0".
bool run_service_loop(System& sys, ServiceDisplayState& state, const ServicePassObserver& observer = {});

// The whole service display on a state that the caller owns.
void run_service_display(System& sys, ServiceDisplayState& state, const ServicePassObserver& observer = {});

}  // namespace signsim
