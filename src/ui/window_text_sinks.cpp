#include "ui/window_text_sinks.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBlock>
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

std::u16string TextBoxSink::Text() const {
    Flush();
    return WithCrLfLineEnds(box_.toPlainText());
}

void TextBoxSink::SetText(std::u16string_view text) {
    pending_.clear();
    box_.setPlainText(ToQString(text));
}

bool TextBoxSink::IsEmpty() const { return pending_.empty() && box_.document()->isEmpty(); }

void TextBoxSink::Append(std::u16string_view tail) { pending_.append(tail); }

namespace {

// Qt's document spends about 2 us on every block (paragraph) it adds, many times what the engine
// spends on a sentence. So appended lines go into blocks of up to this many lines, joined by
// line separators; reading the text back turns both kinds of break into CR LF alike.
constexpr int kLinesPerBlock = 16;

int LinesIn(const QTextBlock& block) {
    return static_cast<int>(block.text().count(QChar::LineSeparator)) + 1;
}

// `text` with its CR LF, CR and LF line breaks as line separators, and as a paragraph break
// whenever the block that the text continues would pass kLinesPerBlock lines.
QString WithBlockBreaks(std::u16string_view text, int lines_in_last_block) {
    QString result(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
    QChar* out = result.data();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c != u'\r' && c != u'\n') {
            *out++ = QChar(c);
            continue;
        }
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        const bool new_block = lines_in_last_block == kLinesPerBlock;
        *out++ = new_block ? QChar(QChar::ParagraphSeparator) : QChar(QChar::LineSeparator);
        lines_in_last_block = new_block ? 1 : lines_in_last_block + 1;
    }
    result.truncate(out - result.constData());
    return result;
}

}  // namespace

void TextBoxSink::Flush() const {
    if (pending_.empty()) return;
    QTextCursor end(box_.document());
    end.movePosition(QTextCursor::End);
    // In an edit block the cursor does not lay out its line to find its x position.
    end.beginEditBlock();
    end.insertText(WithBlockBreaks(pending_, LinesIn(end.block())));
    end.endEditBlock();
    pending_.clear();
}

std::u16string LabelSink::Text() const { return has_pending_ ? pending_ : ToUtf16(label_.text()); }

void LabelSink::SetText(std::u16string_view text) {
    pending_.assign(text);
    has_pending_ = true;
}

void LabelSink::Flush() {
    if (!has_pending_) return;
    label_.setText(ToQString(pending_));
    has_pending_ = false;
}

}  // namespace kivo::ui
