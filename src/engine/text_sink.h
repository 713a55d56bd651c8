// The engine writes into window elements (the output box, a status panel) through this interface.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kivo::core {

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

// An in-memory sink: the command-line tool's output box and progress panel. It grows in pieces, so
// the output of a long run is never copied to make room; each appended text lies whole in one
// piece.
class StringSink final : public TextSink {
  public:
    StringSink() = default;
    explicit StringSink(std::u16string_view text) { SetText(text); }
    std::u16string Text() const override;
    void SetText(std::u16string_view text) override;
    bool IsEmpty() const override { return size_ == 0; }
    void Append(std::u16string_view tail) override;

  private:
    static constexpr std::size_t kPieceCapacity = std::size_t{32} * 1024;

    std::vector<std::u16string> pieces_;
    std::size_t size_ = 0;
};

}  // namespace kivo::core
