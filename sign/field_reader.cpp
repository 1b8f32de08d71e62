#include "sign/field_reader.h"

#include "platform/platform.h"

namespace signsim {

// Placeholder until the reader is built: every read fails as if no file were open.
FieldReader::~FieldReader() { file_close(); }

void FieldReader::file_open(std::string_view path, std::source_location where) {
    (void)path;
    platform_.report_error(err::FILE_NOT_FOUND, where);
}

bool FieldReader::file_input_number(std::int16_t& target, std::source_location where) {
    target = 0;
    platform_.report_error(err::BAD_FILE_NAME_OR_NUMBER, where);
    return false;
}

bool FieldReader::file_input_number(float& target, std::source_location where) {
    target = 0;
    platform_.report_error(err::BAD_FILE_NAME_OR_NUMBER, where);
    return false;
}

bool FieldReader::file_input_string(std::string& target, std::source_location where) {
    (void)target;
    platform_.report_error(err::BAD_FILE_NAME_OR_NUMBER, where);
    return false;
}

bool FieldReader::file_eof(std::source_location where) {
    platform_.report_error(err::BAD_FILE_NAME_OR_NUMBER, where);
    return true;
}

void FieldReader::file_close() {
    if (handle_ >= 0) platform_.files().close(handle_);
    handle_ = -1;
    end_flag_ = false;
}

}  // namespace signsim
