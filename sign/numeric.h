// The numeric rules that every procedure of the system follows: fractional
// values become integers by nearest, ties to even; stores into 16-bit and
// 32-bit variables keep the low 16 or 32 bits of that integer, however large;
// integer division rounds its operands first, truncates toward zero, and ends
// the process on a zero divisor.
#pragma once

#include <cmath>
#include <cstdint>

namespace signsim {

class Platform;

// The nearest whole number, ties to even, as a double (2.5 -> 2, 3.5 -> 4,
// -2.5 -> -2). Values of 2^52 and above are whole already; NaN and the
// infinities come back as they are.
inline double nearest_even(double value) {
    // Adding and taking away 2^52 leaves the nearest whole number: the sum has
    // no fraction bits, and the default rounding is to nearest, ties to even.
    constexpr double WHOLE = 4503599627370496.0;  // 2^52
    if (!(std::fabs(value) < WHOLE)) return value;
    const double shift = value < 0 ? -WHOLE : WHOLE;
    return (value + shift) - shift;
}

// Nearest integer, ties to even. Values beyond the 64-bit range saturate; NaN is 0.
std::int64_t round_half_even(double value);

// The low 64 bits of the nearest integer, ties to even, of any value: the
// part that every narrower store keeps. NaN and the infinities give 0, as
// the largest values do (from 2^116 on, the low 64 bits are all zero).
std::uint64_t nearest_low_bits(double value);

// The low 16 bits of an integer, as a signed value (70000 -> 4464).
std::int16_t wrap16(std::int64_t value);
// The low 32 bits of an integer, as a signed value.
std::int32_t wrap32(std::int64_t value);

// A computed value stored into a 16-bit variable or cell (1e30 -> 0).
inline std::int16_t store16(double value) { return wrap16(static_cast<std::int64_t>(nearest_low_bits(value))); }
// A computed value stored into a 32-bit variable.
inline std::int32_t store32(double value) { return wrap32(static_cast<std::int64_t>(nearest_low_bits(value))); }

// Integer division a \ b and remainder a mod b: both operands rounded to
// integers first, quotient truncated toward zero, remainder with the sign of
// the dividend. A zero divisor ends the process with the fatal
// "Critical Error" / "Division by zero" dialog.
std::int64_t int_div(Platform& platform, double a, double b);
std::int64_t int_mod(Platform& platform, double a, double b);

}  // namespace signsim
