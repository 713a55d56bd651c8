#include "ui/window_text_sinks.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

namespace kivo::ui {

QString ToQString(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

std::u16string ToUtf16(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                          static_cast<std::size_t>(text.size()));
}

std::u16string WithCrLfLineEnds(const QString& text) {
    std::u16string result;
    result.reserve(static_cast<std::size_t>(text.size()) +
                   static_cast<std::size_t>(text.count(u'\n')));
    for (const QChar c : text) {
        if (c == u'\n') result.push_back(u'\r');
        result.push_back(c.unicode());
    }
    return result;
}

QString WithLfLineEnds(std::u16string_view text) {
    return ToQString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// QTextCursor::insertText already breaks the line at CR LF, at CR and at LF.
std::u16string TextBoxSink::Text() const { return WithCrLfLineEnds(box_.toPlainText()); }

void TextBoxSink::SetText(std::u16string_view text) { box_.setPlainText(ToQString(text)); }

bool TextBoxSink::IsEmpty() const { return box_.document()->isEmpty(); }

void TextBoxSink::Append(std::u16string_view tail) {
    QTextCursor end(box_.document());
    end.movePosition(QTextCursor::End);
    end.insertText(ToQString(tail));
}

std::u16string LabelSink::Text() const { return ToUtf16(label_.text()); }

void LabelSink::SetText(std::u16string_view text) { label_.setText(ToQString(text)); }

}  // namespace kivo::ui
