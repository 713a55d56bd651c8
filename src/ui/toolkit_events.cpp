#include "ui/toolkit_events.h"

#include <unistd.h>

#include <QAbstractButton>
#include <QByteArray>
#include <QChar>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>
#include <algorithm>

namespace kivo::ui {

namespace {

// Past this, a run without a break costs the box noticeable time at word-boundary wrapping.
constexpr std::size_t kLongestRunWrappedAtWords = 10000;

bool IsLetterOrDigitKey(int key) {
    return (key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9);
}

// A blank where a line may break. Not every space is one: Qt never breaks at a no-break space
// (U+00A0, U+2007, U+202F), so a run joined by those is one long run.
bool IsBreakingBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\u2028' || c == u'\u3000';
}

std::size_t LongestRunWithoutSpace(QStringView text) {
    std::size_t longest = 0;
    std::size_t run = 0;
    for (const QChar c : text) {
        run = IsBreakingBlank(c.unicode()) ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return longest;
}

// A file URL names a file of this machine when it has no host or names this machine: as
// "localhost", a loopback address or the machine's own name, a trailing dot allowed. Any other
// host is another machine's, and its path would name some unrelated file here.
bool NamesThisMachine(QString host) {
    if (host.isEmpty()) return true;
    if (host.endsWith(u'.')) host.chop(1);
    for (const char* local : {"localhost", "127.0.0.1", "::1"})
        if (host.compare(QLatin1String(local), Qt::CaseInsensitive) == 0) return true;
    char name[256] = {};
    return ::gethostname(name, sizeof name - 1) == 0 &&
           host.compare(QString::fromLocal8Bit(name), Qt::CaseInsensitive) == 0;
}

class EnterClicks : public QObject {
  public:
    explicit EnterClicks(QAbstractButton& button) : QObject(&button), button_(button) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        const auto& key = static_cast<const QKeyEvent&>(*event);
        const bool enter = key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
        if (!enter || (key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
        button_.animateClick();
        return true;
    }

  private:
    QAbstractButton& button_;
};

}  // namespace

std::int16_t VirtualKeyCode(const QKeyEvent& key) {
    return IsLetterOrDigitKey(key.key()) ? static_cast<std::int16_t>(key.key()) : 0;
}

std::int16_t ShiftMask(Qt::KeyboardModifiers modifiers) {
    std::int16_t mask = 0;
    if (modifiers & Qt::ShiftModifier) mask |= kShiftMask;
    if (modifiers & Qt::ControlModifier) mask |= kCtrlMask;
    if (modifiers & Qt::AltModifier) mask |= kAltMask;
    return mask;
}

bool TypesUnderAlt(const QKeyEvent& key) {
    return key.modifiers().testFlag(Qt::AltModifier) && !key.text().isEmpty() &&
           key.text().front().isPrint();
}

FilePaths DroppedFilePaths(const QMimeData& data) {
    FilePaths paths;
    for (const QUrl& url : data.urls()) {
        if (!url.isValid() || !url.isLocalFile() || !NamesThisMachine(url.host())) continue;
        // Decoded by hand: QUrl decodes as UTF-8, and would lose a name in any other encoding.
        const QByteArray encoded = url.path(QUrl::FullyEncoded).toLatin1();
        const QByteArray path = QByteArray::fromPercentEncoding(encoded);
        // A file URL's path is absolute, and no file's name holds a NUL byte or a slash: decoded,
        // %2F (which QUrl writes in capitals) would name a file in a subfolder.
        if (path.startsWith('/') && !path.contains('\0') && !encoded.contains("%2F"))
            paths.push_back(path.toStdString());
    }
    return paths;
}

void ClickOnEnter(QAbstractButton& button) { button.installEventFilter(new EnterClicks(button)); }

void WrapLongRunsAnywhere(QPlainTextEdit& box) {
    QObject::connect(
        box.document(), &QTextDocument::contentsChange, &box, [&box](int position, int, int added) {
            QTextDocument& document = *box.document();
            if (box.wordWrapMode() == QTextOption::WrapAnywhere) {
                // The count includes the end of the last block.
                if (static_cast<std::size_t>(document.characterCount()) <=
                    kLongestRunWrappedAtWords + 1)
                    box.setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
                return;
            }
            // Only the blocks that the change touched can have got a longer run, and only those
            // long enough to hold one need their text looked at. Their positions are added up
            // here: asking each block for its own costs a walk of the document's tree.
            QTextBlock block = document.findBlock(position);
            for (int start = block.position(); block.isValid() && start <= position + added;
                 start += block.length(), block = block.next()) {
                if (static_cast<std::size_t>(block.length()) > kLongestRunWrappedAtWords &&
                    LongestRunWithoutSpace(block.text()) > kLongestRunWrappedAtWords) {
                    box.setWordWrapMode(QTextOption::WrapAnywhere);
                    return;
                }
            }
        });
}

}  // namespace kivo::ui
