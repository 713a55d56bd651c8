// What a screen reader hears over AT-SPI during a run: the window's changes reach Qt's
// accessibility as update events. Runs on an X display with a session bus and the accessibility
// bus, where Qt's AT-SPI bridge is active.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <algorithm>
#include <vector>

#include "ui/common_controls.h"
#include "window_fixture.h"

namespace kivo_ui_test {
namespace {

using kivo::ui::frmMain;

struct Heard {
    QAccessible::Event type;
    QObject* object;
    QString name;
    QString value;
};

std::vector<Heard>* heard = nullptr;

void Record(QAccessibleEvent* event) {
    QAccessibleInterface* face = event->accessibleInterface();
    if (heard == nullptr || face == nullptr) return;
    heard->push_back({event->type(), event->object(), face->text(QAccessible::Name),
                      face->text(QAccessible::Value)});
}

// Qt's bridge turns active once the accessibility bus is up, which the session bus starts on
// request; from then on every update event comes to Record.
class HeardTest : public WindowTest {
  protected:
    HeardTest() {
        QDBusConnection::sessionBus().interface()->startService(QStringLiteral("org.a11y.Bus"));
        active_ = QTest::qWaitFor([] { return QAccessible::isActive(); }, 10000);
        heard = &events;
        QAccessible::installUpdateHandler(Record);
    }
    ~HeardTest() override {
        QAccessible::installUpdateHandler(nullptr);
        heard = nullptr;
    }

    // The names that `object` was given, in order.
    std::vector<QString> NamesOf(const QObject* object) const {
        std::vector<QString> names;
        for (const Heard& h : events)
            if (h.object == object && h.type == QAccessible::NameChanged) names.push_back(h.name);
        return names;
    }

    bool active_ = false;
    std::vector<Heard> events;
};

bool Contains(const std::vector<QString>& names, const QString& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST_F(HeardTest, TheStatusPanelsAnnounceTheVersionTheProgressAndTheEndOfARun) {
    ASSERT_TRUE(active_) << "Qt's AT-SPI bridge did not become active";
    frmMain& form = StartWindow();
    SetInputText(kCatText);
    form.sldTransLv->setValue(5);
    form.cmdTrans->click();
    EXPECT_TRUE(Contains(NamesOf(form.StatusBar->Panel(1)), kSampleVersion));
    EXPECT_TRUE(Contains(NamesOf(form.StatusBar->Panel(2)), QStringLiteral("TransLv: 1/5")));
    const std::vector<QString> panel3 = NamesOf(form.StatusBar->Panel(3));
    EXPECT_TRUE(Contains(panel3, QStringLiteral("翻訳中...しばらくお待ちください...")));
    ASSERT_FALSE(panel3.empty());
    EXPECT_EQ(panel3.back(), QStringLiteral("翻訳が終了しました！"));
}

TEST_F(HeardTest, TheSliderAnnouncesItsLevelAsTheWindowShowsIt) {
    ASSERT_TRUE(active_) << "Qt's AT-SPI bridge did not become active";
    frmMain& form = StartWindow();
    events.clear();
    form.sldTransLv->setValue(21);
    form.sldTransLv->setValue(20);
    std::vector<QString> values;
    for (const Heard& h : events)
        if (h.object == form.sldTransLv && h.type == QAccessible::ValueChanged)
            values.push_back(h.value);
    EXPECT_EQ(values, (std::vector<QString>{QStringLiteral("∞"), QStringLiteral("20")}));
    EXPECT_TRUE(Contains(NamesOf(form.StatusBar->Panel(2)), QStringLiteral("TransLv: ∞")));
}

}  // namespace
}  // namespace kivo_ui_test
