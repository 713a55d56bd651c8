// A vector allocator that leaves the elements resize() adds unwritten.
#pragma once

#include <memory>
#include <new>
#include <utility>

namespace Parts {

// Room sized for the worst case then takes memory only where it is filled in, and room that
// several threads fill is not first written by one of them. Elements made without a value are
// default-initialised: a trivial type is left as it was.
template <typename T>
struct UnwrittenAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UnwrittenAllocator<U>;
    };
    template <typename U>
    void construct(U* element) noexcept {
        ::new (static_cast<void*>(element)) U;
    }
    template <typename U, typename... Arguments>
    void construct(U* element, Arguments&&... arguments) {
        ::new (static_cast<void*>(element)) U(std::forward<Arguments>(arguments)...);
    }
};

}  // namespace Parts
