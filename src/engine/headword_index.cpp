#include "engine/headword_index.h"

#include <algorithm>
#include <numeric>
#include <string>

#include "engine/translation.h"

namespace neu {

namespace {

// The trie key of a headword: its first character as it stands, the rest case-folded.
std::u16string TrieKey(std::u16string_view headword) {
    std::u16string key(headword);
    std::transform(key.begin() + 1, key.end(), key.begin() + 1, FoldAsciiCase);
    return key;
}

std::size_t CommonPrefixLength(std::u16string_view a, std::u16string_view b) {
    const auto [end_a, end_b] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return static_cast<std::size_t>(end_a - a.begin());
}

}  // namespace

HeadwordIndex::HeadwordIndex(const Parts::Table& table) {
    if (!table.HasDimensions()) return;
    last_row_ = table.RowUpper();
    node_of_row_.assign(static_cast<std::size_t>(std::max(last_row_, 0)) + 1, -1);
    headword_length_.assign(node_of_row_.size(), 0);

    struct Entry {
        std::u16string key;
        std::int32_t row;
    };
    std::vector<Entry> entries;
    for (std::int32_t row = 2; row <= last_row_; ++row) {
        const Parts::Cell* headword = table.Find(1, row);
        if (headword && *headword && !(*headword)->empty()) {
            entries.push_back({TrieKey(**headword), row});
            headword_length_[static_cast<std::size_t>(row)] =
                static_cast<std::uint32_t>((*headword)->size());
        }
    }
    // Entries are in row order, so a stable sort by key keeps equal headwords in row order.
    std::vector<const Entry*> sorted(entries.size());
    std::transform(entries.begin(), entries.end(), sorted.begin(),
                   [](const Entry& e) { return &e; });
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Entry* a, const Entry* b) { return a->key < b->key; });

    // Sorted keys give the trie in preorder: each key shares a path with the one before it up to
    // their common prefix, and its remaining characters become new nodes.
    std::vector<char16_t> node_key{0};
    std::vector<std::int32_t> node_parent{-1};
    nodes_.emplace_back();
    subtree_end_.push_back(0);
    std::vector<std::int32_t> path{0};  // path[d] is the node at depth d of the previous key
    std::u16string_view previous;
    for (const Entry* sorted_entry : sorted) {
        const Entry& entry = *sorted_entry;
        const std::size_t shared = CommonPrefixLength(previous, entry.key);
        for (std::size_t depth = path.size() - 1; depth > shared; --depth) {
            subtree_end_[static_cast<std::size_t>(path[depth])] =
                static_cast<std::int32_t>(nodes_.size()) - 1;
            path.pop_back();
        }
        for (std::size_t depth = shared; depth < entry.key.size(); ++depth) {
            node_parent.push_back(path.back());
            node_key.push_back(entry.key[depth]);
            path.push_back(static_cast<std::int32_t>(nodes_.size()));
            nodes_.emplace_back();
            subtree_end_.push_back(0);
        }
        Node& end_node = nodes_[static_cast<std::size_t>(path.back())];
        if (end_node.first_row_on_path == 0) end_node.first_row_on_path = entry.row;
        node_of_row_[static_cast<std::size_t>(entry.row)] = path.back();
        previous = entry.key;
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
    BuildDenseTables();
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
    std::int32_t found = nodes_[static_cast<std::size_t>(node)].first_row_on_path;
    if (found == 0) return 0;
    while (found < last_row_ && RowMatchesPath(found + 1, node)) ++found;
    return found;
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
