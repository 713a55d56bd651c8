// What a screen reader hears over AT-SPI: the window's changes during a run reach Qt's
// accessibility as update events, and the window, the status bar and the slider read as what they
// are when a reader asks over the accessibility bus. Runs on an X display with a session bus and
// the accessibility bus of its own, where Qt's AT-SPI bridge is active.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <algorithm>
#include <optional>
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

// A screen reader's own connection to the accessibility bus, and its questions to the window's
// process there, answered by Qt's bridge. The bridge answers on this thread, so a question waits
// with the event loop running.
class Reader {
  public:
    Reader() {
        const QDBusMessage reply =
            QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
                QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            address_ = reply.arguments().constFirst().toString();
    }
    ~Reader() { QDBusConnection::disconnectFromBus(QStringLiteral("reader")); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    const QString& Address() const { return address_; }

    // The role's name ("frame", "status bar") of the object that `object` stands for.
    std::optional<QString> RoleName(QObject* object) {
        return Ask(object, QStringLiteral("org.a11y.atspi.Accessible"),
                   QStringLiteral("GetRoleName"), {});
    }
    std::optional<QString> Property(QObject* object, const QString& name) {
        return Ask(object, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                   {QStringLiteral("org.a11y.atspi.Accessible"), name});
    }

  private:
    std::optional<QString> Ask(QObject* object, const QString& interface, const QString& method,
                               const QVariantList& arguments) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
        if (face == nullptr || address_.isEmpty()) return std::nullopt;
        // The bridge's connection, and the path it gives each object.
        const QString bridge = QDBusConnection(QStringLiteral("a11y")).baseService();
        const QString path = QStringLiteral("/org/a11y/atspi/accessible/") +
                             QString::number(QAccessible::uniqueId(face));
        QDBusMessage question = QDBusMessage::createMethodCall(bridge, path, interface, method);
        question.setArguments(arguments);
        QDBusConnection reader = QDBusConnection::connectToBus(address_, QStringLiteral("reader"));
        QDBusPendingCall call = reader.asyncCall(question);
        if (!QTest::qWaitFor([&call] { return call.isFinished(); }, 10000) || call.isError())
            return std::nullopt;
        const QVariant answer = call.reply().arguments().value(0);
        return answer.canConvert<QDBusVariant>() ? answer.value<QDBusVariant>().variant().toString()
                                                 : answer.toString();
    }

    QString address_;
};

// The bus socket lies in a runtime folder of the test's own, private to it, not in the one that
// the user's session and other tests share.
TEST_F(HeardTest, TheAccessibilityBusIsTheTestsOwn) {
    ASSERT_TRUE(active_) << "Qt's AT-SPI bridge did not become active";
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    ASSERT_FALSE(runtime.isEmpty()) << "no runtime folder of its own";
    const QFileInfo folder(runtime);
    EXPECT_TRUE(folder.isDir());
    EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions());
    EXPECT_NE(QDir(runtime).canonicalPath(),
              QDir(QStringLiteral("/run/user/%1").arg(folder.ownerId())).canonicalPath());
    const Reader reader;
    EXPECT_TRUE(reader.Address().startsWith(QStringLiteral("unix:path=") +
                                            QDir(runtime).canonicalPath() + u'/'))
        << reader.Address().toStdString();
}

// A screen reader's "read title" and "read status bar" look for these roles.
TEST_F(HeardTest, TheWindowReadsAsAFrameAndTheStatusBarAsAStatusBar) {
    ASSERT_TRUE(active_) << "Qt's AT-SPI bridge did not become active";
    frmMain& form = StartWindow();
    Reader reader;
    const std::pair<QObject*, QString> roles[] = {
        {&form, QStringLiteral("frame")},
        {form.StatusBar, QStringLiteral("status bar")},
        {form.sldTransLv, QStringLiteral("slider")},
    };
    for (const auto& [object, role] : roles) {
        SCOPED_TRACE(role.toStdString());
        EXPECT_EQ(reader.RoleName(object), role);
    }
    EXPECT_EQ(reader.Property(&form, QStringLiteral("Name")), QStringLiteral("Kivo"));
    EXPECT_EQ(reader.Property(form.StatusBar, QStringLiteral("Name")),
              QStringLiteral("ステータスバー"));
}

// The bridge gives only the slider's number, "21" at ∞: its description says the level as the
// window shows it, and a reader hears of each change.
TEST_F(HeardTest, TheSliderDescriptionSaysTheLevelAsTheWindowShowsIt) {
    ASSERT_TRUE(active_) << "Qt's AT-SPI bridge did not become active";
    frmMain& form = StartWindow();
    Reader reader;
    for (const int level : {21, 20, 1, 21}) {
        SCOPED_TRACE(level);
        events.clear();
        form.sldTransLv->setValue(level);
        const QString shown = QStringLiteral("翻訳レベル: ") +
                              (level == 21 ? QStringLiteral("∞") : QString::number(level));
        EXPECT_EQ(reader.Property(form.sldTransLv, QStringLiteral("Description")), shown);
        EXPECT_TRUE(std::any_of(events.begin(), events.end(), [&form](const Heard& h) {
            return h.object == form.sldTransLv && h.type == QAccessible::DescriptionChanged;
        }));
    }
}

}  // namespace
}  // namespace kivo_ui_test
