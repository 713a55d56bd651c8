// Where Kivo's folders are, as the environment gives them.
#include "cli/dictionary_location.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "scratch_folder.h"

namespace {

// The order is a contract: Environment matches its values to these names by position, so the
// braced lists in the tests must read home, config home, data home, data dirs. A name added at the
// end would simply be unset by lists that are not extended, as a missing element is nullopt.
constexpr std::array kVariables = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS"};

// Sets the variables for one case (nullopt: unset) and puts back what the process had.
class Environment {
  public:
    explicit Environment(const std::array<std::optional<std::string>, kVariables.size()>& values) {
        for (std::size_t at = 0; at < kVariables.size(); ++at) {
            // The text is copied into saved_ before the variable changes, because setenv and
            // unsetenv may invalidate the pointer that getenv returned.
            if (const char* value = std::getenv(kVariables[at])) saved_[at] = value;
            // An empty string is still a value: it sets the variable to "", which the cases keep
            // apart from nullopt.
            if (values[at])
                ::setenv(kVariables[at], values[at]->c_str(), 1);
            else
                ::unsetenv(kVariables[at]);
        }
    }
    // A copy would restore the saved values a second time, possibly over those of a later case.
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;
    ~Environment() {
        for (std::size_t at = 0; at < kVariables.size(); ++at)
            if (saved_[at])
                ::setenv(kVariables[at], saved_[at]->c_str(), 1);
            else
                ::unsetenv(kVariables[at]);
    }

  private:
    // nullopt records that the variable was not set, so the destructor unsets it instead of
    // leaving it empty.
    std::array<std::optional<std::string>, kVariables.size()> saved_;
};

TEST(KivoFolders, UserAndOldFolderFollowTheXdgVariablesAndAnAbsoluteHome) {
    using Text = std::optional<std::string>;
    // An empty optional means "unset" among the inputs and "no folder" among the results. With
    // HOME "/h" and the relative config home "c", the user folder falls back to "/h/.config/kivo";
    // with HOME "h" there is nothing absolute to fall back to, so both results are empty.
    const struct {
        const char* name;
        Text home, config_home, data_home;
        Text user, old;
    } cases[] = {
        {"defaults under HOME", "/h", {}, {}, "/h/.config/kivo", "/h/.local/share/kivo"},
        {"absolute variables win", "/h", "/c", "/d", "/c/kivo", "/d/kivo"},
        {"empty variables count as unset", "/h", "", "", "/h/.config/kivo", "/h/.local/share/kivo"},
        {"relative variables are ignored", "/h", "c", "d", "/h/.config/kivo",
         "/h/.local/share/kivo"},
        {"no HOME, absolute variables", {}, "/c", "/d", "/c/kivo", "/d/kivo"},
        {"no HOME", {}, {}, "d", {}, {}},
        {"an empty HOME", "", {}, {}, {}, {}},
        {"a relative HOME", "h", "c", {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // It has to be a named object: a temporary would put the old values back at the end of
        // this statement, before the calls below.
        const Environment environment({c.home, c.config_home, c.data_home, "/s"});
        EXPECT_EQ(kivo::cli::UserFolder(), c.user);
        EXPECT_EQ(kivo::cli::OldUserFolder(), c.old);
    }
}

// The samples of the program's own install come first; an empty XDG_DATA_DIRS is its default.
TEST(KivoFolders, SamplesBesideTheProgramThenInEachDataFolder) {
    // readlink writes no terminating zero, so the zero fill and the byte held back from its size
    // keep the path a valid C string.
    std::array<char, 4096> program{};
    ASSERT_GT(::readlink("/proc/self/exe", program.data(), program.size() - 1), 0);
    std::string own = program.data();
    // The ".." stays in the expected text, as the folders are compared as strings: a program at
    // /b/t gives "/b/../share/kivo-samples".
    own = own.substr(0, own.rfind('/')) + "/../share/kivo-samples";
    const struct {
        std::optional<std::string> data_dirs;
        std::vector<std::string> folders;
    } cases[] = {
        {std::nullopt, {own, "/usr/local/share/kivo-samples", "/usr/share/kivo-samples"}},
        {"", {own, "/usr/local/share/kivo-samples", "/usr/share/kivo-samples"}},
        {"/a:relative::/b/", {own, "/a/kivo-samples", "/b//kivo-samples"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data_dirs.value_or("(unset)"));
        const Environment environment({"/h", {}, {}, c.data_dirs});
        EXPECT_EQ(kivo::cli::SampleFolders(), c.folders);
    }
}

// `chmod 000 ~/.config/kivo` stops kivo-translate with one line that names the folder's
// dictionary and why, rather than it reading the sample in silence. Run as an unprivileged user,
// whom the permission holds back.
TEST(KivoFolders, AUsersFolderThatMayNotBeReadStopsKivoTranslate) {
    const kivo_test::ScratchFolder scratch("kivo-location");
    const std::string folder = scratch.path().string();
    for (const char* name : {"config/kivo", "data/kivo-samples"})
        std::filesystem::create_directories(scratch / name);
    scratch.Write("data/kivo-samples/kivo.dic", "v,r,c\r\nin,x,2\r\nsleep,y,4\r\n");
    scratch.Write("in.txt", "in sleep");
    // The modes are set outright so that the umask cannot shut out the other user. config/kivo is
    // absent because each case sets its own.
    for (const char* name :
         {"", "config", "data", "data/kivo-samples", "data/kivo-samples/kivo.dic", "in.txt"})
        std::filesystem::permissions(scratch / name, std::filesystem::perms(0755));
    const struct {
        std::filesystem::perms mode;
        int exit_status;
        std::string out;
        std::string err;
    } cases[] = {
        {std::filesystem::perms(0755), 0, "xy\n", ""},  // an empty folder: the sample
        {std::filesystem::perms(0000), 2, "",
         "kivo-translate: " + folder +
             "/config/kivo/kivo.dic: 有効な翻訳辞書データが見つかりません． (Permission denied)\n"},
    };
    for (const auto& c : cases) {
        std::filesystem::permissions(scratch / "config/kivo", c.mode);
        // The shell opens the redirected files before setpriv drops to user 65534, who could not
        // create them in a 0755 folder owned by someone else.
        const std::string command =
            "cd '" + folder + "' && env -i HOME=/nonexistent XDG_CONFIG_HOME='" + folder +
            "/config' XDG_DATA_DIRS='" + folder +
            "/data' setpriv --reuid=65534 --regid=65534 --clear-groups " KIVO_TRANSLATE_EXE
            " <in.txt >out.txt 2>err.txt";
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.exit_status);
        std::ifstream out(scratch / "out.txt");
        std::ifstream err(scratch / "err.txt");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(out), {}), c.out);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(err), {}), c.err);
    }
    // The last case leaves mode 0000, under which an unprivileged process could not list the
    // folder to clear it away.
    std::filesystem::permissions(scratch / "config/kivo", std::filesystem::perms(0755));
}

}  // namespace
