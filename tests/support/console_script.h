// Scripted runs of the operator console on the headless host: keys go in
// (fed one per empty poll), then the test reads the text screen, the state and
// the model. A run that would wait for a key forever ends with WAITING.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tests/host/headless.h"
#include "sign/model.h"
#include "sign/system.h"
#include "support/fixture.h"

namespace signsim::testing {

// Key notation: every character is one key; <Up>, <Down>, <Enter> and <BS>
// name the cursor keys, Enter and Backspace.
std::vector<std::string> keys(std::string_view notation);

enum class RunEnd { RETURNED, WAITING, STOPPED, PROCESS_ENDED };

// Thrown by an observer to stop a run that would otherwise go on by itself.
struct StopRun {};

class ConsoleRig {
public:
    ConsoleRig();

    // Programme entries from slot 0, fields 0..7 each (missing fields empty);
    // programme_entry_count becomes their number.
    void programme(const std::vector<std::vector<std::string>>& entries);
    // Texts 0.. of stop `stop` of direction index `direction`.
    void stop_texts(int direction, int stop, const std::vector<std::string>& texts);

    // Scripts the keys, then runs `body` until it returns or stops.
    RunEnd run(std::string_view key_notation, const std::function<void()>& body);

    // Row `row` (1-based) from `column` on, trailing blanks removed.
    std::string row(int row, int column = 1) const;
    int cursor_row() { return host.platform().text().row(); }
    int cursor_column() { return host.platform().text().column(); }
    std::vector<int> errors() const { return host.error_numbers(); }

    TempFolder folder;
    Headless host;
    std::unique_ptr<SignModel> model;
    System sys;
};

}  // namespace signsim::testing
