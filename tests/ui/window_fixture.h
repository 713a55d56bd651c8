// A real frmMain in a temporary current folder, with the desktop's beep, clock and error box
// replaced by recorders so that a test can observe them and never blocks.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <QMimeData>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "ui/desktop_services.h"
#include "ui/frm_main.h"

// Readable failure messages for Qt texts.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace kivo_ui_test {

// The sample dictionary's header field and its sentences for the texts the tests translate.
inline const QString kSampleVersion = QStringLiteral("Kivo test 1.0");
inline const QString kCatText = QStringLiteral("cat in ink, sleep.");
inline const QString kCatSentence = QStringLiteral("ねこなかでインクねむる");

// "ねこ.txt" spelled in Shift-JIS, as an archive from a Japanese Windows unpacks it: not UTF-8.
inline const std::string kShiftJisName = "\x82\xcb\x82\xb1.txt";

// File drags from the desktop: the local files' URLs, or any URLs.
std::unique_ptr<QMimeData> Urls(const QList<QUrl>& urls);
std::unique_ptr<QMimeData> FileList(const QStringList& paths);
// The URL of the file `name` (the file system's bytes) in the current folder.
QUrl FileUrlInCurrentFolder(const std::string& name);

// What the drag source learns from a drag over a target and the drop on it.
struct DragOutcome {
    bool entered = false;
    bool dropped = false;
    Qt::DropAction action = Qt::IgnoreAction;
};

// A drag that enters `target`, moves over it and drops there (at its centre unless `at` is
// given), offering to copy or to move. Shift held: the source proposes a move.
DragOutcome DragAndDrop(QWidget* target, const QMimeData& data, std::optional<QPoint> at = {});

// The status bar's panels lie whole within the bar, the bar within the window, and each panel's
// font fits its height.
void ExpectPanelsWholeInTheBar(kivo::ui::frmMain& form);
// The output box shows the whole of its text: its first line and its last.
void ExpectWholeOutputOnView(kivo::ui::frmMain& form);

class WindowTest : public ::testing::Test {
  protected:
    WindowTest();
    ~WindowTest() override;

    static void WriteFile(const QString& name, const QByteArray& bytes);
    // For names that QString cannot hold; the file is removed with the folder.
    void WriteFileNamedInBytes(const std::string& name, const QByteArray& bytes);
    static QByteArray ReadFile(const QString& name);
    static void WriteSampleDictionary();
    // Loads, in place of the window's dictionary, the sample's words for kCatText with "cat"
    // rendered as `rendering` (Shift-JIS bytes).
    static void LoadDictionaryRenderingCatAs(const QByteArray& rendering);

    // Services whose beep, clock and error box are recorded here. The yield handles events at
    // every scan step (unless yield_interval_ms says otherwise), so that an event posted during a
    // run is handled at the very next step, and the output box shows every sentence at once
    // (unless output_refresh_ms says otherwise).
    kivo::ui::DesktopServices RecordingServices();
    // A window loaded with the sample dictionary and shown.
    kivo::ui::frmMain& StartWindow();

    // Runs `action` when the event loop next handles events: during a run, at its next yield.
    static void Post(std::function<void()> action);
    // RunKivo with the recording services and `files` as the command line's files; a program that
    // does not end within seconds fails.
    int RunProgram(const kivo::ui::FilePaths& files = {});

    // The number of the page that the user sees, and would click, in the pages' rectangle.
    int FrontPage() const;

    // The texts as the engine sees them, lines ended by CR LF.
    QString OutputText() const;
    QString PanelText(int panel) const;
    void SetInputText(const QString& text) const;

    // How often a run lets events in; 0 lets them in at every scan step.
    std::uint32_t yield_interval_ms = 0;
    // How often a run shows its output and progress; 0 shows them at every event round.
    std::uint32_t output_refresh_ms = 0;
    int beeps = 0;
    std::vector<std::pair<std::u16string, std::u16string>> error_boxes;  // prompt, title
    std::deque<std::uint32_t> clock_readings;
    std::unique_ptr<kivo::ui::frmMain> window;

  private:
    QTemporaryDir folder_;
    std::vector<std::string> files_named_in_bytes_;  // which QTemporaryDir cannot remove
    QString previous_folder_;
};

}  // namespace kivo_ui_test
