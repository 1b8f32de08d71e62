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
// - A failed read of the file fails the field being read (error 70 or 75; the
//   target becomes 0 or the empty text) and every later field of that file:
//   nothing of a field that could not be read whole is ever delivered. The
//   file then counts as at its end until it is closed, so a record loop that
//   tests the end after each record stops after the record in which the read
//   failed, rather than reporting the failure for every record up to its limit.
//
// The file is read a block at a time into a small window, so memory does not
// grow with the file (apart from the text being read), and every block read
// is a step boundary of the program.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace signsim {

class Platform;

// The value of one numeric field, before it is converted to its target.
struct NumericValue {
    bool overflow = false;    // too many digits, or too large for double precision
    bool whole = false;       // a whole number of at most 64 bits (hexadecimal, octal, plain digits): `bits`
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
    explicit FieldReader(Platform& platform);
    ~FieldReader();
    FieldReader(const FieldReader&) = delete;
    FieldReader& operator=(const FieldReader&) = delete;

    // Opens an existing file, relative to the working folder, "\" between folders.
    void file_open(std::string_view path, std::source_location where = std::source_location::current());
    // Reads the next numeric field into a 16-bit integer or a single-precision
    // target; on failure the target is 0 and false is returned.
    bool file_input_number(std::int16_t& target, std::source_location where = std::source_location::current());
    bool file_input_number(float& target, std::source_location where = std::source_location::current());
    // Reads the next text field; on error 62 and on a failed read of the file
    // the target is emptied, on error 52 it is left as it was.
    bool file_input_string(std::string& target, std::source_location where = std::source_location::current());
    // Whether the end of the file has been reached; also true once a read of
    // the file has failed (70 or 75). When no file is open, error 52 is
    // reported and the answer is true: a test that fails counts as met, which
    // ends the record loop that asked it.
    bool file_eof(std::source_location where = std::source_location::current());
    // Closes the file; nothing happens when none is open.
    void file_close();
    bool is_open() const { return handle_ >= 0; }

    // The byte position in the open file (0 when none is open).
    std::uint64_t position() const { return position_; }

    // The bytes read from the file at a time, the size of the window.
    static constexpr std::size_t BLOCK_SIZE = 65536;

private:
    static constexpr int END_OF_INPUT = -1;

    // The byte cursor.
    bool fill_window();
    int read_char();
    int read_char_at_edge();
    void put_back() { --position_; }
    void append_run(std::string& text, const std::array<bool, 256>& stop);
    void skip_line_end(int first);
    void skip_field_rest(int first);
    void skip_to_separator();

    // Reads one numeric field; false when only spaces stand before the end.
    bool read_numeric_field(NumericValue& out);
    int numeric_field(NumericValue& out);
    int scan_based_number(NumericValue& out);
    bool scan_plain_field(NumericValue& out);
    int scan_decimal_number(int first, NumericValue& out);
    // Reads one text field; false when only blanks stand before the end.
    bool read_text_field(std::string& text);

    Platform& platform_;
    FileHandle handle_ = -1;
    bool end_flag_ = false;
    std::uint64_t position_ = 0;
    std::uint64_t size_ = 0;
    // The window: window_[i] is the byte at window_start_ + i, up to
    // window_end_ (not included). A put-back only ever returns to the byte
    // just read, which the window still holds.
    std::unique_ptr<std::uint8_t[]> window_;
    std::uint64_t window_start_ = 0;
    std::uint64_t window_end_ = 0;
    bool data_end_ = false;  // the data ends at window_end_
    // A failed read of the medium (70 or 75): the file yields nothing more,
    // every later field of it fails with that error and it counts as at its
    // end, until it is closed.
    int read_error_ = 0;
};

}  // namespace signsim
