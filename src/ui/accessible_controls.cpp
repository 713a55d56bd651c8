#include "ui/accessible_controls.h"

#include <QAccessibleWidget>

#include "ui/picture_box.h"

namespace kivo::ui {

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
