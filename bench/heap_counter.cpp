// bench/heap_counter.cpp: counts heap allocations. The program's own malloc, calloc and realloc
// stand in front of the C library's, so operator new, the C library and every other library
// loaded into the process are counted alike. free is left to the C library: it takes back what
// its own entry points gave.
#include <dlfcn.h>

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

// The buffer swap, counted apart: what the window system allocates per picture is not the
// game's. The program's own glutSwapBuffers stands in front of freeglut's and calls it.
extern "C" void glutSwapBuffers() {
    using Swap = void (*)();
    static Swap real_swap = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "glutSwapBuffers"));
    const HeapCategory before = current_category;
    current_category = HEAP_BUFFER_SWAP;
    if (real_swap) real_swap();
    current_category = before;
}

void heap_count_on_this_thread(bool on) { counting = on; }
void heap_set_category(HeapCategory category) { current_category = category; }
HeapCategory heap_category() { return current_category; }
HeapCounts heap_counts() { return counts; }
void heap_reset_counts() { counts = HeapCounts{}; }
