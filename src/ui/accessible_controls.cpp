#include "ui/accessible_controls.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

#include "ui/common_controls.h"
#include "ui/picture_box.h"

namespace kivo::ui {

LinkLabel::LinkLabel(const QString& caption, QWidget* parent) : QLabel(caption, parent) {
    setFocusPolicy(Qt::TabFocus);
}

// A key held down presses once: it would open one page after another.
void LinkLabel::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool press_key = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                           event->key() == Qt::Key_Space;
    if (!press_key || modifiers != Qt::NoModifier) {
        QLabel::keyPressEvent(event);
        return;
    }
    if (!event->isAutoRepeat()) Press();
    event->accept();
}

void LinkLabel::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (!hasFocus()) return;
    QStylePainter painter(this);
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    // Only Tab gives the link the focus, but styles draw the frame only after a focus change by
    // key that they saw themselves.
    focus.state |= QStyle::State_KeyboardFocusChange;
    focus.backgroundColor = palette().color(backgroundRole());
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
}

namespace {

class AccessibleLink final : public QAccessibleWidget {
  public:
    explicit AccessibleLink(LinkLabel& link) : QAccessibleWidget(&link, QAccessible::Link) {}

    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action_name) override {
        if (action_name == pressAction())
            static_cast<LinkLabel*>(widget())->Press();
        else
            QAccessibleWidget::doAction(action_name);
    }
};

// The slider's value as a number and as the window's text for it.
class AccessibleValueTextSlider final : public QAccessibleWidget, public QAccessibleValueInterface {
  public:
    explicit AccessibleValueTextSlider(ValueTextSlider& slider)
        : QAccessibleWidget(&slider, QAccessible::Slider) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text type) const override {
        return type == QAccessible::Value ? Slider().ValueText() : QAccessibleWidget::text(type);
    }

    QVariant currentValue() const override { return Slider().value(); }
    void setCurrentValue(const QVariant& value) override { Slider().setValue(value.toInt()); }
    QVariant maximumValue() const override { return Slider().maximum(); }
    QVariant minimumValue() const override { return Slider().minimum(); }
    QVariant minimumStepSize() const override { return Slider().singleStep(); }

  private:
    ValueTextSlider& Slider() const { return *static_cast<ValueTextSlider*>(widget()); }
};

QAccessibleInterface* AccessibleControl(const QString& class_name, QObject* object) {
    if (class_name == QLatin1String(PictureBox::staticMetaObject.className()))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Graphic);
    // A panel that carries its tab's caption, not a frame, which is a window's role.
    if (class_name == QLatin1String(TabPage::staticMetaObject.className()))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Pane);
    if (class_name == QLatin1String(LinkLabel::staticMetaObject.className()))
        return new AccessibleLink(*static_cast<LinkLabel*>(object));
    if (class_name == QLatin1String(ValueTextSlider::staticMetaObject.className()))
        return new AccessibleValueTextSlider(*static_cast<ValueTextSlider*>(object));
    if (class_name == QLatin1String(StatusBarControl::staticMetaObject.className()))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::StatusBar);
    // A window of the program's own (Qt's kinds of window have their interfaces already): a
    // frame, whose title a screen reader reads, where Qt would give a plain widget's filler.
    if (class_name == QLatin1String(QWidget::staticMetaObject.className()) &&
        static_cast<QWidget*>(object)->isWindow())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}

}  // namespace

void InstallAccessibleControls() {
    static const bool installed = [] {
        QAccessible::installFactory(AccessibleControl);
        return true;
    }();
    static_cast<void>(installed);
}

}  // namespace kivo::ui
