#include "sign/numeric.h"

#include <cmath>
#include <limits>

#include "platform/platform.h"

namespace signsim {

std::int64_t round_half_even(double value) {
    if (std::isnan(value)) return 0;
    constexpr double limit = 9223372036854775807.0;  // 2^63
    if (value >= limit) return std::numeric_limits<std::int64_t>::max();
    if (value < -limit) return std::numeric_limits<std::int64_t>::min();
    const double down = std::floor(value);
    const double fraction = value - down;
    double result = down;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(down, 2.0) != 0.0)) result = down + 1.0;
    return static_cast<std::int64_t>(result);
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
    if (y == -1) return x == std::numeric_limits<std::int64_t>::min() ? x : -x;
    return x / y;  // C++ truncates toward zero
}

std::int64_t int_mod(Platform& platform, double a, double b) {
    const std::int64_t x = round_half_even(a);
    const std::int64_t y = round_half_even(b);
    check_divisor(platform, y);
    if (y == -1) return 0;
    return x % y;  // the sign of the dividend
}

}  // namespace signsim
