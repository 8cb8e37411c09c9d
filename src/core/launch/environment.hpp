#pragma once
// The environment an outside graphical program (browser, mail client) is started in.
#include <string>
#include <utility>
#include <vector>

namespace quorv::core::launch {

// Name/value pairs in the order the process holds them.
using Environment = std::vector<std::pair<std::string, std::string>>;

// A copy of this process's environment.
Environment process_environment();

// The current user's home directory from the user database, or "" when it has none.
std::string user_home_directory();

// `env` without the dynamic loader's and the GTK family's variables, which point a program
// at this process's libraries; PATH ("/usr/bin:/bin") and HOME (`home`) are added only
// when absent. A variable present with an empty value stays as it is.
Environment clean_env_for_external_gui(Environment env, const std::string& home);

// The value of `name` in `env`, or nullptr.
const std::string* find_variable(const Environment& env, const std::string& name);

}  // namespace quorv::core::launch
