// bench/heap_counter.cpp: counts heap allocations. The program's own malloc, calloc and realloc
// stand in front of the C library's, so operator new, the C library and every other library
// loaded into the process are counted alike. free is left to the C library: it takes back what
// its own entry points gave.
#include <cstddef>
#include <cstdint>

#include "bench.h"

#if defined(__SANITIZE_ADDRESS__)
#define K3_BENCH_NO_MALLOC_COUNT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define K3_BENCH_NO_MALLOC_COUNT 1
#endif
#endif

namespace {
// Plain counters: only threads that switched counting on touch them, and the benchmark does
// that on its main thread alone.
thread_local bool counting = false;
HeapCategory current_category = HEAP_OTHER;
HeapCounts counts = {};

inline void note(std::size_t bytes) {
    if (!counting) return;
    counts.calls[current_category] += 1;
    counts.bytes[current_category] += bytes;
}
}  // namespace

#ifndef K3_BENCH_NO_MALLOC_COUNT
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);

void* malloc(std::size_t size) {
    note(size);
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) {
    note(count * size);
    return __libc_calloc(count, size);
}

void* realloc(void* pointer, std::size_t size) {
    note(size);
    return __libc_realloc(pointer, size);
}
}
bool heap_counter_available() { return true; }
#else
bool heap_counter_available() { return false; }
#endif

void heap_count_on_this_thread(bool on) { counting = on; }
void heap_set_category(HeapCategory category) { current_category = category; }
HeapCategory heap_category() { return current_category; }
HeapCounts heap_counts() { return counts; }
void heap_reset_counts() { counts = HeapCounts{}; }
