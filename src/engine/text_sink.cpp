/*
 * Holds a text as a list of pieces with their total length, and joins them only when the whole is
 * read.
 */
#include "engine/text_sink.h"

#include <algorithm>

namespace kivo::core {

std::u16string StringSink::Text() const {
    std::u16string text;
    text.reserve(size_);
    for (const std::u16string& piece : pieces_) text.append(piece);
    return text;
}

void StringSink::SetText(std::u16string_view text) {
    // Keep the first piece's buffer for the next text.
    pieces_.resize(std::min<std::size_t>(pieces_.size(), 1));
    if (pieces_.empty()) pieces_.emplace_back();
    pieces_.front().assign(text);
    size_ = text.size();
}

void StringSink::Append(std::u16string_view tail) {
    // With room for 10 more characters, a tail of 11 goes whole into a new piece.
    if (pieces_.empty() || pieces_.back().capacity() - pieces_.back().size() < tail.size()) {
        pieces_.emplace_back();
        // Room for at least the whole tail, so the append below never reallocates.
        pieces_.back().reserve(std::max(kPieceCapacity, tail.size()));
    }
    pieces_.back().append(tail);
    size_ += tail.size();
}

}  // namespace kivo::core
