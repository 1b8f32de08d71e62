// The data-file field reader: file number 1, opened for reading, read one
// numeric or text field at a time by the lexical rules that every data file of
// the system shares, and closed. Failures are reported through the run-time
// error dialog; a read that failed returns false, so a read step of several
// fields is written as `r.file_input_number(a) && r.file_input_number(b)`:
// the fields after a failed one are not read and keep their values.
//
// The lexical rules in short:
// - Fields are separated by a comma or a line end (CR, LF, CR LF or LF CR; CR CR
//   and LF LF are two line ends); a numeric field also ends at a run of spaces
//   that is followed by something other than a separator.
// - Byte 26 ends the input and is never consumed: nothing after it is read.
// - A numeric field is a decimal number (optional sign, digits, point, an
//   exponent after D/d/E/e) or &H hexadecimal / &O octal digits; whatever follows
//   the number up to the separator is discarded. An empty field reads as 0.
// - A text field is either quoted (everything up to the next double quote, line
//   ends and commas included; bytes after the closing quote up to the separator
//   are discarded) or unquoted (up to the comma or line end, leading and trailing
//   spaces and tabs removed).
// - The end of the file is reached when every byte has been consumed, or when
//   the last byte looked at was the end of the data or byte 26: the look-ahead
//   after a line end or a run of spaces counts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace signsim {

class Platform;

// The value of one numeric field, before it is converted to its target.
struct NumericValue {
    bool overflow = false;    // too many digits, or too large for double precision
    bool whole = false;       // hexadecimal or octal: the value is `bits`
    std::uint64_t bits = 0;
    double value = 0;         // decimal: the nearest double
};

// Decimal digits d1 d2 d3 ... (the first non-zero) meaning d1.d2d3... x 10^power,
// converted to the nearest double from the first 17 digits (later ones count as
// zeros). A power above 308, or 308 with digits above those of the largest
// double, is an overflow; a power below -324 gives 0.
NumericValue convert_decimal_digits(std::string_view digits, std::int64_t power, bool negative);

class FieldReader {
public:
    explicit FieldReader(Platform& platform) : platform_(platform) {}
    ~FieldReader();
    FieldReader(const FieldReader&) = delete;
    FieldReader& operator=(const FieldReader&) = delete;

    // Opens an existing file, relative to the working folder, "\" between folders.
    void file_open(std::string_view path, std::source_location where = std::source_location::current());
    // Reads the next numeric field into a 16-bit integer or a single-precision
    // target; on failure the target is 0 and false is returned.
    bool file_input_number(std::int16_t& target, std::source_location where = std::source_location::current());
    bool file_input_number(float& target, std::source_location where = std::source_location::current());
    // Reads the next text field; on error 62 the target is emptied, on error 52
    // it is left as it was.
    bool file_input_string(std::string& target, std::source_location where = std::source_location::current());
    // Whether the end of the file has been reached. When no file is open, error
    // 52 is reported and the answer is true: a test that fails counts as met,
    // which ends the record loop that asked it.
    bool file_eof(std::source_location where = std::source_location::current());
    // Closes the file; nothing happens when none is open.
    void file_close();
    bool is_open() const { return handle_ >= 0; }

    // The byte position in the open file (0 when none is open).
    std::uint64_t position() const { return position_; }

private:
    static constexpr int END_OF_INPUT = -1;

    // The byte cursor.
    int byte_at(std::size_t position);
    int read_char();
    void put_back() { --position_; }
    void skip_line_end(int first);
    void skip_field_rest(int first);
    void skip_to_separator();

    // Reads one numeric field; false when only spaces stand before the end.
    bool read_numeric_field(NumericValue& out);
    int numeric_field(NumericValue& out, std::source_location where);
    int scan_based_number(NumericValue& out);
    int scan_decimal_number(int first, NumericValue& out);

    Platform& platform_;
    FileHandle handle_ = -1;
    bool end_flag_ = false;
    std::size_t position_ = 0;
    std::uint64_t size_ = 0;
    // The bytes read from the file so far, from its start.
    std::vector<std::uint8_t> buffer_;
    bool data_end_ = false;
    // Where the service in progress was called from, for its error dialogs.
    std::source_location where_;
};

}  // namespace signsim
