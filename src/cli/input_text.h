// The English input of kivo-translate: files read in order as one text, the way cat joins them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/huge_pages.h"
#include "engine/text_encoding.h"
#include "engine/translation.h"

namespace kivo_cli {

struct ReadFailure {
    std::string path;
    int error;  // errno of the failed open or read
};

// All the bytes of the input. They are read before any is decoded, because which encoding a
// file is in is known only from all of its bytes.
class InputBytes {
  public:
    // The bytes of each input, in order.
    std::vector<std::string_view> Inputs() const;

  private:
    std::string_view View() const {
        return stated_ ? std::string_view(stated_.get(), stated_size_) : std::string_view(read_);
    }
    friend std::optional<ReadFailure> ReadInputBytes(const std::vector<std::string>& paths,
                                                     InputBytes& bytes);
    // Files that said how long they are, read into a buffer of that size that is not filled
    // first; the other inputs, or all of them once one has grown, read the ordinary way.
    HugePageBuffer stated_;
    std::size_t stated_size_ = 0;
    std::string read_;
    std::vector<std::size_t> ends_;  // where each input ends in View()
};

// Reads the files in `paths` ("-" is standard input) one after another, each opened only in its
// turn, with plain reads, so a file that shrinks meanwhile only ends early.
std::optional<ReadFailure> ReadInputBytes(const std::vector<std::string>& paths, InputBytes& bytes);

// The input as the run reads it, decoded a piece at a time, each file on its own as the window
// decodes a dropped file: as UTF-8 when its bytes are valid UTF-8 throughout (a leading
// byte-order mark dropped), otherwise as CP932, with every line end made CR LF, as the window's
// input box holds its lines. The decoded files follow one another as one text. A piece is a small
// part of the input, so the input is never held decoded whole.
class DecodedInput {
  public:
    explicit DecodedInput(std::vector<std::string_view> inputs);
    // Appends the next piece to `text`; false once all of the input was given.
    bool AppendNextPiece(std::u16string& text);
    neu::TextSupply Supply() {
        return [this](std::u16string& text) { return AppendNextPiece(text); };
    }

  private:
    static constexpr std::size_t kPieceBytes = std::size_t{16} * 1024;

    // Whether the next input with any bytes begins with an LF; if so, that LF is given already,
    // and the input's encoding, which it took to tell, is kept for when its turn comes.
    bool LfBeginsNext();

    const std::vector<std::string_view> inputs_;
    std::size_t input_ = 0;
    std::size_t lf_already_given_ = SIZE_MAX;  // the input whose first byte, an LF, is given
    neu::RecognisedText next_text_{};          // that input's text
    neu::RecognisedText text_{};               // of the input being decoded
    std::size_t at_ = 0;
    // Each piece is decoded here and then appended: a string would fill its new room with zeros
    // first. Room for a piece of lone line ends, which become two code units each.
    std::vector<char16_t> decoded_;
};

}  // namespace kivo_cli
