#pragma once
// A failure that comes again at every save of the session (a file that cannot be kept) is
// told once for each cause: a system error by its number and the file it names last (a
// rename names its temporary file first), anything else by its text. A success clears it,
// so a later failure is told again.
#include <pybind11/pybind11.h>

#include <mutex>
#include <string>

namespace quorv::tokenstore {

namespace py = pybind11;

class OncePerCause {
public:
    // True when `error` has another cause than the one last told; it is the one told now.
    bool is_new(const py::object& error);
    void clear();

private:
    std::mutex mutex_;
    std::string told_cause_;
};

}  // namespace quorv::tokenstore
