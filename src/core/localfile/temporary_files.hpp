#pragma once
// The temporary files that writes go through, beside their target: "." + the target's name
// + "." + a kind + six random characters (a mkstemp template).
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quorv::core::localfile {

// The kinds: the temporary of an atomic replace, and the one a new file is made in first.
inline constexpr std::string_view kReplaceTemporary = "tmp";
inline constexpr std::string_view kCreateTemporary = "new";

// The mkstemp template of a temporary of `target` of the given kind.
std::string temporary_template(const std::filesystem::path& target, std::string_view kind);

// Removes the temporaries of both kinds of `target` left behind by an interrupted write:
// regular files (never links) last changed at least `min_age` ago, so that a write still in
// progress keeps its own. Returns the paths removed; what cannot be listed or removed is
// left alone.
std::vector<std::filesystem::path> remove_stale_temporaries(const std::filesystem::path& target,
                                                            std::chrono::seconds min_age);

}  // namespace quorv::core::localfile
