#include "engine/headword_index.h"

#include <algorithm>
#include <array>
#include <climits>
#include <functional>
#include <string>
#include <utility>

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

std::u16string_view HeadwordOf(const Parts::Table& table, std::int32_t row) {
    return table.Find(1, row).value_or(std::u16string_view());
}

}  // namespace

// A headword with its row and sort prefix: sorting moves these, not strings, and reads the
// headwords' characters only where two prefixes are the same. The trie is then built from them
// in key order, which for most dictionaries is not the order of the rows in the table.
struct KeyedRow {
    // 20 bytes: the prefix in two halves, so that the record needs no 8-byte alignment, and the
    // headword as an offset into the table's text.
    std::uint32_t prefix_high;
    std::uint32_t prefix_low;
    std::uint32_t offset;
    std::uint32_t length;
    std::int32_t row;
    std::uint64_t Prefix() const { return std::uint64_t{prefix_high} << 32 | prefix_low; }
};

namespace {

// Turns a table's headwords into keyed rows and back.
class KeyedRows {
  public:
    explicit KeyedRows(const Parts::Table& table) : text_(table.CellText()) {}
    KeyedRow Make(std::u16string_view headword, std::int32_t row) const {
        const std::uint64_t prefix = SortPrefix(headword);
        return KeyedRow{static_cast<std::uint32_t>(prefix >> 32),
                        static_cast<std::uint32_t>(prefix),
                        static_cast<std::uint32_t>(headword.data() - text_),
                        static_cast<std::uint32_t>(headword.size()), row};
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

// Sorts by prefix in place, a byte at a time from the most significant (a radix sort that
// needs no second buffer); short ranges by insertion. Equal prefixes end up in any order.
void SortByPrefix(KeyedRow* first, KeyedRow* last, int shift) {
    constexpr std::ptrdiff_t kInsertionSortBelow = 32;
    const auto digit = [&shift](const KeyedRow& keyed) {
        return static_cast<std::size_t>((keyed.Prefix() >> shift) & 0xFF);
    };
    std::array<std::size_t, 256> count;
    for (;;) {
        if (last - first < kInsertionSortBelow) {
            for (KeyedRow* next = first + 1; next < last; ++next)
                for (KeyedRow* at = next; at > first && at->Prefix() < (at - 1)->Prefix(); --at)
                    std::swap(*at, *(at - 1));
            return;
        }
        count.fill(0);
        for (const KeyedRow* keyed = first; keyed < last; ++keyed) ++count[digit(*keyed)];
        // Bytes that the whole range shares (common leading letters, the zeros of short keys)
        // need no pass.
        if (count[digit(*first)] != static_cast<std::size_t>(last - first)) break;
        if (shift == 0) return;
        shift -= 8;
    }
    std::array<std::size_t, 256> head, end;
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
    if (shift == 0) return;
    for (std::size_t bucket = 0, start = 0; bucket < 256; start = end[bucket++])
        if (end[bucket] - start > 1) SortByPrefix(first + start, first + end[bucket], shift - 8);
}

// Rows ordered by their headwords' trie keys, equal keys in row order. Runs of one prefix are
// put in row order when the prefix holds the keys whole (it ends in a zero byte), else sorted by
// their whole keys.
void SortByKey(std::vector<KeyedRow>& rows, const KeyedRows& keyed) {
    SortByPrefix(rows.data(), rows.data() + rows.size(), 56);
    const auto prefix_changes = [](const KeyedRow& a, const KeyedRow& b) {
        return a.Prefix() != b.Prefix();
    };
    const auto by_row = [](const KeyedRow& a, const KeyedRow& b) { return a.row < b.row; };
    const auto by_whole_key = [&keyed](const KeyedRow& a, const KeyedRow& b) {
        return WholeKeyLess(keyed.Headword(a), a.row, keyed.Headword(b), b.row);
    };
    for (auto run = rows.begin(); run != rows.end();) {
        const auto last = std::adjacent_find(run, rows.end(), prefix_changes);
        const auto end = last == rows.end() ? last : last + 1;
        if (end - run > 1) {
            if ((run->Prefix() & 0xFF) == 0)
                std::sort(run, end, by_row);
            else
                std::sort(run, end, by_whole_key);
        }
        run = end;
    }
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

}  // namespace

HeadwordIndex::HeadwordIndex(const Parts::Table& table) : table_(&table) {
    if (!table.HasDimensions()) return;
    last_row_ = table.RowUpper();
    node_of_row_.assign(static_cast<std::size_t>(std::max(last_row_, 0)) + 1, -1);
    const KeyedRows keyed(table);
    std::vector<KeyedRow> rows;
    rows.reserve(node_of_row_.size());
    std::size_t key_characters = 0;
    for (std::int32_t row = 2; row <= last_row_; ++row) {
        const std::u16string_view headword = HeadwordOf(table, row);
        if (headword.empty()) continue;
        rows.push_back(keyed.Make(headword, row));
        key_characters += headword.size();
    }
    SortByKey(rows, keyed);
    // At most one node per key character: room for that many takes address space, and memory
    // only for the nodes made.
    std::vector<std::int32_t> upper_nodes;
    BuildTrie(rows, key_characters + 1, upper_nodes);
    BuildDenseTables(upper_nodes);
    BuildRunTree();
}

void HeadwordIndex::BuildTrie(const std::vector<KeyedRow>& sorted_rows, std::size_t most_nodes,
                              std::vector<std::int32_t>& upper_nodes) {
    // Sorted keys give the trie in preorder: each key shares a path with the one before it up to
    // their common prefix, and its remaining characters become new nodes. A key sorts before the
    // keys that extend it, so a node's own first row is known before its children are made.
    key_.resize(most_nodes);
    first_row_on_path_.resize(most_nodes);
    subtree_end_.resize(most_nodes);
    node_flags_.resize(most_nodes);
    const KeyedRows keyed_rows(*table_);
    std::int32_t nodes = 0;
    const auto at = [](std::int32_t node) { return static_cast<std::size_t>(node); };
    const auto add_node = [&](char16_t key, std::int32_t first_row, std::size_t depth) {
        key_[at(nodes)] = key;
        first_row_on_path_[at(nodes)] = first_row;
        node_flags_[at(nodes)] = 0;
        if (depth < kDenseLevels) upper_nodes.push_back(nodes);
        return nodes++;
    };
    add_node(0, 0, 0);
    std::vector<std::int32_t> path{0};  // path[d] is the node at depth d of the previous key
    std::u16string_view previous;
    // Key order is seldom row order, so the headwords and the rows' entries are scattered:
    // asking for them a few rows ahead hides most of the waiting.
    constexpr std::size_t kPrefetchAhead = 8;
    for (std::size_t i = 0; i < sorted_rows.size(); ++i) {
        const KeyedRow& keyed = sorted_rows[i];
        if (i + kPrefetchAhead < sorted_rows.size()) {
            const KeyedRow& ahead = sorted_rows[i + kPrefetchAhead];
            __builtin_prefetch(keyed_rows.Headword(ahead).data());
            __builtin_prefetch(&node_of_row_[at(ahead.row)], 1);
        }
        const std::u16string_view headword = keyed_rows.Headword(keyed);
        const std::size_t shared = CommonKeyLength(previous, headword);
        for (std::size_t depth = path.size() - 1; depth > shared; --depth) {
            subtree_end_[at(path[depth])] = nodes - 1;
            path.pop_back();
        }
        for (std::size_t depth = shared; depth < headword.size(); ++depth) {
            const auto key = static_cast<char16_t>(KeyAt(headword, depth) - 1);
            if (!IsWordCharacter(key)) node_flags_[at(path.back())] |= kContinuesPastWord;
            path.push_back(add_node(key, first_row_on_path_[at(path.back())], depth + 1));
        }
        std::int32_t& first = first_row_on_path_[at(path.back())];
        if (first == 0 || keyed.row < first) first = keyed.row;
        node_of_row_[at(keyed.row)] = path.back();
        previous = headword;
    }
    for (const std::int32_t open : path) subtree_end_[at(open)] = nodes - 1;
    key_.resize(at(nodes));
    first_row_on_path_.resize(at(nodes));
    subtree_end_.resize(at(nodes));
    node_flags_.resize(at(nodes));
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
    bool decided_by_word;
    return FindRow(text, word_length, decided_by_word);
}

std::int32_t HeadwordIndex::FindRow(std::u16string_view text, std::size_t word_length,
                                    bool& decided_by_word) const {
    decided_by_word = true;
    if (key_.empty() || text.empty()) return 0;
    // The first character compares exactly, the rest ignoring ASCII case.
    std::int32_t node = ChildOf(0, text[0]);
    if (node < 0) return 0;
    std::size_t depth = 1;
    for (; depth < text.size(); ++depth) {
        const std::int32_t child = ChildOf(node, FoldAsciiCase(text[depth]));
        if (child < 0) break;
        node = child;
    }
    // A walk that left the trie inside the word saw nothing after it; one that reached the word's
    // end saw the next character only if some headword goes on with a separator there.
    decided_by_word = depth < word_length || (depth == word_length && !ContinuesPastWord(node));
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
