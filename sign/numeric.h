// The numeric rules that every procedure of the system follows: fractional
// values become integers by nearest, ties to even; stores into 16-bit cells
// keep the low 16 bits; integer division rounds its operands first, truncates
// toward zero, and ends the process on a zero divisor.
#pragma once

#include <cstdint>

namespace signsim {

class Platform;

// Nearest integer, ties to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2). Values beyond
// the 64-bit range saturate.
std::int64_t round_half_even(double value);

// The low 16 bits of an integer, as a signed value (70000 -> 4464).
std::int16_t wrap16(std::int64_t value);
// The low 32 bits of an integer, as a signed value.
std::int32_t wrap32(std::int64_t value);

// A computed value stored into a 16-bit variable or cell.
inline std::int16_t store16(double value) { return wrap16(round_half_even(value)); }
// A computed value stored into a 32-bit variable.
inline std::int32_t store32(double value) { return wrap32(round_half_even(value)); }

// Integer division a \ b and remainder a mod b: both operands rounded to
// integers first, quotient truncated toward zero, remainder with the sign of
// the dividend. A zero divisor ends the process with the fatal
// "Critical Error" / "Division by zero" dialog.
std::int64_t int_div(Platform& platform, double a, double b);
std::int64_t int_mod(Platform& platform, double a, double b);

}  // namespace signsim
