#include "ui/window_text_sinks.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace kivo::ui {

// (QString::fromUtf16 would take a leading U+FEFF for a byte-order mark and drop it.)
QString ToQString(std::u16string_view text) {
    return QString(reinterpret_cast<const QChar*>(text.data()),
                   static_cast<qsizetype>(text.size()));
}

std::u16string ToUtf16(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                          static_cast<std::size_t>(text.size()));
}

namespace {

// The characters within a block that QTextDocument::toPlainText gives as LF (line separators and
// frame marks, besides LF itself); it gives the no-break space as a blank.
bool ReadsAsLineBreak(char16_t c) {
    return c == u'\n' || c == u'\u2028' || c == u'\ufdd0' || c == u'\ufdd1';
}

bool ReadsDifferently(QStringView text) {
    // One pass over the whole text, with no early return, so that it becomes vector code.
    char16_t differs = 0;
    for (const QChar c : text)
        differs |= static_cast<char16_t>(static_cast<int>(c.unicode() == u'\n') |
                                         static_cast<int>(c.unicode() >= u'\u00a0'));
    return differs != 0;
}

void AppendAsPlainText(QStringView text, std::u16string& out) {
    const auto* const begin = reinterpret_cast<const char16_t*>(text.utf16());
    const auto* const end = begin + text.size();
    if (!ReadsDifferently(text)) {
        out.append(begin, static_cast<std::size_t>(text.size()));
        return;
    }
    for (const char16_t* c = begin; c != end; ++c) {
        if (ReadsAsLineBreak(*c))
            out.append(u"\r\n");
        else
            out.push_back(*c == u'\u00a0' ? u' ' : *c);
    }
}

}  // namespace

// The raw text is the blocks' texts, each after the first behind a paragraph separator, copied
// out of the document in one pass. Each block goes into the result in one copy, unless it holds
// a character that reads differently. (toPlainText would go over the whole text once more to
// rewrite those characters, before the line ends were doubled.)
std::u16string PlainTextWithCrLf(const QTextDocument& document) {
    const QString raw = document.toRawText();
    std::u16string result;
    result.reserve(static_cast<std::size_t>(raw.size() + document.blockCount()));
    for (qsizetype start = 0;;) {
        const qsizetype end = raw.indexOf(QChar::ParagraphSeparator, start);
        AppendAsPlainText(QStringView(raw).sliced(start, (end < 0 ? raw.size() : end) - start),
                          result);
        if (end < 0) break;
        result.append(u"\r\n");
        start = end + 1;
    }
    return result;
}

QString WithLfLineEnds(std::u16string_view text) {
    return ToQString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

std::u16string TextBoxSink::Text() const {
    Flush();
    return PlainTextWithCrLf(*box_.document());
}

void TextBoxSink::SetText(std::u16string_view text) {
    DiscardPending();
    box_.setPlainText(ToQString(text));
}

int TextBoxSink::Length() const {
    return box_.document()->characterCount() - 1 + static_cast<int>(pending_.size());
}

bool TextBoxSink::IsEmpty() const { return pending_.empty() && box_.document()->isEmpty(); }

namespace {

bool IsLineBreak(char16_t c) { return c == u'\r' || c == u'\n'; }

}  // namespace

// The tail goes in with each CR LF, CR and LF as one line separator. Each tail's line breaks are
// its own, as reading the box and replacing it with the tail added makes them: a CR that ends
// one tail and an LF that begins the next are two breaks.
void TextBoxSink::Append(std::u16string_view tail) {
    // Room for what a run gives between two event rounds, so that it is seldom moved.
    constexpr std::size_t kPendingCapacity = std::size_t{64} * 1024;
    if (pending_.capacity() < kPendingCapacity) pending_.reserve(kPendingCapacity);
    const char16_t* const end = tail.data() + tail.size();
    for (const char16_t* line = tail.data();;) {
        const char16_t* const line_end = std::find_if(line, end, IsLineBreak);
        pending_.append(line, static_cast<std::size_t>(line_end - line));
        if (line_end == end) break;
        pending_breaks_.push_back(static_cast<qsizetype>(pending_.size()));
        pending_.push_back(u'\u2028');
        const bool cr_lf = *line_end == u'\r' && line_end + 1 != end && line_end[1] == u'\n';
        line = line_end + (cr_lf ? 2 : 1);
    }
}

void TextBoxSink::DiscardPending() const {
    pending_.clear();
    pending_breaks_.clear();
}

namespace {

// Qt's document spends about 2 us on every block (paragraph) it adds, many times what the engine
// spends on a sentence, and about 4 us on every line of a block it lays out, which it does for
// the blocks at the end of the text whenever they change. So appended lines go into blocks joined
// by line separators: large ones for the bulk of a text, small ones for its last lines. Reading
// the text back turns both kinds of break into CR LF alike. (BM_OutputBoxAppends: the output of an
// unlimited run over 1 MB takes 128 ms to show in plain appends, a block a line, and 6.8 ms here;
// the engine makes it in 8.5 ms, and a window run must stay within twice that.)
constexpr int kBulkBlockLines = 256;

// More lines than the box shows at once, so that the box lays out no bulk block to fill its view,
// and no more, since it lays out the whole of the last block. (The box's inside, less its frame,
// is its view's height as soon as it has a place, also before it is first shown.)
int LastBlockLines(const QPlainTextEdit& box) {
    return box.contentsRect().height() / std::max(1, box.fontMetrics().lineSpacing()) + 1;
}

int LinesIn(const QTextBlock& block) {
    return static_cast<int>(block.text().count(QChar::LineSeparator)) + 1;
}

// Turns the line separators at `breaks` into block breaks where a block is full: at
// kBulkBlockLines lines, and among the last `last_block_lines` lines of the text at that many.
// Returns the lines of the block that the text continues, then those of each block it begins.
std::vector<int> MarkBlockBreaks(std::u16string& text, const std::vector<qsizetype>& breaks,
                                 int lines_in_last_block, int last_block_lines) {
    std::vector<int> block_lines{lines_in_last_block};
    std::size_t breaks_left = breaks.size();
    for (const qsizetype at : breaks) {
        const int full = breaks_left-- > static_cast<std::size_t>(last_block_lines)
                             ? kBulkBlockLines
                             : last_block_lines;
        if (block_lines.back() >= full) {
            text[static_cast<std::size_t>(at)] = u'\u2029';
            block_lines.push_back(1);
        } else {
            ++block_lines.back();
        }
    }
    return block_lines;
}

}  // namespace

void TextBoxSink::Flush() const {
    if (pending_.empty()) return;
    QTextDocument& document = *box_.document();
    QTextCursor end(&document);
    // In an edit block the cursor does not lay out its block to find its x position, and the
    // layout hears of the change only at its end. (Moving to the end would lay out the block that
    // it leaves.)
    end.beginEditBlock();
    end.setPosition(document.characterCount() - 1);
    const int first_block = end.blockNumber();
    const std::vector<int> block_lines =
        MarkBlockBreaks(pending_, pending_breaks_, LinesIn(end.block()), LastBlockLines(box_));
    // In slices, so that a long text is not copied whole into fresh memory.
    constexpr std::size_t kSliceLength = std::size_t{32} * 1024;
    for (std::size_t at = 0; at < pending_.size(); at += kSliceLength)
        end.insertText(ToQString(std::u16string_view(pending_).substr(at, kSliceLength)));
    DiscardPending();
    // Text that stays in the last block: the layout lays that block out at once and tells the box
    // its new line count. New blocks: the layout counts each as one line until it lays it out,
    // and the box takes its scroll range from the document's count when the edit block ends, so
    // the blocks get their real counts first. Laying a block out corrects its count for wrapping.
    if (block_lines.size() > 1) {
        QTextBlock block = document.findBlockByNumber(first_block);
        for (const int lines : block_lines) {
            block.setLineCount(lines);
            block = block.next();
        }
    }
    end.endEditBlock();
}

TextBoxPieces::TextBoxPieces(const QPlainTextEdit& box) : next_(box.document()->begin()) {}

// A piece is whole blocks of the document, of at least this length.
constexpr std::size_t kPieceLength = std::size_t{64} * 1024;

void TextBoxPieces::ReadBlocks(std::u16string& text, std::size_t length) {
    const std::size_t start = text.size();
    for (; next_.isValid() && text.size() - start < length; next_ = next_.next()) {
        AppendAsPlainText(next_.text(), text);
        if (next_.next().isValid()) text.append(u"\r\n");
    }
}

bool TextBoxPieces::Next(std::u16string& text) {
    if (!rest_.empty()) {
        text.append(rest_);
        rest_ = std::u16string();
        return true;
    }
    if (!next_.isValid()) return false;
    ReadBlocks(text, kPieceLength);
    return true;
}

void TextBoxPieces::TakeTheRest() { ReadBlocks(rest_, std::u16string::npos); }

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
