/*
 * Drives the service display on a ConsoleRig and turns what it leaves behind into text and flags
 * for tests. keys expands notation into the key strings that run scripts. service wraps
 * run_service_display with an observer that records each pass through seen_now, which reads screen
 * rows and decodes the sign frames through reading, destination_rows and page_shows. Every run
 * that does not return ends by an exception that run maps to a RunEnd, so passes and exit_code are
 * the state a test inspects afterwards.
 */
#include "support/console_script.h"

#include "console/service_display.h"
#include "platform/keys.h"
#include "sign/dot_order.h"
#include "support/render_fixture.h"

namespace signsim::testing {

// Named keys are tried in table order at the current position before falling back to one literal
// character, so "<Up>a" gives KEY_UP then "a", and an unknown name such as "<X>" becomes the three
// keys '<', 'X' and '>'.
std::vector<std::string> keys(std::string_view notation) {
    // Built once from its scan code and kept static, because the table below holds a pointer to
    // it.
    static const std::string F1 = extended_key(scan::F1);
    static const std::pair<std::string_view, const std::string*> named[] = {
        {"<Up>", &KEY_UP}, {"<Down>", &KEY_DOWN}, {"<Enter>", &KEY_ENTER}, {"<BS>", &KEY_BACKSPACE}, {"<F1>", &F1}};
    std::vector<std::string> out;
    while (!notation.empty()) {
        bool matched = false;
        for (const auto& [name, key] : named) {
            if (notation.substr(0, name.size()) == name) {
                out.push_back(*key);
                notation.remove_prefix(name.size());
                matched = true;
                break;
            }
        }
        if (!matched) {
            out.emplace_back(1, notation.front());
            notation.remove_prefix(1);
        }
    }
    return out;
}

namespace {

// Text row of the stop name, 1-based as row() takes it.
constexpr int STOP_NAME_ROW = 10;
constexpr int ROUTE_NUMBER_READING_ROW = 7;
constexpr int INTERIOR_READING_ROW = 3;
// Every route-file record carries exactly this many comma-separated fields; texts past the tenth
// are dropped and missing ones are left empty.
constexpr std::size_t STOP_TEXTS = 10;

}  // namespace

ConsoleRig::ConsoleRig() : SystemOnFolder({.screen = true}) {
    h.idle_poll_limit = 20;
    code_every_glyph(m);
    for (int font = 0; font < TEXT_FONT_COUNT; ++font)
        for (int g = 0; g < GLYPH_COUNT; ++g) m.glyph_widths.at({font, g}) = 1;
    m.destination_modules = 3;
    m.page_seconds = 30000;
    m.lit_colour = LIT;
    m.unlit_colour = UNLIT;
    // Every exterior dot colour is LIT, so page_shows can expect LIT for any lit dot of either
    // sign.
    for (int c = 0; c < EXTERIOR_MAX_COLUMNS; ++c)
        for (int r = 0; r < EXTERIOR_ROWS; ++r) m.exterior_dot_colours.at({c, r}) = LIT;
}

// Only the slots and fields given are written, and cells outside them keep their contents;
// programme_entry_count is set to the number of entries given, which puts any later slots beyond
// the count.
void ConsoleRig::programme(const std::vector<std::vector<std::string>>& entries) {
    for (std::size_t slot = 0; slot < entries.size(); ++slot)
        for (std::size_t field = 0; field < entries[slot].size(); ++field)
            m.programme_entries.at({static_cast<std::int64_t>(slot), static_cast<std::int64_t>(field)}) =
                entries[slot][field];
    m.programme_entry_count = static_cast<std::int16_t>(entries.size());
}

// Records end with CRLF; for example, stops {{"A","B"}} writes "A,B" followed by eight commas and
// "\r\n", which is ten fields and nine commas in all.
void ConsoleRig::route_file(const std::string& name, const std::vector<std::vector<std::string>>& stops) const {
    std::string bytes;
    for (const auto& texts : stops) {
        for (std::size_t k = 0; k < STOP_TEXTS; ++k) {
            if (k > 0) bytes += ',';
            if (k < texts.size()) bytes += texts[k];
        }
        bytes += "\r\n";
    }
    folder.write("jarat/" + name + ".lpx", bytes);
}

// Keys are scripted before body runs. Each outcome except RETURNED comes from an exception caught
// here, and only PROCESS_ENDED records anything, the exit code.
RunEnd ConsoleRig::run(std::string_view key_notation, const std::function<void()>& body) {
    h.script_keys(keys(key_notation));
    try {
        body();
        return RunEnd::RETURNED;
    } catch (const RunStopped&) {
        return RunEnd::WAITING;
    } catch (const StopRun&) {
        return RunEnd::STOPPED;
    } catch (const ProcessEnded& e) {
        exit_code = e.code;
        return RunEnd::PROCESS_ENDED;
    }
}

RunEnd ConsoleRig::service(std::string_view key_notation, std::size_t pass_limit) {
    // Taken again at each pass, so that seen_now counts only the pauses spent during that pass.
    std::uint64_t pause_passes = p.pause_passes;
    // The limit counts from the passes already recorded, so a further call with the default allows
    // up to 1000 more instead of stopping at once.
    const std::size_t limit = passes.size() + pass_limit;
    return run(key_notation, [&] {
        run_service_display(sys, state_, [&] {
            passes.push_back(seen_now(pause_passes));
            pause_passes = p.pause_passes;
            // StopRun unwinds out of run_service_display and run maps it to STOPPED; state_ keeps
            // the working state for a further call.
            if (passes.size() >= limit) throw StopRun{};
        });
    });
}

ServicePass ConsoleRig::seen_now(std::uint64_t pause_passes_before) const {
    // Every dot drawn takes its pause; a pass that drew only the interior
    // sign took the pauses of its dots alone.
    const std::uint64_t dot_pause = static_cast<std::uint64_t>(m.delay_loop_count) + 1;
    // With delay_loop_count 2, each dot costs 3 pauses; a pass with more than 3 ×
    // INTERIOR_DOT_COUNT pauses drew more than the interior sign's dots, and that is what sets
    // exterior_swept.
    const std::uint64_t paused = p.pause_passes - pause_passes_before;
    return {row(STOP_NAME_ROW),
            interior_reading(),
            route_number_reading(),
            destination_reading(),
            destination_rows(),
            paused > INTERIOR_DOT_COUNT * dot_pause,
            page_shows_pictures()};
}

std::vector<std::string> ConsoleRig::interior_readings() const {
    std::vector<std::string> out;
    for (const ServicePass& pass : passes) out.push_back(pass.interior);
    return out;
}

std::vector<std::string> ConsoleRig::stop_names() const {
    std::vector<std::string> out;
    for (const ServicePass& pass : passes) out.push_back(pass.stop_name);
    return out;
}

std::string ConsoleRig::row(int r, int column) const {
    std::string text = h.screen_row(r);
    // column is 1-based: column 3 drops the first two characters, and a column past the end gives
    // an empty string.
    text = column - 1 < static_cast<int>(text.size()) ? text.substr(static_cast<std::size_t>(column - 1)) : "";
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

std::string ConsoleRig::interior_reading() const {
    return reading(m.interior_frame, INTERIOR_READING_ROW, 0, INTERIOR_COLUMNS - 1);
}

std::string ConsoleRig::route_number_reading() const {
    return reading(m.exterior_frame, ROUTE_NUMBER_READING_ROW, 0, ROUTE_NUMBER_COLUMNS - 1);
}

// The column count for the module count, minus one, because reading is given an inclusive last
// column.
int ConsoleRig::last_destination_column() const {
    return static_cast<int>(exterior_columns(m.destination_modules)) - 1;
}

// Blank rows are skipped and consecutive identical rows collapse into one line, so a glyph several
// dots tall reads once; two equal lines with a blank row between them both appear.
std::vector<std::string> ConsoleRig::destination_reading() const {
    std::vector<std::string> lines;
    std::string previous;
    for (int r = 0; r < EXTERIOR_ROWS; ++r) {
        const std::string line = reading(m.exterior_frame, r, ROUTE_NUMBER_COLUMNS, last_destination_column());
        if (!line.empty() && line != previous) lines.push_back(line);
        previous = line;
    }
    return lines;
}

// Rows between the first and the last may be blank. The pair stays {-1, -1} when every row of the
// destination area is empty.
std::pair<int, int> ConsoleRig::destination_rows() const {
    std::pair<int, int> rows{-1, -1};
    for (int r = 0; r < EXTERIOR_ROWS; ++r) {
        if (reading(m.exterior_frame, r, ROUTE_NUMBER_COLUMNS, last_destination_column()).empty()) continue;
        if (rows.first < 0) rows.first = r;
        rows.second = r;
    }
    return rows;
}

bool ConsoleRig::page_shows(bool pictures) const {
    bool shown = true;
    // A dot must be LIT only when pictures is requested and its frame cell is non-zero; with
    // pictures false, every dot must be UNLIT. The double cell coordinates are truncated to
    // indexes.
    auto check = [&](const CellTable2& frame, double column, double row, long x, long y) {
        const bool lit = pictures && frame.at({static_cast<std::int64_t>(column), static_cast<std::int64_t>(row)}) != 0;
        // shown is ANDed over every dot, so a single wrong pixel fails the whole page, and later
        // dots cannot restore it.
        shown = shown && h.pixel(static_cast<int>(x), static_cast<int>(y)) == (lit ? LIT : UNLIT);
    };
    visit_exterior_dots(m.destination_modules, DotOrder::ROWS,
                        [&](double c, double r, long x, long y) { check(m.exterior_frame, c, r, x, y); });
    visit_interior_dots(DotOrder::ROWS, [&](double c, double r, long x, long y) { check(m.interior_frame, c, r, x, y); });
    return shown;
}

bool ConsoleRig::page_shows_pictures() const { return page_shows(true); }

bool ConsoleRig::page_shows_blank_signs() const { return page_shows(false); }

}  // namespace signsim::testing
