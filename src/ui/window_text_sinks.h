// The window's text boxes and status panels as the engine's text sinks, and the conversions
// between the engine's UTF-16 texts with CR LF line ends and Qt's texts.
#pragma once

#include <QString>
#include <QTextBlock>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text_sink.h"

class QLabel;
class QPlainTextEdit;
class QTextDocument;

namespace kivo::ui {

QString ToQString(std::u16string_view text);
std::u16string ToUtf16(const QString& text);

// The document's plain text (as QTextDocument::toPlainText gives it) with CR LF line ends.
std::u16string PlainTextWithCrLf(const QTextDocument& document);
// Qt's plain texts end lines with LF; the engine's with CR LF.
QString WithLfLineEnds(std::u16string_view text);

// A multi-line text box. Every CR LF, CR or LF is a line break in the box and reads back as
// CR LF. Appended text is collected and inserted at the end of the document in one piece at the
// next Flush, read or replacement (and at the latest when the sink goes), so that a run of many
// short appends costs one insertion, and only the new lines are ever laid out.
class TextBoxSink final : public kivo::core::TextSink {
  public:
    explicit TextBoxSink(QPlainTextEdit& box) : box_(box) {}
    ~TextBoxSink() override { Flush(); }
    TextBoxSink(const TextBoxSink&) = delete;
    TextBoxSink& operator=(const TextBoxSink&) = delete;

    std::u16string Text() const override;
    void SetText(std::u16string_view text) override;
    bool IsEmpty() const override;
    void Append(std::u16string_view tail) override;
    // The characters of the text, those not yet in the box included; each line break counts one.
    int Length() const;
    // Brings the box up to date, before it is drawn or handed to anyone else.
    void Flush() const;
    // Forgets the text not yet in the box: the box is going away.
    void DiscardPending() const;

  private:
    QPlainTextEdit& box_;
    // The appended text not yet in the box, its line breaks already line separators, and where
    // they are: Flush turns some of them into block breaks.
    mutable std::u16string pending_;
    mutable std::vector<qsizetype> pending_breaks_;
};

// The text of a multi-line box as TextBoxSink::Text gives it, read a piece at a time: the source
// of a run (the engine's TextSupply) that may need only the beginning of a long text. The box must
// not change while pieces are still to come, unless TakeTheRest has read them first.
class TextBoxPieces {
  public:
    explicit TextBoxPieces(const QPlainTextEdit& box);
    // Appends the next piece to `text`; false once the text has ended.
    bool Next(std::u16string& text);
    // Reads all that is left at once, so that the box may change.
    void TakeTheRest();

  private:
    // Appends whole blocks, each with the line end that follows it, to `text` until it has grown
    // by `length` or the text has ended.
    void ReadBlocks(std::u16string& text, std::size_t length);

    QTextBlock next_;      // the next block to read; invalid at the end
    std::u16string rest_;  // read by TakeTheRest, still to be handed out
};

// A status panel (or any label) that shows one line of plain text. Like TextBoxSink, it shows
// the latest text at the next Flush, and at the latest when the sink goes.
class LabelSink final : public kivo::core::TextSink {
  public:
    explicit LabelSink(QLabel& label) : label_(label) {}
    ~LabelSink() override { Flush(); }
    LabelSink(const LabelSink&) = delete;
    LabelSink& operator=(const LabelSink&) = delete;

    std::u16string Text() const override;
    void SetText(std::u16string_view text) override;
    void Flush();
    // Forgets the text not yet shown: the label is going away.
    void DiscardPending() { has_pending_ = false; }

  private:
    QLabel& label_;
    std::u16string pending_;  // kept between writes, so that a write reuses its memory
    bool has_pending_ = false;
};

}  // namespace kivo::ui
