#include "platform/platform.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace signsim {

std::string_view error_message(int number) {
    switch (number) {
        case err::ILLEGAL_FUNCTION_CALL: return "Illegal function call";
        case err::NUMERIC_OVERFLOW: return "Overflow";
        case err::SUBSCRIPT_OUT_OF_RANGE: return "Subscript out of range";
        case err::BAD_FILE_NAME_OR_NUMBER: return "Bad file name or number";
        case err::FILE_NOT_FOUND: return "File not found";
        case err::FILE_ALREADY_OPEN: return "File already open";
        case err::INPUT_PAST_END: return "Input past end of file";
        case err::DEVICE_UNAVAILABLE: return "Device unavailable";
        case err::PERMISSION_DENIED: return "Permission denied";
        case err::PATH_FILE_ACCESS_ERROR: return "Path/File access error";
        case err::PATH_NOT_FOUND: return "Path not found";
        default: return "Unprintable error";
    }
}

std::string error_dialog_caption(int number) { return "Unhandled Error #" + std::to_string(number); }

std::string error_dialog_text(int number, unsigned line) {
    char head[64];
    std::snprintf(head, sizeof head, "Line: %u (in %s)\n", line, "main module");
    return std::string(head) + std::string(error_message(number)) + "\nContinue?";
}

float quantize_time_of_day(double seconds) {
    const double steps = std::nearbyint(seconds * TIMER_TICKS_PER_SECOND);
    const double t = steps / TIMER_TICKS_PER_SECOND;
    return static_cast<float>(std::min(std::max(t, 0.0), 86400.0));
}

void StandardRandom::seed(float seed) { engine_.seed(std::bit_cast<std::uint32_t>(seed)); }

float StandardRandom::next() {
    // 24 random bits give every single-precision step of [0, 1) equally.
    return static_cast<float>(engine_() >> 8) / 16777216.0f;
}

Platform::Platform(Clock& clock, RandomSource& random, DialogHost& dialogs, ProcessHost& process,
                   std::filesystem::path root)
    : clock_(clock), random_(random), dialogs_(dialogs), process_(process), files_(std::move(root)) {}

void Platform::set_screen_mode() {
    page_.clear();
    text_.clear();
}

void Platform::locate_cursor(double row, double column, std::source_location where) {
    const long r = std::lround(std::nearbyint(row));
    const long c = std::lround(std::nearbyint(column));
    if (!text_.locate(r, c)) report_error(err::ILLEGAL_FUNCTION_CALL, where);
}

void Platform::print_string(std::string_view text, bool line_end) { text_.print(text, line_end); }

std::string Platform::poll_key() {
    checkpoint();
    process_.poll_yield();
    std::string key = keys_.pop();
    if (key.empty()) {
        process_.empty_poll();
        key = keys_.pop();
    }
    return key;
}

void Platform::report_error(int number, std::source_location where) {
    checkpoint();
    const bool yes = dialogs_.show_dialog(DialogKind::YES_NO, error_dialog_caption(number),
                                          error_dialog_text(number, where.line()));
    if (!yes) end_process(EXIT_BY_ERROR);
    checkpoint();
}

void Platform::fatal_error(std::string_view caption, std::string_view text) {
    dialogs_.show_dialog(DialogKind::OK, std::string(caption), std::string(text));
    end_process(EXIT_BY_ERROR);
}

void Platform::finish_program() {
    files_.close_all();
    text_.locate(TEXT_ROWS, 1);
    text_.print("Press any key to continue", false);
    keys_.clear();
    while (poll_key().empty()) {
    }
    end_process(0);
}

void Platform::end_process(int code) {
    files_.close_all();
    process_.exit_process(code);
    std::abort();  // exit_process never returns
}

}  // namespace signsim
