#include <gtest/gtest.h>

#include "platform/headless.h"
#include "sign/numeric.h"

namespace signsim {
namespace {

TEST(Numeric, RoundsToNearestWithTiesToEven) {
    const std::pair<double, std::int64_t> cases[] = {
        {2.5, 2},  {3.5, 4},   {-2.5, -2}, {-3.5, -4}, {44.5, 44}, {45.5, 46}, {0.5, 0},
        {-0.5, 0}, {1.49, 1},  {1.51, 2},  {-1.51, -2}, {0.0, 0},  {32767.5, 32768},
    };
    for (auto [value, expected] : cases) EXPECT_EQ(round_half_even(value), expected) << value;
}

TEST(Numeric, StoresKeepTheLow16Bits) {
    EXPECT_EQ(store16(70000), 4464);
    EXPECT_EQ(store16(32768), -32768);
    EXPECT_EQ(store16(-32769), 32767);
    EXPECT_EQ(store16(65535), -1);
    EXPECT_EQ(store16(2.5), 2);
    EXPECT_EQ(store32(4294967296.0 + 5), 5);
    EXPECT_EQ(store32(186414), 186414);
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
    EXPECT_THROW(int_mod(h.platform(), 5, 0), ProcessEnded);
}

}  // namespace
}  // namespace signsim
