/*
 * Checks the clean-up of temporaries that an interrupted write left beside its target. A file is
 * removed only if its name fits the target's pattern, it is a regular file and it is old enough.
 * The removed paths are returned, and the tests compare both them and what remains in the folder.
 */
#include "core/localfile/temporary_files.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>

#include "core/localfile/atomic_write.hpp"
#include "temp_tree.hpp"

namespace quorv::core::localfile {
namespace {

using StaleTemporaries = testing::TempTree;
using Names = std::set<std::string>;
using std::chrono::seconds;

// Sets both times back. lutimes changes a link itself, where utimes would age its target.
void age(const std::filesystem::path& path, long seconds_ago) {
    struct timeval now {};
    ::gettimeofday(&now, nullptr);
    now.tv_sec -= seconds_ago;
    const struct timeval times[2] = {now, now};
    ASSERT_EQ(::lutimes(path.c_str(), times), 0) << path;
}

TEST_F(StaleTemporaries, TheTemplateIsTheOneAWriteLeavesBehind) {
    EXPECT_EQ(temporary_template(root_ / "params.dat", kReplaceTemporary), (root_ / ".params.dat.tmpXXXXXX").string());
    // A dot is always put in front, so a target that starts with one gets two.
    EXPECT_EQ(temporary_template(root_ / ".key", kCreateTemporary), (root_ / "..key.newXXXXXX").string());
}

TEST_F(StaleTemporaries, RemovesOnlyOldTemporariesOfTheTarget) {
    const auto target = root_ / "params.dat";
    put(target, "{\"kept\": true}");
    // Only the first two qualify. The others have five characters instead of six, a character that
    // is no letter or digit, another target's name, no leading dot, or a fresh time.
    for (const char* name : {".params.dat.tmpAb3xYz", ".params.dat.new000000", ".params.dat.tmp12345",
                             ".params.dat.tmpAb3xY!", ".other.dat.tmpAb3xYz", "params.dat.tmpAb3xYz",
                             ".params.dat.tmpfresh1"}) {
        put(root_ / name, "partial");
        if (std::string_view(name) != ".params.dat.tmpfresh1") age(root_ / name, 120);
    }
    std::filesystem::create_symlink(target, root_ / ".params.dat.tmpLinkXy");
    // Name and age both fit here, so it is being a link that saves it.
    age(root_ / ".params.dat.tmpLinkXy", 120);
    std::filesystem::create_directory(root_ / ".params.dat.tmpFolder");

    std::vector<std::filesystem::path> removed = remove_stale_temporaries(target, seconds(60));
    // The order in which a folder is listed is not fixed, so the paths are sorted before
    // comparing.
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, (std::vector<std::filesystem::path>{root_ / ".params.dat.new000000",
                                                           root_ / ".params.dat.tmpAb3xYz"}));
    EXPECT_EQ(names_in(root_), (Names{"params.dat", ".params.dat.tmp12345", ".params.dat.tmpAb3xY!",
                                      ".other.dat.tmpAb3xYz", "params.dat.tmpAb3xYz", ".params.dat.tmpfresh1",
                                      ".params.dat.tmpLinkXy", ".params.dat.tmpFolder"}));
    EXPECT_EQ(content_of(target), "{\"kept\": true}");
}

TEST_F(StaleTemporaries, AMissingFolderRemovesNothing) {
    // An age of 0 rules nothing out as too fresh; the empty result comes from the missing folder,
    // which is no error.
    EXPECT_TRUE(remove_stale_temporaries(root_ / "absent" / "params.dat", seconds(0)).empty());
}

}  // namespace
}  // namespace quorv::core::localfile
