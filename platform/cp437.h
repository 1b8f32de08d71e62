// The system's screen texts are code-page-437 bytes. Sources spell them in
// UTF-8 for readability; cp437() turns such a literal into its bytes.
#pragma once

#include <string>
#include <string_view>

namespace signsim {

// Converts UTF-8 text made of ASCII and the code-page-437 letters that the
// operator screens use. A character outside that set is a programming error
// and becomes "?".
std::string cp437(std::string_view utf8);

}  // namespace signsim
