#include "ui/toolkit_events.h"

#include <QChar>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>
#include <algorithm>

namespace kivo::ui {

namespace {

// Past this, a run without a break costs the box noticeable time at word-boundary wrapping.
constexpr std::size_t kLongestRunWrappedAtWords = 10000;

bool IsLetterOrDigitKey(int key) {
    return (key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9);
}

std::size_t LongestRunWithoutSpace(std::u16string_view text) {
    std::size_t longest = 0;
    std::size_t run = 0;
    for (const char16_t c : text) {
        run = QChar::isSpace(c) ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return longest;
}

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

QStringList DroppedFilePaths(const QMimeData& data) {
    QStringList paths;
    for (const QUrl& url : data.urls())
        if (url.isLocalFile()) paths.push_back(url.toLocalFile());
    return paths;
}

QTextOption::WrapMode WrapModeFor(std::u16string_view text) {
    return LongestRunWithoutSpace(text) > kLongestRunWrappedAtWords
               ? QTextOption::WrapAnywhere
               : QTextOption::WrapAtWordBoundaryOrAnywhere;
}

}  // namespace kivo::ui
