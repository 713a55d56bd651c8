// Conversions between the byte encodings Kivo reads and writes and its UTF-16 strings.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace neu {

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

// Windows code page 932 (Shift-JIS with the NEC and IBM extensions; 0x5C is the backslash).
// A byte sequence that is not valid CP932 becomes U+FFFD; decoding never fails.
std::u16string DecodeCp932(std::string_view bytes);

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// How many bytes at the front of `bytes` are well-formed UTF-8 (no overlong forms, no
// surrogates, at most U+10FFFF), up to the first byte that does not begin a whole sequence.
std::size_t Utf8PrefixLength(std::string_view bytes);
// True when all of `bytes` is well-formed UTF-8.
inline bool IsValidUtf8(std::string_view bytes) { return Utf8PrefixLength(bytes) == bytes.size(); }
// UTF-8 to UTF-16; an ill-formed sequence becomes U+FFFD.
std::u16string DecodeUtf8(std::string_view bytes);

// UTF-8 without its byte-order mark when the bytes are valid UTF-8, otherwise CP932.
std::u16string DecodeUtf8OrCp932(std::string_view bytes);
// Which of the two a text was read in. In CP932 every U+FFFD stands for bytes that could not be
// decoded; valid UTF-8 can only hold U+FFFD as a character of its own.
enum class TextEncoding { kUtf8, kCp932 };
// The same written to `out`, which has room for bytes.size() code units; returns how many were
// written. Each unit is written only after the bytes it comes from were read, and never more
// units than bytes, so the bytes may lie in the same memory as long as they begin at least
// bytes.size() bytes after `out`: a file can be read into the back half of its text's buffer.
// Tells which encoding it read in `encoding`, when given.
std::size_t DecodeUtf8OrCp932Into(std::string_view bytes, char16_t* out,
                                  TextEncoding* encoding = nullptr);
// The same with room for `lone_ends` more units: each CR not followed by an LF and each LF not
// preceded by a CR becomes CR LF, up to `lone_ends` of them (the later ones stay as they are). The
// bytes may lie in the same memory when they begin at least bytes.size() + 2 * lone_ends bytes
// after `out`.
std::size_t DecodeUtf8OrCp932WithCrLfInto(std::string_view bytes, std::size_t lone_ends,
                                          char16_t* out, TextEncoding* encoding = nullptr);

// The encoding DecodeUtf8OrCp932 reads `bytes` in, and the bytes it decodes: those after a UTF-8
// byte-order mark, or all of them.
struct RecognisedText {
    TextEncoding encoding;
    std::string_view bytes;
};
RecognisedText RecogniseEncoding(std::string_view bytes);

// A long text decoded a piece at a time: where the piece of `bytes` (read in `encoding`) that
// begins at `from` ends, at least `least` bytes on, or at the end of the text. A piece ends
// between two characters, never inside a CR LF.
std::size_t PieceEnd(std::string_view bytes, TextEncoding encoding, std::size_t from,
                     std::size_t least);
// Decodes such a piece of a text recognised as a whole, with every lone CR or LF made CR LF, into
// `out`, which has room for 2 * piece.size() code units; returns how many were written. The
// pieces, one after another, decode as the whole text does.
std::size_t DecodePieceWithCrLfInto(std::string_view piece, TextEncoding encoding, char16_t* out);

enum class LineEnds { kKeep, kCrLfAsLf };

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD. Each CR LF can be written as LF, as
// text for a terminal or a Unix file.
std::string EncodeUtf8(std::u16string_view text, LineEnds line_ends = LineEnds::kKeep);
// The same into the front of a buffer that is reused from call to call (it only ever grows);
// returns the number of bytes written.
std::size_t EncodeUtf8Into(std::u16string_view text, std::string& buffer, LineEnds line_ends);

}  // namespace neu
