/*
 * Checks the sign code's numeric helpers: rounding to nearest with ties to even, saturation
 * outside the 64-bit range, 16- and 32-bit stores that keep the low bits, and integer division and
 * remainder on a headless host. A divisor that rounds to zero ends the process after one fatal
 * dialog.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/host/headless.h"
#include "sign/numeric.h"

namespace signsim {
namespace {

TEST(Numeric, RoundsToNearestWithTiesToEven) {
    // Each tie goes to the even neighbour, so 2.5 gives 2 but 3.5 gives 4, and -0.5 gives 0, not
    // -1.
    const std::pair<double, std::int64_t> cases[] = {
        {2.5, 2},  {3.5, 4},   {-2.5, -2}, {-3.5, -4}, {44.5, 44}, {45.5, 46}, {0.5, 0},
        {-0.5, 0}, {1.49, 1},  {1.51, 2},  {-1.51, -2}, {0.0, 0},  {32767.5, 32768},
    };
    for (auto [value, expected] : cases) EXPECT_EQ(round_half_even(value), expected) << value;
}

TEST(Numeric, RoundsLargeValuesAndSaturatesBeyondThe64BitRange) {
    // Above 2^52 every double is already a whole number, so ties only occur below it.
    const double two52 = 4503599627370496.0;
    // Values at or beyond 2^63 clamp to the int64 limits and not-a-number gives 0.
    const std::pair<double, std::int64_t> cases[] = {
        {two52 - 0.5, 4503599627370496},  // a tie just below 2^52: to the even neighbour
        {two52 - 1.5, 4503599627370494},
        {-(two52 - 0.5), -4503599627370496},
        {two52 + 1, 4503599627370497},
        {9223372036854775808.0, std::numeric_limits<std::int64_t>::max()},
        {-9223372036854775808.0, std::numeric_limits<std::int64_t>::min()},
        {-1e300, std::numeric_limits<std::int64_t>::min()},
        {std::nan(""), 0},
    };
    for (auto [value, expected] : cases) EXPECT_EQ(round_half_even(value), expected) << value;
    // nearest_even returns a double, so a value too large for int64, such as 1e300, comes back
    // unchanged.
    EXPECT_EQ(nearest_even(-0.4), 0.0);
    EXPECT_EQ(nearest_even(1e300), 1e300);
}

TEST(Numeric, StoresKeepTheLow16And32BitsOfAnyValue) {
    const double two64 = 18446744073709551616.0;
    struct Store {
        double value;
        std::int16_t low16;
        std::int32_t low32;
    };
    // Stores round first, then wrap modulo 2^16 or 2^32: 70000 - 65536 = 4464, and 186414 - 3 x
    // 65536 = -10194 for the 16-bit store.
    const Store cases[] = {
        {70000, 4464, 70000},
        {32768, -32768, 32768},
        {-32769, 32767, -32769},
        {65535, -1, 65535},
        {2.5, 2, 2},
        {-65536.5, 0, -65536},  // a tie: to the even -65536
        {4294967296.0 + 5, 5, 5},
        {186414, -10194, 186414},
        // Beyond 2^63 the low bits are kept all the same, never saturated.
        {9223372036854775808.0, 0, 0},
        {1e30, 0, 0},
        {-1e30, 0, 0},
        {two64 + 4096, 4096, 4096},                // (2^52 + 1) x 2^12
        {-(two64 + 4096), -4096, -4096},
        {two64 * 2 + 8192 + 65536, 8192, 73728},   // (2^52 + 9) x 2^13
        {9223372036854775808.0 + 2048 * 3, 6144, 6144},
        {1e300, 0, 0},
        // Not a number and the infinities store 0, like the largest values.
        {std::nan(""), 0, 0},
        {std::numeric_limits<double>::infinity(), 0, 0},
        {-std::numeric_limits<double>::infinity(), 0, 0},
    };
    for (const Store& c : cases) {
        EXPECT_EQ(store16(c.value), c.low16) << c.value;
        EXPECT_EQ(store32(c.value), c.low32) << c.value;
    }
}

TEST(Numeric, IntegerDivisionRoundsOperandsThenTruncates) {
    Headless h;
    Platform& p = h.platform();
    EXPECT_EQ(int_div(p, 96 - 17, 2), 39);
    EXPECT_EQ(int_div(p, -1, 2), 0);
    EXPECT_EQ(int_div(p, -7, 2), -3);
    EXPECT_EQ(int_div(p, 7.5, 2.5), 4);  // 8 \ 2
    EXPECT_EQ(int_div(p, 2.5, 1), 2);
    EXPECT_EQ(int_mod(p, -7, 2), -1);
    EXPECT_EQ(int_mod(p, 7, -2), 1);
    EXPECT_EQ(int_mod(p, 12288, 6144), 0);
    EXPECT_TRUE(h.dialogs.empty());
}

TEST(Numeric, ZeroDivisorEndsTheProcessWithTheFatalDialog) {
    // 0.4 and -0.5 both round to 0, so each counts as a zero divisor.
    for (double divisor : {0.0, 0.4, -0.5}) {
        Headless h;
        try {
            int_div(h.platform(), 5, divisor);
            FAIL() << "division by " << divisor << " went on";
        } catch (const ProcessEnded& e) {
            EXPECT_NE(e.code, 0);
        }
        ASSERT_EQ(h.dialogs.size(), 1u);
        EXPECT_EQ(h.dialogs[0].kind, DialogKind::OK);
        EXPECT_EQ(h.dialogs[0].caption, "Critical Error");
        EXPECT_EQ(h.dialogs[0].text, "Division by zero");
    }
    Headless h;
    // int_mod ends the process on a zero divisor just as int_div does.
    EXPECT_THROW(int_mod(h.platform(), 5, 0), ProcessEnded);
}

}  // namespace
}  // namespace signsim
