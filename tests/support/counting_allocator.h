// Counts heap allocations while a scope asks for it, for tests that prove a steady-state frame
// allocates nothing. Include it in exactly one file of a test binary: it replaces the global
// operator new and delete (further files of the same binary define SL_ALLOCATION_COUNT_ONLY
// first, to share the count without a second replacement). Under AddressSanitizer its allocator must stay in charge, so
// nothing is replaced there and `kCountsAllocations` is false (the tests skip).
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace sl::test {
inline std::atomic<bool> g_countAllocations{false};
inline std::atomic<long> g_allocations{0};

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kCountsAllocations = false;
#else
inline constexpr bool kCountsAllocations = true;
#endif

// Allocations made while it lives.
class AllocationCount {
public:
    AllocationCount() {
        g_allocations = 0;
        g_countAllocations = true;
    }
    ~AllocationCount() { g_countAllocations = false; }
    long value() const { return g_allocations.load(); }
};
}  // namespace sl::test

#if !defined(__SANITIZE_ADDRESS__) && !defined(SL_ALLOCATION_COUNT_ONLY)
// gcc cannot see that the replacements below are a malloc/free pair.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    if (sl::test::g_countAllocations.load(std::memory_order_relaxed))
        sl::test::g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif
