// The engine writes into window elements (the output box, a status panel) through these
// interfaces.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kivo::core {

// The output box as the engine writes it: tested for emptiness and appended to, never read back
// or replaced. An output that goes out as it is written (kivo-translate's) can be no more.
class OutputSink {
  public:
    virtual ~OutputSink() = default;
    virtual bool IsEmpty() const = 0;
    virtual void Append(std::u16string_view tail) = 0;
};

// A text that can be read and replaced as a whole: a window element, such as a status panel the
// engine replaces the text of. As an output box it is appended to by replacing its text; an
// implementation may do better, with the same results as Text().empty() and
// SetText(Text() + tail).
class TextSink : public OutputSink {
  public:
    virtual std::u16string Text() const = 0;
    virtual void SetText(std::u16string_view text) = 0;
    bool IsEmpty() const override { return Text().empty(); }
    void Append(std::u16string_view tail) override { SetText(Text().append(tail)); }
};

// An in-memory sink: the tests' and benchmarks' output box and progress panel. It grows in
// pieces, so the output of a long run is never copied to make room; each appended text lies whole
// in one piece.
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
