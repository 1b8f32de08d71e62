// The working state of one call of the service display, kept from the call
// until its return, across every new route entry made with "j". Numbers are
// single precision like every working value of the console; indexes and counts
// hold whole numbers and are rounded where they index a table.
#pragma once

#include <array>
#include <string>

#include "sign/model.h"

namespace signsim {

// The copies of the matched programme entry's fields after its two route
// numbers (the route files and destination lines), indexed as the entry's
// fields are.
struct EntryFields {
    static constexpr int FIRST = PROGRAMME_SIGN_NUMBER + 1;
    static constexpr int LAST = PROGRAMME_FIELDS - 1;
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

}  // namespace signsim
