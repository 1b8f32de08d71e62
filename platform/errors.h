// Numbers and messages of the run-time errors that the system reports.
#pragma once

#include <string_view>

namespace signsim {

namespace err {
inline constexpr int ILLEGAL_FUNCTION_CALL = 5;
inline constexpr int NUMERIC_OVERFLOW = 6;
inline constexpr int SUBSCRIPT_OUT_OF_RANGE = 9;
inline constexpr int BAD_FILE_NAME_OR_NUMBER = 52;
inline constexpr int FILE_NOT_FOUND = 53;
inline constexpr int FILE_ALREADY_OPEN = 55;
inline constexpr int INPUT_PAST_END = 62;
inline constexpr int DEVICE_UNAVAILABLE = 68;
inline constexpr int PERMISSION_DENIED = 70;
inline constexpr int PATH_FILE_ACCESS_ERROR = 75;
inline constexpr int PATH_NOT_FOUND = 76;
}  // namespace err

// The message of an error number; "Unprintable error" for numbers without one.
std::string_view error_message(int number);

}  // namespace signsim
