#include "platform/PrefaultedAllocator.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace prefault {

// Blocks from the system carry a header that says whether they were mapped
// or came from the heap, so that each goes back the way it came.
namespace {
constexpr std::size_t HEADER = alignof(std::max_align_t) > sizeof(std::size_t) ? alignof(std::max_align_t)
                                                                               : sizeof(std::size_t);
enum : std::size_t { FROM_HEAP = 0, MAPPED = 1 };
} // namespace

void* allocate(std::size_t bytes)
{
    const std::size_t total = bytes + HEADER;
    char* base = nullptr;
    std::size_t kind = FROM_HEAP;
#if defined(__linux__) && defined(MAP_POPULATE)
    void* mapped = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (mapped != MAP_FAILED) {
        base = static_cast<char*>(mapped);
        kind = MAPPED;
    }
#endif
    if (!base)
        base = static_cast<char*>(::operator new(total, std::nothrow));
    if (!base)
        return nullptr;
    *reinterpret_cast<std::size_t*>(base) = kind;
    return base + HEADER;
}

void release(void* block, std::size_t bytes)
{
    if (!block)
        return;
    char* base = static_cast<char*>(block) - HEADER;
    if (*reinterpret_cast<std::size_t*>(base) == MAPPED) {
#if defined(__linux__)
        munmap(base, bytes + HEADER);
#endif
        return;
    }
    ::operator delete(base);
}

} // namespace prefault
