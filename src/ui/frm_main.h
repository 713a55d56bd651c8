// frmMain, Kivo's only window: its controls, start-up and close, the tab pages, the level display
// and the translation run.
#pragma once

#include <QWidget>
#include <array>
#include <cstdint>
#include <string>

#include "ui/desktop_services.h"

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSlider;

namespace kivo::ui {

class StatusBarControl;
class TabStripControl;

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

    // Runs on every close, also when the window closes itself during start-up or a run.
    void Form_QueryUnload(std::int16_t& Cancel, std::int32_t UnloadMode);
    void TabStrip_Click();
    void cmdTrans_Click();
    void cmdCancel_Click();
    void sldTransLv_Change();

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

  private:
    void BuildWindow();
    void BuildTranslatePage(QFrame& page);
    void BuildSettingsPage(QFrame& page);
    void BuildHelpPage(QFrame& page);
    void SetFocusOrder();
    void ConnectEvents();

    void ShowLevelText(const std::u16string& LevelText);
    void SetPanelText(int panel, std::u16string_view text);
    void SetBusyPointer(bool busy);

    DesktopServices services_;
    bool busy_pointer_ = false;
};

}  // namespace kivo::ui
