#include "ui/window_text_sinks.h"

#include <QAbstractTextDocumentLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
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

struct BlockedText {
    QString text;
    // The lines of the block that the text continues, then those of each block it begins.
    std::vector<int> block_lines;
};

// `text` with its CR LF, CR and LF line breaks as line separators, and as a paragraph break
// whenever the block that the text continues would pass kLinesPerBlock lines.
BlockedText WithBlockBreaks(std::u16string_view text, int lines_in_last_block) {
    BlockedText result{QString(static_cast<qsizetype>(text.size()), Qt::Uninitialized),
                       {lines_in_last_block}};
    QChar* out = result.text.data();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c != u'\r' && c != u'\n') {
            *out++ = QChar(c);
            continue;
        }
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        if (result.block_lines.back() == kLinesPerBlock) {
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
    QTextDocument& document = *box_.document();
    QTextCursor end(&document);
    end.movePosition(QTextCursor::End);
    const QTextBlock continued = end.block();
    const BlockedText blocked = WithBlockBreaks(pending_, LinesIn(continued));
    pending_.clear();
    // In an edit block the cursor does not lay out its line to find its x position, and the
    // layout hears of the change only at its end.
    end.beginEditBlock();
    end.insertText(blocked.text);
    // The layout counts a new block as one line until it lays it out, and the box takes its
    // scroll range from the document's line count when the edit block ends. So the new blocks
    // get their real counts first; laying one out later corrects it for wrapped lines.
    QTextBlock block = continued.next();
    for (std::size_t i = 1; i < blocked.block_lines.size(); ++i) {
        block.setLineCount(blocked.block_lines[i]);
        block = block.next();
    }
    end.endEditBlock();
    // The block that the text continued keeps its old count until it is laid out again; laying
    // it out now tells the box its new count.
    document.documentLayout()->blockBoundingRect(continued);
}

std::u16string LabelSink::Text() const { return has_pending_ ? pending_ : ToUtf16(label_.text()); }

void LabelSink::SetText(std::u16string_view text) {
    // The engine rewrites the progress after every word, mostly with the text it already gave.
    if (has_pending_ && text == pending_) return;
    pending_.assign(text);
    has_pending_ = true;
}

void LabelSink::Flush() {
    if (!has_pending_) return;
    label_.setText(ToQString(pending_));
    has_pending_ = false;
}

}  // namespace kivo::ui
