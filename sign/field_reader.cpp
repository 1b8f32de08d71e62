#include "sign/field_reader.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <initializer_list>
#include <span>

#include "platform/platform.h"
#include "sign/numeric.h"

namespace signsim {

namespace {

constexpr int SPACE = 32;
constexpr int TAB = 9;
constexpr int COMMA = 44;
constexpr int CR = 13;
constexpr int LF = 10;
constexpr int QUOTE = 34;
constexpr int END_OF_FILE_BYTE = 26;

constexpr std::size_t MAX_MANTISSA_DIGITS = 256;
constexpr int MAX_EXPONENT_DIGITS = 18;
constexpr int MAX_HEX_DIGITS = 16;
constexpr int MAX_OCTAL_DIGITS = 22;
constexpr double LARGEST_SINGLE = 3.402823466E+38;

bool is_line_end(int b) { return b == CR || b == LF; }
bool is_digit(int b) { return b >= '0' && b <= '9'; }

// The value of a hexadecimal or octal digit, or -1.
int based_digit(int b, int base) {
    if (b >= '0' && b <= '7') return b - '0';
    if (base == 8) return -1;
    if (b == '8' || b == '9') return b - '0';
    if (b >= 'A' && b <= 'F') return b - 'A' + 10;
    if (b >= 'a' && b <= 'f') return b - 'a' + 10;
    return -1;
}

// The decimal form: a small state machine fed one byte at a time.
class DecimalScan {
public:
    // Takes the next byte; false when that byte ends the number (it is not part of it).
    bool feed(int b) {
        const bool sign = b == '+' || b == '-';
        const bool point = b == '.';
        const bool letter = b == 'D' || b == 'd' || b == 'E' || b == 'e';
        switch (state_) {
        case State::START:
            if (sign) {
                negative_ = b == '-';
                state_ = State::INTEGER;
            } else if (is_digit(b)) {
                integer_digit(b);
                state_ = State::INTEGER;
            } else if (point) {
                point_met();
                state_ = State::FRACTION;
            } else if (letter) {
                state_ = State::EXPONENT_LETTER;
            } else {
                return false;
            }
            return true;
        case State::INTEGER:
            if (is_digit(b)) {
                integer_digit(b);
            } else if (point) {
                point_met();
                state_ = State::FRACTION;
            } else if (letter) {
                state_ = State::EXPONENT_LETTER;
            } else {
                return false;
            }
            return true;
        case State::FRACTION:
            if (is_digit(b)) {
                fraction_digit(b);
            } else if (letter) {
                state_ = State::EXPONENT_LETTER;
            } else {
                return false;
            }
            return true;
        case State::EXPONENT_LETTER:
            if (sign) {
                exponent_negative_ = b == '-';
            } else if (is_digit(b)) {
                exponent_digit(b);
            } else {
                return false;
            }
            state_ = State::EXPONENT;
            return true;
        case State::EXPONENT:
            if (!is_digit(b)) return false;
            exponent_digit(b);
            return true;
        }
        return false;
    }

    NumericValue result() const {
        if (overflow_) return NumericValue{.overflow = true};
        if (count_ == 0) return NumericValue{};
        const std::int64_t power = power_ + (exponent_negative_ ? -exponent_ : exponent_);
        return convert_decimal_digits(std::string_view(digits_.data(), count_), power, negative_);
    }

private:
    enum class State { START, INTEGER, FRACTION, EXPONENT_LETTER, EXPONENT };

    void integer_digit(int b) {
        if (count_ == 0) {
            if (b == '0') return;  // a leading zero
        } else {
            ++power_;
        }
        significant_digit(b);
    }
    void fraction_digit(int b) {
        if (count_ == 0 && b == '0') {
            --power_;
            return;
        }
        significant_digit(b);
    }
    void point_met() {
        if (count_ == 0) power_ = -1;
    }
    void significant_digit(int b) {
        if (count_ == MAX_MANTISSA_DIGITS) {
            overflow_ = true;
            return;
        }
        digits_[count_++] = static_cast<char>(b);
    }
    void exponent_digit(int b) {
        if (exponent_digits_ == 0 && b == '0') return;
        if (exponent_digits_ == MAX_EXPONENT_DIGITS) {
            overflow_ = true;
            return;
        }
        exponent_ = exponent_ * 10 + (b - '0');
        ++exponent_digits_;
    }

    State state_ = State::START;
    bool negative_ = false;
    std::array<char, MAX_MANTISSA_DIGITS> digits_;  // the significant mantissa digits
    std::size_t count_ = 0;
    std::int64_t power_ = 0;   // the decimal power of the first of them
    bool exponent_negative_ = false;
    std::int64_t exponent_ = 0;
    int exponent_digits_ = 0;
    bool overflow_ = false;
};

// Whether `digits` x 10^scale is computed exactly: few digits and a small
// power of ten make one correctly rounded operation on exact operands.
bool exact_decimal(std::string_view digits, std::int64_t scale, double& value) {
    static constexpr std::array<double, 23> POWERS_OF_TEN = {
        1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    while (digits.size() > 1 && digits.back() == '0') {
        digits.remove_suffix(1);
        ++scale;
    }
    if (digits.size() > 15 || scale < -22 || scale > 22) return false;
    std::uint64_t whole = 0;
    for (const char c : digits) whole = whole * 10 + static_cast<std::uint64_t>(c - '0');
    const auto w = static_cast<double>(whole);  // below 10^15: exact
    value = scale < 0 ? w / POWERS_OF_TEN[static_cast<std::size_t>(-scale)]
                      : w * POWERS_OF_TEN[static_cast<std::size_t>(scale)];
    return true;
}

// The nearest double of `digits` x 10^scale, through the C library.
double nearest_double(std::string_view digits, std::int64_t scale) {
    // The digits as a whole number with a matching exponent: no decimal point,
    // so the conversion does not depend on the locale.
    std::string text(digits);
    text += 'e';
    text += std::to_string(scale);
    const int saved_errno = errno;
    const double value = std::strtod(text.c_str(), nullptr);  // correctly rounded; underflow is fine
    errno = saved_errno;
    return value;
}

// Sets of bytes that end a run of text; byte 26 ends every run.
using ByteSet = std::array<bool, 256>;
constexpr ByteSet run_ends(std::initializer_list<int> bytes) {
    ByteSet set{};
    set[END_OF_FILE_BYTE] = true;
    for (const int b : bytes) set[static_cast<std::size_t>(b)] = true;
    return set;
}
constexpr ByteSet QUOTED_TEXT_ENDS = run_ends({QUOTE});
constexpr ByteSet UNQUOTED_TEXT_ENDS = run_ends({COMMA, CR, LF});

// The value of a numeric field in a 16-bit integer: 0, or error 6 when it does not fit.
int to_int16(const NumericValue& v, std::int16_t& out) {
    if (v.whole) {
        if (v.bits > 32767) return err::NUMERIC_OVERFLOW;
        out = static_cast<std::int16_t>(v.bits);
        return 0;
    }
    const double whole = nearest_even(v.value);
    if (whole < -32768 || whole > 32767) return err::NUMERIC_OVERFLOW;
    out = static_cast<std::int16_t>(whole);
    return 0;
}

// The value of a numeric field in single precision: 0, or error 6 when it does not fit.
int to_single(const NumericValue& v, float& out) {
    if (v.whole) {
        out = static_cast<float>(v.bits);
        return 0;
    }
    if (v.value > LARGEST_SINGLE || v.value < -LARGEST_SINGLE) return err::NUMERIC_OVERFLOW;
    out = static_cast<float>(v.value);
    return 0;
}

}  // namespace

NumericValue convert_decimal_digits(std::string_view digits, std::int64_t power, bool negative) {
    if (digits.empty() || power < -324) return NumericValue{};
    const std::string_view used = digits.substr(0, 17);
    if (power > 308) return NumericValue{.overflow = true};
    if (power == 308) {
        // Above the largest double when greater at the first digit that differs.
        constexpr std::string_view largest = "17976931348623157";
        for (std::size_t i = 0; i < used.size(); ++i) {
            if (used[i] == largest[i]) continue;
            if (used[i] > largest[i]) return NumericValue{.overflow = true};
            break;
        }
    }
    // The value is `used` as a whole number times 10^scale.
    const std::int64_t scale = power - static_cast<std::int64_t>(used.size() - 1);
    double value = 0;
    if (!exact_decimal(used, scale, value)) value = nearest_double(used, scale);
    return NumericValue{.value = negative ? -value : value};
}

FieldReader::FieldReader(Platform& platform)
    : platform_(platform), window_(std::make_unique<std::uint8_t[]>(BLOCK_SIZE)) {}

FieldReader::~FieldReader() { file_close(); }

// --- The byte cursor ---------------------------------------------------------

// Reads the block at the position into the window. False when nothing was
// read: at the end of the data, or when the read failed (read_error_ then
// holds the error). Every block read is a step boundary, so an end request is
// heard in long fields.
bool FieldReader::fill_window() {
    if (data_end_ || read_error_ != 0) return false;
    platform_.checkpoint();
    const BlockRead r = platform_.files().read_at(handle_, position_, std::span<std::uint8_t>(window_.get(), BLOCK_SIZE));
    window_start_ = position_;
    window_end_ = position_ + r.count;
    if (r.error != 0) {
        read_error_ = r.error;
    } else if (r.count == 0) {
        data_end_ = true;
    }
    return r.count > 0;
}

// The next byte, or END_OF_INPUT at the end of the data, at byte 26 and when
// the read fails; the 26 is never consumed, so nothing after it is ever read.
// A failed read leaves the end flag as it was.
inline int FieldReader::read_char() {
    if (position_ != window_end_) {
        const int b = window_[position_ - window_start_];
        if (b != END_OF_FILE_BYTE) {
            ++position_;
            end_flag_ = false;
            return b;
        }
    }
    return read_char_at_edge();
}

// read_char at the end of the window or at byte 26.
int FieldReader::read_char_at_edge() {
    if (position_ == window_end_ && !fill_window()) {
        if (read_error_ == 0) end_flag_ = true;
        return END_OF_INPUT;
    }
    const int b = window_[position_ - window_start_];
    if (b == END_OF_FILE_BYTE) {
        end_flag_ = true;
        return END_OF_INPUT;
    }
    ++position_;
    end_flag_ = false;
    return b;
}

// Appends the bytes from the position up to the first one of `stop` (or byte
// 26, or the end of the input), which is left unread: a whole window at a time.
void FieldReader::append_run(std::string& text, const std::array<bool, 256>& stop) {
    for (;;) {
        if (position_ == window_end_ && !fill_window()) return;
        const std::uint8_t* const from = window_.get() + (position_ - window_start_);
        const std::uint8_t* const end = window_.get() + (window_end_ - window_start_);
        const std::uint8_t* p = from;
        while (p != end && !stop[*p]) ++p;
        if (p != from) {
            text.append(reinterpret_cast<const char*>(from), static_cast<std::size_t>(p - from));
            position_ += static_cast<std::uint64_t>(p - from);
            end_flag_ = false;
        }
        if (p != end) return;
    }
}

// Called with the CR or LF just read: takes its complement as part of the line
// end, and looks at the byte after the line end.
void FieldReader::skip_line_end(int first) {
    const int b = read_char();
    if (b == END_OF_INPUT) return;
    if (is_line_end(b) && b != first) {
        if (read_char() != END_OF_INPUT) put_back();
        return;
    }
    put_back();
}

// Called with the byte that ended a number: discards the rest of the field up
// to and including its separator. Spaces followed by anything but a separator
// end the field there.
void FieldReader::skip_field_rest(int first) {
    int b = first;
    for (;;) {
        if (b == END_OF_INPUT || b == COMMA) return;
        if (is_line_end(b)) {
            skip_line_end(b);
            return;
        }
        if (b == SPACE) {
            do b = read_char();
            while (b == SPACE);
            if (b == END_OF_INPUT || b == COMMA) return;
            if (is_line_end(b)) {
                skip_line_end(b);
                return;
            }
            put_back();  // that byte begins the next field
            return;
        }
        b = read_char();
    }
}

// After the closing quote of a text: discards bytes up to and including the separator.
void FieldReader::skip_to_separator() {
    for (;;) {
        const int b = read_char();
        if (b == END_OF_INPUT || b == COMMA) return;
        if (is_line_end(b)) {
            skip_line_end(b);
            return;
        }
    }
}

// --- Files -------------------------------------------------------------------

void FieldReader::file_open(std::string_view path, std::source_location where) {
    if (is_open()) {
        platform_.report_error(err::FILE_ALREADY_OPEN, where);
        return;
    }
    const OpenResult opened = platform_.files().open(path);
    if (opened.error != 0) {
        platform_.report_error(opened.error, where);
        return;
    }
    handle_ = opened.handle;
    size_ = platform_.files().size(handle_);
    if (size_ == 0) return;
    // The first byte is looked at: a file that begins with byte 26 is at its end at once.
    if (fill_window()) {
        end_flag_ = window_[0] == END_OF_FILE_BYTE;
    } else if (read_error_ != 0) {
        platform_.report_error(read_error_, where);
    } else {
        end_flag_ = true;  // the data ended after all
    }
}

void FieldReader::file_close() {
    if (handle_ >= 0) platform_.files().close(handle_);
    handle_ = -1;
    end_flag_ = false;
    position_ = 0;
    size_ = 0;
    window_start_ = 0;
    window_end_ = 0;
    data_end_ = false;
    read_error_ = 0;
}

bool FieldReader::file_eof(std::source_location where) {
    if (!is_open()) {
        platform_.report_error(err::BAD_FILE_NAME_OR_NUMBER, where);
        return true;
    }
    // A medium that failed yields nothing more: at its end, so that the
    // record loop reading it stops rather than failing record after record.
    return end_flag_ || position_ >= size_ || read_error_ != 0;
}

// --- Numeric fields ----------------------------------------------------------

// "&H" hexadecimal or "&O" octal digits, the "&" already read. Returns the byte
// that ended the number.
int FieldReader::scan_based_number(NumericValue& out) {
    out.whole = true;
    const int letter = read_char();
    int base = 0;
    int max_digits = 0;
    if (letter == 'H' || letter == 'h') {
        base = 16;
        max_digits = MAX_HEX_DIGITS;
    } else if (letter == 'O' || letter == 'o') {
        base = 8;
        max_digits = MAX_OCTAL_DIGITS;
    } else {
        return letter;  // the value 0; that byte starts the rest of the field
    }
    int count = 0;
    int first_digit = 0;
    for (;;) {
        const int b = read_char();
        const int digit = based_digit(b, base);
        if (digit < 0) return b;
        if (count == 0) first_digit = digit;
        ++count;
        // Leading zeros count; 22 octal digits fit only when the first is 0 or 1.
        if (count > max_digits || (base == 8 && count == MAX_OCTAL_DIGITS && first_digit > 1))
            out.overflow = true;
        if (!out.overflow) out.bits = out.bits * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    }
}

int FieldReader::scan_decimal_number(int first, NumericValue& out) {
    DecimalScan scan;
    int b = first;
    while (scan.feed(b)) b = read_char();
    out = scan.result();
    return b;
}

// The common field, read straight from the window: optional spaces, a run of
// at most 15 digits, then a comma or a line end, all inside the window. False,
// with nothing consumed, for any other field.
inline bool FieldReader::scan_plain_field(NumericValue& out) {
    constexpr std::ptrdiff_t MOST_DIGITS = 15;  // below 2^53: exact in a double
    const std::uint8_t* const from = window_.get() + (position_ - window_start_);
    const std::uint8_t* const end = window_.get() + (window_end_ - window_start_);
    const std::uint8_t* p = from;
    while (p != end && *p == SPACE) ++p;
    const std::uint8_t* const digits = p;
    std::uint64_t whole = 0;
    for (; p != end && is_digit(*p) && p - digits < MOST_DIGITS; ++p) whole = whole * 10 + static_cast<std::uint64_t>(*p - '0');
    if (p == digits || p == end) return false;
    const int separator = *p;
    if (separator != COMMA && !is_line_end(separator)) return false;
    position_ += static_cast<std::uint64_t>(p + 1 - from);
    end_flag_ = false;
    out.whole = true;  // a whole number, exact in either target
    out.bits = whole;
    if (separator != COMMA) skip_line_end(separator);
    return true;
}

inline bool FieldReader::read_numeric_field(NumericValue& out) {
    if (scan_plain_field(out)) return true;
    int b = read_char();
    while (b == SPACE) b = read_char();
    if (b == END_OF_INPUT) return false;
    const int rest = b == '&' ? scan_based_number(out) : scan_decimal_number(b, out);
    skip_field_rest(rest);
    return true;
}

// Reads one numeric field for either target: 0, or the error number of the failure.
int FieldReader::numeric_field(NumericValue& out) {
    if (!is_open()) return err::BAD_FILE_NAME_OR_NUMBER;
    if (read_error_ != 0) return read_error_;
    const bool found = read_numeric_field(out);
    if (read_error_ != 0) return read_error_;
    if (!found) return err::INPUT_PAST_END;
    return out.overflow ? err::NUMERIC_OVERFLOW : 0;
}

bool FieldReader::file_input_number(std::int16_t& target, std::source_location where) {
    NumericValue v;
    int error = numeric_field(v);
    if (error == 0) error = to_int16(v, target);
    if (error != 0) {
        target = 0;
        platform_.report_error(error, where);
        return false;
    }
    return true;
}

bool FieldReader::file_input_number(float& target, std::source_location where) {
    NumericValue v;
    int error = numeric_field(v);
    if (error == 0) error = to_single(v, target);
    if (error != 0) {
        target = 0;
        platform_.report_error(error, where);
        return false;
    }
    return true;
}

// --- Text fields -------------------------------------------------------------

bool FieldReader::read_text_field(std::string& text) {
    int b = read_char();
    while (b == SPACE || b == TAB) b = read_char();
    if (b == END_OF_INPUT) return false;
    if (b == QUOTE) {
        // Everything up to the closing quote, commas and line ends included.
        append_run(text, QUOTED_TEXT_ENDS);
        if (read_char() == QUOTE) skip_to_separator();
        return true;
    }
    if (b != COMMA && !is_line_end(b)) {
        // Up to the comma or the line end; trailing blanks are not part of the text.
        text.push_back(static_cast<char>(b));
        append_run(text, UNQUOTED_TEXT_ENDS);
        b = read_char();
    }
    while (!text.empty() && (text.back() == SPACE || text.back() == TAB)) text.pop_back();
    if (is_line_end(b)) skip_line_end(b);
    return true;
}

bool FieldReader::file_input_string(std::string& target, std::source_location where) {
    if (!is_open()) {
        platform_.report_error(err::BAD_FILE_NAME_OR_NUMBER, where);
        return false;
    }
    std::string text;
    const bool found = read_error_ == 0 && read_text_field(text);
    const int error = read_error_ != 0 ? read_error_ : found ? 0 : err::INPUT_PAST_END;
    if (error != 0) {
        target.clear();
        platform_.report_error(error, where);
        return false;
    }
    target = std::move(text);
    return true;
}

}  // namespace signsim
