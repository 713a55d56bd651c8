// Saving the level to kivo.dat replaces the settings file and nothing else: links stay links,
// hard links stay joined, and devices, pipes and folders are never opened.
#include "ui/settings_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <functional>
#include <optional>

#include "case_name.h"
#include "unprivileged_user.h"
#include "window_fixture.h"

namespace kivo_ui_test {
namespace {

using kivo::ui::ChooseSaveMethod;
using kivo::ui::SaveMethod;
using kivo::ui::SaveTarget;
using kivo::ui::WriteLevelFile;

const QByteArray kLevel7 = " 7 \r\n";

struct MethodCase {
    const char* name;
    SaveTarget target;
    SaveMethod method;
};

void PrintTo(const MethodCase& c, std::ostream* out) { *out << c.name; }

class SaveMethodTest : public ::testing::TestWithParam<MethodCase> {};

TEST_P(SaveMethodTest, ChoosesByWhatTheNameStandsFor) {
    EXPECT_EQ(ChooseSaveMethod(GetParam().target), GetParam().method);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, SaveMethodTest,
    ::testing::Values(
        MethodCase{"Missing", {false, false, 0, true}, SaveMethod::kReplace},
        MethodCase{"MissingInUnwritableFolder", {false, false, 0, false}, SaveMethod::kReplace},
        MethodCase{"RegularFile", {true, true, 1, true}, SaveMethod::kReplace},
        MethodCase{"HardLinked", {true, true, 2, true}, SaveMethod::kInPlace},
        MethodCase{"UnwritableFolder", {true, true, 1, false}, SaveMethod::kInPlace},
        MethodCase{"NotRegular", {true, false, 1, true}, SaveMethod::kRefuse},
        MethodCase{"OthersOrReadOnly", {true, true, 1, true, false}, SaveMethod::kInPlace},
        MethodCase{"OthersAndNotRegular", {true, false, 1, true, false}, SaveMethod::kRefuse}),
    kivo_test::CaseName());

// Each test in its own temporary current folder.
class SettingsFileTest : public ::testing::Test {
  protected:
    SettingsFileTest() : previous_(QDir::currentPath()) { QDir::setCurrent(folder_.path()); }
    ~SettingsFileTest() override { QDir::setCurrent(previous_); }

    static void Write(const QString& name, const QByteArray& bytes) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static QByteArray Read(const QString& name) {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    static struct stat Facts(const QString& name) {
        struct stat facts {};
        EXPECT_EQ(::lstat(QFile::encodeName(name).constData(), &facts), 0);
        return facts;
    }

    QTemporaryDir folder_;
    QString previous_;
};

// What kivo.dat can be that is not the settings file: made here, never a system node.
struct NodeCase {
    const char* name;
    std::function<bool()> make;  // false when this process cannot make it
    mode_t type;
};

void PrintTo(const NodeCase& c, std::ostream* out) { *out << c.name; }

class NotASettingsFileTest : public SettingsFileTest,
                             public ::testing::WithParamInterface<NodeCase> {};

TEST_P(NotASettingsFileTest, IsNeverReplacedNorWritten) {
    if (!GetParam().make()) GTEST_SKIP() << "only root can make a device node";
    const struct stat before = Facts(QStringLiteral("node"));
    ASSERT_TRUE(QFile::link(QStringLiteral("node"), QStringLiteral("link.dat")));

    for (const QString& name : {QStringLiteral("node"), QStringLiteral("link.dat")}) {
        SCOPED_TRACE(name.toStdString());
        const std::optional<kivo::core::IoFailure> failure = WriteLevelFile(name, 7);
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->Reason(), "not a regular file");
        EXPECT_EQ(failure->action, "write");
        EXPECT_EQ(failure->path,
                  QFile::encodeName(QDir::current().absoluteFilePath(QStringLiteral("node")))
                      .toStdString());
    }
    const struct stat after = Facts(QStringLiteral("node"));
    EXPECT_EQ(after.st_mode & S_IFMT, GetParam().type);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtime, before.st_mtime);
    EXPECT_TRUE(QFileInfo(QStringLiteral("link.dat")).isSymLink());
}

INSTANTIATE_TEST_SUITE_P(
    Nodes, NotASettingsFileTest,
    ::testing::Values(
        NodeCase{"Pipe", [] { return ::mkfifo("node", 0600) == 0; }, S_IFIFO},
        NodeCase{"Folder", [] { return QDir().mkdir(QStringLiteral("node")); }, S_IFDIR},
        // A private node in the test's folder, never one of the system's.
        NodeCase{"CharacterDevice",
                 [] { return ::mknod("node", S_IFCHR | 0600, makedev(1, 3)) == 0; }, S_IFCHR}),
    kivo_test::CaseName());

TEST_F(SettingsFileTest, LinkToARegularFileGivesTheTargetTheLevel) {
    ASSERT_TRUE(QDir().mkdir(QStringLiteral("real")));
    Write(QStringLiteral("real/target.dat"), " 3 \r\n");
    ASSERT_TRUE(QFile::link(QStringLiteral("real/target.dat"), QStringLiteral("kivo.dat")));
    EXPECT_EQ(WriteLevelFile(QStringLiteral("kivo.dat"), 7), std::nullopt);
    EXPECT_TRUE(QFileInfo(QStringLiteral("kivo.dat")).isSymLink());
    EXPECT_EQ(Read(QStringLiteral("real/target.dat")), kLevel7);
}

TEST_F(SettingsFileTest, DanglingLinkCreatesItsTarget) {
    ASSERT_TRUE(QFile::link(QStringLiteral("later.dat"), QStringLiteral("kivo.dat")));
    EXPECT_EQ(WriteLevelFile(QStringLiteral("kivo.dat"), 7), std::nullopt);
    EXPECT_TRUE(QFileInfo(QStringLiteral("kivo.dat")).isSymLink());
    EXPECT_EQ(Read(QStringLiteral("later.dat")), kLevel7);
}

TEST_F(SettingsFileTest, LinksInACircleAreLeftAlone) {
    ASSERT_TRUE(QFile::link(QStringLiteral("b.dat"), QStringLiteral("kivo.dat")));
    ASSERT_TRUE(QFile::link(QStringLiteral("kivo.dat"), QStringLiteral("b.dat")));
    const std::optional<kivo::core::IoFailure> failure =
        WriteLevelFile(QStringLiteral("kivo.dat"), 7);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->error, ELOOP);
    EXPECT_EQ(failure->path, "kivo.dat");
    EXPECT_TRUE(QFileInfo(QStringLiteral("kivo.dat")).isSymLink());
    EXPECT_TRUE(QFileInfo(QStringLiteral("b.dat")).isSymLink());
}

TEST_F(SettingsFileTest, HardLinkedFileIsWrittenInPlace) {
    Write(QStringLiteral("kivo.dat"), " 3 \r\n");
    ASSERT_EQ(::link("kivo.dat", "other.dat"), 0);
    EXPECT_EQ(WriteLevelFile(QStringLiteral("kivo.dat"), 7), std::nullopt);
    EXPECT_EQ(Read(QStringLiteral("other.dat")), kLevel7);
    EXPECT_EQ(Facts(QStringLiteral("kivo.dat")).st_ino, Facts(QStringLiteral("other.dat")).st_ino);
    EXPECT_EQ(Facts(QStringLiteral("kivo.dat")).st_nlink, 2u);
}

// The replace leaves either the old file or the whole new one, never a truncated file.
TEST_F(SettingsFileTest, PlainFileIsReplacedByACompleteNewOne) {
    Write(QStringLiteral("kivo.dat"), " 3 \r\n");
    Write(QStringLiteral("keep.dat"), "");  // holds the old inode number taken
    const ino_t old_file = Facts(QStringLiteral("kivo.dat")).st_ino;
    EXPECT_EQ(WriteLevelFile(QStringLiteral("kivo.dat"), 7), std::nullopt);
    EXPECT_EQ(Read(QStringLiteral("kivo.dat")), kLevel7);
    EXPECT_NE(Facts(QStringLiteral("kivo.dat")).st_ino, old_file);
}

// Writes to regular files fail while it lives, as on a full disk: the process's file size limit
// is 0 (and the signal that the limit raises is ignored).
class WritesFail {
  public:
    WritesFail() {
        ::getrlimit(RLIMIT_FSIZE, &saved_limit_);
        const rlimit none{0, saved_limit_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &none);
        saved_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~WritesFail() {
        ::setrlimit(RLIMIT_FSIZE, &saved_limit_);
        std::signal(SIGXFSZ, saved_handler_);
    }
    WritesFail(const WritesFail&) = delete;
    WritesFail& operator=(const WritesFail&) = delete;

  private:
    rlimit saved_limit_{};
    void (*saved_handler_)(int) = SIG_DFL;
};

// A save that cannot write says so and leaves the old level, whether it replaces the file or
// writes it in place.
TEST_F(SettingsFileTest, ASaveThatCannotWriteKeepsTheOldLevel) {
    for (const bool hard_linked : {false, true}) {
        Write(QStringLiteral("kivo.dat"), " 3 \r\n");
        if (hard_linked) {
            ASSERT_EQ(::link("kivo.dat", "other.dat"), 0);
        }
        std::optional<kivo::core::IoFailure> failure;
        {
            const WritesFail full_disk;
            failure = WriteLevelFile(QStringLiteral("kivo.dat"), 7);
        }
        ASSERT_TRUE(failure.has_value()) << hard_linked;
        EXPECT_EQ(failure->error, EFBIG) << hard_linked << ": " << failure->Reason();
        EXPECT_EQ(Read(QStringLiteral("kivo.dat")), " 3 \r\n") << hard_linked;
        EXPECT_EQ(QDir().entryList(QDir::Files | QDir::Hidden).size(), hard_linked ? 2 : 1)
            << "a temporary file was left behind";
    }
}

// Root saving another user's file, or one that is read-only, as after `sudo kivo`: the file keeps
// its owner and mode, so that its user can still read and save it.
TEST_F(SettingsFileTest, FileOfAnotherUserOrReadOnlyKeepsOwnerAndMode) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can save a file of another user";
    struct Case {
        const char* name;
        uid_t owner;
        gid_t group;
        mode_t mode;
    };
    for (const Case& c : {Case{"another user's", 65534, 65534, 0640}, Case{"read-only", 0, 0, 0444},
                          Case{"write-only", 0, 0, 0200}, Case{"set-group-id", 0, 0, 02644}}) {
        SCOPED_TRACE(c.name);
        Write(QStringLiteral("kivo.dat"), " 3 \r\n");
        ASSERT_EQ(::chown("kivo.dat", c.owner, c.group), 0);
        ASSERT_EQ(::chmod("kivo.dat", c.mode), 0);
        const ino_t old_file = Facts(QStringLiteral("kivo.dat")).st_ino;
        EXPECT_EQ(WriteLevelFile(QStringLiteral("kivo.dat"), 7), std::nullopt);
        EXPECT_EQ(Read(QStringLiteral("kivo.dat")), kLevel7);
        const struct stat facts = Facts(QStringLiteral("kivo.dat"));
        EXPECT_EQ(facts.st_ino, old_file);
        EXPECT_EQ(facts.st_uid, c.owner);
        EXPECT_EQ(facts.st_gid, c.group);
        EXPECT_EQ(facts.st_mode & 07777, c.mode);
        ASSERT_TRUE(QFile::remove(QStringLiteral("kivo.dat")));
    }
}

// Another user's link could lead the level into any file that we may write: it is not followed,
// and what it points to is left alone.
TEST_F(SettingsFileTest, LinkOfAnotherUserIsNotFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can make a link of another user";
    Write(QStringLiteral("target.dat"), " 3 \r\n");
    ASSERT_EQ(::symlink("target.dat", "kivo.dat"), 0);
    ASSERT_EQ(::lchown("kivo.dat", 65534, 65534), 0);
    const std::optional<kivo::core::IoFailure> failure =
        WriteLevelFile(QStringLiteral("kivo.dat"), 7);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->Reason(), "a link of another user");
    EXPECT_EQ(failure->path,
              QFile::encodeName(QDir::current().absoluteFilePath(QStringLiteral("kivo.dat")))
                  .toStdString());
    EXPECT_EQ(Read(QStringLiteral("target.dat")), " 3 \r\n");
    EXPECT_TRUE(QFileInfo(QStringLiteral("kivo.dat")).isSymLink());
}

// What became of a save into a folder that the saving user may not write in.
enum class LockedFolderSave { kWrittenInPlace, kNotWritten, kWrongBytes, kReplaced, kNoSetUp };

// Run in `folder`, which the running user owns.
LockedFolderSave SaveInLockedFolder() {
    struct stat before {};
    QFile file(QStringLiteral("locked/kivo.dat"));
    if (!QDir().mkdir(QStringLiteral("locked")) || !file.open(QIODevice::WriteOnly) ||
        file.write(" 3 \r\n") != 5 || !file.flush() || ::stat("locked/kivo.dat", &before) != 0 ||
        ::chmod("locked", 0555) != 0)
        return LockedFolderSave::kNoSetUp;
    file.close();
    const bool failed = WriteLevelFile(QStringLiteral("locked/kivo.dat"), 7).has_value();
    ::chmod("locked", 0755);
    struct stat after {};
    QFile saved(QStringLiteral("locked/kivo.dat"));
    if (failed) return LockedFolderSave::kNotWritten;
    if (!saved.open(QIODevice::ReadOnly) || saved.readAll() != kLevel7)
        return LockedFolderSave::kWrongBytes;
    if (::stat("locked/kivo.dat", &after) != 0 || after.st_ino != before.st_ino)
        return LockedFolderSave::kReplaced;
    return LockedFolderSave::kWrittenInPlace;
}

// Runs `work` in a child process as the user and group nobody (65534), without supplementary
// groups, as `setpriv --reuid=65534 --regid=65534 --clear-groups` would, in a folder of its own
// under `parent`. Its result, or kNoSetUp when the child could not become nobody.
LockedFolderSave AsNobody(const QString& parent, LockedFolderSave (*work)()) {
    using kivo_test::kNobody;
    const QByteArray folder = QFile::encodeName(parent + QStringLiteral("/nobody"));
    if (::mkdir(folder.constData(), 0700) != 0 ||
        ::chown(folder.constData(), kNobody, kNobody) != 0)
        return LockedFolderSave::kNoSetUp;
    // The test's own folder is root's alone; nobody needs to pass through it.
    ::chmod(QFile::encodeName(parent).constData(), 0711);
    const pid_t child = ::fork();
    if (child == 0) {
        const bool dropped = kivo_test::BecomeNobody() && ::chdir(folder.constData()) == 0;
        ::_exit(static_cast<int>(dropped ? work() : LockedFolderSave::kNoSetUp));
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return LockedFolderSave::kNoSetUp;
    return static_cast<LockedFolderSave>(WEXITSTATUS(status));
}

// The file can be written but no new one made beside it: it is written in place. Root writes in
// any folder, so as root the case runs as nobody.
TEST_F(SettingsFileTest, WritableFileInAnUnwritableFolderIsWrittenInPlace) {
    const LockedFolderSave outcome =
        ::geteuid() == 0 ? AsNobody(folder_.path(), SaveInLockedFolder) : SaveInLockedFolder();
    EXPECT_EQ(outcome, LockedFolderSave::kWrittenInPlace) << static_cast<int>(outcome);
}

// The window closes as ever, with one line on standard error, and the pipe stays a pipe.
TEST_F(WindowTest, SettingsFileLinkedToAPipeClosesTheWindowWithOneLine) {
    ASSERT_EQ(::mkfifo("pipe", 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("pipe"), QStringLiteral("kivo.dat")));
    kivo::ui::frmMain& form = StartWindow();
    ::testing::internal::CaptureStderr();
    form.close();
    const std::string error = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    struct stat facts {};
    ASSERT_EQ(::stat("pipe", &facts), 0);
    EXPECT_TRUE(S_ISFIFO(facts.st_mode));
}

}  // namespace
}  // namespace kivo_ui_test
