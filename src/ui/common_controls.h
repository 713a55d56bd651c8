// The status bar with numbered panels and the tab strip whose pages are separate frames.
#pragma once

#include <QStringList>
#include <QWidget>
#include <array>

class QLabel;
class QTabBar;

namespace kivo::ui {

// A status bar of three plain-text panels, numbered from 1, left to right, each as high as the
// bar, with a font small enough for its text to fit. Panels 1 and 2 have fixed widths; panel 3
// takes the rest of the bar, never less than its minimum width.
class StatusBarControl final : public QWidget {
    Q_OBJECT

  public:
    struct PanelWidths {
        int first;
        int second;
        int third_minimum;
    };
    StatusBarControl(PanelWidths widths, QWidget* parent);
    QLabel* Panel(int number) const;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    std::array<QLabel*, 3> panels_{};
};

// A row of tabs over a framed pane. The pages are not children of the strip: they are frames of
// the same parent laid over the pane, and the owner brings the chosen one to the front.
class TabStripControl final : public QWidget {
  public:
    TabStripControl(const QStringList& captions, QWidget* parent);
    QTabBar* Tabs() const { return tabs_; }
    // 1 for the first tab.
    int SelectedTab() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QTabBar* tabs_;
};

}  // namespace kivo::ui
