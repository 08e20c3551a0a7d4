// The select helpers the physics slab tests lean on: a sweep along a box's face makes a NaN
// bound, and the tests stay right only if each helper hands back its second operand then, on
// every build (one instruction on x86, a plain select elsewhere).
#include "engine/core/math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace sl {
namespace {

TEST(SelectHelpers, TakeTheSecondOperandWhenTheComparisonFails) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = INFINITY;
    struct Case {
        float a, b, less, greater;  // NaN in an expectation: the result must be NaN
    };
    // Ordered pairs, infinities; then a NaN first operand gives way, a NaN second one is kept.
    const Case cases[] = {
        {1, 2, 1, 2},   {2, 1, 1, 2},         {-inf, 3, -inf, 3}, {3, inf, 3, inf},
        {nan, 1, 1, 1}, {nan, inf, inf, inf}, {1, nan, nan, nan}, {-inf, nan, nan, nan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << ", " << c.b);
        const float less = lessOf(c.a, c.b), greater = greaterOf(c.a, c.b);
        if (std::isnan(c.less))
            EXPECT_TRUE(std::isnan(less));
        else
            EXPECT_EQ(less, c.less);
        if (std::isnan(c.greater))
            EXPECT_TRUE(std::isnan(greater));
        else
            EXPECT_EQ(greater, c.greater);
    }
}

}  // namespace
}  // namespace sl
