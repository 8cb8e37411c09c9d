#pragma once
#include <pybind11/pybind11.h>

namespace quorv::savedata {

namespace py = pybind11;

// Sends the log to "logfile.log" in the data directory: through Kivy's FileHandler on
// Kivy's Logger when Kivy accepts a path, mode and encoding; otherwise through a
// rotating file handler (1000000 bytes, one backup) on the root logger at INFO. When
// something other than a regular file (a FIFO, a directory, a device) has that name, no
// file gets the log and a warning says so.
void setup_file_logging();

}  // namespace quorv::savedata
