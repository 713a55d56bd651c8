// The characters of every cell of a table, one after another in one buffer.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace Parts {

// As memmove of `text` to `to`; most cells are a few characters, fewer than a call to memmove
// costs, and take the first and the last characters in two blocks each as wide as the text
// allows, which may overlap, both read before either is written.
inline void MoveCharacters(std::u16string_view text, char16_t* to) {
    const std::size_t n = text.size();
    const auto move_ends = [&]<std::size_t kUnits>() {
        std::array<char16_t, kUnits> head, tail;
        std::memcpy(head.data(), text.data(), sizeof head);
        std::memcpy(tail.data(), text.data() + n - kUnits, sizeof tail);
        std::memcpy(to, head.data(), sizeof head);
        std::memcpy(to + n - kUnits, tail.data(), sizeof tail);
    };
    constexpr std::size_t kLongestShortText = 16;
    if (n > kLongestShortText)
        std::memmove(to, text.data(), n * sizeof(char16_t));
    else if (n >= 8)
        move_ends.template operator()<8>();
    else if (n >= 4)
        move_ends.template operator()<4>();
    else if (n >= 2)
        move_ends.template operator()<2>();
    else if (n == 1)
        *to = text[0];
}

// Appending copies characters into room reserved ahead, without the checks and zero filling of
// a general string: a dictionary appends a few characters for every cell. Reserved room takes
// address space, and memory only once written.
//
// The room may also hold the text that the cells are read from, ahead of the cells: each cell's
// characters then move back to where the cells so far end, and the text is never held twice.
class TextArena {
  public:
    TextArena() = default;
    TextArena(const TextArena& other) { *this = other; }
    TextArena& operator=(const TextArena& other) {
        if (this == &other) return *this;
        TextArena copy;
        copy.Reserve(other.size_);
        copy.Append(other.View());
        return *this = std::move(copy);
    }
    TextArena(TextArena&& other) noexcept
        : characters_(std::exchange(other.characters_, nullptr)),
          size_(std::exchange(other.size_, 0)),
          capacity_(std::exchange(other.capacity_, 0)) {}
    TextArena& operator=(TextArena&& other) noexcept {
        std::swap(characters_, other.characters_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
        return *this;
    }
    ~TextArena() { std::free(characters_); }

    std::size_t size() const { return size_; }
    const char16_t* data() const { return characters_; }
    char16_t* data() { return characters_; }
    std::u16string_view View() const { return {data(), size_}; }
    // The room past the cells, for a text to read them from: at least `capacity` characters.
    char16_t* Room(std::size_t capacity) {
        Reserve(size_ + capacity);
        return characters_ + size_;
    }

    void Clear() { size_ = 0; }  // keeps the room and what it holds
    void Reserve(std::size_t capacity) {
        if (capacity > capacity_) MoveTo(capacity);
    }
    // `text` may lie in the room, at or after the end of the cells.
    void Append(std::u16string_view text) {
        if (capacity_ - size_ < text.size()) [[unlikely]]
            GrowFor(text.size());
        MoveCharacters(text, characters_ + size_);
        size_ += text.size();
    }
    // Counts `count` characters that the caller wrote into the room, just past the cells, as
    // appended.
    void AppendWritten(std::size_t count) {
        if (capacity_ - size_ < count) throw std::length_error("more text than room");
        size_ += count;
    }
    // Gives back the room past the cells.
    void ShrinkToFit() {
        if (size_ < capacity_) MoveTo(size_);
    }

  private:
    // Out of line, so that an append (a few characters for every cell) keeps its registers.
    [[gnu::noinline]] void GrowFor(std::size_t more) {
        MoveTo(std::max(2 * capacity_, size_ + more));
    }
    void MoveTo(std::size_t capacity) {
        if (capacity > SIZE_MAX / sizeof(char16_t)) throw std::bad_alloc();
        // Growing or shrinking in place where the allocator can; unwritten room stays untouched.
        void* const moved =
            std::realloc(characters_, std::max<std::size_t>(capacity, 1) * sizeof(char16_t));
        if (moved == nullptr) throw std::bad_alloc();
        characters_ = static_cast<char16_t*>(moved);
        capacity_ = capacity;
    }

    char16_t* characters_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace Parts
