// One copy of the game per user data folder: the first start holds a lock on a file there for
// as long as it runs; a second start says the game is already running and ends at once, before
// it writes anything (the log included), so neither copy's records or settings are lost.
#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <filesystem>

#include "quorvan/module_state.hpp"
#include "quorvan/startup/steps.hpp"
#include "toolkit/python_paths.hpp"

namespace quorv::quorvan::startup {

namespace {

constexpr const char* kLockFileName = "game.lock";
constexpr const char* kAlreadyRunning = "The game is already running.\n游戏已在运行。\n";

// False only when another process holds the lock. A folder where no lock file can be kept
// (missing, read-only, a link in the file's place) lets the start go on: nothing can be saved
// there by either copy.
bool take_lock(const std::filesystem::path& folder) {
    const int fd = ::open((folder / kLockFileName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return true;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;  // held until the process ends
    const bool held_elsewhere = errno == EWOULDBLOCK;
    ::close(fd);
    return !held_elsewhere;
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
