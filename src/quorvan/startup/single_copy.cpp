// One copy of the game per user data folder: the first start holds a lock on the folder itself
// for as long as it runs (no entry inside it, which a link, a folder or a left-over file could
// stand in for); a second start says the game is already running and ends at once, before it
// writes anything (the log included), so neither copy's records or settings are lost.
#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <filesystem>

#include "quorvan/module_state.hpp"
#include "quorvan/startup/steps.hpp"
#include "toolkit/python_paths.hpp"

namespace quorv::quorvan::startup {

namespace {

constexpr const char* kAlreadyRunning = "The game is already running.\n游戏已在运行。\n";

// False only when another process holds the lock. A folder that cannot be opened or locked
// (missing, or on a file system without locks) lets the start go on.
bool take_lock(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
