/*
 * Maps the error numbers declared in errors.h to their message texts through a switch.
 */
#include "platform/errors.h"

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
        // This also covers 0 and negative numbers, so every int yields a message and no caller
        // gets an empty view.
        default: return "Unprintable error";
    }
}

}  // namespace signsim
