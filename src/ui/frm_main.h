// frmMain, Kivo's only window: its controls, start-up and close, the tab pages, the level display,
// the translation run, the status-bar hints and web links, dropped files and the select-all keys.
#pragma once

#include <QHash>
#include <QWidget>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/io_failure.h"
#include "ui/desktop_services.h"
#include "ui/file_paths.h"

class QFrame;
class QLabel;
class QMimeData;
class QPlainTextEdit;
class QPushButton;
class QSlider;

namespace kivo::ui {

class StatusBarControl;
class TabStripControl;
class TranslationRun;

inline constexpr int kPageCount = 3;

// The controls are public, as a form's controls are: the event procedures added for hints,
// drops and keys reach them by name.
class frmMain final : public QWidget {
    Q_OBJECT

  public:
    explicit frmMain(DesktopServices services = {});
    ~frmMain() override;

    // The load event, before the window is first shown. False when the dictionary could not be
    // loaded: the window has then closed itself and must not be shown.
    bool Form_Load();
    // Shows the window in the middle of the screen that it is on.
    void ShowCentred();
    // Loads the files into the input box exactly as if they had been dropped on the window, in
    // order: the files named on the command line. Each file that cannot be read is named on
    // standard error with the reason, where a dropped one is passed over in silence.
    void OpenFiles(const FilePaths& paths);

    // Runs on every close, also when the window closes itself during start-up or a run.
    void Form_QueryUnload(std::int16_t& Cancel, std::int32_t UnloadMode);
    void TabStrip_Click();
    void cmdTrans_Click();
    void cmdCancel_Click();
    void sldTransLv_Change();

    // Pointer moves over the seven controls with a hint: each writes its hint into panel 3.
    void cmdTrans_MouseMove();
    void txtE_MouseMove();
    void txtQ_MouseMove();
    void sldTransLv_MouseMove();
    void txtHelp_MouseMove();
    void cmdSubmit_MouseMove();
    void lblURL_MouseMove();
    // A pointer move over the window where no control lies.
    void Form_MouseMove();
    void cmdSubmit_Click();
    void lblURL_Click();

    // KeyCode: the key's Windows virtual-key code; Shift: 1 Shift, 2 Ctrl, 4 Alt, added together.
    // The box handles the key as usual afterwards.
    void txtE_KeyDown(std::int16_t KeyCode, std::int16_t Shift);
    void txtQ_KeyDown(std::int16_t KeyCode, std::int16_t Shift);
    void txtQ_Change();

    // The sentences in the output box, lines ended by LF: those of the run going on, or of the
    // last run without its closing lines; none before the first run.
    QString SentencesText() const;

    // Direct children, front to back.
    StatusBarControl* StatusBar = nullptr;
    std::array<QFrame*, kPageCount> fraTab{};
    TabStripControl* TabStrip = nullptr;

    // Page 0, translate, front to back.
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdTrans = nullptr;
    QPlainTextEdit* txtE = nullptr;
    QPlainTextEdit* txtQ = nullptr;
    QLabel* imgE = nullptr;
    QLabel* imgQ = nullptr;

    // Page 1, settings.
    QSlider* sldTransLv = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lblLv1 = nullptr;
    QLabel* lblsldInfo = nullptr;

    // Page 2, help.
    QPushButton* cmdSubmit = nullptr;
    QPlainTextEdit* txtHelp = nullptr;
    QLabel* lblURL = nullptr;
    QLabel* lblSubmit = nullptr;
    QLabel* imgIcon = nullptr;
    QLabel* lblDorvin = nullptr;
    QLabel* lblTitle = nullptr;

  protected:
    void closeEvent(QCloseEvent* event) override;
    // A new palette may make the link hard to read.
    void changeEvent(QEvent* event) override;
    // Pointer moves, drags, drops, key presses and clicks of the controls, passed on to the event
    // procedures above.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // A run locks and unlocks the window and writes into its panels.
    friend class TranslationRun;

    void BuildWindow();
    void BuildTranslatePage(QFrame& page);
    void BuildSettingsPage(QFrame& page);
    void BuildHelpPage(QFrame& page);
    void SetFocusOrder();
    void FitOutputFont(std::u16string_view text);
    void ColourLink();
    void DescribeControls();
    void DescribeLevel();
    void ConnectEvents();
    void ConnectHints();
    void ConnectDropTargets();
    void ConnectKeysAndLinks();
    void ConnectPageKeys();
    // Qt's own entries, with one that copies the sentences.
    void ShowOutputMenu(QPoint at);
    void HandleDrag(const QObject& target, QEvent& event);
    bool IsWindowDropPoint(QPoint point) const;

    void ShowLevelText(const std::u16string& LevelText);
    void SetPanelText(int panel, std::u16string_view text);
    void SetBusyPointer(bool busy);
    void OpenWithShell(std::u16string_view Target);

    void DropFiles(const QMimeData& Data);
    // Whether a drag may be dropped: only one that carries local files.
    bool CheckDragFormat(const QMimeData& Data) const;
    // Why the file could not be read, when it could not.
    std::optional<kivo::core::IoFailure> LoadTextFile(QPlainTextEdit& TargetBox,
                                                      const std::string& FileName);
    void SelectAllText(QPlainTextEdit& Box);

    DesktopServices services_;
    // The run going on; null while there is none.
    TranslationRun* run_ = nullptr;
    // The characters at the start of the output box that the last run's sentences fill.
    int sentences_length_ = 0;
    bool busy_pointer_ = false;
    bool link_double_clicked_ = false;
    // The hint procedure (or Form_MouseMove) of each widget whose pointer moves it reports.
    QHash<const QObject*, void (frmMain::*)()> mouse_move_procedures_;
    // The six drop targets, with the viewports of the two text boxes.
    QList<const QObject*> drop_targets_;
};

}  // namespace kivo::ui
