#include "sign/field_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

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
        if (digits_.empty()) return NumericValue{};
        const std::int64_t power = power_ + (exponent_negative_ ? -exponent_ : exponent_);
        return convert_decimal_digits(digits_, power, negative_);
    }

private:
    enum class State { START, INTEGER, FRACTION, EXPONENT_LETTER, EXPONENT };

    void integer_digit(int b) {
        if (digits_.empty()) {
            if (b == '0') return;  // a leading zero
        } else {
            ++power_;
        }
        significant_digit(b);
    }
    void fraction_digit(int b) {
        if (digits_.empty() && b == '0') {
            --power_;
            return;
        }
        significant_digit(b);
    }
    void point_met() {
        if (digits_.empty()) power_ = -1;
    }
    void significant_digit(int b) {
        if (digits_.size() == MAX_MANTISSA_DIGITS) {
            overflow_ = true;
            return;
        }
        digits_.push_back(static_cast<char>(b));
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
    std::string digits_;       // the significant mantissa digits
    std::int64_t power_ = 0;   // the decimal power of the first of them
    bool exponent_negative_ = false;
    std::int64_t exponent_ = 0;
    int exponent_digits_ = 0;
    bool overflow_ = false;
};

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
    // The digits as a whole number with a matching exponent: no decimal point,
    // so the conversion does not depend on the locale.
    std::string text(used);
    text += 'e';
    text += std::to_string(power - static_cast<std::int64_t>(used.size() - 1));
    const int saved_errno = errno;
    const double value = std::strtod(text.c_str(), nullptr);  // correctly rounded; underflow is fine
    errno = saved_errno;
    return NumericValue{.value = negative ? -value : value};
}

FieldReader::~FieldReader() { file_close(); }

// --- The byte cursor ---------------------------------------------------------

// The byte at a position, reading the file up to it when needed; END_OF_INPUT
// at the end of the data or when the read fails (the failure is reported).
int FieldReader::byte_at(std::size_t position) {
    while (buffer_.size() <= position) {
        if (data_end_) return END_OF_INPUT;
        const ByteRead r = platform_.files().read_byte(handle_);
        if (r.error != 0) {
            platform_.report_error(r.error, where_);
            return END_OF_INPUT;
        }
        if (r.byte < 0) {
            data_end_ = true;
            return END_OF_INPUT;
        }
        buffer_.push_back(static_cast<std::uint8_t>(r.byte));
    }
    return buffer_[position];
}

// The next byte, or END_OF_INPUT at the end of the data and at byte 26; the 26
// is never consumed, so nothing after it is ever read.
int FieldReader::read_char() {
    const int b = byte_at(position_);
    if (b == END_OF_INPUT || b == END_OF_FILE_BYTE) {
        end_flag_ = true;
        return END_OF_INPUT;
    }
    ++position_;
    end_flag_ = false;
    return b;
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
    where_ = where;
    position_ = 0;
    buffer_.clear();
    data_end_ = false;
    end_flag_ = false;
    size_ = platform_.files().size(handle_);
    if (size_ > 0) {
        // A file that begins with byte 26 is at its end at once.
        const int first = byte_at(0);
        end_flag_ = first == END_OF_INPUT || first == END_OF_FILE_BYTE;
    }
}

void FieldReader::file_close() {
    if (handle_ >= 0) platform_.files().close(handle_);
    handle_ = -1;
    end_flag_ = false;
    position_ = 0;
    size_ = 0;
    buffer_.clear();
    data_end_ = false;
}

bool FieldReader::file_eof(std::source_location where) {
    if (!is_open()) {
        platform_.report_error(err::BAD_FILE_NAME_OR_NUMBER, where);
        return true;
    }
    return end_flag_ || position_ >= size_;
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

bool FieldReader::read_numeric_field(NumericValue& out) {
    int b = read_char();
    while (b == SPACE) b = read_char();
    if (b == END_OF_INPUT) return false;
    const int rest = b == '&' ? scan_based_number(out) : scan_decimal_number(b, out);
    skip_field_rest(rest);
    return true;
}

// Reads one numeric field for either target: 0, or the error number of the failure.
int FieldReader::numeric_field(NumericValue& out, std::source_location where) {
    if (!is_open()) return err::BAD_FILE_NAME_OR_NUMBER;
    where_ = where;
    if (!read_numeric_field(out)) return err::INPUT_PAST_END;
    return out.overflow ? err::NUMERIC_OVERFLOW : 0;
}

bool FieldReader::file_input_number(std::int16_t& target, std::source_location where) {
    NumericValue v;
    int error = numeric_field(v, where);
    std::int64_t whole = 0;
    if (error == 0) {
        whole = v.whole ? static_cast<std::int64_t>(std::min<std::uint64_t>(v.bits, 32768)) : round_half_even(v.value);
        if (whole < -32768 || whole > 32767) error = err::NUMERIC_OVERFLOW;
    }
    if (error != 0) {
        target = 0;
        platform_.report_error(error, where);
        return false;
    }
    target = static_cast<std::int16_t>(whole);
    return true;
}

bool FieldReader::file_input_number(float& target, std::source_location where) {
    NumericValue v;
    int error = numeric_field(v, where);
    if (error == 0 && !v.whole && (v.value > LARGEST_SINGLE || v.value < -LARGEST_SINGLE))
        error = err::NUMERIC_OVERFLOW;
    if (error != 0) {
        target = 0;
        platform_.report_error(error, where);
        return false;
    }
    target = v.whole ? static_cast<float>(v.bits) : static_cast<float>(v.value);
    return true;
}

// --- Text fields -------------------------------------------------------------

bool FieldReader::file_input_string(std::string& target, std::source_location where) {
    if (!is_open()) {
        platform_.report_error(err::BAD_FILE_NAME_OR_NUMBER, where);
        return false;
    }
    where_ = where;
    int b = read_char();
    while (b == SPACE || b == TAB) b = read_char();
    if (b == END_OF_INPUT) {
        target.clear();
        platform_.report_error(err::INPUT_PAST_END, where);
        return false;
    }
    std::string text;
    if (b == QUOTE) {
        // Everything up to the closing quote, commas and line ends included.
        for (b = read_char(); b != END_OF_INPUT && b != QUOTE; b = read_char())
            text.push_back(static_cast<char>(b));
        if (b == QUOTE) skip_to_separator();
    } else {
        while (b != END_OF_INPUT && b != COMMA && !is_line_end(b)) {
            text.push_back(static_cast<char>(b));
            b = read_char();
        }
        while (!text.empty() && (text.back() == SPACE || text.back() == TAB)) text.pop_back();
        if (is_line_end(b)) skip_line_end(b);
    }
    target = std::move(text);
    return true;
}

}  // namespace signsim
