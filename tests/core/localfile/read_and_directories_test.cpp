#include <gtest/gtest.h>

#include "core/localfile/directories.hpp"
#include "core/localfile/file_error.hpp"
#include "core/localfile/read_file.hpp"
#include "temp_tree.hpp"

namespace quorv::core::localfile {
namespace {

using ReadFile = testing::TempTree;
using MakeDirectories = testing::TempTree;

TEST_F(ReadFile, ReturnsEveryByte) {
    std::string big(100000, 'q');
    big[5] = '\0';
    put(root_ / "big", big);
    EXPECT_EQ(read_whole_file(root_ / "big"), big);
    put(root_ / "empty", "");
    EXPECT_EQ(read_whole_file(root_ / "empty"), "");
}

TEST_F(ReadFile, ReportsTheFailingCall) {
    struct Case {
        std::filesystem::path path;
        std::string operation;
        int error_number;
    };
    for (const Case& c : {Case{root_ / "missing", "open", ENOENT}, Case{root_, "read", EISDIR}}) {
        try {
            read_whole_file(c.path);
            ADD_FAILURE() << c.path;
        } catch (const FileError& error) {
            EXPECT_EQ(error.operation(), c.operation);
            EXPECT_EQ(error.error_number(), c.error_number);
            EXPECT_EQ(error.path(), c.path);
        }
    }
}

TEST_F(MakeDirectories, CreatesParentsAndAcceptsExisting) {
    make_directories(root_ / "x" / "y" / "z");
    make_directories(root_ / "x" / "y" / "z");
    make_directories(root_ / "x" / "y/");
    EXPECT_TRUE(std::filesystem::is_directory(root_ / "x" / "y" / "z"));
}

TEST_F(MakeDirectories, FileInTheWay) {
    put(root_ / "f", "");
    struct Case {
        std::filesystem::path dir;
        int error_number;
        std::filesystem::path failing;
    };
    for (const Case& c : {Case{root_ / "f", EEXIST, root_ / "f"}, Case{root_ / "f" / "sub", ENOTDIR, root_ / "f" / "sub"}}) {
        try {
            make_directories(c.dir);
            ADD_FAILURE() << c.dir;
        } catch (const FileError& error) {
            EXPECT_EQ(error.error_number(), c.error_number) << c.dir;
            EXPECT_EQ(error.path(), c.failing);
        }
    }
}

}  // namespace
}  // namespace quorv::core::localfile
