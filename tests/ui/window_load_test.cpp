// The load's error box tells where the window looked for its dictionary.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <memory>
#include <string>

#include "case_name.h"
#include "ui/window_text_sinks.h"
#include "window_fixture.h"

namespace kivo_ui_test {
namespace {

const std::u16string kNoDictionary = u"有効な翻訳辞書データが見つかりません．";

struct LoadCase {
    const char* name;
    QByteArray dictionary;  // "<none>": no file
};

void PrintTo(const LoadCase& c, std::ostream* out) { *out << c.name; }

class LoadErrorTest : public WindowTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadErrorTest, TheErrorBoxNamesTheDictionaryByItsWholePath) {
    if (GetParam().dictionary != "<none>")
        WriteFile(QStringLiteral("kivo.dic"), GetParam().dictionary);
    window = std::make_unique<kivo::ui::frmMain>(RecordingServices());
    EXPECT_FALSE(window->Form_Load());
    ASSERT_EQ(error_boxes.size(), 1u);
    const QString whole_path = QDir::current().absoluteFilePath(QStringLiteral("kivo.dic"));
    EXPECT_TRUE(whole_path.startsWith(u'/'));
    EXPECT_EQ(error_boxes[0].first, kivo::ui::ToUtf16(whole_path) + u"\r\n" + kNoDictionary);
}

INSTANTIATE_TEST_SUITE_P(Dictionaries, LoadErrorTest,
                         ::testing::Values(LoadCase{"Missing", "<none>"}, LoadCase{"Empty", ""}),
                         kivo_test::CaseName());

// A folder whose name is no UTF-8 (Shift-JIS, from an old archive): the window still loads the
// dictionary in it, and a failed load names the file as the folder's own.
TEST_F(WindowTest, AFolderNamedInShiftJisStillLoadsItsDictionary) {
    const std::string folder = "\x82\xcb\x82\xb1";  // ねこ
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(::chdir(folder.c_str()), 0);
    WriteSampleDictionary();
    window = std::make_unique<kivo::ui::frmMain>(RecordingServices());
    EXPECT_TRUE(window->Form_Load());
    EXPECT_TRUE(error_boxes.empty());
    window.reset();

    ASSERT_EQ(::unlink("kivo.dic"), 0);
    window = std::make_unique<kivo::ui::frmMain>(RecordingServices());
    EXPECT_FALSE(window->Form_Load());
    ASSERT_EQ(error_boxes.size(), 1u);
    EXPECT_EQ(error_boxes[0].first, u"kivo.dic\r\n" + kNoDictionary);
    window.reset();
    ::unlink("kivo.dic");
    ::unlink("kivo.dat");
    ASSERT_EQ(::chdir(".."), 0);
    EXPECT_EQ(::rmdir(folder.c_str()), 0);
}

}  // namespace
}  // namespace kivo_ui_test
