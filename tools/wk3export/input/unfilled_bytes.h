#pragma once
// A byte buffer whose growth leaves the new bytes as they are: a read fills
// them anyway, and zeroing a buffer sized for large inputs touches every page
// of it, which is most of what a small file costs.
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace wk3export {

template <class T>
struct UnfilledAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UnfilledAllocator<U>;
    };
    UnfilledAllocator() = default;
    template <class U>
    UnfilledAllocator(const UnfilledAllocator<U>&) noexcept {}
    // Growing without a value: default-initialised, left unwritten.
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

using UnfilledBytes = std::vector<char, UnfilledAllocator<char>>;

}  // namespace wk3export
