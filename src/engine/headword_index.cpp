#include "engine/headword_index.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <tuple>
#include <utility>

namespace kivo::core {

namespace {

// How many key characters `a` and `b` share from `from` on, `from` included.
std::size_t SharedKeyLength(std::u16string_view a, std::u16string_view b, std::size_t from = 0) {
    const std::size_t shared = std::min(a.size(), b.size());
    std::size_t at = from;
    while (at < shared && KeyCharacter(a, at) == KeyCharacter(b, at)) ++at;
    return at;
}

// Whether a text that begins with `text` begins with `headword`, as a lookup compares them; both
// are known to share their first `from` key characters.
bool BeginsWithHeadword(std::u16string_view text, std::u16string_view headword,
                        std::size_t from = 0) {
    if (headword.empty() || headword.size() > text.size()) return false;
    return SharedKeyLength(text, headword, from) == headword.size();
}

// Key order: character by character, a key before the keys it begins. Negative, 0 or positive
// as `a` sorts before, with or after `b`; both share their first `from` characters.
int CompareKeys(std::u16string_view a, std::u16string_view b, std::size_t from) {
    const std::size_t shared = std::min(a.size(), b.size());
    for (std::size_t at = from; at < shared; ++at) {
        const char16_t x = KeyCharacter(a, at), y = KeyCharacter(b, at);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// The first entry of [first, last), entries that share their first `depth` characters and are
// longer, whose key character at `depth` is above `c`; or, with `kAtOrAbove`, at or above it.
enum class Bound { kAbove, kAtOrAbove };
template <typename Range>
Range FirstWithCharacterAt(Range first, Range last, std::size_t depth, char16_t c, Bound bound) {
    return std::partition_point(first, last, [=](const auto& entry) {
        const char16_t at = entry.KeyCharacterAt(depth);
        return bound == Bound::kAbove ? at <= c : at < c;
    });
}

}  // namespace

int HeadwordIndex::CompareEntryKeys(const Entry& a, const Entry& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix ? -1 : 1;
    return CompareKeys(a.Headword(), b.Headword(), kPrefixCharacters);
}

// Sorts entries that are in row order into key order, the rows of one key in row order. The
// prefixes go first, a byte at a time from the last, each pass a counting sort, which keeps the
// order of the pass before; a byte that all entries share, such as the high byte of every ASCII
// character, costs no pass. Then each run of entries that share their prefix is sorted by the
// rest of their keys, stably. A prefix that ends early holds zeros, which sort first, as a
// shorter key does. Sorting by the prefixes with std::sort instead, which mostly waits on
// comparisons it cannot predict, takes BM_IndexHeadwords100kRows from 2.7 to 10.5 ms.
void HeadwordIndex::SortByKey(std::vector<Entry>& entries) {
    constexpr std::size_t kByteValues = 256;
    std::vector<Entry> sorted(entries.size());
    std::array<std::uint32_t, kByteValues + 1> starts{};
    for (unsigned shift = 0; shift < 8 * sizeof(std::uint64_t); shift += 8) {
        const auto byte = [shift](const Entry& entry) {
            return static_cast<std::size_t>((entry.prefix >> shift) & 0xFF);
        };
        starts.fill(0);
        for (const Entry& entry : entries) ++starts[byte(entry) + 1];
        if (std::find(starts.begin(), starts.end(), entries.size()) != starts.end()) continue;
        std::partial_sum(starts.begin(), starts.end(), starts.begin());
        for (const Entry& entry : entries) sorted[starts[byte(entry)]++] = entry;
        entries.swap(sorted);
    }
    for (auto first = entries.begin(); first != entries.end();) {
        const auto last = std::find_if(first + 1, entries.end(), [first](const Entry& entry) {
            return entry.prefix != first->prefix;
        });
        if (last - first > 1)
            std::stable_sort(first, last, [](const Entry& a, const Entry& b) {
                return CompareKeys(a.Headword(), b.Headword(), kPrefixCharacters) < 0;
            });
        first = last;
    }
}

HeadwordIndex::HeadwordIndex(const Table& table) : table_(&table) {
    if (!table.HasDimensions() || table.RowUpper() < 2) return;
    last_row_ = table.RowUpper();
    by_key_.reserve(static_cast<std::size_t>(last_row_ - 1));
    for (std::int32_t row = 2; row <= last_row_; ++row) {
        const std::u16string_view headword = HeadwordOf(row);
        if (headword.empty()) continue;  // it matches no text
        std::uint64_t prefix = 0;
        for (std::size_t at = 0; at < kPrefixCharacters; ++at)
            prefix = prefix << 16 | (at < headword.size() ? KeyCharacter(headword, at) : 0u);
        by_key_.push_back(
            {prefix, headword.data(), static_cast<std::uint32_t>(headword.size()), row});
        longest_headword_ = std::max(longest_headword_, headword.size());
    }
    SortByKey(by_key_);
    // Of the rows of one key only the first can begin a run.
    by_key_.erase(
        std::unique(by_key_.begin(), by_key_.end(),
                    [](const Entry& a, const Entry& b) { return CompareEntryKeys(a, b) == 0; }),
        by_key_.end());
    SetNextRowsOffThePrefixes();
}

// From the last row back, with a stack of the rows that may still be some earlier row's answer:
// a row whose headword is a prefix of the current one's is no earlier row's answer either, so it
// leaves the stack for good, and each row is pushed and popped once.
void HeadwordIndex::SetNextRowsOffThePrefixes() {
    next_off_prefixes_.assign(static_cast<std::size_t>(last_row_) + 1, {last_row_ + 1, 0});
    std::vector<std::int32_t> later;
    for (std::int32_t row = last_row_; row >= 2; --row) {
        const std::u16string_view headword = HeadwordOf(row);
        while (!later.empty()) {
            const std::u16string_view next = HeadwordOf(later.back());
            const std::size_t shared = SharedKeyLength(headword, next);
            if (next.empty() || shared < next.size()) {
                next_off_prefixes_[static_cast<std::size_t>(row)] = {
                    later.back(), static_cast<std::uint32_t>(shared)};
                break;
            }
            later.pop_back();  // a prefix of this row's headword
        }
        later.push_back(row);
    }
}

// Whether a key of [from, to), which share their first `depth` characters (depth 1 or more, where
// letters are folded to lower case) and are longer, goes on with a separator there: the word
// characters are then 0-9 and a-z, and the separators sort before, between and after them.
bool HeadwordIndex::SomeKeyGoesOnWithSeparator(Range from, Range to, std::size_t depth) {
    if (from == to) return false;
    if (from->KeyCharacterAt(depth) < u'0' || (to - 1)->KeyCharacterAt(depth) > u'z') return true;
    const Range past_digits = FirstWithCharacterAt(from, to, depth, u'9', Bound::kAbove);
    return past_digits != to && past_digits->KeyCharacterAt(depth) < u'a';
}

// The part of [from, to), a range that is not empty, whose key character at `depth` is `c`. Where
// the whole range goes on with `c` at either end, as along a chain of headwords that each begin
// the next (a, aa, aaa, ...), no search is needed at that end: --check-dict looks up every
// headword of such a chain one character at a time.
std::pair<HeadwordIndex::Range, HeadwordIndex::Range> HeadwordIndex::NarrowTo(Range from, Range to,
                                                                              std::size_t depth,
                                                                              char16_t c) {
    if (from->KeyCharacterAt(depth) < c)
        from = FirstWithCharacterAt(from + 1, to, depth, c, Bound::kAtOrAbove);
    if (from != to && (to - 1)->KeyCharacterAt(depth) > c)
        to = FirstWithCharacterAt(from, to - 1, depth, c, Bound::kAbove);
    return {from, to};
}

std::int32_t HeadwordIndex::FindRow(std::u16string_view text) const {
    std::size_t word_length = 0;
    while (word_length < text.size() && IsWordCharacter(text[word_length])) ++word_length;
    return Find(text, word_length).row;
}

HeadwordIndex::Lookup HeadwordIndex::Find(std::u16string_view text, std::size_t word_length) const {
    Lookup lookup;
    std::int32_t first = 0;
    Range from = by_key_.begin(), to = by_key_.end();
    for (std::size_t depth = 0;;) {
        // [from, to): the keys that begin with the text's first `depth` characters and are longer.
        if (depth == word_length && depth > 0)
            lookup.decided_by_word = !SomeKeyGoesOnWithSeparator(from, to, depth);
        if (from == to) {
            lookup.read = depth;
            break;
        }
        if (depth == text.size()) {
            lookup.read = kReadToTheEnd;
            break;
        }
        const char16_t next = KeyCharacter(text, depth);
        std::tie(from, to) = NarrowTo(from, to, depth, next);
        ++depth;
        // A key of this length comes first: it is the text's first `depth` characters.
        if (from != to && from->length == depth) {
            if (first == 0 || from->row < first) first = from->row;
            ++from;
        }
    }
    if (first != 0) lookup.row = LastRowOfRun(first, text);
    return lookup;
}

// Rows r and r + 1 both match a text exactly when both headwords are prefixes of it. So from a
// matching row r every row before next_off_prefixes_[r] matches (its headword is a prefix of r's),
// and the run goes on past there only when that row matches too: its headword is then a prefix of
// the text that r's is a proper prefix of. Each step finds a longer headword, and compares only
// the characters it has beyond r's, so a run of any length costs no more than the text's length
// and one step per headword length that the text begins with.
std::int32_t HeadwordIndex::LastRowOfRun(std::int32_t first, std::u16string_view text) const {
    std::int32_t row = first;
    for (;;) {
        const NextOffPrefixes next = next_off_prefixes_[static_cast<std::size_t>(row)];
        if (next.row > last_row_) return last_row_;
        // The text begins with r's headword, so it shares with the next row's what r's does.
        if (!BeginsWithHeadword(text, HeadwordOf(next.row), next.shared)) return next.row - 1;
        row = next.row;
    }
}

}  // namespace kivo::core
