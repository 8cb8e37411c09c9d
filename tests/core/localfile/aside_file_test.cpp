/*
 * Checks how a file's old content is kept while a new one is written. The content is set aside
 * under a second name, the file is replaced, and then the aside is either put back or dropped.
 */
#include "core/localfile/aside_file.hpp"

#include <gtest/gtest.h>

#include "core/localfile/atomic_write.hpp"
#include "core/localfile/file_error.hpp"
#include "temp_tree.hpp"

namespace quorv::core::localfile {
namespace {

using AsideFile = testing::TempTree;
using Names = std::set<std::string>;

TEST_F(AsideFile, TheOldContentComesBackAfterItsReplacement) {
    const auto file = root_ / "game.dat", aside = root_ / ".game.dat.kept";
    put(file, "the round saved before");
    put(aside, "an aside left by an earlier save");
    // An aside from an earlier save is overwritten, so a leftover cannot block the next save.
    ASSERT_TRUE(set_aside(file, aside));
    EXPECT_EQ(content_of(file), "the round saved before");  // still in place
    write_file_atomically(file, "the new round");
    EXPECT_EQ(content_of(aside), "the round saved before");
    put_back(aside, file);
    EXPECT_EQ(content_of(file), "the round saved before");
    // Putting back uses the aside up; no second name remains.
    EXPECT_EQ(names_in(root_), Names{"game.dat"});
}

TEST_F(AsideFile, NothingIsSetAsideWithoutAFileAndADroppedAsideIsGone) {
    const auto file = root_ / "game.dat", aside = root_ / ".game.dat.kept";
    EXPECT_FALSE(set_aside(file, aside));
    EXPECT_TRUE(names_in(root_).empty());
    drop_aside(aside);  // none there
    put(file, "x");
    ASSERT_TRUE(set_aside(file, aside));
    drop_aside(aside);
    EXPECT_EQ(names_in(root_), Names{"game.dat"});
    // With the aside gone there is nothing to restore, and the failure leaves the current file as
    // it was.
    EXPECT_THROW(put_back(aside, file), FileError);
    EXPECT_EQ(content_of(file), "x");
}

}  // namespace
}  // namespace quorv::core::localfile
