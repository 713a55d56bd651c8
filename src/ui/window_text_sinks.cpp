#include "ui/window_text_sinks.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cstring>
#include <vector>

namespace kivo::ui {

QString ToQString(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

std::u16string ToUtf16(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                          static_cast<std::size_t>(text.size()));
}

std::u16string WithCrLfLineEnds(const QString& text) {
    const auto* const begin = reinterpret_cast<const char16_t*>(text.utf16());
    const auto* const end = begin + text.size();
    std::u16string result;
    result.reserve(static_cast<std::size_t>(text.size()) +
                   static_cast<std::size_t>(text.count(u'\n')));
    // Copied a line at a time: a dropped text can hold a megabyte.
    for (const char16_t* line = begin; line != end;) {
        const char16_t* const line_end = std::find(line, end, u'\n');
        result.append(line, line_end);
        if (line_end == end) break;
        result.append(u"\r\n");
        line = line_end + 1;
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

void TextBoxSink::Append(std::u16string_view tail) {
    // Room for what a run gives between two event rounds, so that it is seldom moved.
    constexpr std::size_t kPendingCapacity = 64 * 1024;
    if (pending_.capacity() < kPendingCapacity) pending_.reserve(kPendingCapacity);
    pending_.append(tail);
}

namespace {

// Qt's document spends about 2 us on every block (paragraph) it adds, many times what the engine
// spends on a sentence, and about 4 us on every line of a block it lays out, which it does for
// the blocks at the end of the text whenever they change. So appended lines go into blocks joined
// by line separators: large ones for the bulk of a text, small ones for its last lines. Reading
// the text back turns both kinds of break into CR LF alike.
constexpr int kBulkBlockLines = 256;
// More than the boxes show at once, so that the box lays out no bulk block to fill its view.
constexpr int kLastBlockLines = 16;

int LinesIn(const QTextBlock& block) {
    return static_cast<int>(block.text().count(QChar::LineSeparator)) + 1;
}

bool IsLineBreak(char16_t c) { return c == u'\r' || c == u'\n'; }

// The index after the line break at `i`: CR LF is one break.
std::size_t AfterLineBreak(std::u16string_view text, std::size_t i) {
    return text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n' ? i + 2 : i + 1;
}

std::size_t CountLineBreaks(std::u16string_view text) {
    std::size_t breaks = 0;
    for (std::size_t i = 0; i < text.size();)
        if (IsLineBreak(text[i])) {
            i = AfterLineBreak(text, i);
            ++breaks;
        } else {
            ++i;
        }
    return breaks;
}

struct BlockedText {
    QString text;
    // The lines of the block that the text continues, then those of each block it begins.
    std::vector<int> block_lines;
};

// `text` with its CR LF, CR and LF line breaks as line separators, and as paragraph breaks where
// a block is full: at kBulkBlockLines lines, and among the last kLastBlockLines lines of the text
// at kLastBlockLines.
BlockedText WithBlockBreaks(std::u16string_view text, int lines_in_last_block) {
    BlockedText result{QString(static_cast<qsizetype>(text.size()), Qt::Uninitialized),
                       {lines_in_last_block}};
    std::size_t breaks_left = CountLineBreaks(text);
    QChar* out = result.text.data();
    for (std::size_t i = 0; i < text.size();) {
        if (!IsLineBreak(text[i])) {
            *out++ = QChar(text[i++]);
            continue;
        }
        i = AfterLineBreak(text, i);
        const int full = breaks_left-- > kLastBlockLines ? kBulkBlockLines : kLastBlockLines;
        if (result.block_lines.back() >= full) {
            *out++ = QChar(QChar::ParagraphSeparator);
            result.block_lines.push_back(1);
        } else {
            *out++ = QChar(QChar::LineSeparator);
            ++result.block_lines.back();
        }
    }
    result.text.truncate(out - result.text.constData());
    return result;
}

}  // namespace

void TextBoxSink::Flush() const {
    if (pending_.empty()) return;
    QTextCursor end(box_.document());
    end.movePosition(QTextCursor::End);
    const BlockedText blocked = WithBlockBreaks(pending_, LinesIn(end.block()));
    pending_.clear();
    // In an edit block the cursor does not lay out its line to find its x position, and the
    // layout hears of the change only at its end.
    end.beginEditBlock();
    const int first_block = end.blockNumber();
    end.insertText(blocked.text);
    // Text that stays in the last block: the layout lays that block out at once and tells the box
    // its new line count. New blocks: the layout counts each as one line until it lays it out,
    // and the box takes its scroll range from the document's count when the edit block ends, so
    // the blocks get their real counts first. Laying a block out corrects its count for wrapping.
    if (blocked.block_lines.size() > 1) {
        QTextBlock block = box_.document()->findBlockByNumber(first_block);
        for (const int lines : blocked.block_lines) {
            block.setLineCount(lines);
            block = block.next();
        }
    }
    end.endEditBlock();
}

std::u16string LabelSink::Text() const { return has_pending_ ? pending_ : ToUtf16(label_.text()); }

void LabelSink::SetText(std::u16string_view text) {
    // The engine rewrites the progress after every word, mostly with the text it already gave.
    // (memcmp: the character traits of char16_t compare one character at a time.)
    if (has_pending_ && text.size() == pending_.size() &&
        std::memcmp(text.data(), pending_.data(), text.size() * sizeof(char16_t)) == 0)
        return;
    pending_.assign(text);
    has_pending_ = true;
}

void LabelSink::Flush() {
    if (!has_pending_) return;
    label_.setText(ToQString(pending_));
    has_pending_ = false;
}

}  // namespace kivo::ui
