/*
 * Builds two composite widgets and lays them out again at each resize. The status bar shares its
 * width through a row layout but sets panel heights and fonts itself. The tab strip leaves the
 * tabs to a child bar and paints the pane frame below them, placing it by that bar's current
 * height.
 */
#include "ui/common_controls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>
#include <QTabBar>

#include "ui/window_fonts.h"

namespace kivo::ui {

namespace {

QLabel* NewPanel(QWidget* parent) {
    auto* panel = new QLabel(parent);
    panel->setTextFormat(Qt::PlainText);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return panel;
}

}  // namespace

// The gap between two panels, and after the last one, as the sunken edges need it.
constexpr int kPanelGap = 2;

StatusBarControl::StatusBarControl(PanelWidths widths, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, kPanelGap, 0);
    row->setSpacing(kPanelGap);
    // By reference, so that the array itself receives the new panels.
    for (QLabel*& panel : panels_) panel = NewPanel(this);
    panels_[0]->setFixedWidth(widths.first);
    panels_[1]->setFixedWidth(widths.second);
    // Ignored: a long hint is cut off at the bar's end instead of widening the bar.
    panels_[2]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    panels_[2]->setMinimumWidth(widths.third_minimum);
    row->addWidget(panels_[0]);
    row->addWidget(panels_[1]);
    row->addWidget(panels_[2], 1);
}

void StatusBarControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    for (QLabel* panel : panels_) {
        // The frame takes its width at top and bottom: a bar 20 high with a frame of 1 leaves 18
        // for the text.
        const int frame = 2 * panel->frameWidth();
        panel->setFixedHeight(height());
        // Fitted from the bar's own font, not the panel's last one, so that a bar made taller
        // again gets larger text back.
        panel->setFont(FontFittingHeight(font(), height() - frame));
    }
}

QLabel* StatusBarControl::Panel(int number) const {
    // Panel 1 is index 0; a number outside 1 to 3, including 0, makes at() throw.
    return panels_.at(static_cast<std::size_t>(number - 1));
}

TabStripControl::TabStripControl(const QStringList& captions, QWidget* parent)
    : QWidget(parent), tabs_(new QTabBar(this)) {
    // Opaque, so that the pages behind the strip stay hidden.
    setAutoFillBackground(true);
    // The bar draws no base line of its own, as paintEvent draws the pane's edge.
    tabs_->setDrawBase(false);
    tabs_->setExpanding(false);
    for (const QString& caption : captions) tabs_->addTab(caption);
}

// Gives 0 when there are no tabs, since the index is then -1.
int TabStripControl::SelectedTab() const { return tabs_->currentIndex() + 1; }

void TabStripControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    tabs_->setGeometry(0, 0, width(), tabs_->sizeHint().height());
}

void TabStripControl::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionTabWidgetFrame pane;
    pane.initFrom(this);
    pane.shape = QTabBar::RoundedNorth;
    pane.tabBarSize = tabs_->sizeHint();
    pane.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    const int overlap = style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, nullptr, this);
    // The frame starts under the tabs by the style's overlap, so that they join: tabs 24 high with
    // an overlap of 2 put its top at 22.
    pane.rect = rect().adjusted(0, tabs_->height() - overlap, 0, 0);
    painter.drawPrimitive(QStyle::PE_FrameTabWidget, pane);
}

}  // namespace kivo::ui
