#pragma once
// Starting an outside program without a shell and without waiting for it.
#include <string>
#include <system_error>
#include <vector>

#include "core/launch/environment.hpp"

namespace quorv::core::launch {

// Starts `program` (a path) with the argument vector (program, arguments...) and exactly
// the environment `env`; no shell sees the arguments. Its standard output and error go to
// /dev/null. Returns once the program has been started (a failed exec counts as not
// started) and never waits for it to end; the child is reaped in the background.
std::error_code start_detached(const std::string& program, const std::vector<std::string>& arguments,
                               const Environment& env);

// start_detached in this process's environment cleaned for an outside graphical program.
std::error_code start_gui_program(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace quorv::core::launch
