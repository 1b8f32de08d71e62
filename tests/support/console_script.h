// Scripted runs of the operator console on the headless host: keys go in
// (fed one per empty poll), programme entries and route files are the data,
// and then the test reads what the operator sees: the text screen, what the
// signs read, when they sweep in, and the dialogs. A run that would wait for a
// key forever ends with WAITING.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/service_state.h"
#include "support/fixture.h"

namespace signsim::testing {

// Key notation: every character is one key; <Up>, <Down>, <Enter>, <BS> and
// <F1> name the cursor keys, Enter, Backspace and the first function key.
std::vector<std::string> keys(std::string_view notation);

enum class RunEnd { RETURNED, WAITING, STOPPED, PROCESS_ENDED };

// Thrown by an observer to stop a run that would otherwise go on by itself.
struct StopRun {};

// What the operator sees once a pass of the service display has drawn its
// signs and printed its menu.
struct ServicePass {
    std::string stop_name;                 // text row 10
    std::string interior;                  // what the interior sign reads
    std::string route_number;              // what the exterior route-number field reads
    std::vector<std::string> destination;  // the lines the exterior destination area reads
    std::pair<int, int> destination_rows;  // its first and last row with a glyph (-1 when none)
    bool exterior_swept;                   // the exterior sign swept in again in this pass
    bool page_shows_pictures;              // both signs on the page show what they read
};

// A system with the console's screen set up and signs that read back as text:
// the fixture fonts of code_every_glyph, every glyph one column wide, three
// destination modules, dots lit in LIT and dark in UNLIT, and a page time
// long enough that pages turn by key unless a test sets it.
class ConsoleRig : public SystemOnFolder {
public:
    static constexpr std::int16_t LIT = 14;
    static constexpr std::int16_t UNLIT = 8;

    ConsoleRig();

    // Programme entries from slot 0, fields 0..7 each (missing fields empty);
    // programme_entry_count becomes their number.
    void programme(const std::vector<std::vector<std::string>>& entries);
    // "jarat/<name>.lpx": one record of ten texts per stop, from the texts given.
    void route_file(const std::string& name, const std::vector<std::vector<std::string>>& stops) const;

    // Scripts the keys, then runs `body` until it returns or stops.
    RunEnd run(std::string_view key_notation, const std::function<void()>& body);
    // The service display as the main menu's "j" enters it, on the keys; every
    // pass is added to `passes`, and the run stops after `pass_limit` of them.
    // A further call goes on with the same working state, as the one call does
    // after "j" (the route entry again).
    RunEnd service(std::string_view key_notation, std::size_t pass_limit = 1000);
    std::vector<ServicePass> passes;
    std::vector<std::string> interior_readings() const;
    std::vector<std::string> stop_names() const;

    // Row `row` (1-based) from `column` on, trailing blanks removed.
    std::string row(int row, int column = 1) const;
    int cursor_row() { return p.text().row(); }
    int cursor_column() { return p.text().column(); }
    std::vector<int> errors() const { return h.error_numbers(); }
    // The code that the process ended with, when a run ended it.
    int exit_code = -1;

    // What the signs read now, from their pictures.
    std::string interior_reading() const;
    std::string route_number_reading() const;
    std::vector<std::string> destination_reading() const;
    // Whether every dot of both signs on the page is lit where its picture
    // has something and dark elsewhere; and whether every dot is dark.
    bool page_shows_pictures() const;
    bool page_shows_blank_signs() const;

private:
    ServicePass seen_now(std::uint64_t pause_passes_before) const;
    int last_destination_column() const;
    std::pair<int, int> destination_rows() const;
    bool page_shows(bool pictures) const;

    ServiceDisplayState state_;
};

}  // namespace signsim::testing
