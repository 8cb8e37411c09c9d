/*
 * Pins how scaled_size fits a width and height under a limit on the longer side. A table runs with
 * the limit 256, and a separate test passes other limits.
 */
#include "core/avatar/frame_size.hpp"

#include <gtest/gtest.h>

#include <ostream>

namespace quorv::core::avatar {
namespace {

struct SizeCase {
    long w, h;
    PixelSize out;
};

// GoogleTest finds this overload through the argument's namespace and uses it to show a case as
// "322x100" instead of raw bytes.
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.w << "x" << c.h; }

class ScaledSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ScaledSize, ShrinksTheLongerSideToTheLimitAndTruncates) {
    const SizeCase& c = GetParam();
    EXPECT_EQ(scaled_size(c.w, c.h, 256), c.out) << c.w << "x" << c.h;
}

// 257x256 gives 256 / 257 * 256 = 255.004, cut to 255. For 5000x2 the short side comes to about
// 0.1, which would truncate to 0, so it is raised to 1.
INSTANTIATE_TEST_SUITE_P(Table, ScaledSize,
                         ::testing::Values(SizeCase{1000, 500, {256, 128}},
                                           SizeCase{322, 100, {255, 79}},  // 256/322*322 falls just below 256
                                           SizeCase{322, 322, {255, 255}},
                                           SizeCase{5000, 2, {256, 1}},
                                           SizeCase{2, 5000, {1, 256}},
                                           SizeCase{100000, 1, {256, 1}},  // the short side never drops to 0
                                           SizeCase{300, 300, {256, 256}},
                                           SizeCase{257, 256, {256, 255}},
                                           SizeCase{256, 100, {256, 100}},  // at the limit: kept
                                           SizeCase{100, 50, {100, 50}},    // never enlarged
                                           SizeCase{1, 1, {1, 1}}));

TEST(ScaledSizeLimit, FollowsTheGivenLimit) {
    // 100 / 1000 is a tenth, so 500 becomes 50.
    EXPECT_EQ(scaled_size(1000, 500, 100), (PixelSize{100, 50}));
    EXPECT_EQ(scaled_size(64, 64, 64), (PixelSize{64, 64}));
}

}  // namespace
}  // namespace quorv::core::avatar
