#include "engine/text_encoding.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace kivo::core {

namespace {

constexpr const char* kNativeUtf16 =
    std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

// The most bytes one character takes, in either encoding.
constexpr std::size_t kLongestCharacter = 4;

// Where the run of ASCII bytes that begins at `at` ends; English text is mostly such runs, so
// they are tested eight bytes at a time.
std::size_t AsciiRunEnd(std::string_view bytes, std::size_t at) {
    constexpr std::uint64_t kHighBits = 0x8080808080808080u;
    for (std::uint64_t chunk; at + sizeof chunk <= bytes.size(); at += sizeof chunk) {
        std::memcpy(&chunk, bytes.data() + at, sizeof chunk);
        if ((chunk & kHighBits) != 0) break;
    }
    while (at < bytes.size() && static_cast<unsigned char>(bytes[at]) < 0x80) ++at;
    return at;
}

// The CRs not followed by an LF and the LFs not preceded by a CR. CR and LF never occur inside a
// multi-byte character of UTF-8 or CP932, so they are counted on the bytes; searching for the two
// is fast on text with long lines.
std::size_t CountLoneLineEnds(std::string_view bytes) {
    std::size_t lone_ends = 0;
    for (std::size_t at = bytes.find('\n'); at != std::string_view::npos;
         at = bytes.find('\n', at + 1))
        if (at == 0 || bytes[at - 1] != '\r') ++lone_ends;
    for (std::size_t at = bytes.find('\r'); at != std::string_view::npos;
         at = bytes.find('\r', at + 1))
        if (at + 1 == bytes.size() || bytes[at + 1] != '\n') ++lone_ends;
    return lone_ends;
}

// Writes the ASCII bytes of one run of decoding. With lone line ends made CR LF, a CR not followed
// by an LF and an LF not preceded by a CR become CR LF; an LF that begins the bytes counts as lone
// (the caller takes an LF that follows a CR of the bytes before together with that CR), and a CR
// that ends them is not written: what follows it decides.
class AsciiWriter {
  public:
    AsciiWriter(std::string_view bytes, bool expand_lone_ends)
        : bytes_(bytes), expand_lone_ends_(expand_lone_ends) {}

    // Copies the run of ASCII bytes that begins at `at` and moves `at` past it. Eight bytes
    // without a control character up to CR go at once, which is most of English text: a run of
    // kivo-translate over 10 MB of English takes 575 million instructions so, 643 million a byte
    // at a time.
    char16_t* CopyAsciiRun(std::size_t& at, char16_t* write) {
        constexpr std::uint64_t kHighBits = 0x8080808080808080u;
        constexpr std::uint64_t kEachByte = 0x0101010101010101u;
        constexpr std::uint64_t kBelowCrLimit = kEachByte * ('\r' + 1);
        const std::size_t size = bytes_.size();
        while (at < size) {
            std::uint64_t chunk;
            if (at + sizeof chunk <= size) {
                std::memcpy(&chunk, bytes_.data() + at, sizeof chunk);
                // A byte above ASCII or below CR + 1 leaves its high bit here; the lowest such
                // bit is always that of the first such byte.
                const std::uint64_t stops =
                    (chunk & kHighBits) | ((chunk - kBelowCrLimit) & ~chunk & kHighBits);
                const std::size_t plain =
                    stops == 0 ? sizeof chunk
                    : std::endian::native == std::endian::little
                        ? static_cast<std::size_t>(std::countr_zero(stops)) / 8
                        : 0;
                for (std::size_t i = 0; i < plain; ++i)
                    write[i] = static_cast<unsigned char>(bytes_[at + i]);
                write += plain;
                at += plain;
                if (plain == sizeof chunk) continue;
            }
            if (static_cast<unsigned char>(bytes_[at]) >= 0x80) break;
            write = Put(at++, write);
        }
        return write;
    }

    // The byte at `at`, which is ASCII and decodes to itself.
    char16_t* Put(std::size_t at, char16_t* write) {
        const auto c = static_cast<unsigned char>(bytes_[at]);
        if (c <= '\r' && expand_lone_ends_) {
            if (c == '\r' && at + 1 == bytes_.size()) {
                cr_waits_ = true;
                return write;
            }
            if (IsLone(at)) {
                *write++ = u'\r';
                *write++ = u'\n';
                return write;
            }
        }
        *write++ = c;
        return write;
    }

    // The bytes ended with a CR, which was not written.
    bool CrWaits() const { return cr_waits_; }

  private:
    // Of a line end that is not the last byte.
    bool IsLone(std::size_t at) const {
        if (bytes_[at] == '\n') return at == 0 || bytes_[at - 1] != '\r';
        return bytes_[at] == '\r' && bytes_[at + 1] != '\n';
    }

    std::string_view bytes_;
    bool expand_lone_ends_;
    bool cr_waits_ = false;
};

// What one run of decoding did: the code units it wrote, and the bytes it read. Those after them
// begin a character that the end of the bytes may have cut.
struct DecodedRun {
    std::size_t written;
    std::size_t consumed;
};

// CP932 decoded through a table: iconv is asked once per byte and once per pair of bytes (each
// lead byte's pairs on first use), and decoding is then a lookup per character. The table follows
// iconv's answers exactly, with the resynchronisation rule below.
class Cp932Table {
  public:
    Cp932Table() {
        Converter converter;
        for (std::size_t byte = 0; byte < kBytes; ++byte) {
            const char in[1] = {static_cast<char>(byte)};
            single_[byte] = converter.Convert(in, sizeof in);
        }
        for (std::uint32_t byte = 0; byte < 0x80; ++byte)
            ascii_is_identity_ = ascii_is_identity_ && single_[byte] == byte;
    }

    // Writes at most one code unit per byte, and one more per line end that `ascii` makes CR LF.
    // A lead byte that ends the bytes is left unread unless the input ends there.
    DecodedRun Decode(std::string_view bytes, char16_t* const out, AsciiWriter& ascii,
                      bool input_ends) {
        char16_t* write = out;
        const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
        const std::size_t size = bytes.size();
        std::size_t at = 0;
        while (at < size) {
            // Runs of ASCII, most of a dictionary, are copied without looking anything up.
            if (ascii_is_identity_) write = ascii.CopyAsciiRun(at, write);
            if (at == size) break;
            const std::uint32_t single = single_[in[at]];
            if (single <= kLastCodeUnit) {
                if (single == in[at] && single <= '\r')
                    write = ascii.Put(at, write);
                else
                    *write++ = static_cast<char16_t>(single);
                ++at;
                continue;
            }
            if (single == kIncomplete && at + 1 == size && !input_ends) break;
            const char16_t pair =
                single == kIncomplete && at + 1 < size ? PairsOf(in[at])[in[at + 1]] : 0;
            if (pair != 0) {
                *write++ = pair;
                at += 2;
            } else {
                // Replace the offending byte and resynchronise on the next one, so that a stray
                // lead byte never swallows the ASCII character (a comma, a line end) after it.
                *write++ = kReplacementCharacter;
                ++at;
            }
        }
        return {static_cast<std::size_t>(write - out), at};
    }

  private:
    static constexpr std::size_t kBytes = 256;
    static constexpr std::uint32_t kLastCodeUnit = 0xFFFF;
    static constexpr std::uint32_t kIncomplete = 0x10000;  // a lead byte: its pair decides
    static constexpr std::uint32_t kInvalid = 0x10001;

    class Converter {
      public:
        Converter() : descriptor_(iconv_open(kNativeUtf16, "CP932")) {
            // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open's failure value is (iconv_t)-1
            if (descriptor_ == reinterpret_cast<iconv_t>(-1))
                throw std::runtime_error("the CP932 converter is not available");
        }
        ~Converter() { iconv_close(descriptor_); }
        Converter(const Converter&) = delete;
        Converter& operator=(const Converter&) = delete;

        // The one code unit that all of `bytes` converts to, kIncomplete when they only begin a
        // character, kInvalid otherwise.
        std::uint32_t Convert(const char* bytes, std::size_t size) {
            char16_t units[4];
            char* in = const_cast<char*>(bytes);
            std::size_t in_left = size;
            char* out = reinterpret_cast<char*>(units);
            std::size_t out_left = sizeof units;
            iconv(descriptor_, nullptr, nullptr, nullptr, nullptr);
            const std::size_t converted = iconv(descriptor_, &in, &in_left, &out, &out_left);
            if (converted == static_cast<std::size_t>(-1))
                return errno == EINVAL && in_left == size ? kIncomplete : kInvalid;
            if (in_left != 0 || out_left != sizeof units - sizeof(char16_t)) return kInvalid;
            return units[0];
        }

      private:
        iconv_t descriptor_;
    };

    // The code unit of each pair that begins with `lead`; 0 where the pair is not CP932. A lead
    // byte's pairs are asked of iconv on its first use; later uses cost one load.
    const std::array<char16_t, kBytes>& PairsOf(unsigned char lead) {
        if (!pairs_built_[lead]) BuildPairs(lead);
        return pairs_[lead];
    }

    void BuildPairs(unsigned char lead) {
        Converter converter;
        for (std::size_t trail = 0; trail < kBytes; ++trail) {
            const char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            const std::uint32_t unit = converter.Convert(in, sizeof in);
            pairs_[lead][trail] = unit <= kLastCodeUnit ? static_cast<char16_t>(unit) : u'\0';
        }
        pairs_built_[lead] = true;
    }

    std::array<std::uint32_t, kBytes> single_{};
    bool ascii_is_identity_ = true;
    std::array<std::array<char16_t, kBytes>, kBytes> pairs_{};
    std::array<bool, kBytes> pairs_built_{};
};

// Length of the well-formed UTF-8 sequence at `at`, or 0 when it is ill-formed.
std::size_t Utf8SequenceLength(std::string_view bytes, std::size_t at, char32_t& code_point) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        code_point = lead;
        return 1;
    }
    std::size_t length;
    char32_t minimum;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, minimum = 0x80, code_point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, minimum = 0x800, code_point = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, minimum = 0x10000, code_point = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > bytes.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(at + i);
        if ((next & 0xC0) != 0x80) return 0;
        code_point = (code_point << 6) | (next & 0x3F);
    }
    if (code_point < minimum || code_point > 0x10FFFF ||
        (code_point >= 0xD800 && code_point <= 0xDFFF))
        return 0;
    return length;
}

// Whether the ill-formed sequence at `at` may only be cut short by the end of the bytes: a lead
// byte followed by nothing but continuation bytes, fewer than it needs.
bool MayBeCutUtf8(std::string_view bytes, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0xC2 || lead > 0xF4) return false;
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (at + length <= bytes.size()) return false;
    for (std::size_t i = at + 1; i < bytes.size(); ++i)
        if ((byte(i) & 0xC0) != 0x80) return false;
    return true;
}

// UTF-8 as UTF-16, an ill-formed sequence as U+FFFD. Writes at most one code unit per byte, and
// one more per line end that `ascii` makes CR LF. A sequence that the end of the bytes may have
// cut is left unread unless the input ends there.
DecodedRun DecodeUtf8Units(std::string_view bytes, char16_t* const out, AsciiWriter& ascii,
                           bool input_ends) {
    char16_t* write = out;
    char32_t code_point;
    std::size_t at = 0;
    while (at < bytes.size()) {
        write = ascii.CopyAsciiRun(at, write);
        if (at == bytes.size()) break;
        const std::size_t length = Utf8SequenceLength(bytes, at, code_point);
        if (length == 0) {
            if (!input_ends && MayBeCutUtf8(bytes, at)) break;
            *write++ = kReplacementCharacter;
            ++at;
        } else if (code_point < 0x10000) {
            *write++ = static_cast<char16_t>(code_point);
            at += length;
        } else {
            code_point -= 0x10000;
            *write++ = static_cast<char16_t>(0xD800 + (code_point >> 10));
            *write++ = static_cast<char16_t>(0xDC00 + (code_point & 0x3FF));
            at += length;
        }
    }
    return {static_cast<std::size_t>(write - out), at};
}

Cp932Table& SharedCp932Table() {
    static Cp932Table table;  // built on first use
    return table;
}

// One run of decoding into `out`, which has room for a code unit per byte and one more for each
// lone line end that `ascii` makes CR LF.
DecodedRun DecodeUnits(TextEncoding encoding, std::string_view bytes, char16_t* out,
                       AsciiWriter& ascii, bool input_ends) {
    if (encoding == TextEncoding::kUtf8) return DecodeUtf8Units(bytes, out, ascii, input_ends);
    return SharedCp932Table().Decode(bytes, out, ascii, input_ends);
}

}  // namespace

std::size_t Utf8PrefixLength(std::string_view bytes) {
    char32_t code_point;
    for (std::size_t at = AsciiRunEnd(bytes, 0); at < bytes.size(); at = AsciiRunEnd(bytes, at)) {
        const std::size_t length = Utf8SequenceLength(bytes, at, code_point);
        if (length == 0) return at;
        at += length;
    }
    return bytes.size();
}

RecognisedText RecogniseEncoding(std::string_view bytes) {
    std::string_view utf8 = bytes;
    if (utf8.starts_with(kUtf8ByteOrderMark)) utf8.remove_prefix(kUtf8ByteOrderMark.size());
    if (IsValidUtf8(utf8)) return {TextEncoding::kUtf8, utf8};
    return {TextEncoding::kCp932, bytes};
}

TextDecoder::TextDecoder(LoneLineEnds line_ends)
    : expand_lone_ends_(line_ends == LoneLineEnds::kAsCrLf) {}

TextDecoder::TextDecoder(TextEncoding encoding, LoneLineEnds line_ends)
    : fixed_encoding_(encoding),
      expand_lone_ends_(line_ends == LoneLineEnds::kAsCrLf),
      encoding_(encoding) {}

void TextDecoder::Decode(std::string_view bytes, std::u16string& text) {
    if (encoding_)
        DecodeIn(*encoding_, bytes, false, text);
    else
        Recognise(bytes, false, text);
}

void TextDecoder::EndInput(std::u16string& text) {
    if (encoding_)
        DecodeIn(*encoding_, {}, true, text);
    else
        Recognise({}, true, text);
    BeginInput();
}

void TextDecoder::Finish(std::u16string& text) {
    EndInput(text);
    if (cr_waits_) text += u"\r\n";  // a lone CR
    cr_waits_ = false;
}

void TextDecoder::BeginInput() {
    encoding_ = fixed_encoding_;
    ascii_before_window_ = 0;
    window_.clear();
    window_checked_ = 0;
}

// First the CR that waits and the character that the last bytes cut, which the new bytes settle;
// then the rest of them.
void TextDecoder::DecodeIn(TextEncoding encoding, std::string_view bytes, bool input_ends,
                           std::u16string& text) {
    for (;;) {
        if (cr_waits_ && !bytes.empty()) {
            // Its line end is CR LF either way: with its own LF, or made so as a lone CR.
            cr_waits_ = false;
            text += u"\r\n";
            if (bytes.front() == '\n') bytes.remove_prefix(1);
            continue;
        }
        if (cut_.empty()) break;
        if (bytes.empty() && !input_ends) return;
        // The cut character with as many of the new bytes as a character can take: fewer than
        // that many bytes are all of them, and then what is still cut waits again.
        const std::size_t taken = std::min(bytes.size(), kLongestCharacter);
        const std::string joined = cut_ + std::string(bytes.substr(0, taken));
        const std::size_t waited = cut_.size();
        const std::size_t consumed =
            DecodeRun(encoding, joined, input_ends && taken == bytes.size(), text);
        if (consumed < waited) {
            cut_ = joined.substr(consumed);
            return;
        }
        cut_.clear();
        bytes.remove_prefix(consumed - waited);
    }
    if (bytes.empty()) return;
    const std::size_t consumed = DecodeRun(encoding, bytes, input_ends, text);
    cut_.assign(bytes.substr(consumed));
}

std::size_t TextDecoder::DecodeRun(TextEncoding encoding, std::string_view bytes, bool input_ends,
                                   std::u16string& text) {
    // Into a buffer whose capacity is reused from run to run, as a string would zero-fill what
    // it grows by first; two code units for each byte cover a text of nothing but lone line ends.
    if (decoded_.size() < 2 * bytes.size()) decoded_.resize(2 * bytes.size());
    AsciiWriter ascii(bytes, expand_lone_ends_);
    const DecodedRun run = DecodeUnits(encoding, bytes, decoded_.data(), ascii, input_ends);
    text.append(decoded_.data(), run.written);
    cr_waits_ = ascii.CrWaits();
    return run.consumed;
}

// Up to the first byte outside ASCII the two encodings read the same characters, so those go on
// at once; from there the bytes wait in the window until it decides.
void TextDecoder::Recognise(std::string_view bytes, bool input_ends, std::u16string& text) {
    if (window_.empty()) {
        const std::size_t ascii =
            std::min(AsciiRunEnd(bytes, 0), kRecognitionWindow - ascii_before_window_);
        DecodeIn(TextEncoding::kUtf8, bytes.substr(0, ascii), false, text);
        ascii_before_window_ += ascii;
        bytes.remove_prefix(ascii);
    }
    window_.append(bytes);
    encoding_ = WindowEncoding(input_ends);
    if (!encoding_) return;
    const std::string window = std::move(window_);
    window_.clear();
    std::string_view decoded = window;
    if (*encoding_ == TextEncoding::kUtf8 && ascii_before_window_ == 0 &&
        decoded.starts_with(kUtf8ByteOrderMark))
        decoded.remove_prefix(kUtf8ByteOrderMark.size());
    DecodeIn(*encoding_, decoded, input_ends, text);
}

// CP932 once a sequence that begins inside the recognition window is not UTF-8; UTF-8 once every
// sequence that begins there is, or the input has ended without one that is not.
// The check goes on from where the last one stopped, always at the start of a sequence.
std::optional<TextEncoding> TextDecoder::WindowEncoding(bool input_ends) {
    window_checked_ += Utf8PrefixLength(std::string_view(window_).substr(window_checked_));
    if (ascii_before_window_ + window_checked_ >= kRecognitionWindow) return TextEncoding::kUtf8;
    if (window_checked_ == window_.size())
        return input_ends ? std::optional(TextEncoding::kUtf8) : std::nullopt;
    if (input_ends || !MayBeCutUtf8(window_, window_checked_)) return TextEncoding::kCp932;
    return std::nullopt;
}

std::u16string Decode(std::string_view bytes, TextEncoding encoding, LoneLineEnds line_ends) {
    // Into one buffer of the final size: the text may be a whole dictionary.
    const bool expand_lone_ends = line_ends == LoneLineEnds::kAsCrLf;
    std::u16string text(bytes.size() + (expand_lone_ends ? CountLoneLineEnds(bytes) : 0), u'\0');
    AsciiWriter ascii(bytes, expand_lone_ends);
    text.resize(DecodeUnits(encoding, bytes, text.data(), ascii, true).written);
    if (ascii.CrWaits()) text += u"\r\n";  // a CR that ends the text is lone
    return text;
}

namespace {

// The UTF-8 bytes of one code point, at `write`; returns the byte after them.
unsigned char* PutUtf8(char32_t c, unsigned char* write) {
    const auto byte = [](char32_t value) { return static_cast<unsigned char>(value); };
    if (c < 0x80) {
        *write++ = byte(c);
    } else if (c < 0x800) {
        *write++ = byte(0xC0 | (c >> 6));
        *write++ = byte(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *write++ = byte(0xE0 | (c >> 12));
        *write++ = byte(0x80 | ((c >> 6) & 0x3F));
        *write++ = byte(0x80 | (c & 0x3F));
    } else {
        *write++ = byte(0xF0 | (c >> 18));
        *write++ = byte(0x80 | ((c >> 12) & 0x3F));
        *write++ = byte(0x80 | ((c >> 6) & 0x3F));
        *write++ = byte(0x80 | (c & 0x3F));
    }
    return write;
}

constexpr bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// The UTF-8 bytes of every code unit that is a character by itself, so that a unit of Japanese
// text costs a lookup and one four-byte store (the fourth byte is overwritten by the next
// character). Surrogates and CR have no entry: their bytes depend on the unit after them.
class Utf8Table {
  public:
    static constexpr std::size_t kBytesStored = 4;

    Utf8Table() {
        for (char32_t c = 0; c < kUnits; ++c) {
            if (IsSurrogate(c) || c == u'\r') continue;
            unsigned char* const bytes = bytes_[c].data();
            length_[c] = static_cast<std::uint8_t>(PutUtf8(c, bytes) - bytes);
        }
    }

    // The unit's bytes, 0 of them for a unit without an entry.
    std::size_t Length(char16_t unit) const { return length_[unit]; }
    const unsigned char* Bytes(char16_t unit) const { return bytes_[unit].data(); }

  private:
    static constexpr std::size_t kUnits = 0x10000;
    std::array<std::array<unsigned char, kBytesStored>, kUnits> bytes_{};
    std::array<std::uint8_t, kUnits> length_{};
};

const Utf8Table& SharedUtf8Table() {
    static const auto* const table = new Utf8Table();  // built on first use, never freed
    return *table;
}

}  // namespace

std::size_t EncodeUtf8Into(std::u16string_view text, std::string& buffer, LineEnds line_ends) {
    // At most three bytes per code unit (a surrogate pair gives four bytes for two units), and
    // room for the last unit's four-byte store.
    const std::size_t room = text.size() * 3 + Utf8Table::kBytesStored;
    if (buffer.size() < room) buffer.resize(room);
    const Utf8Table& table = SharedUtf8Table();
    auto* const first = reinterpret_cast<unsigned char*>(buffer.data());
    unsigned char* write = first;
    const bool drop_cr_before_lf = line_ends == LineEnds::kCrLfAsLf;
    const char16_t* read = text.data();
    const char16_t* const end = read + text.size();
    while (read != end) {
        const char16_t unit = *read++;
        if (const std::size_t length = table.Length(unit); length != 0) {
            std::memcpy(write, table.Bytes(unit), Utf8Table::kBytesStored);
            write += length;
        } else if (unit == u'\r') {
            if (!(drop_cr_before_lf && read != end && *read == u'\n')) *write++ = '\r';
        } else if (IsHighSurrogate(unit) && read != end && IsLowSurrogate(*read)) {
            write =
                PutUtf8(0x10000 + ((char32_t{unit} - 0xD800) << 10) + (*read++ - 0xDC00u), write);
        } else {
            write = PutUtf8(kReplacementCharacter, write);  // an unpaired surrogate
        }
    }
    return static_cast<std::size_t>(write - first);
}

std::string EncodeUtf8(std::u16string_view text, LineEnds line_ends) {
    std::string out;
    out.resize(EncodeUtf8Into(text, out, line_ends));
    return out;
}

}  // namespace kivo::core
