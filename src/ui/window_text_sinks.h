// The window's text boxes and status panels as the engine's text sinks, and the conversions
// between the engine's UTF-16 texts with CR LF line ends and Qt's texts.
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "engine/text_sink.h"

class QLabel;
class QPlainTextEdit;

namespace kivo::ui {

QString ToQString(std::u16string_view text);
std::u16string ToUtf16(const QString& text);

// Qt's plain texts end lines with LF; the engine's with CR LF.
std::u16string WithCrLfLineEnds(const QString& text);
QString WithLfLineEnds(std::u16string_view text);

// A multi-line text box. Every CR LF, CR or LF is a line break in the box and reads back as
// CR LF. Append inserts at the end of the document, so only the new lines are laid out.
class TextBoxSink final : public neu::TextSink {
  public:
    explicit TextBoxSink(QPlainTextEdit& box) : box_(box) {}
    std::u16string Text() const override;
    void SetText(std::u16string_view text) override;
    bool IsEmpty() const override;
    void Append(std::u16string_view tail) override;

  private:
    QPlainTextEdit& box_;
};

// A status panel (or any label) that shows one line of plain text.
class LabelSink final : public neu::TextSink {
  public:
    explicit LabelSink(QLabel& label) : label_(label) {}
    std::u16string Text() const override;
    void SetText(std::u16string_view text) override;

  private:
    QLabel& label_;
};

}  // namespace kivo::ui
