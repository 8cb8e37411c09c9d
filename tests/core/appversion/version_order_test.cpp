#include "core/appversion/version_order.hpp"

#include <gtest/gtest.h>

namespace {

using quorv::core::appversion::is_newer;

struct Case {
    const char* candidate;
    const char* current;
    bool newer;
};

class VersionOrder : public ::testing::TestWithParam<Case> {};

TEST_P(VersionOrder, AnswersWhetherTheCandidateIsNewer) {
    const Case& c = GetParam();
    EXPECT_EQ(is_newer(c.candidate, c.current), c.newer) << c.candidate << " against " << c.current;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VersionOrder,
    ::testing::Values(
        Case{"1.2", "1.1", true},
        Case{"1.1", "1.2", false},         // an older server version is no update
        Case{"1.1", "1.1", false},
        Case{"1.1.0", "1.1", false},       // a missing part counts as 0
        Case{"1.1", "1.1.0", false},
        Case{"1.1.1", "1.1", true},
        Case{"1.10", "1.9", true},         // numbers, not texts
        Case{"1.9", "1.10", false},
        Case{"1.01", "1.1", false},        // leading zeros do not change the value
        Case{"2.0", "10.0", false},
        Case{"1.2.3.4", "1.2.3", false},   // only three parts count
        Case{"1.2.4.0", "1.2.3.9", true},
        Case{"1.2.beta", "1.2.9", true},   // a text part ranks after every number
        Case{"1.2.9", "1.2.beta", false},
        Case{"1.2.rc", "1.2.beta", true},  // two texts compare as texts
        Case{"123456789012345678901234567890", "99", true}));

}  // namespace
