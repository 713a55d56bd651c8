// The output box's context menu: Qt's own entries, and one that copies the sentences alone.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <functional>
#include <optional>

#include "case_name.h"
#include "window_fixture.h"

namespace kivo_ui_test {
namespace {

using kivo::ui::frmMain;

const QString kCopySentences = QStringLiteral("訳文をコピー");
const QString kUntouched = QStringLiteral("(clipboard untouched)");

// The entries of the output box's context menu, by their object names or texts, in order.
struct MenuLook {
    QStringList entries;
    bool copy_enabled = false;
};

// Opens the output box's context menu as a right click does, notes what it offers, chooses
// "訳文をコピー" when it can be chosen, and closes the menu.
std::optional<MenuLook> UseOutputMenu(frmMain& form) {
    QWidget* const viewport = form.txtQ->viewport();
    const QPoint at = viewport->rect().center();
    QContextMenuEvent right_click(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &right_click);
    auto* const menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return std::nullopt;
    MenuLook look;
    QAction* copy = nullptr;
    for (QAction* entry : menu->actions()) {
        if (entry->isSeparator()) continue;
        look.entries.push_back(entry->objectName().isEmpty() ? entry->text() : entry->objectName());
        if (entry->text() == kCopySentences) copy = entry;
    }
    look.copy_enabled = copy != nullptr && copy->isEnabled();
    if (look.copy_enabled) copy->trigger();
    menu->close();
    return look;
}

class OutputCopyTest : public WindowTest {
  protected:
    OutputCopyTest() { QGuiApplication::clipboard()->setText(kUntouched); }
    static QString Clipboard() { return QGuiApplication::clipboard()->text(); }
};

// The entry follows Qt's Copy, among Qt's own entries, and copies nothing before the first run:
// the about text holds no sentence.
TEST_F(OutputCopyTest, TheEntryFollowsQtsCopyAndWaitsForTheFirstRun) {
    frmMain& form = StartWindow();
    const std::optional<MenuLook> look = UseOutputMenu(form);
    ASSERT_TRUE(look.has_value()) << "no context menu";
    EXPECT_EQ(look->entries, (QStringList{QStringLiteral("edit-copy"), kCopySentences,
                                          QStringLiteral("select-all")}));
    EXPECT_FALSE(look->copy_enabled);
    EXPECT_EQ(Clipboard(), kUntouched);
}

struct CopyCase {
    const char* name;
    QString input;
    int level;
    int cancel_after_sentences;  // 0: no cancel
    QString copied;              // kUntouched: the entry cannot be chosen
};

void PrintTo(const CopyCase& c, std::ostream* out) { *out << c.name; }

class CopyAfterRunTest : public OutputCopyTest, public ::testing::WithParamInterface<CopyCase> {};

// After a run the entry copies its sentences with a blank line between them, as the box shows
// them, and no closing message or timing line.
TEST_P(CopyAfterRunTest, CopiesTheSentencesAlone) {
    const CopyCase& c = GetParam();
    frmMain& form = StartWindow();
    SetInputText(c.input);
    form.sldTransLv->setValue(c.level);
    if (c.cancel_after_sentences > 0) {
        QObject::connect(
            form.txtQ, &QPlainTextEdit::textChanged, &form, [&, done = false]() mutable {
                if (done || OutputText().count(kCatSentence) < c.cancel_after_sentences) return;
                done = true;
                Post([&form] { form.cmdCancel->click(); });
            });
    }
    form.cmdTrans->click();
    ASSERT_TRUE(OutputText().contains(QStringLiteral("-----")));
    const std::optional<MenuLook> look = UseOutputMenu(form);
    ASSERT_TRUE(look.has_value()) << "no context menu";
    EXPECT_EQ(look->copy_enabled, c.copied != kUntouched);
    EXPECT_EQ(Clipboard(), c.copied);
}

const QString kTwoSentences = kCatSentence + QStringLiteral("\n\n") + kCatSentence;

INSTANTIATE_TEST_SUITE_P(
    Runs, CopyAfterRunTest,
    ::testing::Values(CopyCase{"OneSentence", kCatText, 5, 0, kCatSentence},
                      CopyCase{"LevelReached", kCatText.repeated(3), 2, 0, kTwoSentences},
                      CopyCase{"CancelledAfterTwo", (kCatText + u' ').repeated(50), 21, 2,
                               kTwoSentences},
                      CopyCase{"NothingTranslated", QStringLiteral("cat"), 5, 0, kUntouched},
                      CopyCase{"EmptyInput", QString(), 5, 0, kUntouched}),
    kivo_test::CaseName());

// During a run the box holds only sentences so far, and the entry copies those.
TEST_F(OutputCopyTest, DuringARunCopiesTheSentencesSoFar) {
    frmMain& form = StartWindow();
    SetInputText((kCatText + u' ').repeated(50));
    form.sldTransLv->setValue(21);
    std::optional<MenuLook> look;
    QString shown;
    QObject::connect(form.txtQ, &QPlainTextEdit::textChanged, &form, [&, done = false]() mutable {
        if (done || OutputText().count(kCatSentence) < 2) return;
        done = true;
        Post([&] {
            shown = OutputText();
            look = UseOutputMenu(form);
            form.cmdCancel->click();
        });
    });
    form.cmdTrans->click();
    ASSERT_TRUE(look.has_value()) << "no context menu during the run";
    EXPECT_TRUE(look->copy_enabled);
    EXPECT_GE(shown.count(kCatSentence), 2);
    EXPECT_EQ(Clipboard(), QString(shown).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

}  // namespace
}  // namespace kivo_ui_test
