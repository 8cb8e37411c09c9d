/*
 * Gives each test its own folder under the system's temporary directory and deletes it with its
 * content afterwards. Tests build paths from root_ and use the static helpers to write, read and
 * list files there.
 */
#pragma once
// A fresh folder per test, removed afterwards, with small helpers to inspect it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace quorv::core::localfile::testing {

class TempTree : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name_template = (std::filesystem::temp_directory_path() / "localfile-XXXXXX").string();
        // mkdtemp writes the chosen name over the X characters, so root_ can be set only after the
        // call.
        ASSERT_NE(::mkdtemp(name_template.data()), nullptr);
        root_ = name_template;
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    static std::string content_of(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        // A file that cannot be opened reads as "", the same as an empty one.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void put(const std::filesystem::path& path, const std::string& content) {
        // The unnamed stream is closed at the end of the statement, so the content is there for
        // the next line.
        std::ofstream(path, std::ios::binary) << content;
    }
    static std::set<std::string> names_in(const std::filesystem::path& folder) {
        std::set<std::string> names;
        // Names with a leading dot are listed too, so leftover temporaries show up.
        for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
        return names;
    }

    std::filesystem::path root_;
};

}  // namespace quorv::core::localfile::testing
