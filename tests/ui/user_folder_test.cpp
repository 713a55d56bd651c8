// The folder that kivo settles in before its window starts: the user's Kivo folder, filled from
// the old folder and the samples, or the folder that --folder names.
#include "ui/user_folder.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "scratch_folder.h"

namespace kivo_ui_test {
namespace {

namespace fs = std::filesystem;

// The user's bytes and the sample's bytes differ for both files, so comparing the bytes of a copy
// tells which folder it came from.
const std::string kOwnDictionary = "My own dict Ver.9,訳語,品詞\r\ncat,ねこ,1\r\n";
const std::string kOwnLevel = " 12 \r\n";
const std::string kSampleDictionary = "Sample Ver.1,訳語,品詞\r\ncat,猫,1\r\n";
const std::string kSampleLevel = " 5 \r\n";

// Reads in binary so that the CR LF endings are compared as they are. A file that cannot be opened
// reads as an empty string, so a check of bytes alone does not prove that the file exists.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Sorted, because a directory lists its entries in no fixed order. With the error code, a folder
// that is missing or cannot be opened gives an empty list instead of an exception, the same result
// as an empty folder.
std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// HOME and the XDG variables pointing into a scratch folder, kivo started in its empty "start"
// folder; the process's current folder and variables are put back afterwards.
class KivoFolderTest : public ::testing::Test {
  protected:
    KivoFolderTest() : before_(fs::current_path()) {
        // Remembers just the variables that are set, before the lines below change them. The
        // destructor clears the whole list and then puts these back, so a variable that was unset
        // before the test ends unset again.
        for (const char* name : kVariables)
            if (const char* value = std::getenv(name)) saved_.emplace_back(name, value);
        SetVariable("HOME", (scratch_ / "home").string());
        SetVariable("XDG_CONFIG_HOME", std::nullopt);
        SetVariable("XDG_DATA_HOME", std::nullopt);
        // Points the search for samples into the scratch folder, where kSamples lies, so that
        // samples installed on the machine cannot get into a test.
        SetVariable("XDG_DATA_DIRS", (scratch_ / "data").string());
        fs::create_directories(scratch_ / "start");
        fs::current_path(scratch_ / "start");
    }
    ~KivoFolderTest() override {
        // Leaves the scratch folder first: scratch_ is destroyed after this body, and the process
        // must not stand in it by then.
        fs::current_path(before_);
        for (const char* name : kVariables) ::unsetenv(name);
        for (const auto& [name, value] : saved_) ::setenv(name.c_str(), value.c_str(), 1);
    }

    // No value removes the variable, which is not the same as setting it to an empty string.
    static void SetVariable(const char* name, const std::optional<std::string>& value) {
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    void Write(const std::string& name, const std::string& bytes) const {
        fs::create_directories((scratch_ / name).parent_path());
        scratch_.Write(name, bytes);
    }
    fs::path Path(const std::string& name) const { return scratch_ / name; }

    kivo_test::ScratchFolder scratch_{"kivo-folder"};

  private:
    // A variable that a test changes must be in this list, or its change outlasts the test.
    static constexpr const char* kVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                                 "XDG_DATA_DIRS"};
    fs::path before_;
    std::vector<std::pair<std::string, std::string>> saved_;
};

// These paths are relative to the scratch folder and follow from the HOME set by the fixture while
// XDG_CONFIG_HOME and XDG_DATA_HOME are unset. The slash at the end is relied on: file names are
// appended directly, and the checks strip it where a folder's own path is needed.
const std::string kOld = "home/.local/share/kivo/";
const std::string kSamples = "data/kivo-samples/";
const std::string kUser = "home/.config/kivo/";

struct FolderCase {
    const char* name;
    std::map<std::string, std::string> files;  // scratch path -> bytes, written first
    // Values are relative to the scratch folder and are made absolute before use, except a HOME
    // that begins with "home", which is set as written to get a relative path.
    std::map<std::string, std::string> variables;
    std::optional<std::string> given;  // --folder, relative to the scratch folder
    std::string entered;               // the folder kivo is in afterwards; empty when it failed
    std::map<std::string, std::string> folder_after;  // name -> bytes, nothing else is there
    // Empty when the start must succeed. SCRATCH in the text stands for the scratch folder's path,
    // which is known only at run time.
    std::string failure = "";
    bool dictionary_still_missing = false;
};

TEST_F(KivoFolderTest, FillsTheUsersFolderFromTheOldFolderThenTheSamplesAndNeverReplaces) {
    const std::map<std::string, std::string> old_and_samples = {
        {kOld + "kivo.dic", kOwnDictionary},
        {kOld + "kivo.dat", kOwnLevel},
        {kSamples + "kivo.dic", kSampleDictionary},
        {kSamples + "kivo.dat", kSampleLevel}};
    const FolderCase cases[] = {
        {"a first start takes the old folder's files",
         old_and_samples,
         {},
         {},
         kUser,
         {{"kivo.dic", kOwnDictionary}, {"kivo.dat", kOwnLevel}}},
        {"a file that the old folder lacks comes from the samples",
         {{kOld + "kivo.dat", kOwnLevel}, {kSamples + "kivo.dic", kSampleDictionary}},
         {},
         {},
         kUser,
         {{"kivo.dic", kSampleDictionary}, {"kivo.dat", kOwnLevel}}},
        {"the user's file stays; a missing one comes on every start",
         [&] {
             // Adds a dictionary of the user's to the full set of old files and samples. It must
             // survive although two others are on offer, while the missing kivo.dat still comes
             // from the old folder.
             auto files = old_and_samples;
             files[kUser + "kivo.dic"] = "user's,own,4\r\n";
             return files;
         }(),
         {},
         {},
         kUser,
         {{"kivo.dic", "user's,own,4\r\n"}, {"kivo.dat", kOwnLevel}}},
        {"nothing to copy", {}, {}, {}, kUser, {}, "", true},
        {"XDG_CONFIG_HOME and XDG_DATA_HOME",
         {{"data-home/kivo/kivo.dat", kOwnLevel}, {kSamples + "kivo.dic", kSampleDictionary}},
         {{"XDG_CONFIG_HOME", "config"}, {"XDG_DATA_HOME", "data-home"}},
         {},
         "config/kivo/",
         {{"kivo.dic", kSampleDictionary}, {"kivo.dat", kOwnLevel}}},
        {"--folder is used as it is",
         [&] {
             // The old folder and the samples are there to copy from, yet the given folder must
             // keep just its notes.txt. It has no kivo.dic either, and dictionary_still_missing is
             // still expected to be false.
             auto files = old_and_samples;
             files["given/notes.txt"] = "x";
             return files;
         }(),
         {},
         "given",
         "given/",
         {{"notes.txt", "x"}}},
        {"--folder that does not exist",
         {},
         {},
         "missing",
         "",
         {},
         "kivo: cannot use the folder SCRATCH/missing: No such file or directory"},
        {"a relative HOME",
         old_and_samples,
         {{"HOME", "home"}},
         {},
         "",
         {},
         "kivo: cannot find your Kivo folder: neither HOME nor XDG_CONFIG_HOME is an absolute "
         "path"},
        {"a file where the user's folder should be",
         {{"home/.config/kivo", "a file"}},
         {},
         {},
         "",
         {},
         "kivo: cannot make the folder SCRATCH/home/.config/kivo: Not a directory"},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A successful case leaves the process inside the folder it entered, so it goes back to
        // the start folder before the folders of the last case are removed. The start folder
        // itself stays, as its emptiness is checked below.
        fs::current_path(Path("start"));
        for (const char* folder : {"home", "data", "config", "data-home", "given"})
            fs::remove_all(Path(folder));
        for (const auto& [name, bytes] : c.files) Write(name, bytes);
        for (const auto& [name, value] : c.variables)
            SetVariable(name.c_str(),
                        value.starts_with("home") && name == "HOME" ? value : Path(value).string());
        // Taken before the call, so that the comparison at the end of the case shows whether
        // copying moved or changed the files under kOld.
        const std::map<std::string, std::string> old_files = [&] {
            std::map<std::string, std::string> files;
            for (const auto& [name, bytes] : c.files)
                if (name.starts_with(kOld)) files[name] = ReadBytes(Path(name));
            return files;
        }();

        // Besides returning its result, the call changes the current folder of this process, which
        // is checked below against the expected one.
        const kivo::ui::FolderEntry entry = kivo::ui::EnterKivoFolder(
            c.given ? std::optional<std::string>(Path(*c.given).string()) : std::nullopt);

        if (c.failure.empty()) {
            // The streamed message is evaluated only when the expectation fails, so the empty
            // optional is not dereferenced after a success.
            EXPECT_FALSE(entry.failure) << kivo::ui::FailureLine(*entry.failure);
        } else {
            ASSERT_TRUE(entry.failure);
            std::string expected = c.failure;
            // The 7 replaced characters are the length of "SCRATCH". The message for a relative
            // HOME names no folder, so nothing is found there and the text stays as it is.
            if (const std::size_t at = expected.find("SCRATCH"); at != std::string::npos)
                expected.replace(at, 7, scratch_.path().string());
            EXPECT_EQ(kivo::ui::FailureLine(*entry.failure), expected);
        }
        EXPECT_EQ(entry.dictionary_still_missing, c.dictionary_still_missing);
        EXPECT_EQ(Entries(Path("start")), std::vector<std::string>()) << "the start folder";
        if (!c.entered.empty()) {
            // parent_path() takes off the slash at the end: "home/.config/kivo/" becomes
            // "home/.config/kivo". Paths are compared part by part, and with the slash there would
            // be one empty part more than in current_path().
            EXPECT_EQ(fs::current_path(), fs::path(Path(c.entered)).parent_path());
            std::vector<std::string> names;
            for (const auto& [name, bytes] : c.folder_after) {
                names.push_back(name);
                EXPECT_EQ(ReadBytes(Path(c.entered + name)), bytes) << name;
            }
            std::sort(names.begin(), names.end());
            // Comparing the full list of names also catches anything extra, such as a temporary
            // file left by a copy.
            EXPECT_EQ(Entries(Path(c.entered)), names);
        }
        for (const auto& [name, bytes] : old_files)
            EXPECT_EQ(ReadBytes(Path(name)), bytes) << "the old folder's file stays";
        // Puts back the state set by the fixture for the next case: the XDG variables unset and
        // HOME absolute. A case that set XDG_DATA_DIRS would need more, as it would be left unset
        // here.
        for (const auto& [name, value] : c.variables) SetVariable(name.c_str(), std::nullopt);
        SetVariable("HOME", Path("home").string());
    }
}

// While it lives, files of this process can grow to `bytes` only: a write beyond fails with
// EFBIG, as on a full disk, after the part that fitted.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &before_);
        // By default SIGXFSZ ends the process; ignored, it lets the write fail with EFBIG instead.
        // It is ignored before the limit is set, and the destructor lifts the limit before it
        // restores the handler, so the limit is not in force while the signal could be fatal.
        signal_before_ = std::signal(SIGXFSZ, SIG_IGN);
        // Lowers the soft limit and keeps the hard one, since a process without privileges could
        // not raise a lowered hard limit again.
        const rlimit limit{bytes, before_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // A copy would have a destructor of its own and lift the limit while the first object still
    // lives.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, signal_before_);
    }

  private:
    rlimit before_{};
    void (*signal_before_)(int) = SIG_DFL;
};

// A copy that fails leaves no file, not even part of one under its temporary name, and the next
// start makes it. A link that leads nowhere is a file of the user's and stays.
TEST_F(KivoFolderTest, AFailedCopyLeavesNothingAndTheNextStartCopies) {
    // Over 8192 bytes, so the limit of 4096 set below cuts the copy partway.
    const std::string large_dictionary = kOwnDictionary + std::string(8192, 'x') + "\r\n";
    const std::string old_dictionary = Path(kOld + "kivo.dic").string();
    const struct {
        const char* name;
        // Called after the folders are made anew, as it puts the old dictionary into one of them.
        // An ASSERT inside it leaves just this function, not the test.
        std::function<void()> break_it;
        std::string line;
    } cases[] = {
        {"an old file that is not a regular file",
         [&] { ASSERT_EQ(::mkfifo(old_dictionary.c_str(), 0600), 0); },
         "kivo: cannot read " + old_dictionary + ": not a regular file"},
        {"a disk that takes only part of the copy",
         [&] { Write(kOld + "kivo.dic", large_dictionary); },
         "kivo: cannot write " + Path(kUser + "kivo.dic").string() + ": File too large"},
    };
    // The sample is small enough to fit under the limit. Were it used in place of an old file that
    // cannot be copied, a kivo.dic would show up in the user's folder after the failed start.
    Write(kSamples + "kivo.dic", kSampleDictionary);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(Path("home"));
        fs::create_directories(Path(kOld));
        fs::create_directories(Path(kUser));
        // Nothing is ever made at "nowhere". A check that follows links, as fs::exists does,
        // reports such a link as missing, while a directory listing still names it.
        fs::create_symlink(Path("nowhere"), Path(kUser + "kivo.dat"));
        c.break_it();
        std::optional<kivo::core::IoFailure> failure;
        {
            // The inner block ends the limit before the checks and before the large dictionary is
            // written again, which would not fit under it.
            const FileSizeLimit limit(4096);
            failure = kivo::ui::EnterKivoFolder(std::nullopt).failure;
        }
        ASSERT_TRUE(failure);
        EXPECT_EQ(kivo::ui::FailureLine(*failure), c.line);
        EXPECT_EQ(Entries(Path(kUser)), std::vector<std::string>{"kivo.dat"});

        // Removed first because the first case left a FIFO here: opening that for writing would
        // wait for a reader instead of making a regular file.
        fs::remove(Path(kOld + "kivo.dic"));
        Write(kOld + "kivo.dic", large_dictionary);
        const kivo::ui::FolderEntry again = kivo::ui::EnterKivoFolder(std::nullopt);
        EXPECT_FALSE(again.failure);
        EXPECT_EQ(ReadBytes(Path(kUser + "kivo.dic")), large_dictionary);
        EXPECT_TRUE(fs::is_symlink(Path(kUser + "kivo.dat"))) << "the link is never replaced";
        EXPECT_EQ(Entries(Path(kUser)), (std::vector<std::string>{"kivo.dat", "kivo.dic"}));
    }
}

// The window's load makes a missing kivo.dic empty; with nothing to copy it from, that file goes
// again after the failed start, so that the next start copies one. A dictionary with text stays.
TEST_F(KivoFolderTest, TheEmptyDictionaryOfAFailedStartGoesAgain) {
    fs::create_directories(Path(kUser));
    // RemoveDictionaryLeftEmpty takes no path and works in the current folder, so the test has to
    // stand in the user's folder.
    fs::current_path(Path(kUser));
    // The empty file must go; the second one has just a heading line and no words, and that is
    // enough for it to stay.
    for (const std::string& bytes : {std::string(), std::string("v,r,c\r\n")}) {
        Write(kUser + "kivo.dic", bytes);
        kivo::ui::RemoveDictionaryLeftEmpty();
        EXPECT_EQ(fs::exists(Path(kUser + "kivo.dic")), !bytes.empty()) << bytes.size();
    }
}

TEST_F(KivoFolderTest, RelativeFileNamesAreMadeAbsoluteAgainstTheStartFolder) {
    const std::string start = fs::current_path().string();
    // An absolute name and an empty one stay as they are. The others get the start folder and a
    // slash in front without being tidied: "../c.txt" keeps its dots, and the bytes of the last
    // name, which are not valid UTF-8, pass through unchanged.
    std::vector<std::string> files = {"a.txt",    "/abs/b.txt", "",
                                      "../c.txt", "-odd.txt",   "\x82\xcb.txt"};
    kivo::ui::MakeAbsolute(files);
    EXPECT_EQ(files,
              (std::vector<std::string>{start + "/a.txt", "/abs/b.txt", "", start + "/../c.txt",
                                        start + "/-odd.txt", start + "/\x82\xcb.txt"}));
}

// A user's folder that the user may not enter or write to: one line and status 2 before the
// window starts, and nothing made anywhere else. Run as an unprivileged user, whom the
// permissions hold back (they do not hold back root).
TEST_F(KivoFolderTest, TheProgramRefusesAFolderItMayNotUseWithOneLine) {
    // Mode 0000 already stops the program from entering. With 0555 it can enter and read, and it
    // fails at the first copy. The %1 in a line stands for the user's folder without a slash at
    // the end.
    const struct {
        const char* name;
        mode_t mode;
        const char* line;
    } cases[] = {
        {"no entry", 0000, "kivo: cannot enter the folder %1: Permission denied\n"},
        {"read-only", 0555, "kivo: cannot write %1/kivo.dic: Permission denied\n"},
    };
    // Gives the read-only case something to copy; without it there would be no write to be
    // refused.
    Write(kSamples + "kivo.dic", kSampleDictionary);
    fs::create_directories(Path("runtime"));
    fs::create_directories(Path(kUser));
    // The other user must be able to pass through the folders on the way, whatever the umask made
    // of them; the empty name is the scratch folder itself. The user's folder is left out, as its
    // mode is set by the case.
    for (const char* folder : {"", "home", "home/.config", "start", "data", "data/kivo-samples"})
        fs::permissions(Path(folder), fs::perms(0755));
    // Qt writes a warning to standard error when the runtime folder belongs to someone else or is
    // open to others, and that would spoil the exact comparison below. Giving the folder to
    // another user takes root's rights, so without them the test stops here.
    ASSERT_EQ(::chown(Path("runtime").c_str(), 65534, 65534), 0);
    fs::permissions(Path("runtime"), fs::perms(0700));
    fs::permissions(Path(kSamples + "kivo.dic"), fs::perms(0644));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_directories(Path(kUser));
        fs::permissions(Path(kUser), fs::perms(c.mode));
        // Carries over HOME and the XDG variables as the fixture set them, so the program looks in
        // the scratch folder too. The offscreen platform needs no display.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                           QString::fromStdString(Path("runtime").string()));
        QProcess kivo;
        kivo.setProcessEnvironment(environment);
        kivo.setWorkingDirectory(QString::fromStdString(Path("start").string()));
        // setpriv switches to the user and group 65534 and then runs the program in its own place,
        // so the exit code and the error output read below are the program's.
        kivo.start(QStringLiteral("setpriv"),
                   {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                    QStringLiteral("--clear-groups"), QStringLiteral(KIVO_EXE)});
        // Also fails when setpriv cannot be started, or when the program goes on running, for
        // instance with its window open, past 20 seconds.
        ASSERT_TRUE(kivo.waitForFinished(20000));
        EXPECT_EQ(kivo.exitCode(), 2);
        const QString folder = QString::fromStdString(Path(kUser.substr(0, kUser.size() - 1)));
        EXPECT_EQ(QString::fromUtf8(kivo.readAllStandardError()),
                  QString::fromLatin1(c.line).arg(folder));
        // Entries gives an empty list for a folder it cannot open as well, so the permissions come
        // back before the listing is taken as proof that nothing was left.
        fs::permissions(Path(kUser), fs::perms(0755));
        EXPECT_EQ(Entries(Path(kUser)), std::vector<std::string>()) << "no copy, no temporary";
        EXPECT_EQ(Entries(Path("start")), std::vector<std::string>());
        fs::remove_all(Path(kUser));
    }
}

}  // namespace
}  // namespace kivo_ui_test
