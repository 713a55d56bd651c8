// kivo-translate run as a program: each test starts the real binary in a scratch folder, with
// HOME and the XDG data folders pointing into it, so no test looks at the machine's own files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "scratch_folder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// True in builds whose memory checker cannot run under an address-space limit.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

struct Outcome {
    int exit_status = -1;  // 128 + the signal for a program that a signal ended
    std::string out;
    std::string err;
};

std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// The closing notices, each a line of standard error.
const std::string kCancelled = "!!!翻訳処理はキャンセルされました．!!!\n";
const std::string kNothingTranslated = "***入力された文章は翻訳出来ませんでした．***\n";

// Where the program's standard output goes.
enum class Output {
    kFile,        // stdout.txt in the scratch folder
    kDeviceFull,  // "full", made by MakeMemoryDevice: every write fails with ENOSPC
    kClosed,      // no file descriptor 1 at all
    kPipe,        // a pipe whose read end the test holds (Launch::output_pipe)
    kBrokenPipe,  // a pipe whose read end is closed before the program starts: nobody reads
};

// How the program is started; the setters chain.
struct Launch {
    std::vector<std::string> arguments;
    std::string input;              // standard input, from a file
    bool input_stays_open = false;  // standard input a pipe that gets `input` and stays open
    // Standard input a socket that holds these messages and then ends. An empty message reads as
    // an end of input, as Ctrl+D at a terminal does, and more can be read after it.
    std::vector<std::string> input_messages;
    bool input_reset = false;   // standard input a socket that gives `input`, then fails
    bool input_closed = false;  // no file descriptor 0 at all
    Output output = Output::kFile;
    Output errors = Output::kFile;    // standard error: stderr.txt, or kDeviceFull
    bool errors_with_output = false;  // standard error where standard output goes, as at a terminal
    bool ignore_broken_pipe = false;  // start with SIGPIPE ignored, as some shells do
    bool ignore_interrupts = false;   // start with SIGINT ignored, as for a script's `cmd &`
    rlim_t address_space = 0;         // a memory limit in bytes; 0 for none
    rlim_t open_files = 0;            // a limit on open file descriptors; 0 for none
    rlim_t stack = 0;                 // a limit on the stack in bytes; 0 for none
    std::map<std::string, std::optional<std::string>> environment;  // nullopt removes one

    Launch& Arguments(std::vector<std::string> list) { return Set(arguments, std::move(list)); }
    Launch& Input(std::string text) { return Set(input, std::move(text)); }
    Launch& InputStaysOpen() { return Set(input_stays_open, true); }
    Launch& InputMessages(std::vector<std::string> list) { return Set(input_messages, list); }
    Launch& InputThenReset() { return Set(input_reset, true); }
    Launch& InputClosed() { return Set(input_closed, true); }
    Launch& To(Output where) { return Set(output, where); }
    Launch& ErrorsTo(Output where) { return Set(errors, where); }
    Launch& ErrorsWithOutput() { return Set(errors_with_output, true); }
    Launch& IgnoringBrokenPipes() { return Set(ignore_broken_pipe, true); }
    Launch& IgnoringInterrupts() { return Set(ignore_interrupts, true); }
    Launch& MemoryLimit(rlim_t bytes) { return Set(address_space, bytes); }
    Launch& OpenFileLimit(rlim_t files) { return Set(open_files, files); }
    Launch& StackLimit(rlim_t bytes) { return Set(stack, bytes); }
    Launch& Variable(const std::string& name, std::optional<std::string> value) {
        environment[name] = std::move(value);
        return *this;
    }

  private:
    template <typename T, typename V>
    Launch& Set(T& field, V value) {
        field = std::move(value);
        return *this;
    }
};

struct Child {
    pid_t pid = -1;
    int input_pipe = -1;   // the write end of an open standard input
    int output_pipe = -1;  // the read end of a piped standard output
};

class KivoTranslate : public testing::Test {
  protected:
    void SetUp() override {
        // Rows: cat (1), in (2), ink (3), sleep (4); CP932 bytes for the renderings.
        WriteFile("kivo.dic",
                  "test v1,r,c\r\ncat,\x82\xcb\x82\xb1,1\r\nin,\x82\xc8\x82\xa9\x82\xc5,2\r\n"
                  "ink,\x83\x43\x83\x93\x83\x4e,3\r\nsleep,\x82\xcb\x82\xde\x82\xe9,4\r\n");
        for (const char* name : {"home", "config-home", "data-home", "data-a", "data-b"})
            fs::create_directories(folder / name);
    }
    void WriteFile(const std::string& name, const std::string& bytes) {
        fs::create_directories((folder / name).parent_path());
        scratch.Write(name, bytes);
    }
    // A private node in the scratch folder for the kernel's memory device `minor` (5 endless
    // zeros, 7 always full), so that no test uses the system's own; false where we may not make
    // one (not root).
    bool MakeMemoryDevice(const std::string& name, unsigned minor) const {
        return ::mknod((folder / name).c_str(), S_IFCHR | 0600, makedev(1, minor)) == 0;
    }

    std::vector<std::string> Environment(const Launch& launch) const {
        std::map<std::string, std::optional<std::string>> variables;
        for (char** entry = environ; *entry; ++entry) {
            const std::string text = *entry;
            const std::size_t equals = text.find('=');
            if (equals != std::string::npos)
                variables[text.substr(0, equals)] = text.substr(equals + 1);
        }
        variables["HOME"] = (folder / "home").string();
        variables["XDG_CONFIG_HOME"] = (folder / "config-home").string();
        variables["XDG_DATA_HOME"] = (folder / "data-home").string();
        variables["XDG_DATA_DIRS"] =
            (folder / "data-a").string() + ":" + (folder / "data-b").string();
        for (const auto& [name, value] : launch.environment) variables[name] = value;
        std::vector<std::string> environment;
        for (const auto& [name, value] : variables)
            if (value) environment.push_back(name + "=" + *value);
        return environment;
    }

    Child Start(const Launch& launch) {
        WriteFile("stdin.txt", launch.input);
        std::vector<std::string> environment = Environment(launch);
        std::vector<char*> envp;
        for (std::string& entry : environment) envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::vector<std::string> arguments = launch.arguments;
        std::vector<char*> argv{const_cast<char*>(KIVO_TRANSLATE_EXE)};
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);

        int input_pipe[2] = {-1, -1};
        int output_pipe[2] = {-1, -1};
        if (launch.input_stays_open && ::pipe(input_pipe) != 0) ADD_FAILURE() << "pipe";
        const bool piped = launch.output == Output::kPipe || launch.output == Output::kBrokenPipe;
        if (piped && ::pipe(output_pipe) != 0) ADD_FAILURE() << "pipe";
        // Closed before the fork, so that no write of the child can ever find a reader.
        if (launch.output == Output::kBrokenPipe) ::close(std::exchange(output_pipe[0], -1));
        const int input_socket = InputSocket(launch);
        Child child;
        child.pid = ::fork();
        if (child.pid == 0) {
            if (::chdir(folder.c_str()) != 0) ::_exit(127);
            if (launch.input_stays_open) {
                ::dup2(input_pipe[0], STDIN_FILENO);
                ::close(input_pipe[0]);
                ::close(input_pipe[1]);
            } else if (input_socket >= 0) {
                ::dup2(input_socket, STDIN_FILENO);
                ::close(input_socket);
            } else if (launch.input_closed) {
                ::close(STDIN_FILENO);
            } else if (!std::freopen("stdin.txt", "rb", stdin)) {
                ::_exit(127);
            }
            switch (launch.output) {
                case Output::kFile:
                    if (!std::freopen("stdout.txt", "wb", stdout)) ::_exit(127);
                    break;
                case Output::kDeviceFull:
                    ::dup2(::open("full", O_WRONLY), STDOUT_FILENO);
                    break;
                case Output::kClosed:
                    ::close(STDOUT_FILENO);
                    break;
                case Output::kPipe:
                case Output::kBrokenPipe:
                    ::dup2(output_pipe[1], STDOUT_FILENO);
                    if (output_pipe[0] >= 0) ::close(output_pipe[0]);
                    ::close(output_pipe[1]);
                    break;
            }
            if (launch.errors == Output::kDeviceFull)
                ::dup2(::open("full", O_WRONLY), STDERR_FILENO);
            else if (launch.errors_with_output)
                ::dup2(STDOUT_FILENO, STDERR_FILENO);
            else if (!std::freopen("stderr.txt", "wb", stderr))
                ::_exit(127);
            ::signal(SIGPIPE, launch.ignore_broken_pipe ? SIG_IGN : SIG_DFL);
            ::signal(SIGINT, launch.ignore_interrupts ? SIG_IGN : SIG_DFL);
            if (launch.address_space != 0) {
                const rlimit limit{launch.address_space, launch.address_space};
                ::setrlimit(RLIMIT_AS, &limit);
            }
            if (launch.open_files != 0) {
                const rlimit limit{launch.open_files, launch.open_files};
                ::setrlimit(RLIMIT_NOFILE, &limit);
            }
            if (launch.stack != 0) {
                const rlimit limit{launch.stack, launch.stack};
                ::setrlimit(RLIMIT_STACK, &limit);
            }
            ::execve(KIVO_TRANSLATE_EXE, argv.data(), envp.data());
            ::_exit(127);
        }
        if (input_socket >= 0) ::close(input_socket);
        if (launch.input_stays_open) {
            ::close(input_pipe[0]);
            child.input_pipe = input_pipe[1];
            EXPECT_EQ(::write(child.input_pipe, launch.input.data(), launch.input.size()),
                      static_cast<ssize_t>(launch.input.size()));
        }
        if (piped) {
            ::close(output_pipe[1]);
            child.output_pipe = output_pipe[0];
        }
        return child;
    }

    // The program's end of a socket for standard input that already holds all it will give, or
    // -1 where the input is not a socket.
    static int InputSocket(const Launch& launch) {
        const bool messages = !launch.input_messages.empty();
        if (!messages && !launch.input_reset) return -1;
        int ends[2] = {-1, -1};
        if (::socketpair(AF_UNIX, messages ? SOCK_SEQPACKET : SOCK_STREAM, 0, ends) != 0) {
            ADD_FAILURE() << "socketpair";
            return -1;
        }
        for (const std::string& message : launch.input_messages)
            EXPECT_EQ(::send(ends[1], message.data(), message.size(), 0),
                      static_cast<ssize_t>(message.size()));
        if (launch.input_reset) {
            EXPECT_EQ(::send(ends[1], launch.input.data(), launch.input.size(), 0),
                      static_cast<ssize_t>(launch.input.size()));
            // Bytes our end leaves unread make its closing a reset: once the program has read
            // what came before, its next read fails with ECONNRESET.
            EXPECT_EQ(::send(ends[0], "x", 1, 0), 1);
        }
        ::close(ends[1]);
        return ends[0];
    }

    Outcome Wait(const Child& child) {
        int status = 0;
        ::waitpid(child.pid, &status, 0);
        if (child.input_pipe >= 0) ::close(child.input_pipe);
        if (child.output_pipe >= 0) ::close(child.output_pipe);
        Outcome outcome;
        outcome.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        outcome.out = ReadFile(folder / "stdout.txt");
        outcome.err = ReadFile(folder / "stderr.txt");
        return outcome;
    }

    Outcome Run(Launch launch) { return Wait(Start(launch)); }
    Outcome Run(const std::vector<std::string>& arguments, const std::string& input = "") {
        return Run(Launch().Arguments(arguments).Input(input));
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
    // Unlimited goes past the slider's 20.
    std::string long_text, expected;
    for (int i = 0; i < 25; ++i) {
        long_text += "in sleep. ";
        expected += (i == 0 ? "" : "\n\n") + std::string("なかでねむる");
    }
    EXPECT_EQ(Run({"--level", "inf"}, long_text).out, expected + "\n");
}

TEST_F(KivoTranslate, MixedLineEndsAllSeparateWords) {
    // "sle" and "ep" stay two words whatever ends the line between them; joined, they would make
    // a sentence of their own.
    const Outcome outcome = Run({"--level", "inf"}, "cat in sle\nep.\r\nin\rsleep\n");
    EXPECT_EQ(outcome.out, "ねこなかでねむる\n");
    // A text made mostly of lone line ends grows by more than it has room for in place.
    WriteFile("ends.txt", std::string(300, '\n') + "in" + std::string(300, '\r') + "sleep");
    EXPECT_EQ(Run({"ends.txt"}).out, "なかでねむる\n");
}

TEST_F(KivoTranslate, ReadsFileInUtf8OrCp932) {
    WriteFile("utf8.txt", "\xef\xbb\xbfねこ in sleep\n");
    WriteFile("sjis.txt", "\x82\xcb in sleep\r");
    EXPECT_EQ(Run({"utf8.txt"}).out, "なかでねむる\n");
    EXPECT_EQ(Run({"sjis.txt"}).out, "なかでねむる\n");
}

// Standard output holds the sentences alone, each with its line end; the closing notices go to
// standard error.
TEST_F(KivoTranslate, StandardOutputHoldsTheSentencesAlone) {
    // A CR LF dictionary whose renderings hold line ends of their own: a CR at the end, a CR LF
    // inside, an LF at the start.
    WriteFile("ends.dic",
              "v,r,c\r\nin,IN,2\r\nink,\"I\r\nK\",3\r\nsleep,\"ZZ\r\",4\r\neat,\"\nE\",4\r\n");
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string input;
        std::string out;
        std::string err;
        int exit_status;
    };
    const std::vector<Case> cases = {
        {"one sentence", {}, "in sleep.", "なかでねむる\n", "", 0},
        {"nothing found", {}, "the dog barks", "", kNothingTranslated, 1},
        {"no sentence made", {}, "cat in cat", "", kNothingTranslated, 1},
        {"empty input", {}, "", "", kNothingTranslated, 1},
        // Written as it stands, the CR before the line end included.
        {"a CR ends the rendering", {"-d", "ends.dic"}, "in sleep.", "INZZ\r\n", "", 0},
        {"a CR ends two sentences",
         {"-d", "ends.dic"},
         "in sleep. in sleep.",
         "INZZ\r\n\nINZZ\r\n",
         "",
         0},
        {"a CR LF inside, an LF first",
         {"-d", "ends.dic", "-l", "inf"},
         "ink eat. ink eat.",
         "I\nK\nE\n\nI\nK\nE\n",
         "",
         0},
    };
    for (const Case& c : cases) {
        const Outcome outcome = Run(c.arguments, c.input);
        EXPECT_EQ(outcome.exit_status, c.exit_status) << c.name;
        EXPECT_EQ(outcome.out, c.out) << c.name;
        EXPECT_EQ(outcome.err, c.err) << c.name;
    }
}

TEST_F(KivoTranslate, DumpShowsCellsAsJson) {
    WriteFile("odd.dic", "v \"1\",a\r\n\"x,\"\"y\"\"\",\x82\xcb\r\nshort\r\n");
    const Outcome outcome = Run({"--dump-dict", "--dict", "odd.dic"});
    EXPECT_EQ(outcome.exit_status, 0);
    EXPECT_EQ(outcome.out, "[\"v \\\"1\\\"\",\"a\"]\n[\"x,\\\"y\\\"\",\"ね\"]\n[\"short\",null]\n");
}

TEST_F(KivoTranslate, CheckDictWarnsInTheFormEditorsReadAndExitsByWhatItFound) {
    // UTF-8 with LF line ends, as an editor on Linux saves it.
    WriteFile("dics/mine.dic", "v,r,c\ni,わたし,1\nin,b,2\nis,c,4\ndog,inu,x\n");
    const Outcome warned = Run({"--check-dict", "--dict", "dics/mine.dic"});
    EXPECT_EQ(warned.exit_status, 1) << warned.err;
    EXPECT_EQ(warned.out,
              "dics/mine.dic:4: warning: the entry \"is\" is never used: that word selects line 2 "
              "(\"i\") instead\n"
              "dics/mine.dic:5: warning: class \"x\" is not 1 to 4: the word \"dog\" is always "
              "dropped\n");
    EXPECT_EQ(warned.err, "");

    const Outcome clean = Run({"--check-dict"});
    EXPECT_EQ(clean.exit_status, 0) << clean.err;
    EXPECT_EQ(clean.out, "");

    // The same file with one byte from another encoding: the check reads the file again to say
    // which byte made it all CP932.
    WriteFile("dics/mixed.dic", "v,r,c\ni,わたし,1\ncaf\xe9,c,3\n");
    const Outcome mixed = Run({"--check-dict", "--dict", "dics/mixed.dic"});
    EXPECT_EQ(mixed.exit_status, 1) << mixed.err;
    EXPECT_EQ(mixed.out,
              "dics/mixed.dic:3: warning: byte 0xE9 is not UTF-8, but the rest of the file is, so "
              "the whole file is read as Shift-JIS (CP932): save it all as UTF-8\n");

    const Outcome missing = Run({"--check-dict", "-d", "none.dic"});
    EXPECT_EQ(missing.exit_status, 2);
    EXPECT_EQ(missing.out, "");
    EXPECT_NE(missing.err.find("kivo-translate: none.dic: "), std::string::npos) << missing.err;
}

// Every spelling of the options that getopt_long accepts, files anywhere among them.
TEST_F(KivoTranslate, OptionsAsGetoptLongReadsThem) {
    WriteFile("story.txt", "in sleep. in sleep. in sleep.");
    WriteFile("-x.txt", "in sleep. in sleep. in sleep.");
    WriteFile("other/my.dic", ReadFile(folder / "kivo.dic"));
    const std::vector<std::vector<std::string>> spellings = {
        {"--level=2", "story.txt"},
        {"--level", "2", "story.txt"},
        {"-l", "2", "story.txt"},
        {"-l2", "story.txt"},
        {"story.txt", "-l", "2"},
        {"--dict=other/my.dic", "-l2", "story.txt"},
        {"-d", "other/my.dic", "--level=2", "story.txt"},
        {"-dother/my.dic", "-l2", "story.txt"},
        {"-l2", "--", "-x.txt"},
    };
    for (const std::vector<std::string>& arguments : spellings) {
        const Outcome outcome = Run(arguments);
        EXPECT_EQ(outcome.exit_status, 0) << arguments.front() << outcome.err;
        EXPECT_EQ(outcome.out, "なかでねむる\n\nなかでねむる\n") << arguments.front();
    }
}

TEST_F(KivoTranslate, SeveralFilesAreReadInOrderAsOneText) {
    // Joined as cat joins them: the word "sleep" is only whole across the two files.
    WriteFile("a.txt", "cat in sle");
    WriteFile("b.txt", "ep. ink ");
    const Outcome outcome = Run({"--level=inf", "a.txt", "b.txt", "-"}, "in sleep");
    EXPECT_EQ(outcome.exit_status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "ねこなかでねむる\n\nなかでインクねむる\n");
}

// Each file is decoded on its own, as the window decodes dropped files. Read with the CP932 file
// as one text, the UTF-8 file's curly quotes would swallow the letter after them ("“in" became
// "窶彿n") and lose the word.
TEST_F(KivoTranslate, EachFileIsDecodedInItsOwnEncoding) {
    WriteFile("utf-8.txt", "\xef\xbb\xbf\xe2\x80\x9cin\xe2\x80\x9d sleep. ");
    WriteFile("cp932.txt", "\x82\xcb in sleep.");
    const Outcome outcome = Run({"--level=inf", "utf-8.txt", "cp932.txt"});
    EXPECT_EQ(outcome.exit_status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "なかでねむる\n\nなかでねむる\n");
}

// Each input's first 64 KiB decide its encoding. Read as CP932, the stray byte before "in" takes
// the "i" as the second half of its pair, and the sentence is lost.
TEST_F(KivoTranslate, TheFirst64KiBOfAnInputDecideItsEncoding) {
    constexpr std::size_t kWindow = 64 * 1024;
    WriteFile("inside.txt", std::string(kWindow - 1, ' ') + "\x82in sleep");
    WriteFile("after.txt", std::string(kWindow, ' ') + "\x82in sleep");
    const Outcome inside = Run({"inside.txt"});
    EXPECT_EQ(inside.exit_status, 1) << inside.err;
    const Outcome after = Run({"after.txt"});
    EXPECT_EQ(after.exit_status, 0) << after.err;
    EXPECT_EQ(after.out, "なかでねむる\n");
}

// A CR that ends one file and an LF that begins the next (an empty file between them or not)
// are one line end, as in the text the files make together: "a\r\nb" is one headword here.
TEST_F(KivoTranslate, ACrLfSplitBetweenFilesIsOneLineEnd) {
    WriteFile("line-end.dic", "T,x,y\r\na,A,3\r\n\"a\r\nb\",AB,3\r\neat,EAT,4\r\nwith,W,2\r\n");
    WriteFile("first.txt", "eat with a\r");
    WriteFile("empty.txt", "");
    WriteFile("second.txt", "\nb eat\n");
    const Outcome joined = Run({"--level=inf", "-d", "line-end.dic"}, "eat with a\r\nb eat\n");
    EXPECT_EQ(joined.out, "WEAT\n\nABEAT\n");
    for (const std::vector<std::string>& files :
         {std::vector<std::string>{"first.txt", "second.txt"},
          {"first.txt", "empty.txt", "second.txt"}}) {
        std::vector<std::string> arguments = {"--level=inf", "-d", "line-end.dic"};
        arguments.insert(arguments.end(), files.begin(), files.end());
        const Outcome outcome = Run(arguments);
        EXPECT_EQ(outcome.exit_status, 0) << outcome.err;
        EXPECT_EQ(outcome.out, joined.out) << files.size() << " files";
    }
}

// An input that cannot be read is reported on a line of its own when its turn comes, as cat does,
// and the run goes on with the next: the text is the one that the readable inputs make together.
// The status is 2 at the end.
TEST_F(KivoTranslate, AnUnreadableInputIsReportedAndTheRunGoesOn) {
    WriteFile("a.txt", "in sleep. in sle");
    WriteFile("b.txt", "ep. ink ");
    WriteFile("c.txt", "in sleep.");
    const std::string missing = "kivo-translate: missing.txt: No such file or directory\n";
    struct Case {
        const char* name;
        Launch launch;
        std::string out_and_err;  // as they come at a terminal
        int exit_status;
    };
    const std::vector<Case> cases = {
        {"a missing file between two",
         Launch().Arguments({"-l", "inf", "a.txt", "missing.txt", "b.txt", "c.txt"}),
         "なかでねむる\n" + missing + "\nなかでねむる\n\nなかでインクねむる\n", 2},
        // Standard output ends with its line end before the error line.
        {"a missing file last", Launch().Arguments({"c.txt", "missing.txt"}),
         "なかでねむる\n" + missing, 2},
        {"a folder", Launch().Arguments({"home", "c.txt"}),
         "kivo-translate: home: Is a directory\nなかでねむる\n", 2},
        {"nothing readable", Launch().Arguments({"missing.txt", "home"}),
         missing + "kivo-translate: home: Is a directory\n" + kNothingTranslated, 2},
        {"a name with control characters", Launch().Arguments({"no\nsuch\t.txt", "c.txt"}),
         "kivo-translate: no\\x0asuch\\x09.txt: No such file or directory\nなかでねむる\n", 2},
        // The text read before a read fails is kept; "sle" goes on in the next file.
        {"a read that fails midway",
         Launch().Arguments({"-l", "inf", "-", "b.txt"}).Input("in sleep. in sle").InputThenReset(),
         "なかでねむる\nkivo-translate: -: Connection reset by peer\n\nなかでねむる\n", 2},
        // Standard input is read once; given again, it is empty, whatever more it has to give.
        {"standard input twice", Launch().Arguments({"-l", "inf", "-", "-"}).Input("in sleep."),
         "なかでねむる\n", 0},
        // A file that the program opens as descriptor 0 is not standard input.
        {"standard input closed", Launch().Arguments({"c.txt", "-", "c.txt"}).InputClosed(),
         "kivo-translate: -: Bad file descriptor\nなかでねむる\n\nなかでねむる\n", 2},
        {"standard input twice at a terminal's end",
         Launch().Arguments({"-l", "inf", "-", "-"}).InputMessages({"in sleep.", "", "in sleep."}),
         "なかでねむる\n", 0},
    };
    for (const Case& c : cases) {
        const Outcome outcome = Run(Launch(c.launch).ErrorsWithOutput());
        EXPECT_EQ(outcome.exit_status, c.exit_status) << c.name;
        EXPECT_EQ(outcome.out, c.out_and_err) << c.name;
    }
}

TEST_F(KivoTranslate, FilesAreOpenedInTurnSoTheirNumberHasNoLimit) {
    // Far more files than the program may hold open at once; a missing one is named when its
    // turn comes.
    std::vector<std::string> files{"--level=inf"};
    std::string expected;
    for (int i = 0; i < 40; ++i) {
        files.push_back("part" + std::to_string(i) + ".txt");
        WriteFile(files.back(), i % 2 == 0 ? "in sle" : "ep. ");
        if (i % 2 == 1) expected += expected.empty() ? "なかでねむる\n" : "\nなかでねむる\n";
    }
    const Outcome outcome = Run(Launch().Arguments(files).OpenFileLimit(16));
    EXPECT_EQ(outcome.exit_status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, expected);

    files.insert(files.begin() + 20, "missing.txt");
    const Outcome missing = Run(Launch().Arguments(files).OpenFileLimit(16));
    EXPECT_EQ(missing.exit_status, 2);
    EXPECT_NE(missing.err.find("missing.txt"), std::string::npos) << missing.err;
}

TEST_F(KivoTranslate, MistakesGetOneLineWithTheReasonAndExitTwo) {
    struct Case {
        std::vector<std::string> arguments;
        std::string error;  // the whole of standard error
    };
    WriteFile("empty.dic", "");
    fs::create_directories(folder / "folder.dic");
    const std::string try_help = "Try 'kivo-translate --help' for more information.\n";
    const std::vector<Case> cases = {
        {{"--dict", "missing.dic"},
         "kivo-translate: missing.dic: 有効な翻訳辞書データが見つかりません． (No such file or "
         "directory)\n"},
        {{"--dict", "empty.dic"},
         "kivo-translate: empty.dic: 有効な翻訳辞書データが見つかりません． (the file is empty)\n"},
        {{"--dict", "folder.dic"},
         "kivo-translate: folder.dic: 有効な翻訳辞書データが見つかりません． (not a regular "
         "file)\n"},
        // A control character in a name is shown, and the error stays one line.
        {{"--dict", "odd\r.dic"},
         "kivo-translate: odd\\x0d.dic: 有効な翻訳辞書データが見つかりません． (No such file or "
         "directory)\n"},
        {{"--level", "2\n"},
         "kivo-translate: --level takes 1 to 20 or inf, not '2\\x0a'\n" + try_help},
        {{"--level", "0"}, "kivo-translate: --level takes 1 to 20 or inf, not '0'\n" + try_help},
        {{"-l", "21"}, "kivo-translate: --level takes 1 to 20 or inf, not '21'\n" + try_help},
        {{"--level"}, "kivo-translate: option '--level' requires an argument\n" + try_help},
        {{"--frobnicate"}, "kivo-translate: unrecognized option '--frobnicate'\n" + try_help},
        {{"--check-dict", "my.dic"},
         "kivo-translate: no FILE is read with --dump-dict or --check-dict, not 'my.dic'; name "
         "the dictionary with --dict\n" +
             try_help},
        {{"--dump-dict", "--check-dict"},
         "kivo-translate: --dump-dict and --check-dict cannot be given together\n" + try_help},
        // --help or --version between the two does not hide the conflict.
        {{"--check-dict", "--version", "--dump-dict"},
         "kivo-translate: --dump-dict and --check-dict cannot be given together\n" + try_help},
        {{"--check-dict", "--help", "--dump-dict"},
         "kivo-translate: --dump-dict and --check-dict cannot be given together\n" + try_help},
    };
    for (const Case& c : cases) {
        const Outcome outcome = Run(c.arguments, "cat in ink, sleep.");
        EXPECT_EQ(outcome.exit_status, 2) << c.error;
        EXPECT_EQ(outcome.err, c.error);
        EXPECT_EQ(outcome.out, "");
    }
    EXPECT_FALSE(fs::exists(folder / "missing.dic"));
    EXPECT_EQ(fs::file_size(folder / "empty.dic"), 0u);
}

// Without --dict: ./kivo.dic, then $XDG_CONFIG_HOME (or ~/.config), then $XDG_DATA_HOME (or
// ~/.local/share), then the samples in $XDG_DATA_DIRS. An empty or relative variable counts as
// unset.
TEST_F(KivoTranslate, FindsTheDictionaryWhereInstalledProgramsKeepData) {
    fs::remove(folder / "kivo.dic");
    // Each dictionary renders "sleep" by its own name, which shows which one was read.
    const auto add_dictionary = [&](const std::string& path, const std::string& name) {
        WriteFile(path, "v,r,c\r\nin,x,2\r\nsleep," + name + ",4\r\n");
    };
    add_dictionary("data-b/kivo-samples/kivo.dic", "B");
    add_dictionary("data-b/kivo/kivo.dic", "NOT-A-SAMPLE");
    add_dictionary("home/.local/share/kivo/kivo.dic", "HOME");
    struct Case {
        std::string added_path;  // a dictionary added from this case on
        std::string added_name;
        Launch launch;
        std::string found;
    };
    const std::string data_b = (folder / "data-b").string();
    const std::vector<Case> cases = {
        {"", "", Launch(), "B"},  // nothing in data-home and data-a
        {"", "", Launch().Variable("XDG_DATA_HOME", std::nullopt), "HOME"},
        {"", "", Launch().Variable("XDG_DATA_HOME", "relative/folder"), "HOME"},
        {"", "", Launch().Variable("XDG_DATA_HOME", ""), "HOME"},
        // A relative HOME names no folder.
        {"", "", Launch().Variable("XDG_DATA_HOME", "").Variable("HOME", "home"), "B"},
        {"data-a/kivo-samples/kivo.dic", "A", Launch(), "A"},
        {"", "", Launch().Variable("XDG_DATA_DIRS", "relative:" + data_b), "B"},
        {"data-home/kivo/kivo.dic", "DATA-HOME", Launch(), "DATA-HOME"},
        {"home/.config/kivo/kivo.dic", "HOME-CONFIG",
         Launch().Variable("XDG_CONFIG_HOME", std::nullopt), "HOME-CONFIG"},
        {"", "", Launch().Variable("XDG_CONFIG_HOME", ""), "HOME-CONFIG"},
        {"", "", Launch(), "DATA-HOME"},  // nothing in config-home
        {"config-home/kivo/kivo.dic", "CONFIG", Launch(), "CONFIG"},
        {"kivo.dic", "HERE", Launch(), "HERE"},
    };
    for (const Case& c : cases) {
        if (!c.added_path.empty()) add_dictionary(c.added_path, c.added_name);
        const Outcome outcome = Run(Launch(c.launch).Input("in sleep"));
        EXPECT_EQ(outcome.out, "x" + c.found + "\n") << c.found << outcome.err;
    }
}

// A user's folder, or the old one, that cannot be looked into stops the search with one line
// that names it, rather than another dictionary being read in its place.
TEST_F(KivoTranslate, AFolderOfTheUsersThatCannotBeLookedIntoIsNamed) {
    fs::remove(folder / "kivo.dic");
    WriteFile("data-a/kivo-samples/kivo.dic", "v,r,c\r\nin,x,2\r\nsleep,y,4\r\n");
    for (const char* blocked : {"data-home/kivo", "config-home/kivo"}) {
        WriteFile(blocked, "a file where the folder should be");
        const Outcome outcome = Run({}, "in sleep");
        EXPECT_EQ(outcome.exit_status, 2) << blocked;
        EXPECT_EQ(outcome.out, "") << blocked;
        EXPECT_EQ(outcome.err, "kivo-translate: " + (folder / blocked / "kivo.dic").string() +
                                   ": 有効な翻訳辞書データが見つかりません． (Not a directory)\n");
    }
}

// A link that leads nowhere is still the dictionary that the user put there: the search for one
// stops at it, and the load says what is wrong.
TEST_F(KivoTranslate, ABrokenLinkIsTheDictionaryItStandsFor) {
    fs::remove(folder / "kivo.dic");
    WriteFile("data-a/kivo/kivo.dic", "v,r,c\r\nin,x,2\r\nsleep,y,4\r\n");
    const auto break_link = [&](const std::string& name) {
        fs::create_directories((folder / name).parent_path());
        fs::remove(folder / name);
        fs::create_symlink(folder / "nowhere", folder / name);
    };
    break_link("data-home/kivo/kivo.dic");
    const Outcome from_data_home = Run({}, "in sleep");
    break_link("kivo.dic");
    const Outcome from_here = Run({}, "in sleep");
    const std::string failure =
        ": 有効な翻訳辞書データが見つかりません． (No such file or directory)\n";
    EXPECT_EQ(from_data_home.exit_status, 2);
    EXPECT_EQ(from_data_home.err,
              "kivo-translate: " + (folder / "data-home/kivo/kivo.dic").string() + failure);
    EXPECT_EQ(from_here.exit_status, 2);
    EXPECT_EQ(from_here.err, "kivo-translate: kivo.dic" + failure);
}

TEST_F(KivoTranslate, WithoutAnyDictionaryItNamesKivoDicAndCreatesNothing) {
    fs::remove(folder / "kivo.dic");
    const Outcome outcome = Run({}, "in sleep");
    EXPECT_EQ(outcome.exit_status, 2);
    EXPECT_EQ(outcome.err,
              "kivo-translate: kivo.dic: 有効な翻訳辞書データが見つかりません． (No such file or "
              "directory)\n");
    for (const char* name : {"kivo.dic", "home", "data-home", "data-a", "data-b"})
        EXPECT_TRUE(!fs::exists(folder / name) || fs::is_empty(folder / name)) << name;
}

// Columns a text takes at a terminal: two for a wide character (CJK, kana, full-width forms),
// one for any other.
std::size_t TerminalColumns(std::string_view utf8) {
    std::size_t columns = 0;
    for (std::size_t at = 0; at < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[at]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
        std::uint32_t code = length == 1 ? lead : lead & (0x3fU >> (length - 1));
        for (std::size_t i = 1; i < length && at + i < utf8.size(); ++i)
            code = (code << 6U) | (static_cast<unsigned char>(utf8[at + i]) & 0x3fU);
        columns += (code >= 0x1100 && code <= 0x115f) || (code >= 0x2e80 && code <= 0xa4cf) ||
                           (code >= 0xac00 && code <= 0xd7a3) ||
                           (code >= 0xf900 && code <= 0xfaff) ||
                           (code >= 0xff00 && code <= 0xff60) || (code >= 0xffe0 && code <= 0xffe6)
                       ? 2
                       : 1;
        at += length;
    }
    return columns;
}

TEST(TerminalColumns, CountsWideCharactersTwice) {
    EXPECT_EQ(TerminalColumns("abc"), 3u);
    EXPECT_EQ(TerminalColumns("ねこ"), 4u);
    EXPECT_EQ(TerminalColumns("TransLv: 3/∞"), 12u);
    EXPECT_EQ(TerminalColumns("ＡＢ．"), 6u);
}

// --help and --version win over an action, before or after it, as in GNU programs.
TEST_F(KivoTranslate, HelpSaysWhereTheDictionaryIsLookedFor) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--help"}, {"--help", "--check-dict"}, {"--dump-dict", "-h"}}) {
        const Outcome help = Run(arguments);
        EXPECT_EQ(help.exit_status, 0) << arguments.back();
        EXPECT_EQ(help.out.rfind("Usage: kivo-translate", 0), 0u) << arguments.back();
        for (const char* place :
             {"./kivo.dic", "$XDG_CONFIG_HOME", "~/.config", "$XDG_DATA_HOME", "~/.local/share",
              "$XDG_DATA_DIRS", "/usr/local/share:/usr/share", "kivo.dic(5)"})
            EXPECT_NE(help.out.find(place), std::string::npos) << place;
        // It fits a terminal of 80 columns.
        std::istringstream lines(help.out);
        for (std::string line; std::getline(lines, line);)
            EXPECT_LE(TerminalColumns(line), 80u) << line;
    }
    // -v as kivo takes it.
    const std::string version_text = Run({"--version"}).out;
    EXPECT_EQ(version_text.rfind("kivo-translate ", 0), 0u) << version_text;
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"-v"}, {"--version", "--dump-dict"}, {"--check-dict", "-v"}}) {
        const Outcome version = Run(arguments);
        EXPECT_EQ(version.exit_status, 0) << arguments.back();
        EXPECT_EQ(version.out, version_text) << arguments.back();
    }
}

TEST_F(KivoTranslate, WriteErrorsAreReportedWithStatusTwo) {
    struct Case {
        std::vector<std::string> arguments;
        Output output;
        std::string reason;
        Output errors = Output::kFile;
    };
    WriteFile("warned.dic", "v,r,c\r\ncat,x,7\r\n");
    const bool full_device = MakeMemoryDevice("full", 7);
    const std::vector<Case> cases = {
        {{}, Output::kDeviceFull, "No space left on device"},
        {{"--dump-dict"}, Output::kDeviceFull, "No space left on device"},
        {{"--help"}, Output::kDeviceFull, "No space left on device"},
        {{"--version"}, Output::kDeviceFull, "No space left on device"},
        {{"--check-dict", "--dict", "warned.dic"}, Output::kDeviceFull, "No space left on device"},
        {{}, Output::kClosed, "Bad file descriptor"},
        {{"--dump-dict"}, Output::kClosed, "Bad file descriptor"},
        // The lines of --stats are output too; the sentences are written before them.
        {{"--stats", "-l", "1"}, Output::kFile, "No space left on device", Output::kDeviceFull},
    };
    for (const Case& c : cases) {
        const bool to_full_device =
            c.output == Output::kDeviceFull || c.errors == Output::kDeviceFull;
        if (to_full_device && !full_device) continue;
        const Outcome outcome =
            Run(Launch().Arguments(c.arguments).Input("in sleep.").To(c.output).ErrorsTo(c.errors));
        EXPECT_EQ(outcome.exit_status, 2) << c.reason;
        if (c.errors == Output::kFile) {
            EXPECT_EQ(outcome.err, "kivo-translate: write error: " + c.reason + "\n");
        }
        if (c.output == Output::kFile) {
            EXPECT_EQ(outcome.out, "なかでねむる\n");
        }
    }
}

// True once the child has ended; it is left to be waited for.
bool HasEnded(pid_t pid) {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid;
}

bool CatchesInterrupt(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) & 2) != 0;
    return false;
}

void WaitUntilItCatchesInterrupts(pid_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!CatchesInterrupt(pid) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

// Waits for the child to end by itself; one that is still running after a long while (stuck,
// which is the fault) is killed, so the test fails instead of hanging.
int EndStatusWithin(pid_t pid, std::chrono::seconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// With SIGPIPE ignored, the failed write ends the run at once, also where the input would keep
// it waiting.
TEST_F(KivoTranslate, ABrokenPipeEndsItAsSigpipeDoesUnlessSigpipeIsIgnored) {
    for (const bool ignored : {false, true}) {
        Launch launch = Launch().Input("in sleep. in").InputStaysOpen().To(Output::kBrokenPipe);
        if (ignored) launch.IgnoringBrokenPipes();
        const Child child = Start(launch);
        const int exit_status = EndStatusWithin(child.pid, std::chrono::seconds(10));
        ::close(child.input_pipe);
        const std::string err = ReadFile(folder / "stderr.txt");
        if (ignored) {
            EXPECT_EQ(exit_status, 2);
            EXPECT_EQ(err, "kivo-translate: write error: Broken pipe\n");
        } else {
            EXPECT_EQ(exit_status, 128 + SIGPIPE);
            EXPECT_EQ(err, "");
        }
    }
}

// The interrupt comes in the middle of the run: its output has begun, and the pipe, full, holds
// it there until the test reads on.
TEST_F(KivoTranslate, InterruptCancelsLikeTheCancelButton) {
    std::string text;
    for (int i = 0; i < 400000; ++i) text += "in sleep. cat ink in sleep. ";
    const Child child = Start(Launch().Arguments({"--level", "inf"}).Input(text).To(Output::kPipe));
    std::string out;
    char buffer[1 << 16];
    for (ssize_t got; (got = ::read(child.output_pipe, buffer, sizeof buffer)) > 0;) {
        if (out.empty()) {
            EXPECT_EQ(::kill(child.pid, SIGINT), 0);
        }
        out.append(buffer, static_cast<std::size_t>(got));
    }
    const Outcome outcome = Wait(child);
    EXPECT_EQ(outcome.exit_status, 130);
    // The sentences so far, each whole, and the notice apart from them.
    ASSERT_FALSE(out.empty());
    // Shorter than all of it: 400,000 times the two sentences, each with its line end, and a blank
    // line between every two.
    EXPECT_LT(out.size(),
              400000u * (sizeof "なかでねむる" + sizeof "ねこなかでインクねむる") + 799999);
    EXPECT_EQ(out.back(), '\n');
    EXPECT_EQ(out.find("!!!"), std::string::npos);
    EXPECT_EQ(outcome.err, kCancelled);
}

// Started with interrupts ignored, it ignores them throughout: reading, loading and running.
TEST_F(KivoTranslate, InterruptsIgnoredAtTheStartStayIgnored) {
    const Child child = Start(Launch().Input("in sleep. in").InputStaysOpen().IgnoringInterrupts());
    // Still reading its input: an interrupt caught now would end it at once.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(::kill(child.pid, SIGINT), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(CatchesInterrupt(child.pid));
    ::close(child.input_pipe);
    EXPECT_EQ(EndStatusWithin(child.pid, std::chrono::seconds(10)), 0);
    EXPECT_EQ(ReadFile(folder / "stdout.txt"), "なかでねむる\n");
}

// While the dictionary loads, before the run starts, an interrupt ends the program at once, as a
// run cancelled before its first sentence.
TEST_F(KivoTranslate, InterruptWhileLoadingEndsTheProgram) {
    std::string big_dictionary = "big v1,r,c\r\n";
    for (int row = 0; row < 500000; ++row)
        big_dictionary.append("w").append(std::to_string(row)).append(",x,3\r\n");
    WriteFile("big.dic", big_dictionary);
    const Child child = Start(Launch().Arguments({"--dict", "big.dic"}).Input("in sleep."));
    WaitUntilItCatchesInterrupts(child.pid);
    ASSERT_EQ(::kill(child.pid, SIGINT), 0);
    EXPECT_EQ(EndStatusWithin(child.pid, std::chrono::seconds(10)), 130);
    EXPECT_EQ(ReadFile(folder / "stdout.txt"), "");
    EXPECT_EQ(ReadFile(folder / "stderr.txt"), kCancelled);
}

// Waiting for more input, the run has put out the sentences so far; an interrupt cancels it
// there, as the cancel button does: also when all the text read so far has been scanned, and
// while a named pipe waits for a writer to open it.
TEST_F(KivoTranslate, InterruptWhileWaitingForInputCancelsTheRun) {
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    struct Case {
        const char* waiting_for;
        Launch launch;
        std::string before_the_interrupt;  // the output, once it waits
    };
    const std::vector<Case> cases = {
        {"more of standard input", Launch().Input("in sleep. in").InputStaysOpen(),
         "なかでねむる\n"},
        {"more after all is scanned",
         Launch().Input("in sleep." + std::string(100, '\n')).InputStaysOpen(), "なかでねむる\n"},
        {"a writer to the pipe", Launch().Arguments({"pipe"}), ""},
    };
    for (const Case& c : cases) {
        const Child child = Start(c.launch);
        WaitUntilItCatchesInterrupts(child.pid);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (ReadFile(folder / "stdout.txt") != c.before_the_interrupt &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(ReadFile(folder / "stdout.txt"), c.before_the_interrupt) << c.waiting_for;
        ASSERT_EQ(::kill(child.pid, SIGINT), 0);
        EXPECT_EQ(EndStatusWithin(child.pid, std::chrono::seconds(10)), 130) << c.waiting_for;
        if (child.input_pipe >= 0) ::close(child.input_pipe);
        EXPECT_EQ(ReadFile(folder / "stdout.txt"), c.before_the_interrupt) << c.waiting_for;
        EXPECT_EQ(ReadFile(folder / "stderr.txt"), kCancelled) << c.waiting_for;
    }
}

// At a pipe, a sentence's line end goes out with it: a reader gets the whole line while the
// program still waits for more input, as a `while read` loop needs.
TEST_F(KivoTranslate, ASentenceLineGoesOutWholeWhileTheInputIsOpen) {
    const Child child = Start(Launch().Input("in sleep. in").InputStaysOpen().To(Output::kPipe));
    std::string got;
    pollfd output{child.output_pipe, POLLIN, 0};
    // The patience only keeps a fault from hanging the test; a line that comes is read at once.
    while (got.find('\n') == std::string::npos && ::poll(&output, 1, 10000) > 0) {
        char buffer[256];
        const ssize_t read = ::read(child.output_pipe, buffer, sizeof buffer);
        if (read <= 0) break;
        got.append(buffer, static_cast<std::size_t>(read));
    }
    EXPECT_EQ(got, "なかでねむる\n");
    ::close(child.input_pipe);
    EXPECT_EQ(EndStatusWithin(child.pid, std::chrono::seconds(10)), 0);
    ::close(child.output_pipe);
}

// An input from a pipe is translated as it comes: the level is reached, and the program ends,
// while the pipe is still open.
TEST_F(KivoTranslate, APipeIsTranslatedAsItComes) {
    const Child child =
        Start(Launch().Arguments({"--level", "1"}).Input("in sleep. in sleep.").InputStaysOpen());
    EXPECT_EQ(EndStatusWithin(child.pid, std::chrono::seconds(10)), 0);
    ::close(child.input_pipe);
    EXPECT_EQ(ReadFile(folder / "stdout.txt"), "なかでねむる\n");
}

// Far more input than the memory limit, from a device that never ends: the memory stays the same
// whatever has been read, and the run goes on until it is cancelled.
TEST_F(KivoTranslate, AnEndlessInputIsReadInTheSameMemoryUntilCancelled) {
    if (kAddressSanitizer) GTEST_SKIP() << "the address sanitizer needs more address space";
    if (!MakeMemoryDevice("zero", 5)) GTEST_SKIP() << "no device of our own without root";
    constexpr rlim_t kLimit = 64 << 20;
    const Child child = Start(Launch().Arguments({"zero"}).MemoryLimit(kLimit));
    const std::string io = "/proc/" + std::to_string(child.pid) + "/io";
    const auto read_bytes = [&]() -> std::uint64_t {
        const std::string counts = ReadFile(io);
        const std::size_t at = counts.find("rchar: ");
        return at == std::string::npos ? 0 : std::stoull(counts.substr(at + 7));
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!HasEnded(child.pid) && read_bytes() < 2 * kLimit &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(read_bytes(), 2 * kLimit);
    ASSERT_EQ(::kill(child.pid, SIGINT), 0);
    const Outcome outcome = Wait(child);
    EXPECT_EQ(outcome.exit_status, 130) << outcome.err;
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, kCancelled);
}

// Nothing of the size of a piece of input is kept on the stack.
TEST_F(KivoTranslate, ASmallStackIsEnough) {
    if (kAddressSanitizer) GTEST_SKIP() << "the address sanitizer needs more stack";
    WriteFile("story.txt", "in sleep.");
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, {"story.txt"}, {"--check-dict"}, {"--dump-dict"}}) {
        const Outcome outcome =
            Run(Launch().Arguments(arguments).Input("in sleep.").StackLimit(64 << 10));
        EXPECT_LT(outcome.exit_status, 2) << testing::PrintToString(arguments) << outcome.err;
    }
}

// 200 MB of output under a 128 MB memory limit: the sentences must go out as they are made.
TEST_F(KivoTranslate, OutputIsStreamedNotHeld) {
    if (kAddressSanitizer) GTEST_SKIP() << "the address sanitizer needs more address space";
    const std::string rendering(10000, 'z');
    WriteFile("long.dic", "v,r,c\r\nin,x,2\r\nsleep," + rendering + ",4\r\n");
    constexpr int kSentences = 20000;
    std::string text;
    for (int i = 0; i < kSentences; ++i) text += "in sleep. ";
    const Child child = Start(Launch()
                                  .Arguments({"--dict", "long.dic", "--level", "inf", "--stats"})
                                  .Input(text)
                                  .To(Output::kPipe)
                                  .MemoryLimit(128 << 20));
    std::size_t bytes = 0;
    std::string first;
    char buffer[1 << 16];
    for (ssize_t got; (got = ::read(child.output_pipe, buffer, sizeof buffer)) > 0;) {
        if (first.size() < rendering.size() + 4)
            first.append(buffer, static_cast<std::size_t>(got));
        bytes += static_cast<std::size_t>(got);
    }
    const Outcome outcome = Wait(child);
    EXPECT_EQ(outcome.exit_status, 0) << outcome.err;
    EXPECT_EQ(outcome.err.rfind("TransLv: 20000/∞\n", 0), 0u) << outcome.err;
    EXPECT_EQ(bytes, kSentences * (1 + rendering.size() + 2) - 1);
    EXPECT_EQ(first.substr(0, rendering.size() + 4), "x" + rendering + "\n\nx");
}

// 500,000 empty rows, each a finding, under a memory limit below what holding the findings until
// the end took (about 75 MB): they must go out as the rows are checked.
TEST_F(KivoTranslate, CheckDictFindingsAreStreamedNotHeld) {
    if (kAddressSanitizer) GTEST_SKIP() << "the address sanitizer needs more address space";
    constexpr int kRows = 500000;
    std::string dictionary = "v,r,c\r\n";
    for (int row = 0; row < kRows; ++row) dictionary += "\r\n";
    WriteFile("empty-rows.dic", dictionary);
    const Outcome outcome =
        Run(Launch().Arguments({"--check-dict", "--dict", "empty-rows.dic"}).MemoryLimit(48 << 20));
    EXPECT_EQ(outcome.exit_status, 1) << outcome.err;
    const std::string last = "empty-rows.dic:" + std::to_string(kRows + 1) +
                             ": warning: empty headword: the row is never looked up\n";
    ASSERT_GE(outcome.out.size(), last.size());
    EXPECT_EQ(outcome.out.substr(outcome.out.size() - last.size()), last);
}

// 21.6 MB of input under a memory limit below what decoding it whole takes (about 48 MB): the
// input is decoded a piece at a time as the run gets to it, whatever its shape.
TEST_F(KivoTranslate, ALongInputIsNotHeldDecodedWhole) {
    if (kAddressSanitizer) GTEST_SKIP() << "the address sanitizer needs more address space";
    constexpr std::size_t kBytes = 21600000;
    const auto repeated = [](std::string_view part) {
        std::string text;
        text.reserve(kBytes + 16);
        while (text.size() < kBytes) text += part;
        return text + " in sleep.";
    };
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"blanks", repeated(std::string(982, ' ') + "xx.\n")},
        // Nothing to end a piece after but letters or two-byte characters.
        {"one word", repeated("x")},
        {"CP932 without a line end", repeated("\x82\xcb\x82\xb1")},
        {"CR line ends", repeated("xx\ryy\r")},
    };
    for (const auto& c : cases) {
        WriteFile("long.txt", c.text);
        const Outcome outcome =
            Run(Launch().Arguments({"--level=inf", "long.txt"}).MemoryLimit(40 << 20));
        EXPECT_EQ(outcome.exit_status, 0) << c.name << outcome.err;
        EXPECT_EQ(outcome.out, "なかでねむる\n") << c.name;
    }
}

// A file cut short while it is read: the run translates what it got and ends normally, with no
// crash and no error. The program is held in the middle of its output, its pipe full, when the file
// is cut, so it has read only the beginning.
TEST_F(KivoTranslate, AnInputCutShortWhileReadEndsThere) {
    constexpr int kSentencesInFile = 2000000;
    std::string text;
    for (int i = 0; i < kSentencesInFile; ++i) text += "in sleep. ";
    WriteFile("shrinking.txt", text);
    const fs::path input = folder / "shrinking.txt";
    const Child child =
        Start(Launch().Arguments({"--level=inf", input.string()}).To(Output::kPipe));
    std::string out;
    char buffer[1 << 16];
    bool cut = false;
    for (ssize_t got; (got = ::read(child.output_pipe, buffer, sizeof buffer)) > 0;) {
        out.append(buffer, static_cast<std::size_t>(got));
        if (!cut) fs::resize_file(input, 0);
        cut = true;
    }
    const Outcome outcome = Wait(child);
    EXPECT_EQ(outcome.exit_status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    const std::string sentence = "なかでねむる\n";
    const std::size_t sentences = (out.size() + 1) / (sentence.size() + 1);
    ASSERT_GT(sentences, 0u);
    EXPECT_LT(sentences, static_cast<std::size_t>(kSentencesInFile));
    std::string expected = sentence;
    for (std::size_t i = 1; i < sentences; ++i) expected += "\n" + sentence;
    EXPECT_EQ(out, expected);
}

}  // namespace
