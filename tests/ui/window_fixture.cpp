/*
 * Supplies the drags, files, window and probes that the window tests share. The constructor makes
 * a temporary folder current, so the relative names given to the file helpers, and the
 * dictionaries written here, land there. StartWindow writes the sample dictionary, then builds,
 * loads and shows the window around services that record into the fixture. FrontPage, OutputText,
 * PanelText and SetInputText dereference that window, so StartWindow has to come first; RunProgram
 * goes through RunKivo instead and does not use it.
 */
#include "window_fixture.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <optional>

#include "engine/dictionary.h"
#include "engine/neu.h"
#include "ui/common_controls.h"
#include "ui/kivo_app.h"
#include "ui/window_text_sinks.h"

namespace kivo_ui_test {

using kivo::ui::TextBoxSink;

std::unique_ptr<QMimeData> Urls(const QList<QUrl>& urls) {
    auto data = std::make_unique<QMimeData>();
    data->setUrls(urls);
    return data;
}

std::unique_ptr<QMimeData> FileList(const QStringList& paths) {
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.push_back(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    return Urls(urls);
}

QUrl FileUrlInCurrentFolder(const std::string& name) {
    // Built from bytes, because a name that is not UTF-8 would not survive a QString. Each byte
    // outside the unreserved set is percent-encoded, so the byte 0x82 becomes %82, while "/" is
    // exempted to keep the path's separators.
    const QByteArray path = QFile::encodeName(QDir::currentPath()) + '/' + name.c_str();
    return QUrl::fromEncoded("file://" + path.toPercentEncoding("/"));
}

DragOutcome DragAndDrop(QWidget* target, const QMimeData& data, std::optional<QPoint> point) {
    const QPoint at = point.value_or(target->rect().center());
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    DragOutcome outcome;
    QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(target, &enter);
    outcome.entered = enter.isAccepted();
    // The move and the drop are sent even if the enter was refused, so that a test can check that
    // a refused drop changes nothing.
    QDragMoveEvent move(at, offered, &data, Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at), offered, &data, Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(target, &drop);
    outcome.dropped = drop.isAccepted();
    // Read after the target has handled the drop, so it is the action the target settled on; it
    // means something only when `dropped` is true.
    outcome.action = drop.dropAction();
    return outcome;
}

// The old folder is noted in the initializer, before the body changes the current one.
WindowTest::WindowTest() : previous_folder_(QDir::currentPath()) {
    EXPECT_TRUE(folder_.isValid());
    QDir::setCurrent(folder_.path());
}

WindowTest::~WindowTest() {
    // The window goes first, while its folder is still current and the recorders that its services
    // write to are alive.
    window.reset();
    for (const std::string& name : files_named_in_bytes_) std::remove(name.c_str());
    // Leaves the temporary folder before folder_, destroyed after this body, removes it; some
    // systems refuse to remove a current folder.
    QDir::setCurrent(previous_folder_);
}

void WindowTest::WriteFile(const QString& name, const QByteArray& bytes) {
    QFile file(name);
    // Opened without QIODevice::Text, so CR LF reaches the file as written. A failed ASSERT leaves
    // only this helper; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

void WindowTest::WriteFileNamedInBytes(const std::string& name, const QByteArray& bytes) {
    std::FILE* file = std::fopen(name.c_str(), "wb");
    ASSERT_NE(file, nullptr) << name;
    // Noted before the write, so that a partly written file is removed too, and as an absolute
    // path, so that removal does not depend on the current folder.
    files_named_in_bytes_.push_back(QFile::encodeName(QDir::currentPath()).toStdString() + '/' +
                                    name);
    EXPECT_EQ(std::fwrite(bytes.data(), 1, static_cast<std::size_t>(bytes.size()), file),
              static_cast<std::size_t>(bytes.size()));
    EXPECT_EQ(std::fclose(file), 0);
}

QByteArray WindowTest::ReadFile(const QString& name) {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Shift-JIS bytes; the renderings are given in the comments.
void WindowTest::WriteSampleDictionary() {
    // The renderings of cat, in, ink and sleep, joined in that order, are kCatSentence: ねこ, なかで,
    // インク, ねむる. A change to one of them needs the same change there.
    WriteFile(QStringLiteral("kivo.dic"),
              "Kivo test 1.0,rendering,class\r\n"
              "i,"
              "\x82\xed\x82\xbd\x82\xb5"
              ",1\r\n"  // わたし
              "in,"
              "\x82\xc8\x82\xa9\x82\xc5"
              ",2\r\n"  // なかで
              "ink,"
              "\x83\x43\x83\x93\x83\x4e"
              ",3\r\n"  // インク
              "is,"
              "\x82\xc5\x82\xb7"
              ",4\r\n"  // です
              "cat,"
              "\x82\xcb\x82\xb1"
              ",1\r\n"  // ねこ
              "e.g.,"
              "\x82\xbd\x82\xc6\x82\xa6\x82\xce"
              ",2\r\n"  // たとえば
              "sleep,"
              "\x82\xcb\x82\xde\x82\xe9"
              ",4\r\n");  // ねむる
}

// The rendering is spliced into the row as it is, so it must hold no comma or line end. The other
// words keep the renderings and classes of the sample.
void WindowTest::LoadDictionaryRenderingCatAs(const QByteArray& rendering) {
    WriteFile(QStringLiteral("long.dic"), "v,r,c\r\ncat," + rendering +
                                              ",1\r\nin,\x82\xc8\x82\xa9\x82\xc5,2\r\n"
                                              "ink,\x83\x43\x83\x93\x83\x4e,3\r\n"
                                              "sleep,\x82\xcb\x82\xde\x82\xe9,4\r\n");
    ASSERT_EQ(neu::DefaultDictionary().Load("long.dic", kivo::core::MissingFile::kLeaveAbsent),
              std::nullopt);
}

// The callbacks capture the fixture, which must outlive whatever holds the services. The two
// intervals are copied here, so a test sets them before StartWindow or RunProgram.
kivo::ui::DesktopServices WindowTest::RecordingServices() {
    kivo::ui::DesktopServices services;
    services.beep = [this] { ++beeps; };
    services.show_error_box = [this](const std::u16string& prompt, const std::u16string& title) {
        error_boxes.emplace_back(prompt, title);
    };
    // Plays back the scripted readings, then stays at 0: with 5 and 9 queued, successive calls
    // give 5, 9, 0, 0.
    services.clock = [this] {
        if (clock_readings.empty()) return std::uint32_t{0};
        const std::uint32_t reading = clock_readings.front();
        clock_readings.pop_front();
        return reading;
    };
    services.yield_interval_ms = yield_interval_ms;
    services.output_refresh_ms = output_refresh_ms;
    return services;
}

kivo::ui::frmMain& WindowTest::StartWindow() {
    WriteSampleDictionary();
    window = std::make_unique<kivo::ui::frmMain>(RecordingServices());
    EXPECT_TRUE(window->Form_Load());
    window->ShowCentred();
    return *window;
}

void WindowTest::Post(std::function<void()> action) {
    // Queued even though the caller is on the same thread, so Post returns before the action runs;
    // what the action captures by reference must live until then.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(action),
                              Qt::QueuedConnection);
}

void ExpectPanelsWholeInTheBar(kivo::ui::frmMain& form) {
    QWidget& bar = *form.StatusBar;
    EXPECT_TRUE(form.rect().contains(bar.geometry())) << "bar " << bar.geometry().right();
    for (int number = 1; number <= 3; ++number) {
        SCOPED_TRACE(number);
        const QLabel& panel = *form.StatusBar->Panel(number);
        const QRect place = panel.geometry();
        EXPECT_TRUE(bar.rect().contains(place))
            << "panel from " << place.left() << "," << place.top() << " to " << place.right() << ","
            << place.bottom() << " in a bar of " << bar.width() << "x" << bar.height();
        EXPECT_LE(QFontMetrics(panel.font()).height(), panel.contentsRect().height());
    }
    // right() is the last column inside the panel, so one free column must remain: in a bar 400
    // wide, panel 3 may end at column 398 at most.
    EXPECT_LT(form.StatusBar->Panel(3)->geometry().right(), bar.width() - 1);
}

void ExpectWholeOutputOnView(kivo::ui::frmMain& form) {
    QPlainTextEdit& box = *form.txtQ;
    // Lets pending layout and scrolling happen before positions are measured.
    QCoreApplication::processEvents();
    QTextCursor start(box.document());
    QTextCursor end(box.document());
    end.movePosition(QTextCursor::End);
    const QRect view = box.viewport()->rect();
    EXPECT_TRUE(view.contains(box.cursorRect(start)))
        << "first line at " << box.cursorRect(start).top();
    EXPECT_TRUE(view.contains(box.cursorRect(end))) << "last line at " << box.cursorRect(end).top();
}

int WindowTest::RunProgram(const kivo::ui::FilePaths& files) {
    constexpr int kHang = 99;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // A hang shows as the result 99 after ten seconds. The timer can fire only while the program
    // still handles events.
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(kHang); });
    watchdog.start(10000);
    return kivo::ui::RunKivo(*qApp, RecordingServices(), files);
}

int WindowTest::FrontPage() const {
    // geometry() is in the parent's coordinates and childAt takes the window's, so this relies on
    // the pages lying directly in the window. The first page's rectangle stands for them all.
    const QPoint inside_pages = window->fraTab[0]->geometry().center();
    // Starts at the topmost visible widget there and climbs until it meets a page; -1 means that
    // none was met.
    for (QWidget* widget = window->childAt(inside_pages); widget; widget = widget->parentWidget())
        for (std::size_t page = 0; page < window->fraTab.size(); ++page)
            if (widget == window->fraTab[page]) return static_cast<int>(page);
    return -1;
}

QString WindowTest::OutputText() const {
    return kivo::ui::ToQString(TextBoxSink(*window->txtQ).Text());
}

QString WindowTest::PanelText(int panel) const { return window->StatusBar->Panel(panel)->text(); }

void WindowTest::SetInputText(const QString& text) const {
    TextBoxSink(*window->txtE).SetText(kivo::ui::ToUtf16(text));
}

}  // namespace kivo_ui_test
