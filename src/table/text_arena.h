// The characters of every cell of a table, one after another in one buffer.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string_view>

namespace Parts {

// Appending copies characters into room reserved ahead, without the checks and zero filling of
// a general string: a dictionary appends a few characters for every cell. Reserved room takes
// address space, and memory only once written.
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
    TextArena(TextArena&&) noexcept = default;
    TextArena& operator=(TextArena&&) noexcept = default;

    std::size_t size() const { return size_; }
    const char16_t* data() const { return characters_.get(); }
    std::u16string_view View() const { return {data(), size_}; }

    void Clear() { size_ = 0; }
    void Reserve(std::size_t capacity) {
        if (capacity > capacity_) MoveTo(capacity);
    }
    void Append(std::u16string_view text) {
        if (capacity_ - size_ < text.size()) MoveTo(std::max(2 * capacity_, size_ + text.size()));
        std::copy(text.begin(), text.end(), characters_.get() + size_);
        size_ += text.size();
    }

  private:
    void MoveTo(std::size_t capacity) {
        std::unique_ptr<char16_t[]> moved(new char16_t[capacity]);  // left unwritten
        std::copy_n(characters_.get(), size_, moved.get());
        characters_ = std::move(moved);
        capacity_ = capacity;
    }

    std::unique_ptr<char16_t[]> characters_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace Parts
