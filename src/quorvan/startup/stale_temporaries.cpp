// Step 20: the temporary files that saves cut short (the game killed mid-write) left beside
// the game's own files are removed; nothing else ever would.
#include <chrono>
#include <filesystem>
#include <vector>

#include "core/localfile/temporary_files.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/startup/steps.hpp"
#include "toolkit/py_logger.hpp"
#include "toolkit/python_paths.hpp"
#include "toolkit/released_gil.hpp"

namespace quorv::quorvan::startup {

namespace {

// Long past any save still in progress in another run of the game.
constexpr std::chrono::seconds kStaleAfter{60};

std::vector<std::filesystem::path> saved_files() {
    py::object tokens = global("token_manager");
    std::vector<std::filesystem::path> files;
    const py::object paths[] = {global("params_path")(), import_name("QuorvCode.savedata", "game_state_path")(),
                                global("META_FILE"), global("PLAYER_RECORD_PATH"), tokens.attr("token_file"),
                                tokens.attr("key_path"), tokens.attr("device_encryption_key_path")};
    for (const py::object& path : paths) {
        files.push_back(toolkit::fs_path(path));
    }
    return files;
}

}  // namespace

void remove_stale_temporaries(py::module_&) {
    const std::vector<std::filesystem::path> files = saved_files();
    std::vector<std::filesystem::path> removed;
    {
        toolkit::ReleasedGil unlocked;
        for (const std::filesystem::path& file : files) {
            for (std::filesystem::path& path : core::localfile::remove_stale_temporaries(file, kStaleAfter)) {
                removed.push_back(std::move(path));
            }
        }
    }
    for (const std::filesystem::path& path : removed) {
        toolkit::log_info("Removed the stale temporary file %s", toolkit::path_text(path));
    }
}

}  // namespace quorv::quorvan::startup
