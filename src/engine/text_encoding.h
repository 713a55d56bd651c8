// Conversions between the byte encodings Kivo reads and writes and its UTF-16 strings: which
// encoding a text is in, decoding it (whole or a piece at a time) and encoding UTF-8.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kivo::core {

inline constexpr char16_t kReplacementCharacter = u'\uFFFD';

// The two halves of a UTF-16 surrogate pair, which a text must not be cut between.
constexpr bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
// How much of `text` to keep to cut it to at most `most` code units: one less where the last one
// kept would be the first half of a pair.
constexpr std::size_t WholeCharactersLength(std::u16string_view text, std::size_t most) {
    if (text.size() <= most) return text.size();
    return most > 0 && IsHighSurrogate(text[most - 1]) ? most - 1 : most;
}

// UTF-8 (well-formed: no overlong forms, no surrogates, at most U+10FFFF), or Windows code page
// 932 (Shift-JIS with the NEC and IBM extensions; 0x5C is the backslash). In either, a byte
// sequence that is not valid becomes U+FFFD, so decoding never fails. In CP932 every U+FFFD
// stands for bytes that could not be decoded; valid UTF-8 can only hold U+FFFD as a character of
// its own.
enum class TextEncoding { kUtf8, kCp932 };

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// How many bytes at the front of `bytes` are well-formed UTF-8, up to the first byte that does not
// begin a whole sequence.
std::size_t Utf8PrefixLength(std::string_view bytes);
inline bool IsValidUtf8(std::string_view bytes) { return Utf8PrefixLength(bytes) == bytes.size(); }

// Which encoding a text is read in. The rule is one: UTF-8 when the bytes that decide are valid
// UTF-8 (a leading byte-order mark dropped), otherwise CP932. What differs is which bytes decide,
// and each reader takes all that it holds when it must decide:
// - a dictionary is read whole before its first row is used, so all of it decides
//   (RecogniseEncoding);
// - kivo-translate's input is translated as it comes, through a pipe of any length, so it cannot
//   wait for its end: its first kRecognitionWindow bytes decide, or all of a shorter input
//   (TextDecoder);
// - a dropped file is read only as far as the cut-off, a count of characters, and how many bytes
//   that is depends on the encoding: the lines read decide, each reading going on to its own
//   cut-off until a line that is not UTF-8 settles it (ReadDroppedTextFile). Its file is never
//   read further, so a byte past what is read cannot change its text.
//
// The encoding of a text known whole, and the bytes to decode, those after a UTF-8 byte-order
// mark, or all of them.
struct RecognisedText {
    TextEncoding encoding;
    std::string_view bytes;
};
RecognisedText RecogniseEncoding(std::string_view bytes);

// The bytes that decide a stream's encoding (see RecogniseEncoding): CP932 when well-formed
// UTF-8 breaks off at a byte in them, otherwise UTF-8. A stream of at most this size is decided
// as RecogniseEncoding decides.
inline constexpr std::size_t kRecognitionWindow = std::size_t{64} * 1024;

// Whether a CR not followed by an LF and an LF not preceded by a CR each become CR LF, as the
// window's boxes and the dictionary's rows end their lines.
enum class LoneLineEnds { kKeep, kAsCrLf };

// Decodes a text that comes a piece at a time, from one input or several read one after another.
// However the pieces are cut, the text is the same: for an input in a known encoding, the one that
// Decode gives for all of it.
class TextDecoder {
  public:
    // Each input's encoding is recognised from its first bytes (kRecognitionWindow).
    explicit TextDecoder(LoneLineEnds line_ends);
    // Every input is in `encoding`, nothing dropped: a byte-order mark is a character here.
    TextDecoder(TextEncoding encoding, LoneLineEnds line_ends);

    // Appends the characters of the next `bytes` of the input to `text`. What they do not settle
    // yet waits for the bytes after them: a character that their end cuts, a CR that an LF may
    // follow and, while the input's encoding is undecided, what follows its first byte outside
    // ASCII.
    void Decode(std::string_view bytes, std::u16string& text);
    // The input has ended; the bytes that follow are a new input, recognised on its own. A CR
    // that ends one input and an LF that begins the next are one line end, as in the text that
    // the inputs make together.
    void EndInput(std::u16string& text);
    // The text has ended: what waits is appended.
    void Finish(std::u16string& text);

  private:
    void DecodeIn(TextEncoding encoding, std::string_view bytes, bool input_ends,
                  std::u16string& text);
    std::size_t DecodeRun(TextEncoding encoding, std::string_view bytes, bool input_ends,
                          std::u16string& text);
    void Recognise(std::string_view bytes, bool input_ends, std::u16string& text);
    std::optional<TextEncoding> WindowEncoding(bool input_ends);
    void BeginInput();

    const std::optional<TextEncoding> fixed_encoding_;  // none: recognised for each input
    const bool expand_lone_ends_;
    std::optional<TextEncoding> encoding_;  // of the input being decoded, once known
    bool cr_waits_ = false;                 // the last byte was a CR, not written yet
    std::string cut_;                       // the start of a character that the last bytes cut
    // While the encoding is undecided: how many bytes of the input went before the window (all
    // ASCII, decoded already), the window's bytes from the first one outside ASCII on, and how
    // far they have been found to be UTF-8.
    std::size_t ascii_before_window_ = 0;
    std::string window_;
    std::size_t window_checked_ = 0;
    std::vector<char16_t> decoded_;  // each run's code units, before they are appended
};

// The whole of `bytes` in a known encoding.
std::u16string Decode(std::string_view bytes, TextEncoding encoding,
                      LoneLineEnds line_ends = LoneLineEnds::kKeep);
inline std::u16string DecodeUtf8(std::string_view bytes) {
    return Decode(bytes, TextEncoding::kUtf8);
}
inline std::u16string DecodeCp932(std::string_view bytes) {
    return Decode(bytes, TextEncoding::kCp932);
}

enum class LineEnds { kKeep, kCrLfAsLf };

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD. Each CR LF can be written as LF, as
// text for a terminal or a Unix file.
std::string EncodeUtf8(std::u16string_view text, LineEnds line_ends = LineEnds::kKeep);
// The same into the front of a buffer that is reused from call to call (it only ever grows);
// returns the number of bytes written.
std::size_t EncodeUtf8Into(std::u16string_view text, std::string& buffer, LineEnds line_ends);

}  // namespace kivo::core
