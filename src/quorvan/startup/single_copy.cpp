// One copy of the game per user data folder: the first start holds a lock for as long as it
// runs, on the folder itself where it may be read and on a lock file inside it where it may be
// written (a folder its owner can write but not list cannot be opened to be locked); a second
// start says the game is already running and ends at once, before it writes anything (the log
// included), so neither copy's records or settings are lost.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "quorvan/module_state.hpp"
#include "quorvan/startup/steps.hpp"
#include "toolkit/python_paths.hpp"

namespace quorv::quorvan::startup {

namespace {

// The lock file's name, and the one taken where an entry that can never be one (a link, a
// FIFO, a socket, a folder) holds that name. No start removes or replaces an entry, so starts
// at the same moment all find the same names taken and lock the same file.
constexpr const char* kLockFileNames[] = {"game.lock", "game.lock.1"};
constexpr const char* kAlreadyRunning = "The game is already running.\n游戏已在运行。\n";

enum class Lock { Taken, HeldElsewhere, Unavailable, NotAFile };

// Kept open until the process ends: the lock goes with the descriptor.
Lock lock_descriptor(int fd) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return Lock::Taken;
    const Lock result = errno == EWOULDBLOCK ? Lock::HeldElsewhere : Lock::Unavailable;
    ::close(fd);
    return result;
}

Lock lock_folder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd < 0 ? Lock::Unavailable : lock_descriptor(fd);
}

// A lock file opened without following a link or waiting on a FIFO: for writing, or for reading
// where its owner may only read it (a lock needs neither).
int open_lock_file(const std::filesystem::path& file) {
    constexpr int kNoLinkNoWait = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | kNoLinkNoWait, 0600);
    return fd < 0 && errno == EACCES ? ::open(file.c_str(), O_RDONLY | kNoLinkNoWait) : fd;
}

bool is_regular_file(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

// Only a regular file of that name is locked; NotAFile where another kind of entry has it.
Lock lock_file(const std::filesystem::path& file) {
    const int fd = open_lock_file(file);
    if (fd >= 0 && is_regular_file(fd)) return lock_descriptor(fd);
    if (fd >= 0) ::close(fd);
    struct stat status {};
    return ::lstat(file.c_str(), &status) == 0 && !S_ISREG(status.st_mode) ? Lock::NotAFile : Lock::Unavailable;
}

Lock lock_file_in(const std::filesystem::path& folder) {
    for (const char* name : kLockFileNames) {
        const Lock result = lock_file(folder / name);
        if (result != Lock::NotAFile) return result;
    }
    return Lock::Unavailable;
}

// False only when another process holds either lock. A folder where neither can be taken
// (missing, neither readable nor writable, on a file system without locks) lets the start go
// on, as a folder that cannot be written does.
bool take_lock(const std::filesystem::path& folder) {
    if (lock_folder(folder) == Lock::HeldElsewhere) return false;
    return lock_file_in(folder) != Lock::HeldElsewhere;
}

}  // namespace

void keep_to_one_copy(const py::object& data_folder) {
    if (take_lock(toolkit::fs_path(data_folder))) return;
    py::object console = import_name("sys", "__stderr__");
    if (!console.is_none()) {
        console.attr("write")(kAlreadyRunning);
        console.attr("flush")();
    }
    PyErr_SetObject(PyExc_SystemExit, py::int_(0).ptr());
    throw py::error_already_set();
}

}  // namespace quorv::quorvan::startup
