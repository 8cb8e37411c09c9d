/*
 * Names temporary files and clears away those left behind. temporary_template and
 * remove_stale_temporaries both build on name_prefix and kRandomPart, so the sweep recognises
 * exactly the names the template can produce for the same target. A change to the naming in one
 * must hold for the other.
 */
#include "core/localfile/temporary_files.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <system_error>

namespace quorv::core::localfile {

namespace {

// mkstemp requires its template to end in at least six X characters.
constexpr std::size_t kRandomPart = 6;  // the XXXXXX of the template

// For the target "/d/save.json" and a kind "new" this gives ".save.json.new"; the folder plays no
// part.
std::string name_prefix(const std::filesystem::path& target, std::string_view kind) {
    std::string prefix = ".";
    prefix += target.filename().string();
    prefix += '.';
    prefix += kind;
    return prefix;
}

// mkstemp fills its template with letters and digits.
bool is_temporary_name(std::string_view name, std::string_view prefix) {
    // The length must match exactly: after a prefix of 14 characters only names of 20 qualify, so
    // longer names that merely begin alike are kept.
    if (name.size() != prefix.size() + kRandomPart || !name.starts_with(prefix)) return false;
    const std::string_view random_part = name.substr(prefix.size());
    return std::all_of(random_part.begin(), random_part.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// lstat judges a symbolic link itself, so a link is never stale. With a minimum age of 60, a file
// modified at 100 becomes stale at 160; a modification time in the future does not count as stale.
bool is_stale_regular_file(const std::filesystem::path& path, std::chrono::seconds min_age) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    return std::time(nullptr) - info.st_mtime >= min_age.count();
}

}  // namespace

std::string temporary_template(const std::filesystem::path& target, std::string_view kind) {
    return (target.parent_path() / (name_prefix(target, kind) + std::string(kRandomPart, 'X'))).string();
}

std::vector<std::filesystem::path> remove_stale_temporaries(const std::filesystem::path& target,
                                                            std::chrono::seconds min_age) {
    // A bare file name has an empty parent path, which directory_iterator could not open.
    const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
    const std::string prefixes[] = {name_prefix(target, kReplaceTemporary), name_prefix(target, kCreateTemporary)};
    std::vector<std::filesystem::path> removed;
    std::error_code error;
    // The error_code overloads keep the sweep from throwing on a folder it cannot read: the loop
    // ends, and the files removed so far are still reported.
    for (std::filesystem::directory_iterator entries(folder, error), end; !error && entries != end;
         entries.increment(error)) {
        const std::filesystem::path path = entries->path();
        const std::string name = path.filename().string();
        const bool ours = std::any_of(std::begin(prefixes), std::end(prefixes),
                                      [&](const std::string& prefix) { return is_temporary_name(name, prefix); });
        // The age test spares a recent temporary file that a running write may still need. A file
        // that cannot be unlinked is passed over and not listed.
        if (ours && is_stale_regular_file(path, min_age) && ::unlink(path.c_str()) == 0) removed.push_back(path);
    }
    return removed;
}

}  // namespace quorv::core::localfile
