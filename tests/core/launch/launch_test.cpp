// Starting outside programs: the cleaned environment, the program search, and a start that
// hands the arguments over verbatim without a shell.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "../localfile/temp_tree.hpp"
#include "core/launch/detached_start.hpp"
#include "core/launch/environment.hpp"
#include "core/launch/program_search.hpp"

namespace quorv::core::launch {
namespace {

using localfile::testing::TempTree;

// Every LD_ variable given here goes, as do the GTK, GIO, GI and GDK ones; DISPLAY must survive
// although it belongs to the desktop too.
TEST(CleanEnvironment, DropsLoaderAndToolkitVariablesAndKeepsTheRestInOrder) {
    Environment env{{"LD_PRELOAD", "/x.so"}, {"DISPLAY", ":5"},  {"GTK_PATH", "/g"},      {"LD_LIBRARY_PATH", "/l"},
                    {"PATH", "/opt/bin"},    {"LD_DEBUG", "all"}, {"GIO_EXTRA_MODULES", "m"}, {"GI_TYPELIB_PATH", "t"},
                    {"LD_AUDIT", "a"},       {"LD_ASSUME_KERNEL", "k"}, {"GDK_PIXBUF_MODULE_FILE", "f"},
                    {"GDK_PIXBUF_MODULEDIR", "d"}, {"HOME", "/home/ada"}, {"LANG", "C"}};
    const Environment expected{{"DISPLAY", ":5"}, {"PATH", "/opt/bin"}, {"HOME", "/home/ada"}, {"LANG", "C"}};
    // HOME is already given, so the fallback home "/unused" must not appear in the result.
    EXPECT_EQ(clean_env_for_external_gui(env, "/unused"), expected);
}

TEST(CleanEnvironment, SuppliesPathAndHomeOnlyWhenAbsent) {
    struct Case {
        Environment given;
        Environment expected;
    };
    // Present but empty counts as present: the second case keeps both empty values. In the third
    // only PATH is missing, and it is added behind the given HOME instead of in a fixed place.
    const Case cases[] = {
        {{}, {{"PATH", "/usr/bin:/bin"}, {"HOME", "/home/me"}}},
        {{{"PATH", ""}, {"HOME", ""}}, {{"PATH", ""}, {"HOME", ""}}},
        {{{"HOME", "/h"}}, {{"HOME", "/h"}, {"PATH", "/usr/bin:/bin"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(clean_env_for_external_gui(c.given, "/home/me"), c.expected);
}

class LaunchTree : public TempTree {
protected:
    // The mode is set explicitly because a file created through a stream has no execute bit, and
    // its other bits depend on the umask.
    std::filesystem::path script(const std::string& name, const std::string& body, bool executable = true) {
        const auto path = root_ / name;
        put(path, body);
        ::chmod(path.c_str(), executable ? 0755 : 0644);
        return path;
    }

    // The content of `path` once its writer has renamed it into place, or "" after 10 s.
    static std::string wait_for(const std::filesystem::path& path) {
        // A detached program leaves the test nothing to wait on, so it polls for the file, at most
        // 1000 times 10 ms. The scripts write to a ".tmp" name and rename it, so a file that
        // exists is complete.
        for (int i = 0; i < 1000 && !std::filesystem::exists(path); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return content_of(path);
    }
};

TEST_F(LaunchTree, FindsTheFirstExecutableRegularFileOnThePath) {
    // Folders normally carry execute bits, so a search that looked at permission alone would stop
    // here.
    std::filesystem::create_directories(root_ / "a" / "tool");  // a folder of that name
    std::filesystem::create_directories(root_ / "b");
    std::filesystem::create_directories(root_ / "c");
    script("b/tool", "#!/bin/sh\n", false);
    const auto wanted = script("c/tool", "#!/bin/sh\n");
    std::string search;
    // The search text becomes ":<root>/a::<root>/b:<root>/c/", with empty parts at the front and
    // in the middle and a slash at the end of the last folder.
    for (const std::string& part : {std::string(), (root_ / "a").string(), std::string(), (root_ / "b").string(),
                                   (root_ / "c").string() + "/"}) {
        search.append(part).append(":");
    }
    // Without this the last colon would add one more empty part at the end.
    search.pop_back();
    EXPECT_EQ(find_program("tool", search), wanted.string());
    EXPECT_EQ(find_program("missing", search), std::nullopt);
    // <root>/c/tool exists and is executable, yet a name with a slash in it is not looked up below
    // the search folders.
    EXPECT_EQ(find_program("c/tool", root_.string()), std::nullopt);
    EXPECT_EQ(find_program("", search), std::nullopt);
}

TEST_F(LaunchTree, HandsArgumentsOverVerbatimWithExactlyTheGivenEnvironment) {
    const auto out = root_ / "out";
    const auto program = script("record", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" \"[$MARK]\" \"[$EXTRA]\" > \"$OUT.tmp\"\n"
                                          "mv \"$OUT.tmp\" \"$OUT\"\n");
    // A shell would split, expand or run parts of the first argument, split the second and lose
    // the empty third.
    const std::vector<std::string> args{"mailto:a@b.c?subject=x y;$(touch pwned)|`id`", "two words", ""};
    // PATH is listed because the script looks up mv through it.
    const Environment env{{"OUT", out.string()}, {"MARK", "kept"}, {"PATH", "/usr/bin:/bin"}};
    // The result tests as true on failure, so false means that the program was started.
    ASSERT_FALSE(start_detached(program.string(), args, env));
    // The 3 counts the arguments, the blank line is the empty third one, and "[]" shows that
    // EXTRA, absent from env, did not arrive.
    EXPECT_EQ(wait_for(out), "3\nmailto:a@b.c?subject=x y;$(touch pwned)|`id`\ntwo words\n\n[kept]\n[]\n");
    EXPECT_FALSE(std::filesystem::exists(root_ / "pwned"));
}

TEST_F(LaunchTree, ReportsAProgramThatCannotStart) {
    // This file exists and is executable, so only the attempt to run it reveals the missing
    // interpreter. That error has to reach the caller although the program runs detached.
    const auto bad_interpreter = script("broken", "#!/nonexistent/interpreter\n");
    const auto not_executable = script("plain", "#!/bin/sh\n", false);
    for (const auto& program : {bad_interpreter, not_executable, root_ / "absent"}) {
        EXPECT_TRUE(start_detached(program.string(), {"x"}, {})) << program;
    }
}

TEST_F(LaunchTree, GuiProgramsStartWithoutTheLoaderVariables) {
    const auto out = root_ / "seen";
    const auto program = script("show-env", "#!/bin/sh\nprintf '[%s][%s]\\n' \"$GTK_PATH\" \"$QUORV_LAUNCH_MARK\" > \"$1.tmp\"\n"
                                       "mv \"$1.tmp\" \"$1\"\n");
    ::setenv("GTK_PATH", "/elsewhere", 1);
    ::setenv("QUORV_LAUNCH_MARK", "inherited", 1);
    ASSERT_FALSE(start_gui_program(program.string(), {out.string()}));
    // No environment is passed in, so the program gets the test's own after cleaning: GTK_PATH
    // prints as empty, while the unrelated mark comes through.
    EXPECT_EQ(wait_for(out), "[][inherited]\n");
    ::unsetenv("GTK_PATH");
    ::unsetenv("QUORV_LAUNCH_MARK");
}

}  // namespace
}  // namespace quorv::core::launch
