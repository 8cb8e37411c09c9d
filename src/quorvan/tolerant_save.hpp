#pragma once
// Saves that must not stop what runs them (the start-up, a sign-in): a file that cannot be
// written, say with a folder in its place, is logged and the caller goes on with what it holds.
#include <pybind11/pybind11.h>

#include <functional>

namespace quorv::quorvan {

// Runs save(); an ordinary Python error from it is logged as a warning naming `what`.
// Answers whether it saved.
bool save_or_warn(const char* what, const std::function<void()>& save);

}  // namespace quorv::quorvan
