// Finds the dictionary row for the word at the front of a text without scanning every row.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/word_characters.h"
#include "table/delimited_table.h"
#include "table/unwritten_allocator.h"

namespace neu {

struct KeyedRow;

using Parts::UnwrittenAllocator;
template <typename T>
using NodeArray = std::vector<T, UnwrittenAllocator<T>>;

// A row matches a text when its headword is not empty, its first character equals the text's
// first character exactly, and the text begins with the headword ignoring ASCII letter case.
// The found row is the last of the first run of consecutive matching rows (rows 2 onward).
//
// The index is a trie over the headwords (first character exact, the rest ASCII-folded) whose
// nodes are numbered in preorder, so "node A lies on the path of node D" is an interval test.
// A lookup walks the trie as far as the text follows it, so never further than the longest
// headword, and then finds where the run of matching rows ends in O(log rows).
class HeadwordIndex {
  public:
    HeadwordIndex() = default;
    // The index reads headwords from `table`, which must outlive it.
    explicit HeadwordIndex(const Parts::Table& table);

    // Row index of the found row, or 0 when no row matches. `text` must begin with a character.
    std::int32_t FindRow(std::u16string_view text) const;
    // What a lookup's row depends on, for a cache in front of the index.
    struct Reach {
        // Every text that begins with the same word (same first character, the rest equal
        // ignoring ASCII case), followed by a character that is not a word character or by
        // nothing, finds the same row.
        bool decided_by_word = true;
        // Every text that begins with the same `compared` characters (compared alike) finds the
        // same row; npos when the walk ran into the end of the text, which a longer one would
        // not have.
        std::size_t compared = 0;
    };
    // The same for a text whose first `word_length` characters are word characters, telling also
    // how far the text decided the row.
    std::int32_t FindRow(std::u16string_view text, std::size_t word_length, Reach& reach) const;
    // Length of a row's headword (0 for a row without one).
    std::size_t HeadwordLength(std::int32_t row) const {
        return table_ == nullptr ? 0 : HeadwordOf(row).size();
    }
    // A lookup reads no further into its text than this many characters (the walk) and the
    // word at the text's front.
    std::size_t LongestHeadword() const { return longest_headword_; }

  private:
    std::u16string_view HeadwordOf(std::int32_t row) const {
        return table_->Find(1, row).value_or(std::u16string_view());
    }
    void ResizeNodeArrays(std::size_t nodes);
    // Maps the pages of the first `nodes` of each node array.
    void MapNodeArrayPages(std::size_t nodes);
    inline std::int32_t ChildOf(std::int32_t node, char16_t key) const;
    std::int32_t NextSibling(std::int32_t node) const {
        return subtree_end_[static_cast<std::size_t>(node)] + 1;
    }
    bool RowMatchesPath(std::int32_t row, std::int32_t deepest) const;
    std::int32_t LastRowOfRun(std::int32_t first, std::int32_t deepest) const;
    class TrieBuilder;
    // Sorts the rows by key and builds the trie from them, mapping the pages of the first
    // `nodes_to_map` nodes meanwhile.
    void SortAndBuildTrie(std::span<KeyedRow> rows, std::size_t nodes_to_map,
                          std::vector<std::int32_t>& upper_nodes);
    // Adds rows in key order, following those added before.
    void AddToTrie(TrieBuilder& builder, std::span<const KeyedRow> sorted_rows);
    void BuildDenseTables(const std::vector<std::int32_t>& upper_nodes);
    void BuildRunTree();
    std::int32_t FirstBrokenLink(std::size_t tree_node, std::int32_t node_begin,
                                 std::int32_t node_end, std::int32_t from,
                                 std::int32_t deepest) const;

    // The nodes with the most children among the first levels (where most words pass) get a
    // table indexed by ASCII key; a bounded number of them keeps memory small for any dictionary.
    static constexpr std::size_t kDenseLevels = 3;
    static constexpr std::size_t kAsciiKeys = 128;
    static constexpr std::size_t kMaxDenseTables = 1024;
    static constexpr std::int32_t kDenseMinChildren = 6;

    // Per node, in preorder; node 0 is the root. The children of a node follow it in key order:
    // the first is the node after it, and each next one follows the subtree of the one before.
    NodeArray<char16_t> key_;  // the character that leads from the parent to the node
    // Smallest row among the headwords ending at the node or above it, 0 when none: the first
    // row that matches a text whose walk reaches the node.
    NodeArray<std::int32_t> first_row_on_path_;
    NodeArray<std::int32_t> subtree_end_;  // the last node of the node's subtree
    // Bit 15: the node has a child keyed by a separator; below it the node's table in
    // dense_children_ plus 1, 0 for none.
    NodeArray<std::uint16_t> node_flags_;
    // A tail is a leaf that stands for the rest of one headword after its key: the characters
    // that a chain of single nodes would hold, kept where the table has them. Most headwords end
    // in one, so the trie has about a node per headword rather than one per character. Length 0:
    // an ordinary node.
    NodeArray<std::uint32_t> tail_offset_;  // of the characters after the key, in CellText()
    NodeArray<std::uint16_t> tail_length_;  // kLongTail: the length is kept in long_tails_
    static constexpr std::uint16_t kLongTail = 0xFFFF;
    // (node, length) of the tails of kLongTail characters or more, in node order. Only a
    // headword that long has one, such as the rest of a file after a quote left open.
    std::vector<std::pair<std::int32_t, std::size_t>> long_tails_;
    std::size_t LongTailLength(std::int32_t node) const;
    std::u16string_view TailOf(std::int32_t node) const {
        const auto at = static_cast<std::size_t>(node);
        const std::size_t length =
            tail_length_[at] == kLongTail ? LongTailLength(node) : tail_length_[at];
        return {table_->CellText() + tail_offset_[at], length};
    }
    static constexpr std::uint16_t kContinuesPastWord = 0x8000;
    static constexpr std::uint16_t kDenseTableMask = 0x7FFF;
    std::int32_t DenseTableOf(std::int32_t node) const {
        return (node_flags_[static_cast<std::size_t>(node)] & kDenseTableMask) - 1;
    }
    bool ContinuesPastWord(std::int32_t node) const {
        return (node_flags_[static_cast<std::size_t>(node)] & kContinuesPastWord) != 0;
    }
    std::vector<std::int32_t> dense_children_;  // kAsciiKeys entries per table, -1 for none
    NodeArray<std::int32_t> node_of_row_;       // per table row; -1 for rows that never match
    const Parts::Table* table_ = nullptr;       // the indexed table, which must outlive the index
    std::int32_t last_row_ = 0;
    std::size_t longest_headword_ = 0;

    // Rows r and r + 1 both match a walk exactly when the deeper of their two nodes lies on the
    // walked path (and one node lies above the other). Over long stretches of such links a
    // segment tree of the links' subtree intervals tells where a run of matching rows ends:
    // every link from r to q holds for the deepest node D when max(begin) <= D <= min(end).
    static constexpr std::int32_t kLinearRunSteps = 16;
    std::int32_t run_tree_size_ = 0;  // leaves (a power of two); 0 when no run is that long
    std::vector<std::int32_t> run_tree_begin_max_;
    std::vector<std::int32_t> run_tree_end_min_;
};

}  // namespace neu
