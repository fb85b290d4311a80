#pragma once
// An allocator for large tables that are filled right after they are made:
// a block of at least PREFAULT_BYTES is mapped with its pages already
// present, so that filling it does not stop at every page for the system
// to supply it (one request for all pages instead of one fault per page).
// Smaller blocks come from the ordinary heap.
#include <cstddef>
#include <new>

namespace prefault {

constexpr std::size_t PREFAULT_BYTES = 64 * 1024;

// A block of bytes, with its pages present where the system maps them so
// (else from the heap); nullptr when there is no memory. release() gives
// either kind back.
void* allocate(std::size_t bytes);
void release(void* block, std::size_t bytes);

} // namespace prefault

template <class T>
struct PrefaultedAllocator
{
    using value_type = T;

    PrefaultedAllocator() noexcept = default;
    template <class U>
    PrefaultedAllocator(const PrefaultedAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t n)
    {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < prefault::PREFAULT_BYTES)
            return static_cast<T*>(::operator new(bytes));
        void* block = prefault::allocate(bytes);
        if (!block)
            throw std::bad_alloc();
        return static_cast<T*>(block);
    }

    void deallocate(T* p, std::size_t n) noexcept
    {
        const std::size_t bytes = n * sizeof(T);
        if (bytes >= prefault::PREFAULT_BYTES)
            prefault::release(p, bytes);
        else
            ::operator delete(p);
    }

    template <class U>
    bool operator==(const PrefaultedAllocator<U>&) const noexcept
    {
        return true;
    }
};
