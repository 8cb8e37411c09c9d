/*
 * Checks reading a whole file into a string and creating a folder with its parents. Reading
 * accepts regular files up to a size limit, also through a link, and reports anything else as a
 * FileError with the failing call, the errno and the path. Creating folders accepts what is
 * already there and reports a file in the way. The tables of cases use ADD_FAILURE, so one missing
 * error does not hide the cases after it.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include "core/localfile/directories.hpp"
#include "core/localfile/file_error.hpp"
#include "core/localfile/read_file.hpp"
#include "temp_tree.hpp"

namespace quorv::core::localfile {
namespace {

using ReadFile = testing::TempTree;
using MakeDirectories = testing::TempTree;

TEST_F(ReadFile, ReturnsEveryByte) {
    // Large enough that one small buffer would not hold it, with a zero byte near the start that
    // would cut off a C string.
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
    // Linux lets a folder be opened for reading, so the folder's error is reported for "read" and
    // not for "open".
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

// None of these may block or read without end: each is refused at once.
TEST_F(ReadFile, RefusesWhatIsNoRegularFileOfASaneSize) {
    ASSERT_EQ(::mkfifo((root_ / "fifo").c_str(), 0600), 0);
    // /dev/zero never reaches an end and reports no useful size, so a check of the size alone
    // would let it through.
    std::filesystem::create_symlink("/dev/zero", root_ / "endless");
    std::filesystem::create_symlink(root_ / "fifo", root_ / "link_to_fifo");
    put(root_ / "large", std::string(2048, 'x'));
    struct Case {
        std::filesystem::path path;
        std::size_t limit;
        int error_number;
    };
    // The links are followed, so the kind of the target decides. The last file is regular but one
    // byte over its limit, 2048 against 2047, and gets EFBIG instead of EINVAL.
    for (const Case& c : {Case{root_ / "fifo", kMaxLocalFileBytes, EINVAL},
                          Case{root_ / "link_to_fifo", kMaxLocalFileBytes, EINVAL},
                          Case{root_ / "endless", kMaxLocalFileBytes, EINVAL},
                          Case{root_ / "large", 2047, EFBIG}}) {
        try {
            read_whole_file(c.path, c.limit);
            ADD_FAILURE() << c.path;
        } catch (const FileError& error) {
            EXPECT_EQ(error.operation(), "read") << c.path;
            EXPECT_EQ(error.error_number(), c.error_number) << c.path;
        }
    }
    // The limit is inclusive: exactly 2048 bytes still pass.
    EXPECT_EQ(read_whole_file(root_ / "large", 2048).size(), 2048u);
}

// Without O_NONBLOCK the open would wait for a writer: the read runs aside, and a writer comes
// to release it when it is not back in time.
TEST_F(ReadFile, AFifoIsRefusedWithoutWaitingForAWriter) {
    const auto fifo = root_ / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The read needs its own thread, because a blocked open could not be released from the thread
    // that is stuck in it.
    auto read = std::async(std::launch::async, [&] {
        try {
            read_whole_file(fifo);
        } catch (const FileError& error) {
            return error.error_number();
        }
        return 0;
    });
    const bool back_in_time = read.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (!back_in_time) {
        // Opening the write end lets a waiting reader go on. Without it read.get() below would
        // wait forever and the whole run would hang.
        const int writer = ::open(fifo.c_str(), O_WRONLY);
        ::close(writer);
    }
    // EXPECT and not ASSERT, so the result is still collected when the read was late.
    EXPECT_TRUE(back_in_time) << "the read waited for a writer";
    EXPECT_EQ(read.get(), EINVAL);
}

TEST_F(ReadFile, FollowsALinkToARegularFile) {
    put(root_ / "params.dat", "{}");
    std::filesystem::create_symlink(root_ / "params.dat", root_ / "link");
    EXPECT_EQ(read_whole_file(root_ / "link"), "{}");
}

TEST_F(MakeDirectories, CreatesParentsAndAcceptsExisting) {
    make_directories(root_ / "x" / "y" / "z");
    make_directories(root_ / "x" / "y" / "z");
    // The trailing slash leaves an empty last component, which must not be taken for one more
    // folder.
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
    // The error depends on where the file stands: as the wanted folder itself it gives EEXIST, as
    // a parent it gives ENOTDIR, and then the path named is the one below the file.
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
