#include "game/foundation/fixed/FixedCross.h"

#include <gtest/gtest.h>

namespace {

FixedVec2 P(double x, double y) {
    return {FixedPos::FromDouble(x), FixedPos::FromDouble(y)};
}

TEST(FixedCross, SignAndTruncation) {
    const struct {
        FixedVec2 a, b, c;
        int64_t want;
    } cases[] = {
        {P(0, 0), P(10, 0), P(5, -5), 50},   // clockwise of a-b: positive
        {P(0, 0), P(10, 0), P(5, 5), -50},   // counter-clockwise: negative
        {P(0, 0), P(10, 0), P(20, 0), 0},    // on the line
        {P(0, 0), P(1, 0), P(0.5, 0.5), 0},  // doubled area -0.5 truncates to 0
        {P(0, 0), P(1, 0), P(0.5, -1.5), 1}, // 1.5 truncates toward zero
        {P(0, 0), P(1, 0), P(0.5, 1.5), -1}, // -1.5 truncates toward zero
        {P(2, 3), P(2, 13), P(-3, 8), -50},  // the same test away from the origin
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FixedCross(c.a, c.b, c.c), c.want);
    }
}

} // namespace
