/*
 * Turns doubles into integers by nearest, ties to even: round_half_even saturates at the 64-bit
 * limits, while nearest_low_bits keeps only the low 64 bits, which the 16- and 32-bit wraps then
 * cut down. Division and remainder round both operands the same way and pass a zero divisor to the
 * platform's fatal_error before dividing.
 */
#include "sign/numeric.h"

#include <cmath>
#include <limits>

#include "platform/platform.h"

namespace signsim {

std::int64_t round_half_even(double value) {
    if (std::isnan(value)) return 0;
    constexpr double limit = 9223372036854775808.0;  // 2^63
    const double whole = nearest_even(value);
    if (whole >= limit) return std::numeric_limits<std::int64_t>::max();
    // -2^63 itself converts exactly, so only values below it saturate; 2^63 is one above the
    // largest int64.
    if (whole < -limit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(whole);
}

std::uint64_t nearest_low_bits(double value) {
    if (!std::isfinite(value)) return 0;
    const double whole = nearest_even(value);
    const double magnitude = std::fabs(whole);
    std::uint64_t low = 0;
    if (magnitude < 18446744073709551616.0) {  // 2^64
        low = static_cast<std::uint64_t>(magnitude);
    } else {
        // magnitude = mantissa x 2^(exponent - 53), the 53-bit mantissa exact.
        int exponent = 0;
        const double fraction = std::frexp(magnitude, &exponent);
        const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
        const int shift = exponent - 53;
        // Shifting a 64-bit value by 64 or more is undefined in C++, and such values have all-zero
        // low bits anyway.
        low = shift >= 64 ? 0 : mantissa << shift;
    }
    // Negating modulo 2^64 gives the two's-complement bits, so -3 yields 2^64 - 3.
    return whole < 0 ? 0 - low : low;
}

std::int16_t wrap16(std::int64_t value) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint64_t>(value) & 0xFFFFU));
}

std::int32_t wrap32(std::int64_t value) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value) & 0xFFFFFFFFU));
}

namespace {

void check_divisor(Platform& platform, std::int64_t divisor) {
    if (divisor == 0) platform.fatal_error("Critical Error", "Division by zero");
}

}  // namespace

std::int64_t int_div(Platform& platform, double a, double b) {
    const std::int64_t x = round_half_even(a);
    const std::int64_t y = round_half_even(b);
    check_divisor(platform, y);
    // Negating INT64_MIN would overflow and INT64_MIN / -1 is undefined, so that case returns x
    // unchanged.
    if (y == -1) return x == std::numeric_limits<std::int64_t>::min() ? x : -x;
    return x / y;  // C++ truncates toward zero
}

std::int64_t int_mod(Platform& platform, double a, double b) {
    const std::int64_t x = round_half_even(a);
    const std::int64_t y = round_half_even(b);
    check_divisor(platform, y);
    // Any x % -1 is 0, and answering here also avoids the undefined INT64_MIN % -1.
    if (y == -1) return 0;
    return x % y;  // the sign of the dividend
}

}  // namespace signsim
