// The engine writes into window elements (the output box, a status panel) through this interface.
#pragma once

#include <string>
#include <string_view>

namespace neu {

// A text that can be read and replaced as a whole. IsEmpty and Append let an implementation avoid
// copying its whole text; their results must equal those of Text() and SetText(Text() + tail).
class TextSink {
  public:
    virtual ~TextSink() = default;
    virtual std::u16string Text() const = 0;
    virtual void SetText(std::u16string_view text) = 0;
    virtual bool IsEmpty() const { return Text().empty(); }
    virtual void Append(std::u16string_view tail) { SetText(Text().append(tail)); }
};

// An in-memory sink: the command-line tool's output box and progress panel.
class StringSink final : public TextSink {
  public:
    StringSink() = default;
    explicit StringSink(std::u16string text) : text_(std::move(text)) {}
    std::u16string Text() const override { return text_; }
    void SetText(std::u16string_view text) override { text_.assign(text); }
    bool IsEmpty() const override { return text_.empty(); }
    void Append(std::u16string_view tail) override { text_.append(tail); }
    const std::u16string& View() const { return text_; }

  private:
    std::u16string text_;
};

}  // namespace neu
