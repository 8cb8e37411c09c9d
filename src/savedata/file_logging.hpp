#pragma once
#include <pybind11/pybind11.h>

namespace quorv::savedata {

namespace py = pybind11;

// Sends the log to "logfile.log" in the data directory: through Kivy's FileHandler on
// Kivy's Logger when Kivy accepts a path, mode and encoding; otherwise through a
// rotating file handler (1000000 bytes, one backup) on the root logger at INFO, which opens
// the file without following a link and loses the records it cannot write. A symbolic link
// at that name is replaced by a file; when something else that is not a regular file (a
// FIFO, a directory, a device) has it, or the file cannot be opened, no file gets the log and
// a warning says so. When this is the first ensure_dir, an error of making the directory
// reaches the caller.
void setup_file_logging();

}  // namespace quorv::savedata
