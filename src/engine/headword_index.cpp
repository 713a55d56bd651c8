#include "engine/headword_index.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include "engine/page_mapping.h"
#include "engine/parallel_tasks.h"

namespace neu {

namespace {

// The trie key of a headword at `depth`: its first character as it stands, the rest case-folded;
// 0 past its end, so that a key sorts before the keys it begins.
std::uint32_t KeyAt(std::u16string_view headword, std::size_t depth) {
    if (depth >= headword.size()) return 0;
    const char16_t c = headword[depth];
    return 1u + (depth == 0 ? c : FoldAsciiCase(c));
}

// The first bytes of a key written as UTF-8 writes code points (key values 1 to 0x10000, so
// never a zero byte), zeros after its end. Byte order is key order, and an ASCII key of up to
// eight characters fits whole: most keys are told apart, and equal keys recognised, by this
// number alone.
std::uint64_t SortPrefix(std::u16string_view headword) {
    // Keys below 0x80 are a byte each: most headwords' first eight characters.
    const std::size_t ascii_length = std::min<std::size_t>(headword.size(), 8);
    std::uint64_t ascii = 0;
    std::size_t ascii_keys = 0;
    for (std::uint32_t key; ascii_keys < ascii_length && (key = KeyAt(headword, ascii_keys)) < 0x80;
         ++ascii_keys)
        ascii = ascii << 8 | key;
    if (ascii_keys == ascii_length) return ascii == 0 ? 0 : ascii << (8 * (8 - ascii_keys));
    std::array<std::uint8_t, 8 + 3> bytes{};  // room for a last key that overruns the eight
    std::size_t length = 0;
    for (std::size_t depth = 0; depth < headword.size() && length < 8; ++depth) {
        const std::uint32_t key = KeyAt(headword, depth);
        const auto put = [&](std::uint32_t byte) {
            bytes[length++] = static_cast<std::uint8_t>(byte);
        };
        if (key < 0x80) {
            put(key);
        } else if (key < 0x800) {
            put(0xC0 | key >> 6);
            put(0x80 | (key & 0x3F));
        } else if (key < 0x10000) {
            put(0xE0 | key >> 12);
            put(0x80 | ((key >> 6) & 0x3F));
            put(0x80 | (key & 0x3F));
        } else {
            put(0xF0 | key >> 18);
            put(0x80 | ((key >> 12) & 0x3F));
            put(0x80 | ((key >> 6) & 0x3F));
            put(0x80 | (key & 0x3F));
        }
    }
    std::uint64_t prefix = 0;
    for (std::size_t i = 0; i < 8; ++i) prefix = prefix << 8 | bytes[i];
    return prefix;
}

}  // namespace

// A headword with its row and sort prefix: sorting moves these, not strings, and reads the
// headwords' characters only where two prefixes are the same. The trie is then built from them
// in key order, which for most dictionaries is not the order of the rows in the table.
struct KeyedRow {
    // 20 bytes: the prefix as the bytes of a 64-bit number, so that the record needs no 8-byte
    // alignment and the number is still one load, and the headword as an offset into the
    // table's text.
    std::array<std::uint32_t, 2> prefix;
    std::uint32_t offset;
    std::uint32_t length;
    std::int32_t row;
    std::uint64_t Prefix() const {
        std::uint64_t number;
        std::memcpy(&number, prefix.data(), sizeof number);
        return number;
    }
};

namespace {

// Turns a table's headwords into keyed rows and back.
class KeyedRows {
  public:
    explicit KeyedRows(const Parts::Table& table) : text_(table.CellText()) {}
    KeyedRow Make(std::u16string_view headword, std::int32_t row) const {
        const std::uint64_t prefix = SortPrefix(headword);
        KeyedRow keyed{{},
                       static_cast<std::uint32_t>(headword.data() - text_),
                       static_cast<std::uint32_t>(headword.size()),
                       row};
        std::memcpy(keyed.prefix.data(), &prefix, sizeof prefix);
        return keyed;
    }
    std::u16string_view Headword(const KeyedRow& keyed) const {
        return {text_ + keyed.offset, keyed.length};
    }

  private:
    const char16_t* text_;
};

bool WholeKeyLess(std::u16string_view a, std::int32_t row_a, std::u16string_view b,
                  std::int32_t row_b) {
    for (std::size_t depth = 0;; ++depth) {
        const std::uint32_t x = KeyAt(a, depth), y = KeyAt(b, depth);
        if (x != y) return x < y;
        if (x == 0) return row_a < row_b;
    }
}

constexpr std::ptrdiff_t kInsertionSortBelow = 32;

void InsertionSortByPrefix(KeyedRow* first, KeyedRow* last) {
    for (KeyedRow* next = first + 1; next < last; ++next)
        for (KeyedRow* at = next; at > first && at->Prefix() < (at - 1)->Prefix(); --at)
            std::swap(*at, *(at - 1));
}

// A range put in buckets by one byte of the prefix.
struct PrefixBuckets {
    int shift;                         // of that byte; the prefixes agree in every byte above it
    std::array<std::size_t, 256> end;  // of each bucket, counted from the range's start
};

// Puts the range in buckets by the most significant byte, at or below `shift`, in which its
// prefixes differ, in place (a radix step that needs no second buffer). Bytes that the whole
// range shares (common leading letters, the zeros of short keys) need no pass. False, having
// moved nothing, when the prefixes agree in every byte.
bool SplitByPrefixByte(KeyedRow* first, KeyedRow* last, int shift, PrefixBuckets& buckets) {
    const auto digit = [&shift](const KeyedRow& keyed) {
        return static_cast<std::size_t>((keyed.Prefix() >> shift) & 0xFF);
    };
    std::array<std::size_t, 256> count;
    for (;;) {
        count.fill(0);
        for (const KeyedRow* keyed = first; keyed < last; ++keyed) ++count[digit(*keyed)];
        if (count[digit(*first)] != static_cast<std::size_t>(last - first)) break;
        if (shift == 0) return false;
        shift -= 8;
    }
    std::array<std::size_t, 256> head;
    std::array<std::size_t, 256>& end = buckets.end;
    for (std::size_t bucket = 0, start = 0; bucket < 256; ++bucket) {
        head[bucket] = start;
        start += count[bucket];
        end[bucket] = start;
    }
    for (std::size_t bucket = 0; bucket < 256; ++bucket) {
        while (head[bucket] < end[bucket]) {
            KeyedRow moving = first[head[bucket]];
            for (std::size_t home = digit(moving); home != bucket; home = digit(moving))
                std::swap(moving, first[head[home]++]);
            first[head[bucket]++] = moving;
        }
    }
    buckets.shift = shift;
    return true;
}

// Sorts by prefix, a byte at a time from the most significant; short ranges by insertion. Equal
// prefixes end up in any order.
void SortByPrefix(KeyedRow* first, KeyedRow* last, int shift) {
    if (last - first < kInsertionSortBelow) {
        InsertionSortByPrefix(first, last);
        return;
    }
    PrefixBuckets buckets;
    if (!SplitByPrefixByte(first, last, shift, buckets) || buckets.shift == 0) return;
    for (std::size_t bucket = 0, start = 0; bucket < 256; start = buckets.end[bucket++])
        if (buckets.end[bucket] - start > 1)
            SortByPrefix(first + start, first + buckets.end[bucket], buckets.shift - 8);
}

// Puts each run of one prefix in order: by row when the prefix holds the keys whole (it ends in
// a zero byte), else by the whole keys.
void OrderRunsOfOnePrefix(KeyedRow* first, KeyedRow* last, const KeyedRows& keyed) {
    const auto prefix_changes = [](const KeyedRow& a, const KeyedRow& b) {
        return a.Prefix() != b.Prefix();
    };
    const auto by_row = [](const KeyedRow& a, const KeyedRow& b) { return a.row < b.row; };
    const auto by_whole_key = [&keyed](const KeyedRow& a, const KeyedRow& b) {
        return WholeKeyLess(keyed.Headword(a), a.row, keyed.Headword(b), b.row);
    };
    for (KeyedRow* run = first; run != last;) {
        KeyedRow* const run_last = std::adjacent_find(run, last, prefix_changes);
        KeyedRow* const end = run_last == last ? last : run_last + 1;
        if (end - run > 1) {
            if ((run->Prefix() & 0xFF) == 0)
                std::sort(run, end, by_row);
            else
                std::sort(run, end, by_whole_key);
        }
        run = end;
    }
}

// A stretch of the rows that SortByKey sorts on its own: every prefix in it lies outside the
// stretches before and after it, so that no run of one prefix crosses two.
struct SortPart {
    std::size_t start, end;
    int shift;        // of the highest byte in which its prefixes may still differ
    bool equal_keys;  // its prefixes are all the same, or it is sorted by prefix already
};

// Rows ordered by their headwords' trie keys, equal keys in row order, handed to `sorted` on the
// calling thread stretch after stretch, in order. A large dictionary is put in buckets by the
// first bytes that tell its prefixes apart until no part holds more than an eighth of the rows,
// and the parts are sorted on several threads, each handed over as soon as it and those before it
// are sorted. Runs `alongside` too: after the sort, or beside it on a thread of its own.
void SortByKey(std::span<KeyedRow> rows, const KeyedRows& keyed,
               const std::function<void()>& alongside,
               const std::function<void(std::span<const KeyedRow>)>& sorted) {
    constexpr std::size_t kSplitFrom = 32768;
    constexpr std::size_t kPartsOfLargest = 8;
    constexpr int kFirstByte = 56;
    KeyedRow* const first = rows.data();
    const auto sort_part = [&](const SortPart& part) {
        if (!part.equal_keys) SortByPrefix(first + part.start, first + part.end, part.shift);
        OrderRunsOfOnePrefix(first + part.start, first + part.end, keyed);
    };
    std::vector<SortPart> parts{{0, rows.size(), kFirstByte, false}};
    if (rows.size() < kSplitFrom) {
        sort_part(parts.front());
        alongside();
        sorted(rows);
        return;
    }
    for (std::size_t i = 0; i < parts.size();) {
        const SortPart part = parts[i];
        PrefixBuckets buckets;
        if (part.equal_keys || part.end - part.start <= rows.size() / kPartsOfLargest) {
            ++i;
        } else if (!SplitByPrefixByte(first + part.start, first + part.end, part.shift, buckets)) {
            parts[i++].equal_keys = true;
        } else {
            parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(i));
            for (std::size_t bucket = 0, start = 0; bucket < 256; start = buckets.end[bucket++])
                if (buckets.end[bucket] - start > 1)
                    parts.push_back({part.start + start, part.start + buckets.end[bucket],
                                     buckets.shift - 8, buckets.shift == 0});
        }
    }
    std::sort(parts.begin(), parts.end(),
              [](const SortPart& a, const SortPart& b) { return a.start < b.start; });
    // Not among the parts' tasks, which are handed over in order: it would hold back the first.
    RunAlongside(alongside, [&] {
        std::size_t handed = 0;
        RunTasksHandingOverInOrder(
            parts.size(), ThreadsForSplitJob(), [&](std::size_t part) { sort_part(parts[part]); },
            [&](std::size_t part) {
                // With the rows before the part, each alone in its bucket and in place since the
                // splits.
                sorted(rows.subspan(handed, parts[part].end - handed));
                handed = parts[part].end;
            });
        sorted(rows.subspan(handed));
    });
}

// How many leading characters two headwords share as trie keys.
std::size_t CommonKeyLength(std::u16string_view a, std::u16string_view b) {
    const std::size_t shorter = std::min(a.size(), b.size());
    if (shorter == 0 || a[0] != b[0]) return 0;
    std::size_t depth = 1;
    while (depth < shorter &&
           (a[depth] == b[depth] || FoldAsciiCase(a[depth]) == FoldAsciiCase(b[depth])))
        ++depth;
    return depth;
}

// The keyed rows of the rows that have a headword, in row order, with the number of their
// characters; a large table's are made on several threads, a slice of rows each.
struct KeyedHeadwords {
    std::vector<KeyedRow, UnwrittenAllocator<KeyedRow>> rows;
    std::size_t characters = 0;
    std::size_t longest = 0;
    // How many rows have a sort prefix other than the keyed row's before them: at least one node
    // each, and a bound on the nodes that does not count a run of one repeated headword.
    std::size_t new_prefixes = 0;
};

// Marks each row as ending at no node yet, as it goes.
KeyedHeadwords CollectKeyedHeadwords(const Parts::Table& table, std::int32_t last_row,
                                     std::span<std::int32_t> node_of_row) {
    constexpr std::size_t kRowsPerSlice = 16384;
    constexpr std::int32_t kFirstRow = 2;
    struct Slice {
        std::size_t kept = 0, characters = 0, longest = 0, new_prefixes = 0;
    };
    KeyedHeadwords keyed;
    if (last_row < kFirstRow) return keyed;
    const auto rows = static_cast<std::size_t>(last_row - kFirstRow) + 1;
    std::vector<Slice> slices((rows + kRowsPerSlice - 1) / kRowsPerSlice);
    keyed.rows.resize(rows);  // each slice's rows first go where its own rows begin
    const KeyedRows keyed_rows(table);
    RunTasks(slices.size(), ThreadsForSplitJob(), [&](std::size_t index) {
        Slice& slice = slices[index];
        KeyedRow* const out = keyed.rows.data() + index * kRowsPerSlice;
        const std::size_t end = std::min(rows, (index + 1) * kRowsPerSlice);
        for (std::size_t i = index * kRowsPerSlice; i < end; ++i) {
            const std::int32_t row = kFirstRow + static_cast<std::int32_t>(i);
            node_of_row[static_cast<std::size_t>(row)] = -1;
            const std::u16string_view headword = table.Find(1, row).value_or(std::u16string_view());
            if (headword.empty()) continue;
            out[slice.kept] = keyed_rows.Make(headword, row);
            if (slice.kept == 0 || out[slice.kept].Prefix() != out[slice.kept - 1].Prefix())
                ++slice.new_prefixes;
            ++slice.kept;
            slice.characters += headword.size();
            slice.longest = std::max(slice.longest, headword.size());
        }
    });
    // Each slice's rows to the end of those before it (std::copy may not copy a range onto
    // itself, which a slice after only full ones would be).
    std::size_t kept = 0;
    for (std::size_t index = 0; index < slices.size(); ++index) {
        const KeyedRow* const from = keyed.rows.data() + index * kRowsPerSlice;
        if (kept != index * kRowsPerSlice)
            std::copy(from, from + slices[index].kept, keyed.rows.data() + kept);
        kept += slices[index].kept;
        keyed.characters += slices[index].characters;
        keyed.longest = std::max(keyed.longest, slices[index].longest);
        keyed.new_prefixes += slices[index].new_prefixes;
    }
    keyed.rows.resize(kept);
    return keyed;
}

}  // namespace

HeadwordIndex::HeadwordIndex(const Parts::Table& table) : table_(&table) {
    if (!table.HasDimensions()) return;
    last_row_ = table.RowUpper();
    node_of_row_.resize(static_cast<std::size_t>(std::max(last_row_, 0)) + 1);
    std::fill_n(node_of_row_.begin(), std::min<std::size_t>(node_of_row_.size(), 2), -1);
    KeyedHeadwords keyed = CollectKeyedHeadwords(table, last_row_, node_of_row_);
    longest_headword_ = keyed.longest;
    // At most one node per key character: room for that many takes address space, and memory
    // only for the nodes made.
    const std::size_t most_nodes = keyed.characters + 1;
    ResizeNodeArrays(most_nodes);
    // Most headwords end in a tail of their own, so the trie will have about a node per distinct
    // headword. While the rows are sorted and the trie is begun, another thread maps the pages of
    // that many nodes ahead of the build, so that it does not wait on the kernel at each new page.
    std::vector<std::int32_t> upper_nodes;
    SortAndBuildTrie(keyed.rows, std::min(most_nodes, keyed.new_prefixes + 1), upper_nodes);
    BuildDenseTables(upper_nodes);
    BuildRunTree();
}

// Sorted keys give the trie in preorder: each key shares a path with the one before it up to
// their common prefix, and its remaining characters become new nodes: a tail, or one node for a
// last single character. A key sorts before the keys that extend it, so a node's own first row
// is known before its children are made. A tail is always the node made last, so when the next
// key shares some of its characters it is unfolded into ordinary nodes at the end, and the rest
// of its headword becomes a tail again, without moving any node.
class HeadwordIndex::TrieBuilder {
  public:
    // The node arrays must have room for every node the keys can make.
    TrieBuilder(HeadwordIndex& index, std::vector<std::int32_t>& upper_nodes)
        : index_(index), upper_nodes_(upper_nodes), text_(index.table_->CellText()) {
        path_.push_back(AddNode(0, 0));
    }

    void Add(std::u16string_view headword, std::int32_t row) {
        const std::size_t shared = CommonKeyLength(previous_, headword);
        previous_ = headword;
        if (tail_ >= 0 && shared == headword.size() && shared == tail_headword_.size()) {
            EndKeyAt(tail_, row);  // the same key again
            return;
        }
        if (tail_ >= 0 && shared >= Depth()) UnfoldTail(shared);
        Close(shared);
        if (Depth() < headword.size()) AddPath(headword);
        EndKeyAt(path_.back(), row);
    }

    void Finish() {
        Close(0);
        index_.subtree_end_[0] = nodes_ - 1;
        index_.ResizeNodeArrays(At(nodes_));
    }

  private:
    static std::size_t At(std::int32_t node) { return static_cast<std::size_t>(node); }
    std::size_t Depth() const { return path_.size() - 1; }
    std::int32_t& FirstRow(std::int32_t node) { return index_.first_row_on_path_[At(node)]; }

    std::int32_t AddNode(char16_t key, std::int32_t first_row) {
        const std::int32_t node = nodes_++;
        index_.key_[At(node)] = key;
        index_.first_row_on_path_[At(node)] = first_row;
        index_.node_flags_[At(node)] = 0;
        index_.tail_length_[At(node)] = 0;
        if (path_.size() < kDenseLevels) upper_nodes_.push_back(node);  // its depth
        return node;
    }
    // The node for the character at `depth`, below the end of the path.
    std::int32_t AddChild(std::u16string_view headword, std::size_t depth) {
        const auto key = static_cast<char16_t>(KeyAt(headword, depth) - 1);
        if (!IsWordCharacter(key)) index_.node_flags_[At(path_.back())] |= kContinuesPastWord;
        const std::int32_t node = AddNode(key, FirstRow(path_.back()));
        path_.push_back(node);
        return node;
    }

    // The headword's characters from the end of the path on: a tail, or one ordinary node for a
    // last character.
    void AddPath(std::u16string_view headword) {
        const std::size_t depth = Depth();
        const std::size_t rest = headword.size() - depth - 1;
        const std::int32_t node = AddChild(headword, depth);
        if (rest == 0) return;
        index_.tail_offset_[At(node)] =
            static_cast<std::uint32_t>(headword.data() + depth + 1 - text_);
        if (rest < kLongTail) {
            index_.tail_length_[At(node)] = static_cast<std::uint16_t>(rest);
        } else {
            index_.tail_length_[At(node)] = kLongTail;
            index_.long_tails_.emplace_back(node, rest);
        }
        tail_ = node;
        tail_rows_.clear();
        tail_headword_ = headword;
    }

    void EndKeyAt(std::int32_t node, std::int32_t row) {
        std::int32_t& first = FirstRow(node);
        if (first == 0 || row < first) first = row;
        index_.node_of_row_[At(row)] = node;
        if (node == tail_) tail_rows_.push_back(row);
    }

    // The tail at the end of the path becomes ordinary nodes as far as `shared` characters; the
    // rest of its headword, if any, becomes a new tail there, which the caller then closes.
    void UnfoldTail(std::size_t shared) {
        const std::int32_t tail = tail_;
        // Swapped rather than moved, so that both keep their room for the next unfolding.
        unfolding_rows_.swap(tail_rows_);
        tail_rows_.clear();
        tail_ = -1;
        // The tail was the node made last, so a long one was the last one kept.
        if (index_.tail_length_[At(tail)] == kLongTail) index_.long_tails_.pop_back();
        index_.tail_length_[At(tail)] = 0;
        FirstRow(tail) = FirstRow(path_[path_.size() - 2]);  // its key no longer ends there
        const std::u16string_view headword = tail_headword_;
        while (Depth() < shared) AddChild(headword, Depth());
        if (Depth() < headword.size()) AddPath(headword);
        for (const std::int32_t row : unfolding_rows_) EndKeyAt(path_.back(), row);
    }

    // Ends the subtrees of the path's nodes deeper than `depth`.
    void Close(std::size_t depth) {
        while (Depth() > depth) {
            if (path_.back() == tail_) tail_ = -1;
            index_.subtree_end_[At(path_.back())] = nodes_ - 1;
            path_.pop_back();
        }
    }

    HeadwordIndex& index_;
    std::vector<std::int32_t>& upper_nodes_;
    const char16_t* const text_;
    std::int32_t nodes_ = 0;
    std::vector<std::int32_t> path_;  // path_[d] is the node at depth d of the previous key
    std::u16string_view previous_;
    std::int32_t tail_ = -1;  // the node made last, when it is a tail
    std::u16string_view tail_headword_;
    std::vector<std::int32_t> tail_rows_;       // the rows whose key ends at the tail
    std::vector<std::int32_t> unfolding_rows_;  // those of a tail being unfolded
};

std::size_t HeadwordIndex::LongTailLength(std::int32_t node) const {
    return std::lower_bound(
               long_tails_.begin(), long_tails_.end(), node,
               [](const auto& tail, std::int32_t wanted) { return tail.first < wanted; })
        ->second;
}

void HeadwordIndex::MapNodeArrayPages(std::size_t nodes) {
    const auto map = [nodes](auto& array) { MapPages(array.data(), nodes * sizeof(array[0])); };
    map(key_);
    map(first_row_on_path_);
    map(subtree_end_);
    map(node_flags_);
    map(tail_offset_);
    map(tail_length_);
}

void HeadwordIndex::ResizeNodeArrays(std::size_t nodes) {
    key_.resize(nodes);
    first_row_on_path_.resize(nodes);
    subtree_end_.resize(nodes);
    node_flags_.resize(nodes);
    tail_offset_.resize(nodes);
    tail_length_.resize(nodes);
}

// The trie is built from the sorted rows as they come, while later ones are still sorted; the
// builder and what it holds are gone once it is done.
void HeadwordIndex::SortAndBuildTrie(std::span<KeyedRow> rows, std::size_t nodes_to_map,
                                     std::vector<std::int32_t>& upper_nodes) {
    TrieBuilder builder(*this, upper_nodes);
    SortByKey(
        rows, KeyedRows(*table_), [this, nodes_to_map] { MapNodeArrayPages(nodes_to_map); },
        [this, &builder](std::span<const KeyedRow> sorted) { AddToTrie(builder, sorted); });
    builder.Finish();
}

void HeadwordIndex::AddToTrie(TrieBuilder& builder, std::span<const KeyedRow> sorted_rows) {
    const KeyedRows keyed_rows(*table_);
    // Key order is seldom row order, so the headwords and the rows' entries are scattered:
    // asking for them a few rows ahead hides most of the waiting.
    constexpr std::size_t kPrefetchAhead = 8;
    for (std::size_t i = 0; i < sorted_rows.size(); ++i) {
        if (i + kPrefetchAhead < sorted_rows.size()) {
            const KeyedRow& ahead = sorted_rows[i + kPrefetchAhead];
            __builtin_prefetch(keyed_rows.Headword(ahead).data());
            __builtin_prefetch(&node_of_row_[static_cast<std::size_t>(ahead.row)], 1);
        }
        builder.Add(keyed_rows.Headword(sorted_rows[i]), sorted_rows[i].row);
    }
}

void HeadwordIndex::BuildDenseTables(const std::vector<std::int32_t>& upper_nodes) {
    const auto fanout = [&](std::int32_t node) {
        std::int32_t children = 0;
        for (std::int32_t child = node + 1; child <= subtree_end_[static_cast<std::size_t>(node)];
             child = NextSibling(child))
            ++children;
        return children;
    };
    std::vector<std::pair<std::int32_t, std::int32_t>> wide;  // (children, node)
    for (const std::int32_t node : upper_nodes)
        if (const std::int32_t children = fanout(node); children >= kDenseMinChildren)
            wide.emplace_back(children, node);
    if (wide.size() > kMaxDenseTables) {
        std::nth_element(wide.begin(), wide.begin() + kMaxDenseTables, wide.end(),
                         std::greater<>());
        wide.resize(kMaxDenseTables);
    }
    dense_children_.assign(wide.size() * kAsciiKeys, -1);
    std::uint16_t table = 0;
    for (const auto& [children, node] : wide) {
        node_flags_[static_cast<std::size_t>(node)] |= static_cast<std::uint16_t>(table + 1);
        for (std::int32_t child = node + 1; child <= subtree_end_[static_cast<std::size_t>(node)];
             child = NextSibling(child)) {
            const char16_t key = key_[static_cast<std::size_t>(child)];
            if (key < kAsciiKeys)
                dense_children_[static_cast<std::size_t>(table) * kAsciiKeys + key] = child;
        }
        ++table;
    }
}

inline std::int32_t HeadwordIndex::ChildOf(std::int32_t node, char16_t key) const {
    const std::int32_t table = DenseTableOf(node);
    if (table >= 0 && key < kAsciiKeys)
        return dense_children_[static_cast<std::size_t>(table) * kAsciiKeys + key];
    // Children come in key order; below the first levels a node has a handful of them.
    const std::int32_t last = subtree_end_[static_cast<std::size_t>(node)];
    for (std::int32_t child = node + 1; child <= last; child = NextSibling(child)) {
        const char16_t child_key = key_[static_cast<std::size_t>(child)];
        if (child_key == key) return child;
        if (child_key > key) break;
    }
    return -1;
}

// A row matches exactly when its headword's node lies on the path that the text walked, that is,
// when it is an ancestor of (or is) the deepest node reached.
bool HeadwordIndex::RowMatchesPath(std::int32_t row, std::int32_t deepest) const {
    const std::int32_t node = node_of_row_[static_cast<std::size_t>(row)];
    return node >= 0 && node <= deepest && deepest <= subtree_end_[static_cast<std::size_t>(node)];
}

std::int32_t HeadwordIndex::FindRow(std::u16string_view text) const {
    std::size_t word_length = 0;
    while (word_length < text.size() && IsWordCharacter(text[word_length])) ++word_length;
    Reach reach;
    return FindRow(text, word_length, reach);
}

std::int32_t HeadwordIndex::FindRow(std::u16string_view text, std::size_t word_length,
                                    Reach& reach) const {
    reach = Reach{true, 1};
    if (key_.empty() || text.empty()) return 0;
    // The first character compares exactly, the rest ignoring ASCII case.
    std::int32_t node = ChildOf(0, text[0]);
    if (node < 0) return 0;
    std::int32_t parent = 0;
    std::size_t depth = 1;
    for (;;) {
        if (tail_length_[static_cast<std::size_t>(node)] != 0) {
            // A tail matches whole or not at all; where it stops matching, the walk ends at its
            // parent, and it goes on past a word's end only with a separator.
            const std::u16string_view tail = TailOf(node);
            std::size_t matched = 0;
            while (matched < tail.size() && depth < text.size() &&
                   FoldAsciiCase(text[depth]) == FoldAsciiCase(tail[matched])) {
                ++matched;
                ++depth;
            }
            if (matched < tail.size()) {
                reach.compared = depth < text.size() ? depth + 1 : std::u16string_view::npos;
                reach.decided_by_word =
                    depth < word_length || (depth == word_length && IsWordCharacter(tail[matched]));
                node = parent;
                const std::int32_t first = first_row_on_path_[static_cast<std::size_t>(node)];
                return first == 0 ? 0 : LastRowOfRun(first, node);
            }
            reach.compared = depth;  // a whole tail ends its headword and the walk
            break;
        }
        if (depth == text.size()) {
            reach.compared = std::u16string_view::npos;
            break;
        }
        const std::int32_t child = ChildOf(node, FoldAsciiCase(text[depth]));
        if (child < 0) {
            reach.compared = depth + 1;
            break;
        }
        parent = node;
        node = child;
        ++depth;
    }
    // A walk that left the trie inside the word saw nothing after it; one that reached the word's
    // end saw the next character only if some headword goes on with a separator there.
    reach.decided_by_word =
        depth < word_length || (depth == word_length && !ContinuesPastWord(node));
    const std::int32_t first = first_row_on_path_[static_cast<std::size_t>(node)];
    return first == 0 ? 0 : LastRowOfRun(first, node);
}

// The last row of the run of matching rows that begins at `first`: a few steps row by row, which
// is all that ordinary dictionaries need, then the link tree.
std::int32_t HeadwordIndex::LastRowOfRun(std::int32_t first, std::int32_t deepest) const {
    std::int32_t found = first;
    for (std::int32_t step = 0; step < kLinearRunSteps; ++step) {
        if (found == last_row_ || !RowMatchesPath(found + 1, deepest)) return found;
        ++found;
    }
    if (run_tree_size_ == 0) {
        while (found < last_row_ && RowMatchesPath(found + 1, deepest)) ++found;
        return found;
    }
    return FirstBrokenLink(1, 0, run_tree_size_, found - 2, deepest) + 2;
}

// The link from row r to row r + 1 is leaf r - 2. Returns the first leaf at or after `from`
// whose link does not hold for `deepest` (leaves past the last link never hold).
std::int32_t HeadwordIndex::FirstBrokenLink(std::size_t tree_node, std::int32_t node_begin,
                                            std::int32_t node_end, std::int32_t from,
                                            std::int32_t deepest) const {
    if (node_end <= from) return run_tree_size_;
    if (node_begin >= from && run_tree_begin_max_[tree_node] <= deepest &&
        deepest <= run_tree_end_min_[tree_node])
        return run_tree_size_;
    if (node_end - node_begin == 1) return node_begin;
    const std::int32_t middle = node_begin + (node_end - node_begin) / 2;
    const std::int32_t left = FirstBrokenLink(2 * tree_node, node_begin, middle, from, deepest);
    if (left != run_tree_size_) return left;
    return FirstBrokenLink(2 * tree_node + 1, middle, node_end, from, deepest);
}

void HeadwordIndex::BuildRunTree() {
    // The deeper node of each link, -1 where rows r and r + 1 never match together.
    const auto link = [&](std::int32_t row) {
        const std::int32_t a = node_of_row_[static_cast<std::size_t>(row)];
        const std::int32_t b = node_of_row_[static_cast<std::size_t>(row) + 1];
        if (a < 0 || b < 0) return -1;
        const auto end_of = [&](std::int32_t n) {
            return subtree_end_[static_cast<std::size_t>(n)];
        };
        if (a <= b && b <= end_of(a)) return b;
        if (b <= a && a <= end_of(b)) return a;
        return -1;
    };
    std::int32_t longest = 0;
    for (std::int32_t row = 2, run = 0; row < last_row_; ++row) {
        run = link(row) >= 0 ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    if (longest <= kLinearRunSteps) return;

    const std::int32_t links = last_row_ - 2;
    run_tree_size_ = 1;
    while (run_tree_size_ < links + 1) run_tree_size_ *= 2;
    const auto size = static_cast<std::size_t>(run_tree_size_);
    // A broken link (or a leaf past the last link) holds for no node.
    run_tree_begin_max_.assign(2 * size, INT32_MAX);
    run_tree_end_min_.assign(2 * size, -1);
    for (std::int32_t row = 2; row < last_row_; ++row) {
        const std::int32_t deeper = link(row);
        if (deeper < 0) continue;
        const std::size_t leaf = size + static_cast<std::size_t>(row - 2);
        run_tree_begin_max_[leaf] = deeper;
        run_tree_end_min_[leaf] = subtree_end_[static_cast<std::size_t>(deeper)];
    }
    for (std::size_t n = size - 1; n >= 1; --n) {
        run_tree_begin_max_[n] =
            std::max(run_tree_begin_max_[2 * n], run_tree_begin_max_[2 * n + 1]);
        run_tree_end_min_[n] = std::min(run_tree_end_min_[2 * n], run_tree_end_min_[2 * n + 1]);
    }
}

}  // namespace neu
