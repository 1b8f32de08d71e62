// The data-file field reader: file number 1, opened for reading, read one
// numeric or text field at a time by the lexical rules that every data file of
// the system shares, and closed. Failures are reported through the run-time
// error dialog; a read that failed returns false, so a read step of several
// fields is written as `r.file_input_number(a) && r.file_input_number(b)`:
// the fields after a failed one are not read and keep their values.
#pragma once

#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace signsim {

class Platform;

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

private:
    Platform& platform_;
    FileHandle handle_ = -1;
    bool end_flag_ = false;
};

}  // namespace signsim
