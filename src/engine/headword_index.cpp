#include "engine/headword_index.h"

#include <algorithm>
#include <climits>
#include <numeric>
#include <string>

namespace neu {

namespace {

// The trie key of a headword at `depth`: its first character as it stands, the rest case-folded;
// 0 past its end, so that a key sorts before the keys it begins.
std::uint32_t KeyAt(std::u16string_view headword, std::size_t depth) {
    if (depth >= headword.size()) return 0;
    const char16_t c = headword[depth];
    return 1u + (depth == 0 ? c : FoldAsciiCase(c));
}

}  // namespace

// A headword with its row, kept together so that sorting touches one array.
struct KeyedRow {
    const char16_t* chars;
    std::uint32_t length;
    std::int32_t row;
    std::u16string_view Headword() const { return {chars, length}; }
    std::uint32_t KeyAt(std::size_t depth) const { return neu::KeyAt(Headword(), depth); }
};

namespace {

bool KeyLess(const KeyedRow& a, const KeyedRow& b, std::size_t depth) {
    for (;; ++depth) {
        const std::uint32_t x = a.KeyAt(depth), y = b.KeyAt(depth);
        if (x != y) return x < y;
        if (x == 0) return a.row < b.row;
    }
}

// Orders the rows by their headwords' trie keys, equal keys in row order: a three-way radix
// quicksort, which reads each key character about once instead of comparing whole strings. An
// explicit stack keeps long shared prefixes from deepening the recursion.
void SortByKey(std::vector<KeyedRow>& rows) {
    struct Range {
        std::size_t begin, end, depth;
    };
    const auto at = [&](std::size_t i) { return rows.begin() + static_cast<std::ptrdiff_t>(i); };
    std::vector<Range> stack{{0, rows.size(), 0}};
    while (!stack.empty()) {
        const auto [begin, end, depth] = stack.back();
        stack.pop_back();
        if (end - begin < 16) {
            std::sort(at(begin), at(end), [depth = depth](const KeyedRow& a, const KeyedRow& b) {
                return KeyLess(a, b, depth);
            });
            continue;
        }
        const std::uint32_t pivot = rows[begin + (end - begin) / 2].KeyAt(depth);
        std::size_t less = begin, next = begin, greater = end;
        while (next < greater) {
            const std::uint32_t c = rows[next].KeyAt(depth);
            if (c < pivot)
                std::swap(rows[less++], rows[next++]);
            else if (c > pivot)
                std::swap(rows[next], rows[--greater]);
            else
                ++next;
        }
        stack.push_back({begin, less, depth});
        stack.push_back({greater, end, depth});
        if (pivot == 0)  // whole equal keys: row order
            std::sort(at(less), at(greater),
                      [](const KeyedRow& a, const KeyedRow& b) { return a.row < b.row; });
        else
            stack.push_back({less, greater, depth + 1});
    }
}

std::size_t CommonKeyLength(std::u16string_view a, std::u16string_view b) {
    std::size_t depth = 0;
    while (KeyAt(a, depth) != 0 && KeyAt(a, depth) == KeyAt(b, depth)) ++depth;
    return depth;
}

}  // namespace

HeadwordIndex::HeadwordIndex(const Parts::Table& table) {
    if (!table.HasDimensions()) return;
    last_row_ = table.RowUpper();
    const std::size_t row_count = static_cast<std::size_t>(std::max(last_row_, 0)) + 1;
    node_of_row_.assign(row_count, -1);
    headword_length_.assign(row_count, 0);

    std::vector<KeyedRow> rows;
    rows.reserve(row_count);
    for (std::int32_t row = 2; row <= last_row_; ++row) {
        const Parts::CellView headword = table.Find(1, row);
        if (headword && !headword->empty()) {
            const auto length = static_cast<std::uint32_t>(headword->size());
            headword_length_[static_cast<std::size_t>(row)] = length;
            rows.push_back({headword->data(), length, row});
        }
    }
    SortByKey(rows);
    BuildTrie(rows);
    BuildDenseTables();
    BuildRunTree();
}

void HeadwordIndex::BuildTrie(const std::vector<KeyedRow>& sorted_rows) {
    // Sorted keys give the trie in preorder: each key shares a path with the one before it up to
    // their common prefix, and its remaining characters become new nodes.
    std::vector<char16_t> node_key{0};
    std::vector<std::int32_t> node_parent{-1};
    nodes_.emplace_back();
    subtree_end_.push_back(0);
    std::vector<std::int32_t> path{0};  // path[d] is the node at depth d of the previous key
    std::u16string_view previous;
    for (const auto& [chars, length, row] : sorted_rows) {
        const std::u16string_view headword(chars, length);
        const std::size_t shared = CommonKeyLength(previous, headword);
        for (std::size_t depth = path.size() - 1; depth > shared; --depth) {
            subtree_end_[static_cast<std::size_t>(path[depth])] =
                static_cast<std::int32_t>(nodes_.size()) - 1;
            path.pop_back();
        }
        for (std::size_t depth = shared; depth < headword.size(); ++depth) {
            node_parent.push_back(path.back());
            node_key.push_back(static_cast<char16_t>(KeyAt(headword, depth) - 1));
            path.push_back(static_cast<std::int32_t>(nodes_.size()));
            nodes_.emplace_back();
            subtree_end_.push_back(0);
        }
        Node& end_node = nodes_[static_cast<std::size_t>(path.back())];
        if (end_node.first_row_on_path == 0) end_node.first_row_on_path = row;
        node_of_row_[static_cast<std::size_t>(row)] = path.back();
        previous = headword;
    }
    for (const std::int32_t open : path)
        subtree_end_[static_cast<std::size_t>(open)] = static_cast<std::int32_t>(nodes_.size()) - 1;

    // Children of a node were created in key order; lay them out contiguously per parent.
    std::vector<std::int32_t> child_count(nodes_.size() + 1, 0);
    for (std::size_t n = 1; n < nodes_.size(); ++n)
        ++child_count[static_cast<std::size_t>(node_parent[n])];
    std::int32_t offset = 0;
    for (std::size_t n = 0; n < nodes_.size(); ++n) {
        nodes_[n].children_begin = nodes_[n].children_end = offset;
        offset += child_count[n];
    }
    child_keys_.resize(static_cast<std::size_t>(offset));
    child_nodes_.resize(static_cast<std::size_t>(offset));
    for (std::size_t n = 1; n < nodes_.size(); ++n) {
        Node& parent = nodes_[static_cast<std::size_t>(node_parent[n])];
        child_keys_[static_cast<std::size_t>(parent.children_end)] = node_key[n];
        child_nodes_[static_cast<std::size_t>(parent.children_end)] = static_cast<std::int32_t>(n);
        ++parent.children_end;
    }
    // Parents precede their children in preorder, so one pass carries the minimum down the paths.
    for (std::size_t n = 1; n < nodes_.size(); ++n) {
        const std::int32_t above =
            nodes_[static_cast<std::size_t>(node_parent[n])].first_row_on_path;
        std::int32_t& own = nodes_[n].first_row_on_path;
        if (above != 0 && (own == 0 || above < own)) own = above;
    }
    continues_past_word_.assign(nodes_.size(), false);
    for (std::size_t n = 1; n < nodes_.size(); ++n)
        if (!IsWordCharacter(node_key[n]))
            continues_past_word_[static_cast<std::size_t>(node_parent[n])] = true;
}

void HeadwordIndex::BuildDenseTables() {
    std::vector<std::int32_t> by_fanout(nodes_.size());
    std::iota(by_fanout.begin(), by_fanout.end(), 0);
    const auto fanout = [&](std::int32_t n) {
        const Node& node = nodes_[static_cast<std::size_t>(n)];
        return node.children_end - node.children_begin;
    };
    const auto dense_end = std::partition(by_fanout.begin(), by_fanout.end(), [&](std::int32_t n) {
        return fanout(n) >= kDenseMinChildren;
    });
    by_fanout.erase(dense_end, by_fanout.end());
    if (by_fanout.size() > kMaxDenseTables) {
        std::nth_element(by_fanout.begin(), by_fanout.begin() + kMaxDenseTables, by_fanout.end(),
                         [&](std::int32_t a, std::int32_t b) { return fanout(a) > fanout(b); });
        by_fanout.resize(kMaxDenseTables);
    }
    dense_children_.assign(by_fanout.size() * kAsciiKeys, -1);
    std::int32_t table = 0;
    for (const std::int32_t n : by_fanout) {
        Node& node = nodes_[static_cast<std::size_t>(n)];
        node.dense_table = table;
        for (std::int32_t i = node.children_begin; i < node.children_end; ++i) {
            const char16_t key = child_keys_[static_cast<std::size_t>(i)];
            if (key < kAsciiKeys)
                dense_children_[static_cast<std::size_t>(table) * kAsciiKeys + key] =
                    child_nodes_[static_cast<std::size_t>(i)];
        }
        ++table;
    }
}

inline std::int32_t HeadwordIndex::ChildOf(std::int32_t node, char16_t key) const {
    const Node& parent = nodes_[static_cast<std::size_t>(node)];
    if (parent.dense_table >= 0 && key < kAsciiKeys)
        return dense_children_[static_cast<std::size_t>(parent.dense_table) * kAsciiKeys + key];
    const char16_t* keys = child_keys_.data();
    // Below the first level most nodes have a handful of children: a scan beats a search there.
    constexpr std::int32_t kScanLimit = 8;
    std::int32_t at = parent.children_begin;
    if (parent.children_end - at <= kScanLimit) {
        while (at < parent.children_end && keys[at] != key) ++at;
    } else {
        at = static_cast<std::int32_t>(
            std::lower_bound(keys + at, keys + parent.children_end, key) - keys);
    }
    if (at == parent.children_end || keys[at] != key) return -1;
    return child_nodes_[static_cast<std::size_t>(at)];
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
    if (nodes_.empty() || text.empty()) return 0;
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
    decided_by_word =
        depth < word_length ||
        (depth == word_length && !continues_past_word_[static_cast<std::size_t>(node)]);
    const std::int32_t first = nodes_[static_cast<std::size_t>(node)].first_row_on_path;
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

// Words are short: a plain loop beats a call to memcmp.
static bool SameKey(const char16_t* a, const char16_t* b, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

std::int32_t CachedHeadwordLookup::FindRow(std::u16string_view text, std::size_t& word_length) {
    // One pass finds the word's end and, for a word short enough to remember, its cache key.
    char16_t key[kLongestCachedWord];
    std::uint32_t hash = 2166136261u;  // FNV-1a over the word as the trie sees it
    word_length = 0;
    for (; word_length < text.size() && IsWordCharacter(text[word_length]); ++word_length) {
        if (word_length >= kLongestCachedWord) continue;
        key[word_length] = word_length == 0 ? text[0] : FoldAsciiCase(text[word_length]);
        hash = (hash ^ key[word_length]) * 16777619u;
    }
    bool decided_by_word;
    if (word_length > kLongestCachedWord) return index_.FindRow(text, word_length, decided_by_word);
    Slot& slot = slots_[hash & (kSlots - 1)];
    if (slot.length == word_length && SameKey(key, slot.key, word_length)) return slot.row;
    const std::int32_t row = index_.FindRow(text, word_length, decided_by_word);
    if (decided_by_word) {
        slot.length = static_cast<std::uint8_t>(word_length);
        slot.row = row;
        std::copy(key, key + word_length, slot.key);
    }
    return row;
}

}  // namespace neu
