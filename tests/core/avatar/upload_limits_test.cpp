/*
 * Pins the size limits on uploaded avatars, for zip archives by their list of entries and for
 * single image files by their byte count. Each limit is tried at its exact value, which passes,
 * and one step beyond, which is refused with a fixed message.
 */
#include "core/avatar/upload_limits.hpp"

#include <gtest/gtest.h>

namespace quorv::core::avatar {
namespace {

using Entries = std::vector<ArchiveEntry>;

// Turns "no error" into a word, so accepted and refused archives are compared in the same way.
std::string message(const Entries& entries) { return archive_limit_error(entries).value_or("accepted"); }

TEST(ArchiveLimits, AcceptsArchivesUpToEveryLimit) {
    EXPECT_EQ(message({}), "accepted");
    EXPECT_EQ(message({{"a.png", kMaxMemberBytes}}), "accepted");
    EXPECT_EQ(message(Entries(kMaxArchiveMembers, {"f.png", 1})), "accepted");
    Entries exactly_total(10, {"f.png", kMaxMemberBytes});  // 10 x 20 MB = 200 MB
    EXPECT_EQ(message(exactly_total), "accepted");
}

TEST(ArchiveLimits, RefusesPastEachLimit) {
    EXPECT_EQ(message(Entries(kMaxArchiveMembers + 1, {"f.png", 1})), "Uploaded zip file has more than 200 entries.");
    // Two members are too large, and the message names the first of them in archive order.
    EXPECT_EQ(message({{"a.png", 10}, {"big/b.png", kMaxMemberBytes + 1}, {"c.png", kMaxMemberBytes + 1}}),
              "Zip file contains a file larger than 20 MB: big/b.png");
    Entries over_total(10, {"f.png", kMaxMemberBytes});
    // Each member is within its own limit here, so the single extra byte can only break the total.
    over_total.push_back({"g.png", 1});
    EXPECT_EQ(message(over_total), "Uploaded zip file is larger than 200 MB when unpacked.");
}

// The order matters for the sum: UINT64_MAX + 2 wraps to 1 in 64 bits, so members must be refused
// one by one before their total is believed.
TEST(ArchiveLimits, CountComesFirstThenMembersThenTotal) {
    Entries many(kMaxArchiveMembers + 1, {"f.png", kMaxMemberBytes + 1});
    EXPECT_EQ(message(many), "Uploaded zip file has more than 200 entries.");
    // A declared size near 2^64 must not wrap the total into an accepted one.
    EXPECT_EQ(message({{"a.png", UINT64_MAX}, {"b.png", 2}}), "Zip file contains a file larger than 20 MB: a.png");
}

TEST(ImageFileLimit, RefusesFilesOverTwentyMegabytes) {
    EXPECT_FALSE(image_file_limit_error(0));
    EXPECT_FALSE(image_file_limit_error(kMaxImageFileBytes));
    EXPECT_EQ(image_file_limit_error(kMaxImageFileBytes + 1), "Image file is larger than 20 MB.");
}

}  // namespace
}  // namespace quorv::core::avatar
