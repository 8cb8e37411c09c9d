/*
 * Checks that a file is either replaced completely or left as it was. The failures are provoked at
 * three steps: creating the folder, writing the bytes and renaming the result into place. After
 * each one the tests look at the reported call and at the folder's full listing, since a forgotten
 * temporary would show up there as an extra name.
 */
#include "core/localfile/atomic_write.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include "core/localfile/file_error.hpp"
#include "temp_tree.hpp"

namespace quorv::core::localfile {
namespace {

using AtomicWrite = testing::TempTree;
using Names = std::set<std::string>;

mode_t mode_of(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file type bits and keeps the permissions with the set-id and sticky bits.
    return info.st_mode & 07777;
}

TEST_F(AtomicWrite, WritesExactBytesAndReplacesWholeFile) {
    const auto target = root_ / "params.dat";
    put(target, "an older and much longer content");
    // The length is given because the text has a zero byte inside: 8 bytes, the zero, then 4 more
    // make 13. Without it the string would end at the zero.
    const std::string bytes("{\"a\": 1}\0tail", 13);
    write_file_atomically(target, bytes);
    EXPECT_EQ(content_of(target), bytes);
    EXPECT_EQ(names_in(root_), Names{"params.dat"});
}

TEST_F(AtomicWrite, StoredFileIsOwnerOnlyWhateverTheUmask) {
    // With an empty umask nothing is masked away, so 0600 can come only from the write itself.
    const mode_t saved = ::umask(0);
    write_file_atomically(root_ / "fresh.dat", "x");
    put(root_ / "loose.dat", "old");
    ::chmod((root_ / "loose.dat").c_str(), 0644);
    // The old file's 0644 must not carry over to the one that replaces it.
    write_file_atomically(root_ / "loose.dat", "new");
    ::umask(saved);
    EXPECT_EQ(mode_of(root_ / "fresh.dat"), 0600u);
    EXPECT_EQ(mode_of(root_ / "loose.dat"), 0600u);
}

TEST_F(AtomicWrite, CreatesMissingFolders) {
    const auto target = root_ / "a" / "b" / "file.dat";
    write_file_atomically(target, "deep");
    EXPECT_EQ(content_of(target), "deep");
}

TEST_F(AtomicWrite, FolderBlockedByAFileFailsAndCreatesNothing) {
    put(root_ / "blocker", "i am a file");
    try {
        write_file_atomically(root_ / "blocker" / "file.dat", "x");
        FAIL() << "expected FileError";
    } catch (const FileError& error) {
        EXPECT_EQ(error.operation(), "mkdir");
        EXPECT_EQ(error.error_number(), EEXIST);
        // The error names the folder that could not be made, not the file that was asked for.
        EXPECT_EQ(error.path(), root_ / "blocker");
    }
    EXPECT_EQ(names_in(root_), Names{"blocker"});
    EXPECT_EQ(content_of(root_ / "blocker"), "i am a file");
}

TEST_F(AtomicWrite, FailedRenameKeepsTargetAndRemovesTemporary) {
    // A non-empty folder cannot be replaced by a file.
    const auto target = root_ / "taken";
    std::filesystem::create_directory(target);
    put(target / "inside", "kept");
    try {
        write_file_atomically(target, "new");
        FAIL() << "expected FileError";
    } catch (const FileError& error) {
        EXPECT_EQ(error.operation(), "rename");
        // A rename has two paths, and the destination is the one reported as the other.
        EXPECT_EQ(error.other_path(), target);
    }
    EXPECT_EQ(names_in(root_), Names{"taken"});
    EXPECT_EQ(content_of(target / "inside"), "kept");
}

// A file-size limit makes write() fail with EFBIG, even for root: a stand-in for a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // SIGXFSZ ends the process by default, so it is ignored before the limit is set; write()
        // then returns the error instead.
        saved_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved_;
        // Only the soft limit is lowered. The hard one stays, so the destructor may raise the
        // limit again without privileges.
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, saved_handler_);
    }

private:
    rlimit saved_{};
    void (*saved_handler_)(int) = nullptr;
};

TEST_F(AtomicWrite, FailedWriteKeepsOldContentAndRemovesTemporary) {
    const auto target = root_ / "game_state_save.dat";
    put(target, "complete old record");
    {
        // On Linux the 64-byte write is cut off at 8 bytes and the next attempt fails. The inner
        // block lifts the limit before the checks below.
        const FileSizeLimit limit(8);
        try {
            write_file_atomically(target, std::string(64, 'n'));
            FAIL() << "expected FileError";
        } catch (const FileError& error) {
            EXPECT_EQ(error.operation(), "write");
            EXPECT_EQ(error.error_number(), EFBIG);
        }
    }
    EXPECT_EQ(content_of(target), "complete old record");
    EXPECT_EQ(names_in(root_), Names{"game_state_save.dat"});
}

}  // namespace
}  // namespace quorv::core::localfile
