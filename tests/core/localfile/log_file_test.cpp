/*
 * Checks opening a log for appending and restarting it at the beginning of a run. Opening creates
 * the file, replaces a link in its place and refuses other kinds of file with a FileError.
 * Restarting empties an existing log and writes a first line, and in the cases here it neither
 * throws nor creates a file that was absent. Many tests write through the returned descriptor and
 * then read the file by name, which shows whether both still mean the same file.
 */
#include "core/localfile/log_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "core/localfile/file_error.hpp"
#include "temp_tree.hpp"

namespace quorv::core::localfile {
namespace {

using LogFile = testing::TempTree;

void append(const UniqueFd& fd, const std::string& text) {
    ASSERT_EQ(::write(fd.get(), text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

// Gives the errno carried by the FileError, or 0 when the open succeeds.
int error_of_opening(const std::filesystem::path& path) {
    try {
        open_log_for_append(path);
    } catch (const FileError& error) {
        return error.error_number();
    }
    return 0;
}

TEST_F(LogFile, IsCreatedThenAppendedTo) {
    const auto log = root_ / "logfile.log";
    append(open_log_for_append(log), "first\n");
    // The second open must not truncate, or "first" would be lost.
    const UniqueFd again = open_log_for_append(log);
    append(again, "second\n");
    EXPECT_EQ(content_of(log), "first\nsecond\n");
    EXPECT_EQ(::fcntl(again.get(), F_GETFL) & O_NONBLOCK, 0);  // writes wait for the disk as usual
}

// A link in the log's place, whatever it points at, gives way to a file of the log's own.
TEST_F(LogFile, ALinkInItsPlaceIsReplacedAndItsTargetKept) {
    put(root_ / "elsewhere", "someone else's\n");
    ASSERT_EQ(::mkfifo((root_ / "fifo").c_str(), 0600), 0);
    for (const std::filesystem::path& target : {root_ / "elsewhere", root_ / "nothing", root_ / "fifo",
                                               std::filesystem::path("/dev/null")}) {
        // The same name is used for each target, so the file left by the round before is removed
        // first; creating a link fails where a name exists.
        const auto log = root_ / "logfile.log";
        std::filesystem::remove(log);
        std::filesystem::create_symlink(target, log);
        append(open_log_for_append(log), "the log\n");
        EXPECT_FALSE(std::filesystem::is_symlink(log)) << target;
        EXPECT_EQ(content_of(log), "the log\n") << target;
    }
    // Had the open followed the link, "the log" would have ended up in this file, and the dangling
    // link would have created "nothing".
    EXPECT_EQ(content_of(root_ / "elsewhere"), "someone else's\n");
    EXPECT_FALSE(std::filesystem::exists(root_ / "nothing"));
}

// None of these is opened, and none makes the caller wait.
TEST_F(LogFile, SomethingElseInItsPlaceIsRefused) {
    ASSERT_EQ(::mkfifo((root_ / "fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(root_ / "folder");
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socket_path = (root_ / "socket").string();
    // sun_path has a fixed size. Strictly less leaves room for the terminating zero, which the
    // zeroed address supplies.
    ASSERT_LT(socket_path.size(), sizeof(address.sun_path));
    socket_path.copy(address.sun_path, socket_path.size());
    // Binding creates the socket's name in the folder, and the name stays after the descriptor is
    // closed.
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    ::close(listener);
    for (const char* name : {"fifo", "folder", "socket"}) {
        EXPECT_TRUE(names_something_else(root_ / name)) << name;
        // The error number differs with the kind of file, so any failure will do.
        EXPECT_NE(error_of_opening(root_ / name), 0) << name;
    }
    EXPECT_EQ(error_of_opening("/dev/null"), EINVAL);  // a device opens, but is no log
    put(root_ / "file", "");
    // The link itself is judged, not the fifo behind it: opening replaces links, so a link does
    // not count as something else.
    std::filesystem::create_symlink(root_ / "fifo", root_ / "link");
    for (const char* name : {"file", "link", "absent"}) EXPECT_FALSE(names_something_else(root_ / name)) << name;
}

TEST_F(LogFile, RestartingEmptiesItAndWritesTheFirstLine) {
    const auto log = root_ / "logfile.log";
    // Opened before the restart on purpose: the log must be emptied in place, because a new file
    // under the same name would leave this descriptor writing to the old one.
    const UniqueFd handler = open_log_for_append(log);
    append(handler, "the last run\n");
    restart_log(log, "--- marker ---\n");
    // Append mode finds the current end at each write. Writing at the old offset 13 would
    // overwrite the last two bytes of the 15-byte marker line.
    append(handler, "this run\n");  // the handler appends after the marker
    EXPECT_EQ(content_of(log), "--- marker ---\nthis run\n");
}

TEST_F(LogFile, RestartingLeavesALinkAFifoAndNothingAlone) {
    put(root_ / "elsewhere", "someone else's\n");
    std::filesystem::create_symlink(root_ / "elsewhere", root_ / "link");
    ASSERT_EQ(::mkfifo((root_ / "fifo").c_str(), 0600), 0);
    for (const char* name : {"link", "fifo", "absent"}) restart_log(root_ / name, "--- marker ---\n");
    EXPECT_EQ(content_of(root_ / "elsewhere"), "someone else's\n");
    EXPECT_FALSE(std::filesystem::exists(root_ / "absent"));
}

// Names no file can be opened at: one too long, one under a file.
TEST_F(LogFile, RestartingALogThatCannotBeOpenedDoesNotFail) {
    put(root_ / "file", "in the way\n");
    // One character more than a file name may have.
    const auto too_long = root_ / std::string(NAME_MAX + 1, 'x');
    for (const std::filesystem::path& log : {too_long, root_ / "file" / "logfile.log"}) {
        EXPECT_NO_THROW(restart_log(log, "--- marker ---\n")) << log;
    }
    EXPECT_EQ(content_of(root_ / "file"), "in the way\n");
}

// Sets or clears the file's append-only flag; false where the file system or the user cannot.
bool set_append_only(const std::filesystem::path& path, bool on) {
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    int flags = 0;
    if (!fd || ::ioctl(fd.get(), FS_IOC_GETFLAGS, &flags) != 0) return false;
    // The flags are read first and only one bit is changed, so the file's other flags stay as they
    // are.
    flags = on ? (flags | FS_APPEND_FL) : (flags & ~FS_APPEND_FL);
    return ::ioctl(fd.get(), FS_IOC_SETFLAGS, &flags) == 0;
}

TEST_F(LogFile, RestartingALogThatCannotBeEmptiedAppendsTheFirstLine) {
    const auto log = root_ / "logfile.log";
    put(log, "the last run\n");
    if (!set_append_only(log, true)) GTEST_SKIP() << "no append-only files here";
    // An append-only file refuses to be truncated but still accepts appended bytes, so the marker
    // lands behind the old content.
    EXPECT_NO_THROW(restart_log(log, "--- marker ---\n"));
    // The flag has to go before the test ends, since an append-only file cannot be deleted and the
    // folder's removal would fail.
    ASSERT_TRUE(set_append_only(log, false));
    EXPECT_EQ(content_of(log), "the last run\n--- marker ---\n");
}

}  // namespace
}  // namespace quorv::core::localfile
