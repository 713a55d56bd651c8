#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int exit_status = -1;
    std::string out;
    std::string err;
};

std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Runs kivo-translate in `folder` with `input` on standard input.
class KivoTranslate : public testing::Test {
  protected:
    void SetUp() override {
        // Rows: cat (1), in (2), ink (3), sleep (4); CP932 bytes for the renderings.
        WriteFile("kivo.dic",
                  "test v1,r,c\r\ncat,\x82\xcb\x82\xb1,1\r\nin,\x82\xc8\x82\xa9\x82\xc5,2\r\n"
                  "ink,\x83\x43\x83\x93\x83\x4e,3\r\nsleep,\x82\xcb\x82\xde\x82\xe9,4\r\n");
    }
    void WriteFile(const std::string& name, const std::string& bytes) {
        scratch.Write(name, bytes);
    }

    pid_t Start(const std::vector<std::string>& arguments, const std::string& input) {
        WriteFile("stdin.txt", input);
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (::chdir(folder.c_str()) != 0) ::_exit(127);
            if (!std::freopen("stdin.txt", "rb", stdin) ||
                !std::freopen("stdout.txt", "wb", stdout) ||
                !std::freopen("stderr.txt", "wb", stderr))
                ::_exit(127);
            std::vector<char*> argv{const_cast<char*>(KIVO_TRANSLATE_EXE)};
            for (const std::string& argument : arguments)
                argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            ::execv(KIVO_TRANSLATE_EXE, argv.data());
            ::_exit(127);
        }
        return pid;
    }

    Outcome Wait(pid_t pid) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        Outcome outcome;
        outcome.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        outcome.out = ReadFile(folder / "stdout.txt");
        outcome.err = ReadFile(folder / "stderr.txt");
        return outcome;
    }

    Outcome Run(const std::vector<std::string>& arguments, const std::string& input = "") {
        return Wait(Start(arguments, input));
    }

    kivo_test::ScratchFolder scratch{"kivo-cli"};
    const fs::path& folder = scratch.path();
};

TEST_F(KivoTranslate, TranslatesStandardInputIntoUtf8) {
    const Outcome outcome = Run({"--stats"}, "cat in ink, sleep.\r\n");
    EXPECT_EQ(outcome.exit_status, 0);
    EXPECT_EQ(outcome.out, "ねこなかでインクねむる\n");
    EXPECT_NE(outcome.err.find("TransLv: 1/5\n-----"), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find(" ms\n"), std::string::npos);
}

TEST_F(KivoTranslate, SentencesAreSeparatedByABlankLineAndLevelLimits) {
    const std::string text = "in sleep. in sleep. in sleep.";
    EXPECT_EQ(Run({"--level", "inf"}, text).out, "なかでねむる\n\nなかでねむる\n\nなかでねむる\n");
    EXPECT_EQ(Run({"--level", "2"}, text).out, "なかでねむる\n\nなかでねむる\n");
}

TEST_F(KivoTranslate, ReadsFileInUtf8OrCp932) {
    WriteFile("utf8.txt", "\xef\xbb\xbfねこ in sleep\n");
    WriteFile("sjis.txt", "\x82\xcb in sleep\r");
    EXPECT_EQ(Run({"utf8.txt"}).out, "なかでねむる\n");
    EXPECT_EQ(Run({"sjis.txt"}).out, "なかでねむる\n");
}

TEST_F(KivoTranslate, NothingTranslatedExitsWithOne) {
    const Outcome outcome = Run({}, "the dog barks");
    EXPECT_EQ(outcome.exit_status, 1);
    EXPECT_EQ(outcome.out, "\n***入力された文章は翻訳出来ませんでした．***\n");
}

TEST_F(KivoTranslate, DumpShowsCellsAsJson) {
    WriteFile("odd.dic", "v \"1\",a\r\n\"x,\"\"y\"\"\",\x82\xcb\r\nshort\r\n");
    const Outcome outcome = Run({"--dump-dict", "--dict", "odd.dic"});
    EXPECT_EQ(outcome.exit_status, 0);
    EXPECT_EQ(outcome.out, "[\"v \\\"1\\\"\",\"a\"]\n[\"x,\\\"y\\\"\",\"ね\"]\n[\"short\",null]\n");
}

TEST_F(KivoTranslate, BadDictionaryOrArgumentsExitWithTwoAndWriteNothing) {
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    WriteFile("empty.dic", "");
    const std::vector<Case> cases = {
        {{"--dict", "missing.dic"}, "missing.dic\n有効な翻訳辞書データが見つかりません．"},
        {{"--dict", "empty.dic"}, "empty.dic\n有効な翻訳辞書データが見つかりません．"},
        {{"--level", "0"}, "--level takes 1 to 20 or inf"},
        {{"--level", "21"}, "--level takes 1 to 20 or inf"},
        {{"--level"}, "--level needs a value"},
        {{"--frobnicate"}, "unknown option"},
        {{"a.txt", "b.txt"}, "only one input file"},
        {{"no-such-input.txt"}, "cannot read no-such-input.txt"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = Run(c.arguments, "cat in ink, sleep.");
        EXPECT_EQ(outcome.exit_status, 2) << c.message;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.out, "");
    }
    EXPECT_FALSE(fs::exists(folder / "missing.dic"));
    EXPECT_EQ(fs::file_size(folder / "empty.dic"), 0u);
}

TEST_F(KivoTranslate, HelpAndVersion) {
    EXPECT_NE(Run({"--help"}).out.find("Usage: kivo-translate"), std::string::npos);
    const Outcome version = Run({"--version"});
    EXPECT_EQ(version.exit_status, 0);
    EXPECT_EQ(version.out.rfind("kivo-translate ", 0), 0u);
}

bool CatchesInterrupt(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) & 2) != 0;
    return false;
}

TEST_F(KivoTranslate, InterruptCancelsLikeTheCancelButton) {
    std::string text;
    for (int i = 0; i < 400000; ++i) text += "in sleep. cat ink in sleep. ";
    const pid_t pid = Start({"--level", "inf"}, text);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!CatchesInterrupt(pid) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    ASSERT_EQ(::kill(pid, SIGINT), 0);
    const Outcome outcome = Wait(pid);
    EXPECT_EQ(outcome.exit_status, 130);
    const std::string message = "\n!!!翻訳処理はキャンセルされました．!!!\n";
    ASSERT_GE(outcome.out.size(), message.size());
    EXPECT_EQ(outcome.out.substr(outcome.out.size() - message.size()), message);
}

}  // namespace
